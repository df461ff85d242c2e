# The http_reply fuzz target's entry point also runs in the main build: the replay test feeds
# it the seed corpus and randomly cut replies, so every build exercises it with any compiler.
target_sources(net_http_reply_replay_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/http_reply_fuzz.cpp)
