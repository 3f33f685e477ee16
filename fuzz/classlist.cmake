zimbly_fuzzer(fuzz_classlist ${CMAKE_CURRENT_LIST_DIR}/classlist.cpp DEPS zimbly_game_state)
