# One static library per subsystem folder. Sources are globbed so that adding a file
# pair to a folder never means editing a shared list.
function(zimbly_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # A folder whose first source has not been written yet still links.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One test program per folder of tests/, registered with CTest test by test. DISPLAY is a gtest
# filter of the folder's tests that draw in a window: they carry the CTest label "display", skip
# without a display, and scripts/check-screenshots runs them under Xvfb (ctest -L display).
function(zimbly_tests name)
  cmake_parse_arguments(ARG "" "DISPLAY" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE ZIMBLY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(environment ENVIRONMENT "ZIMBLY_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(ARG_DISPLAY)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_DISPLAY}" PROPERTIES ${environment})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_DISPLAY}" PROPERTIES ${environment} LABELS display)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${environment})
  endif()
endfunction()

# One libFuzzer program per parser.
function(zimbly_fuzzer name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# The game's subsystem folders (game_state/, editor/, world/, ...) make one library, zimbly_game:
# their components find each other across subsystems as the game's design has them do, so the
# folders are units of reading, not of linking. A folder's CMakeLists.txt calls this with the
# packages its sources need (LINK OpenSSL::Crypto ...; find them in the top-level CMakeLists).
function(zimbly_game_sources)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  set_property(GLOBAL APPEND PROPERTY ZIMBLY_GAME_SOURCES ${sources})
  set_property(GLOBAL APPEND PROPERTY ZIMBLY_GAME_LINK ${ARG_LINK})
endfunction()

function(zimbly_add_game_library)
  get_property(sources GLOBAL PROPERTY ZIMBLY_GAME_SOURCES)
  get_property(links GLOBAL PROPERTY ZIMBLY_GAME_LINK)
  if(sources)
    add_library(zimbly_game STATIC ${sources})
    target_include_directories(zimbly_game PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(zimbly_game PUBLIC zimbly_engine ${links})
  else()
    add_library(zimbly_game INTERFACE)
    target_link_libraries(zimbly_game INTERFACE zimbly_engine)
  endif()
endfunction()
