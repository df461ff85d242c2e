# The Debian packages: their contents against the install rules, and lintian. Packages come
# from a Release build without sanitizers: the test configuration makes one beside itself into
# <build>/package-build (like the ThreadSanitizer and fuzz side builds) and packs it there; a
# build that is itself such a Release build is checked as it stands.
# The web game's package comes with them when this build makes the web game (its site is then
# handed to the side build, which packs it without building it again).
set(_web_args)
set(_web_check)
if(GORBULIN_WEB)
  set(_web_args -DGORBULIN_WEB_SITE_DIR=${GORBULIN_WEB_SITE})
  set(_web_check web)
endif()
if(GORBULIN_SIDE_BUILDS)
  include(ExternalProject)
  ExternalProject_Add(gorbulin_package_build
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${PROJECT_BINARY_DIR}/package-build
    PREFIX ${PROJECT_BINARY_DIR}/package-build-stamps
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DGORBULIN_TESTS=OFF -DGORBULIN_BENCH=OFF
               -DGORBULIN_SIDE_BUILDS=OFF -DGORBULIN_SANITIZE=OFF -DGORBULIN_WERROR=OFF ${_web_args}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target package --parallel 2
    INSTALL_COMMAND ""
    BUILD_ALWAYS TRUE)
  if(GORBULIN_WEB)
    add_dependencies(gorbulin_package_build gorbulin_web_build)
  endif()
  set(_package_build ${PROJECT_BINARY_DIR}/package-build)
elseif(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT GORBULIN_SANITIZE)
  set(_package_build ${PROJECT_BINARY_DIR})
else()
  return()
endif()

add_test(NAME package_contents
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/package_test.sh contents ${_package_build} ${PROJECT_VERSION} ${_web_check})
add_test(NAME package_lintian
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/package_test.sh lintian ${_package_build} ${PROJECT_VERSION} ${_web_check})
set_tests_properties(package_contents package_lintian PROPERTIES TIMEOUT 600)

# The packages installed with apt-get into a freshly bootstrapped Debian 12 root, run, removed
# and purged (tools/fresh-debian-check.sh --packages, about three minutes: debootstrap and the
# packages' dependencies come from Debian's archive). It needs root for debootstrap and chroot;
# run as another user it is skipped. The root lies outside the build tree, so that deleting the
# build can never reach a bind mount of /dev left by a killed run.
string(MD5 _root_id ${PROJECT_BINARY_DIR})
string(SUBSTRING ${_root_id} 0 12 _root_id)
add_test(NAME package_fresh_root
         COMMAND sh -c "[ \"$(id -u)\" -eq 0 ] || { echo 'package_fresh_root: needs root; skipped'; exit 77; }; exec \"$0\" \"$@\""
                 ${PROJECT_SOURCE_DIR}/tools/fresh-debian-check.sh --packages --debs ${_package_build}/packages
                 /var/tmp/gorbulin-package-root-${_root_id})
set_tests_properties(package_fresh_root PROPERTIES TIMEOUT 1800 SKIP_RETURN_CODE 77 RESOURCE_LOCK fresh_root)
