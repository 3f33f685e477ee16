# The units of the code, bottom up, and the units each may use come from one table, the one in
# README.md ("The tree"), which scripts/check-layers holds every include to. Reads it into
# ZIMBLY_UNITS (in the table's order), ZIMBLY_UNIT_<unit>_FOLDERS and ZIMBLY_UNIT_<unit>_USES.
macro(zimbly_read_units readme)
  file(READ ${readme} zimbly_readme)
  string(REGEX MATCH "\n\\| *Unit *\\| *Folders *\\| *May include *\\|\n(\\|[^\n]*\n)+" zimbly_table "${zimbly_readme}")
  if(NOT zimbly_table)
    message(FATAL_ERROR "${readme} has no units table (a header row | Unit | Folders | May include |)")
  endif()
  string(REPLACE "\n" ";" zimbly_rows "${zimbly_table}")
  set(ZIMBLY_UNITS "")
  foreach(zimbly_row IN LISTS zimbly_rows)
    if(zimbly_row MATCHES "^\\| *Unit *\\|" OR zimbly_row MATCHES "^[-| :]*$"
       OR NOT zimbly_row MATCHES "^\\|([^|]*)\\|([^|]*)\\|([^|]*)\\|")
      continue()
    endif()
    string(STRIP "${CMAKE_MATCH_1}" zimbly_unit)
    separate_arguments(ZIMBLY_UNIT_${zimbly_unit}_FOLDERS UNIX_COMMAND "${CMAKE_MATCH_2}")
    separate_arguments(ZIMBLY_UNIT_${zimbly_unit}_USES UNIX_COMMAND "${CMAKE_MATCH_3}")
    list(APPEND ZIMBLY_UNITS ${zimbly_unit})
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${readme})
endmacro()

# The library of a unit: zimbly_ and its name, "/" as "_" (zimbly_game_state, zimbly_platform_net).
function(zimbly_unit_target unit out)
  string(REPLACE "/" "_" name "${unit}")
  set(${out} zimbly_${name} PARENT_SCOPE)
endfunction()

# The libraries of the units a unit may use, from its row.
function(zimbly_unit_uses unit out)
  set(targets "")
  foreach(used IN LISTS ZIMBLY_UNIT_${unit}_USES)
    zimbly_unit_target(${used} target)
    list(APPEND targets ${target})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# One static library per unit, made of its folders' sources (globbed, so adding a file pair never
# means editing a list) and linking only the units of its row, so that a call into any other unit
# is an undefined symbol. A folder's own CMakeLists.txt adds the packages its sources need.
function(zimbly_unit_library unit)
  set(sources "")
  foreach(folder IN LISTS ZIMBLY_UNIT_${unit}_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  zimbly_unit_target(${unit} name)
  zimbly_unit_uses(${unit} uses)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${uses})
  else()
    # A unit whose first source has not been written yet still links.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${uses})
  endif()
endfunction()

# A program of apps/ links the units of its row; called from the program's folder.
function(zimbly_link_units target)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(unit IN LISTS ZIMBLY_UNITS)
    if(folder IN_LIST ZIMBLY_UNIT_${unit}_FOLDERS)
      zimbly_unit_uses(${unit} uses)
      target_link_libraries(${target} PRIVATE ${uses})
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${folder} is in no unit of the table in README.md")
endfunction()

# Once every game folder went into one library through this; say so where a folder still asks.
function(zimbly_game_sources)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  message(FATAL_ERROR "${folder}: every unit of the table in README.md is a library of its own; name "
                      "the folder in the table, and link its packages with target_link_libraries")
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
  # A data folder of the tests' own: a test that makes no folder of its own reads no player's
  # settings (a CalmMotion=1 there would change what it sees).
  set(environment ENVIRONMENT "ZIMBLY_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                  ENVIRONMENT_MODIFICATION "ZIMBLY_DATA_DIR=set:${CMAKE_BINARY_DIR}/test-data/${name}")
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
