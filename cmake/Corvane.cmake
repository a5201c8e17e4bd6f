# Shared build rules: every module folder is one library target whose sources are globbed,
# so adding a file to a module never touches the build files.

set(CORVANE_VERSION_MARKER_SOURCE ${CMAKE_BINARY_DIR}/generated/VersionMarker.cpp)
configure_file(${CMAKE_CURRENT_LIST_DIR}/VersionMarker.cpp.in ${CORVANE_VERSION_MARKER_SOURCE} @ONLY)

# corvane_library(<target> [SHARED] [QT] [DIRS <folder>...] [EXCLUDE <regex>...] [PUBLIC <libs>...]
#                 [PRIVATE <libs>...])
# Globs every .cpp below the calling folder (or only below its DIRS), except tests/ and sources
# matched by EXCLUDE.
function(corvane_library target)
  cmake_parse_arguments(A "SHARED;QT" "" "DIRS;EXCLUDE;PUBLIC;PRIVATE" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(A_DIRS)
    list(TRANSFORM A_DIRS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE patterns)
    list(TRANSFORM patterns APPEND /*.cpp)
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${patterns})
  list(FILTER srcs EXCLUDE REGEX "/tests/")
  foreach(re ${A_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${re}")
  endforeach()
  if(A_SHARED)
    add_library(${target} SHARED ${srcs} ${CORVANE_VERSION_MARKER_SOURCE})
  else()
    add_library(${target} STATIC ${srcs})
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${A_PUBLIC} glog::glog Threads::Threads PRIVATE ${A_PRIVATE})
  if(A_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
endfunction()

# corvane_program(<target> SOURCES <files>... [QT] [LIBS <libs>...])
# A deliverable program in bin/, carrying the product version marker.
function(corvane_program target)
  cmake_parse_arguments(A "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${A_SOURCES} ${CORVANE_VERSION_MARKER_SOURCE})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${A_LIBS} glog::glog Threads::Threads)
  if(A_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
endfunction()

# corvane_tests(<module-target> [LIBS <libs>...] [QT])
# One GoogleTest binary from tests/*.cpp of the calling folder; every case is its own ctest test,
# run in a fresh home, config, runtime and machine root (see tests/support). The tests see the
# source and build folders as the macros CORVANE_SOURCE_DIR and CORVANE_BINARY_DIR.
function(corvane_tests module)
  if(NOT CORVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "QT" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(t ${module}_tests)
  add_executable(${t} ${srcs})
  set_target_properties(${t} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${t} PRIVATE ${module} ${A_LIBS} corvane_test_main GTest::gmock)
  target_compile_definitions(${t} PRIVATE CORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             CORVANE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(A_QT)
    set_target_properties(${t} PROPERTIES AUTOMOC ON)
  endif()
  gtest_discover_tests(${t}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests
    PROPERTIES TIMEOUT 120 LABELS ${module})
endfunction()

# corvane_tsan_test(<name> SOURCES <files>... [LIBS <libs>...])
# A test built with ThreadSanitizer from the listed sources (the rest of the build may use ASan,
# which cannot be combined with it). Labelled "tsan".
function(corvane_tsan_test name)
  if(NOT CORVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp
                 ${PROJECT_SOURCE_DIR}/tests/support/TestRoot.cpp)
  set_property(TARGET ${name} PROPERTY COMPILE_OPTIONS -fsanitize=thread -g -O1)
  set_property(TARGET ${name} PROPERTY LINK_OPTIONS -fsanitize=thread)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest glog::glog Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS tsan TIMEOUT 300
                       ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1")
endfunction()

# corvane_benchmark(<name> SOURCES <files>... [LIBS <libs>...]): a Google Benchmark program in bench/.
function(corvane_benchmark name)
  if(NOT CORVANE_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
endfunction()
