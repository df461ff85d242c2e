# The score server's tests start the real gorbulin-scores and use the server's library.
foreach(_t server_server_test server_hostile_test server_leaderboard_browser_test server_framing_test
           server_proxy_test server_static_site_test)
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

# Two servers on one PostgreSQL database behind a real nginx on loopback, in a throwaway cluster.
find_program(NGINX_PROGRAM nginx PATHS /usr/sbin REQUIRED)
add_test(NAME server_proxy_postgresql
         COMMAND ${PG_VIRTUALENV} -t -- $<TARGET_FILE:server_proxy_test> --gtest_filter=PostgresBehindNginx.*)
set_tests_properties(server_proxy_postgresql PROPERTIES TIMEOUT 300 RESOURCE_LOCK postgresql
                     ENVIRONMENT "GORBULIN_NGINX=${NGINX_PROGRAM}")

# The nginx site of the server package's examples, run as shipped (ports, certificate and paths
# changed) in front of two servers; it needs the score request writer of the benchmarks.
if(GORBULIN_BENCH)
  find_program(OPENSSL_PROGRAM openssl REQUIRED)
  add_test(NAME server_nginx_site
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/nginx_site_test.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
                   ${NGINX_PROGRAM})
  set_tests_properties(server_nginx_site PROPERTIES TIMEOUT 120)
endif()

# The scale benchmark at 10,000 players on both databases, as a smoke check: its figures are
# printed, not judged; it fails only when it cannot fill, write or read, or when the boards it
# reads back do not hold the best scores it wrote. The 1,000,000 run: tools/score-scale.sh.
if(GORBULIN_BENCH)
  add_test(NAME server_scale_smoke_sqlite
           COMMAND $<TARGET_FILE:score_scale> --database ${CMAKE_CURRENT_BINARY_DIR}/score_scale_smoke.sqlite
                   --players 10000 --seconds 2 --reads 50 --fresh)
  add_test(NAME server_scale_smoke_postgresql
           COMMAND ${PG_VIRTUALENV} -t -- $<TARGET_FILE:score_scale> --database postgresql:// --players 10000
                   --seconds 2 --reads 50)
  set_tests_properties(server_scale_smoke_sqlite server_scale_smoke_postgresql PROPERTIES TIMEOUT 300)
  set_tests_properties(server_scale_smoke_postgresql PROPERTIES RESOURCE_LOCK postgresql)
endif()
