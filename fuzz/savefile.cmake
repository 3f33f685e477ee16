zimbly_fuzzer(fuzz_savefile ${CMAKE_CURRENT_SOURCE_DIR}/savefile.cpp DEPS zimbly_game_state)
