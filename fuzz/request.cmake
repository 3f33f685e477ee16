zimbly_fuzzer(fuzz_request ${CMAKE_CURRENT_SOURCE_DIR}/request.cpp DEPS zimbly_server)
