zimbly_fuzzer(fuzz_replay ${CMAKE_CURRENT_LIST_DIR}/replay.cpp DEPS zimbly_scenes)
