# End-to-end tests: the real program under Xvfb, driven with xdotool key presses and clicks.
# The harness (harness.sh) starts the game in a working directory of its own, takes screenshots
# into <build>/e2e-shots/<test>/ and checks them for content.
find_package(X11 REQUIRED)

# Minimises and restores a window as a window manager does (the test's X server has none).
add_executable(set_wm_state ${CMAKE_CURRENT_LIST_DIR}/set_wm_state.cpp)
target_link_libraries(set_wm_state PRIVATE X11::X11)
set_target_properties(set_wm_state PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/e2e)
# Reads the best scores from a saved profile.
add_executable(profile_dump ${CMAKE_CURRENT_LIST_DIR}/profile_dump.cpp)
target_link_libraries(profile_dump PRIVATE gorbulin_kit)
set_target_properties(profile_dump PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/e2e)

# As for the window-close test: a display number from the shell's process id keeps two servers
# that start at the same moment apart.
add_test(NAME e2e_play
         COMMAND sh -c "exec \"$0\" -a -n $((200 + $$ % 500)) -s '-screen 0 1280x1024x24 -noreset' \"$@\""
                 ${XVFB_RUN} bash ${CMAKE_CURRENT_LIST_DIR}/play_e2e.sh
                 $<TARGET_FILE:gorbulin> $<TARGET_FILE:gorbulin-level> ${PROJECT_BINARY_DIR}/tests/e2e
                 ${PROJECT_BINARY_DIR}/e2e-shots/play)
set_tests_properties(e2e_play PROPERTIES ENVIRONMENT "${GORBULIN_WINDOW_TEST_ENV}" TIMEOUT 300
                     RESOURCE_LOCK xvfb)

# The options and credits from the title, the pause menu's buttons, quitting from the menu.
add_test(NAME e2e_screens
         COMMAND sh -c "exec \"$0\" -a -n $((200 + $$ % 500)) -s '-screen 0 1280x1024x24 -noreset' \"$@\""
                 ${XVFB_RUN} bash ${CMAKE_CURRENT_LIST_DIR}/screens_e2e.sh
                 $<TARGET_FILE:gorbulin> ${PROJECT_BINARY_DIR}/tests/e2e
                 ${PROJECT_BINARY_DIR}/e2e-shots/screens)
set_tests_properties(e2e_screens PROPERTIES ENVIRONMENT "${GORBULIN_WINDOW_TEST_ENV}" TIMEOUT 300
                     RESOURCE_LOCK xvfb)

# A session recorded with --record and replayed with --replay --headless: same digest, same
# profile bytes.
add_test(NAME e2e_record_replay
         COMMAND sh -c "exec \"$0\" -a -n $((200 + $$ % 500)) -s '-screen 0 1280x1024x24 -noreset' \"$@\""
                 ${XVFB_RUN} bash ${CMAKE_CURRENT_LIST_DIR}/record_replay_e2e.sh
                 $<TARGET_FILE:gorbulin> ${PROJECT_BINARY_DIR}/tests/e2e
                 ${PROJECT_BINARY_DIR}/e2e-shots/record-replay)
set_tests_properties(e2e_record_replay PROPERTIES ENVIRONMENT "${GORBULIN_WINDOW_TEST_ENV}" TIMEOUT 300
                     RESOURCE_LOCK xvfb)
