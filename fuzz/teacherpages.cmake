zimbly_fuzzer(fuzz_teacherpages ${CMAKE_CURRENT_LIST_DIR}/teacherpages.cpp DEPS zimbly_school_server)
