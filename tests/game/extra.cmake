# The real program on its title screen under Xvfb, driven with xdotool key presses.
# xvfb-run -a can hand two servers that start together the same display: start the search
# at a number taken from the shell's process id (as the host's window test does).
add_test(NAME game_title_keys
         COMMAND sh -c "exec \"$0\" -a -n $((200 + $$ % 500)) -s '-screen 0 1280x1024x24 -noreset' \"$@\""
                 ${XVFB_RUN} ${CMAKE_CURRENT_LIST_DIR}/title_keys_test.sh $<TARGET_FILE:gorbulin>)
set_tests_properties(game_title_keys PROPERTIES ENVIRONMENT "${GORBULIN_WINDOW_TEST_ENV}" TIMEOUT 180
                     RESOURCE_LOCK xvfb)

# The pause menu and the options screen driven through the real program under Xvfb with
# xdotool key presses (send_wm_delete comes from tests/host/extra.cmake). Like the host's
# window test, the display number search starts from the shell's process id so that two
# servers starting at once do not race for the same number.
add_test(NAME game_pause_options_window
         COMMAND sh -c "exec \"$0\" -a -n $((200 + $$ % 500)) -s '-screen 0 1280x1024x24 -noreset' \"$@\""
                 ${XVFB_RUN} ${CMAKE_CURRENT_LIST_DIR}/pause_options_window_test.sh
                 $<TARGET_FILE:gorbulin> $<TARGET_FILE:send_wm_delete>)
set_tests_properties(game_pause_options_window PROPERTIES ENVIRONMENT "${GORBULIN_WINDOW_TEST_ENV}"
                     TIMEOUT 180 RESOURCE_LOCK xvfb)

# The game's exchange with the real score server uses the server's library in the test process.
target_link_libraries(game_online_server_test PRIVATE gorbulin_server)

# Taps and clicks let go at once, through the real program under Xvfb: at the normal dpi the
# window is 640 x 480, at 144 and 192 dpi (Xft.dpi loaded into the X resources by the script)
# it is 960 x 720 and 1280 x 960, and every one takes each tap and click.
foreach(_dpi 96 144 192)
  add_test(NAME game_quick_taps_window_dpi${_dpi}
           COMMAND sh -c "exec \"$0\" -a -n $((200 + $$ % 500)) -s '-screen 0 1920x1200x24 -dpi ${_dpi} -noreset' \"$@\""
                   ${XVFB_RUN} ${CMAKE_CURRENT_LIST_DIR}/quick_taps_window_test.sh $<TARGET_FILE:gorbulin> ${_dpi})
  set_tests_properties(game_quick_taps_window_dpi${_dpi} PROPERTIES ENVIRONMENT "${GORBULIN_WINDOW_TEST_ENV}"
                       TIMEOUT 180 RESOURCE_LOCK xvfb)
endforeach()

# Windowed replay on a desktop of scale 2 of runs recorded at scale 1 and at scale 2 (with a
# resize): the window has the recorded device's pixels, follows the resize, and shows the
# recorded frame (both captured with the GORBULIN_CAPTURE_FRAME test aid).
add_test(NAME game_replay_window
         COMMAND sh -c "exec \"$0\" -a -n $((200 + $$ % 500)) -s '-screen 0 1920x1200x24 -noreset' \"$@\""
                 ${XVFB_RUN} ${CMAKE_CURRENT_LIST_DIR}/replay_window_test.sh $<TARGET_FILE:gorbulin>)
set_tests_properties(game_replay_window PROPERTIES ENVIRONMENT "${GORBULIN_WINDOW_TEST_ENV}" TIMEOUT 240
                     RESOURCE_LOCK xvfb)

# The real program made to run behind (GORBULIN_RENDER_DELAY_MS=50: every render takes 50 ms)
# at 96 and 192 dpi: bursts of key presses and clicks sent within a pass or two each act, in the
# order made (the title menu, two quick clicks on Credits, a name typed in a burst).
foreach(_dpi 96 192)
  add_test(NAME game_behind_window_dpi${_dpi}
           COMMAND sh -c "exec \"$0\" -a -n $((200 + $$ % 500)) -s '-screen 0 1920x1200x24 -dpi ${_dpi} -noreset' \"$@\""
                   ${XVFB_RUN} ${CMAKE_CURRENT_LIST_DIR}/behind_window_test.sh $<TARGET_FILE:gorbulin> ${_dpi})
  set_tests_properties(game_behind_window_dpi${_dpi} PROPERTIES ENVIRONMENT "${GORBULIN_WINDOW_TEST_ENV}"
                       TIMEOUT 180 RESOURCE_LOCK xvfb)
endforeach()
