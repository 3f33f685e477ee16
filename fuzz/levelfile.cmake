zimbly_fuzzer(fuzz_levelfile ${CMAKE_CURRENT_LIST_DIR}/levelfile.cpp DEPS zimbly_world)
