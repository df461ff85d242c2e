# The score server's tests start the real gorbulin-scores and use the server's library.
foreach(_t server_server_test)
  target_link_libraries(${_t} PRIVATE gorbulin_server)
  add_dependencies(${_t} gorbulin-scores)
endforeach()
