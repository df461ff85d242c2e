# The request decoder's fuzz target links the server's library.
target_link_libraries(fuzz_score_request PRIVATE gorbulin_server)
# The request head reader's fuzz target too.
target_link_libraries(fuzz_request_head PRIVATE gorbulin_server)
