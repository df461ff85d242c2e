# Every header, library and system file the build uses must come from a Debian package that
# tools/install-deps.sh installs (or from one of their dependencies), so that the README's two
# commands work on a fresh machine. The whole test build, side builds included, is checked
# against the script's --test set; the game and its data generator alone against the plain set
# that the run command installs. Two more runs show that the check catches a missing package:
# a library the game links and a font the generator reads.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_check ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/check-packages.py
           --build-dir ${PROJECT_BINARY_DIR} --inputs-of $<TARGET_FILE:gorbulin_assetgen>)

# The targets the run command builds: the game and the generator, with the libraries they link.
set(_todo gorbulin gorbulin_assetgen)
set(_runtime)
while(_todo)
  list(POP_FRONT _todo _target)
  if(_target IN_LIST _runtime)
    continue()
  endif()
  list(APPEND _runtime ${_target})
  get_target_property(_libs ${_target} LINK_LIBRARIES)
  foreach(_lib IN LISTS _libs)
    if(TARGET ${_lib})
      get_target_property(_imported ${_lib} IMPORTED)
      if(NOT _imported)
        list(APPEND _todo ${_lib})
      endif()
    endif()
  endforeach()
endwhile()
set(_runtime_dirs)
foreach(_target IN LISTS _runtime)
  get_target_property(_dir ${_target} BINARY_DIR)
  list(APPEND _runtime_dirs --object-dir ${_dir}/CMakeFiles/${_target}.dir)
endforeach()

add_test(NAME deps_test_packages COMMAND ${_check} --test)
add_test(NAME deps_runtime_packages COMMAND ${_check} ${_runtime_dirs})
add_test(NAME deps_catches_missing_library COMMAND ${_check} ${_runtime_dirs} --expect-missing libglfw3-dev)
add_test(NAME deps_catches_missing_font COMMAND ${_check} ${_runtime_dirs} --expect-missing fonts-dejavu-extra)
