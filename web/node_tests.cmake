# node_tests.cmake: the unit test programs (tests/<module>/<name>_test.cpp) that also run under
# Node.js in the web build. Left out: tests that open windows, sockets, threads or servers, start
# other programs, or test the GLFW host (host/input_test). A check that a call ends the process
# is skipped there (web/node_test_compat.h): Node.js runs one program and makes no second.
set(GORBULIN_NODE_TESTS
  kit/controls_test kit/credits_test kit/draw_test kit/frame_cycle_test kit/frame_test kit/menu_test
  kit/name_entry_test kit/online_test kit/options_test kit/pause_menu_test kit/profile_test
  kit/random_test kit/scoreboard_test kit/sound_test kit/text_test kit/trig_test
  game/level_test game/play_test game/particles_test game/flow_test game/title_test game/screens_test
  game/solver_test game/quick_press_test game/window_shape_test game/command_line_test
  host/loop_test host/gamepad_test host/minimise_test
  net/url_test net/score_protocol_test net/data_buffer_test
  audio/decode_test render/graphics_test app/app_test)

# Cases that cannot hold under Node.js, left out by GoogleTest filters (GORBULIN_NODE_FILTER_<exe>):
# - a save into a folder that a folder blocks: emscripten's mapping of Node.js's file system
#   opens a folder for writing, which no browser meets (its profile lives in IndexedDB);
# - sound on the real OpenAL device: Node.js has no Web Audio behind emscripten's OpenAL.
set(GORBULIN_NODE_FILTER_kit_profile_test -ProfileTest.FailedSaveIsReportedAndKeepsThePreviousProfile)
set(GORBULIN_NODE_FILTER_kit_sound_test -KitSoundOnOpenAL.*)
