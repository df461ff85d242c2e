# make_bench_site.cmake: the benchmark site: a copy of the game's site, with bench.html (the play
# frame benchmark) and floor.html (the empty program) made from the game's page template, so
# that every page loads the same way. Their programs keep plain names: the site is never cached.
#   cmake -DSITE=DIR -DBENCH_SITE=DIR -DBUILD=<web build>/web -DPAGE=<source>/web -P make_bench_site.cmake
file(REMOVE_RECURSE ${BENCH_SITE})
file(COPY ${SITE}/ DESTINATION ${BENCH_SITE})
foreach(_f play_frame.js play_frame.wasm play_frame.data web_floor.js web_floor.wasm)
  configure_file(${BUILD}/${_f} ${BENCH_SITE}/${_f} COPYONLY)
endforeach()
# The page's script and style as the game's page names them.
file(GLOB _page RELATIVE ${BENCH_SITE} ${BENCH_SITE}/page.*.js)
file(GLOB _style RELATIVE ${BENCH_SITE} ${BENCH_SITE}/style.*.css)
file(GLOB _icon RELATIVE ${BENCH_SITE} ${BENCH_SITE}/icon.*.png)
set(PAGE ${_page})
set(STYLE ${_style})
set(ICON ${_icon})
set(PROGRAM play_frame.js)
set(WASM play_frame.wasm)
set(DATA play_frame.data)
configure_file(${CMAKE_CURRENT_LIST_DIR}/index.html.in ${BENCH_SITE}/bench.html @ONLY)
set(PROGRAM web_floor.js)
set(WASM web_floor.wasm)
set(DATA none)
configure_file(${CMAKE_CURRENT_LIST_DIR}/index.html.in ${BENCH_SITE}/floor.html @ONLY)
