# Window tests of the host that need more than a GoogleTest program: the X helpers and the
# real program under Xvfb.
find_package(X11 REQUIRED)

# The in-process window test reads the window's name through Xlib.
target_link_libraries(host_window_xtest PRIVATE X11::X11)

# Sends a window the close request a window manager would send.
add_executable(send_wm_delete ${CMAKE_CURRENT_LIST_DIR}/send_wm_delete.cpp)
target_link_libraries(send_wm_delete PRIVATE X11::X11)

# xvfb-run -a picks the first free display from 99 on; two servers starting at once (ctest -j,
# or other window tests on the same machine) can both pick the same one. Starting the search
# at a number taken from the shell's process id keeps this test out of that race.
add_test(NAME host_window_close
         COMMAND sh -c "exec \"$0\" -a -n $((200 + $$ % 500)) -s '-screen 0 1280x1024x24 -noreset' \"$@\""
                 ${XVFB_RUN} ${CMAKE_CURRENT_LIST_DIR}/window_close_test.sh
                 $<TARGET_FILE:gorbulin> $<TARGET_FILE:send_wm_delete>)
set_tests_properties(host_window_close PROPERTIES ENVIRONMENT "${GORBULIN_WINDOW_TEST_ENV}" TIMEOUT 120
                     RESOURCE_LOCK xvfb)

# A program in a folder named with an emoji or a Latin-1 byte still finds its data folder.
add_executable(path_probe ${CMAKE_CURRENT_LIST_DIR}/path_probe.cpp)
target_link_libraries(path_probe PRIVATE gorbulin_host)
add_dependencies(path_probe gorbulin_data)
add_test(NAME host_install_path
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/install_path_test.sh $<TARGET_FILE:path_probe> ${PROJECT_BINARY_DIR}/data)
set_tests_properties(host_install_path PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
