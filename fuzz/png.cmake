zimbly_fuzzer(fuzz_png ${PROJECT_SOURCE_DIR}/fuzz/png.cpp DEPS zimbly_platform_gles)
