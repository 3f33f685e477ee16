zimbly_fuzzer(fuzz_records ${CMAKE_CURRENT_LIST_DIR}/records.cpp DEPS zimbly_game_state)
