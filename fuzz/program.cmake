zimbly_fuzzer(fuzz_program ${CMAKE_CURRENT_LIST_DIR}/program.cpp DEPS zimbly_program zimbly_platform_headless)
