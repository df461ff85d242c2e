# make_site.cmake: assembles the game's site from the linked program and the page's files.
# Every file but index.html gets a name with the first 16 hex digits of its SHA-256, so a server
# may let browsers keep it for a year: a changed file is a new name, which the (always
# revalidated) index.html names. Each compressible file gets a gzip copy (FILE.gz) beside it for
# servers that send it to browsers that accept gzip.
#   cmake -DSITE=DIR -DPROGRAM=<build>/gorbulin -DPAGE=<source>/web -DICON=PNG -DGZIP=gzip -P make_site.cmake
file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE})

# Copies FILE into the site as STEM.<hash>.EXT and sets VAR to that name.
function(hashed var file stem ext)
  file(SHA256 ${file} _sum)
  string(SUBSTRING ${_sum} 0 16 _sum)
  set(_name ${stem}.${_sum}.${ext})
  configure_file(${file} ${SITE}/${_name} COPYONLY)
  set(${var} ${_name} PARENT_SCOPE)
endfunction()

hashed(PROGRAM_NAME ${PROGRAM}.js gorbulin js)
hashed(WASM_NAME ${PROGRAM}.wasm gorbulin wasm)
hashed(DATA_NAME ${PROGRAM}.data gorbulin data)
hashed(PAGE_NAME ${PAGE}/page.js page js)
hashed(STYLE_NAME ${PAGE}/style.css style css)
hashed(ICON_NAME ${ICON} icon png)

set(PROGRAM ${PROGRAM_NAME})
set(WASM ${WASM_NAME})
set(DATA ${DATA_NAME})
set(PAGE ${PAGE_NAME})
set(STYLE ${STYLE_NAME})
set(ICON ${ICON_NAME})
configure_file(${CMAKE_CURRENT_LIST_DIR}/index.html.in ${SITE}/index.html @ONLY)

file(GLOB _all ${SITE}/*)
file(CHMOD ${_all} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# gzip -n: no name or time stamp, so the same file always gives the same bytes.
foreach(_name index.html ${PROGRAM_NAME} ${WASM_NAME} ${DATA_NAME} ${PAGE_NAME} ${STYLE_NAME})
  execute_process(COMMAND ${GZIP} -9nkf ${SITE}/${_name} RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${_name}")
  endif()
endforeach()
