# The score server's tests start the real gorbulin-scores and use the server's library.
foreach(_t server_server_test server_hostile_test server_leaderboard_browser_test server_framing_test)
  target_link_libraries(${_t} PRIVATE gorbulin_server)
  add_dependencies(${_t} gorbulin-scores)
endforeach()

# The store tests once more against PostgreSQL, in a throwaway cluster that pg_virtualenv makes
# and removes (-t: in a temporary folder, also as root). "postgresql://" reaches it through the
# PG* variables it sets.
find_program(PG_VIRTUALENV pg_virtualenv REQUIRED)
add_test(NAME server_store_postgresql
         COMMAND ${PG_VIRTUALENV} -t -- $<TARGET_FILE:server_server_test> --gtest_filter=*postgresql*)
set_tests_properties(server_store_postgresql PROPERTIES TIMEOUT 300 RESOURCE_LOCK postgresql)
