# Shared build rules: every module folder is one library target whose sources are globbed,
# so adding a file to a module never touches the build files.

include(CheckCXXCompilerFlag)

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
  corvane_unity(${target})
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

# corvane_test_code(<target>...)
# Code that only tests run (test programs and their support, end-to-end hosts, benchmarks): in the
# sanitized build it compiles without optimisation. It is glue around the product code, which keeps
# -O1 for the sanitizers; -O0 halves its compile time. Interface libraries pass it on.
function(corvane_test_code)
  if(NOT CORVANE_SANITIZE)
    return()
  endif()
  foreach(target ${ARGN})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      target_compile_options(${target} INTERFACE -O0)
    elseif(type STREQUAL "STATIC_LIBRARY")
      target_compile_options(${target} PUBLIC -O0)
    else()
      target_compile_options(${target} PRIVATE -O0)
    endif()
  endforeach()
endfunction()

# corvane_unity(<target>...)
# Compiles a target's sources in batches of eight (a unity build): most of a source's compile time
# goes into parsing and instantiating the same Qt, Boost and GoogleTest headers, which a batch does
# once. So names at file scope (anonymous namespaces, statics) must differ between the sources of a
# target. Sources that see Xlib's macros (None, Bool, Status...) compile alone: in a batch those
# macros would break the sources after them. CORVANE_UNITY_BUILD=OFF compiles every source alone.
function(corvane_unity)
  if(NOT CORVANE_UNITY_BUILD)
    return()
  endif()
  foreach(target ${ARGN})
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    get_target_property(sources ${target} SOURCES)
    corvane_x11_sources(x11 ${sources})
    if(x11)
      set_source_files_properties(${x11} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# corvane_x11_sources(<out> <sources>...): those of the sources that include an Xlib header,
# directly or through headers of this project.
function(corvane_x11_sources out)
  corvane_x11_headers(headers)
  set(found)
  foreach(source ${ARGN})
    get_filename_component(source ${source} ABSOLUTE)
    corvane_includes_any(hit ${source} ${headers})
    if(hit)
      list(APPEND found ${source})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Sets <out> to whether <file> includes an Xlib header or one of <headers> (paths from the top).
function(corvane_includes_any out file)
  if(NOT EXISTS ${file})
    # Generated at build time (protocol code): none of those includes Xlib.
    set(${out} FALSE PARENT_SCOPE)
    return()
  endif()
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    if(line MATCHES "<X11/")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(line MATCHES "\"([^\"]+)\"" AND CMAKE_MATCH_1 IN_LIST ARGN)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Sets <out> to the project's headers (paths from the top) that include an Xlib header, directly
# or through each other; worked out once per configure.
function(corvane_x11_headers out)
  get_property(known GLOBAL PROPERTY CORVANE_X11_HEADERS SET)
  if(NOT known)
    file(GLOB_RECURSE all RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/*.h)
    list(FILTER all EXCLUDE REGEX "^build")
    set(x11)
    set(grown TRUE)
    while(grown)
      set(grown FALSE)
      foreach(header ${all})
        if(NOT header IN_LIST x11)
          corvane_includes_any(hit ${PROJECT_SOURCE_DIR}/${header} ${x11})
          if(hit)
            list(APPEND x11 ${header})
            set(grown TRUE)
          endif()
        endif()
      endforeach()
    endwhile()
    set_property(GLOBAL PROPERTY CORVANE_X11_HEADERS "${x11}")
  endif()
  get_property(headers GLOBAL PROPERTY CORVANE_X11_HEADERS)
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# corvane_tests(<module-target> [LIBS <libs>...] [QT] [TIMEOUT <seconds>, 120 unless given]
#               [SHARDS <n>, 1 unless given] [COST <seconds>])
# One GoogleTest binary from tests/*.cpp of the calling folder, run as corvane_case_shards: every case
# in a process of its own with a fresh home, config, runtime and machine root (see tests/support),
# bounded by TIMEOUT. The tests see the source and build folders as the macros CORVANE_SOURCE_DIR
# and CORVANE_BINARY_DIR.
function(corvane_tests module)
  if(NOT CORVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "QT" "TIMEOUT;SHARDS;COST" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(t ${module}_tests)
  add_executable(${t} ${srcs})
  corvane_unity(${t})
  set_target_properties(${t} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${t} PRIVATE ${module} ${A_LIBS} corvane_test_main GTest::gmock)
  target_compile_definitions(${t} PRIVATE CORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             CORVANE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(A_QT)
    set_target_properties(${t} PROPERTIES AUTOMOC ON)
  endif()
  corvane_case_shards(${t} LABELS ${module} CASE_TIMEOUT ${A_TIMEOUT} SHARDS ${A_SHARDS} COST ${A_COST}
                      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
endfunction()

# corvane_case_shards(<program> [SHARDS <n>] [CASE_TIMEOUT <seconds>, 120 unless given] [COST <seconds>]
#                     [WORKING_DIRECTORY <folder>] [LABELS <labels>...] [ENVIRONMENT <var=value>...]
#                     [RESOURCE_LOCK <locks>...])
# The cases of a GoogleTest program (with the test main of tests/support) as SHARDS ctest tests,
# <program>.<i> (just <program> for one), the i-th running every SHARDS-th case from its i-th on.
# Each case runs in a process of its own, forked once the program has started
# (tests/support/CaseProcesses.h), and fails when it runs longer than CASE_TIMEOUT. COST, about the
# seconds of the whole program on a loaded machine, is shared out among the shards, so that ctest
# starts the longest first. One case alone: `tests/<program> --gtest_filter=<suite>.<case>`.
function(corvane_case_shards program)
  cmake_parse_arguments(A "" "SHARDS;CASE_TIMEOUT;COST;WORKING_DIRECTORY" "LABELS;ENVIRONMENT;RESOURCE_LOCK"
                        ${ARGN})
  if(NOT A_SHARDS)
    set(A_SHARDS 1)
  endif()
  if(NOT A_CASE_TIMEOUT)
    set(A_CASE_TIMEOUT 120)
  endif()
  if(NOT A_WORKING_DIRECTORY)
    set(A_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  math(EXPR last "${A_SHARDS} - 1")
  foreach(i RANGE ${last})
    set(name ${program})
    if(A_SHARDS GREATER 1)
      set(name ${program}.${i})
    endif()
    add_test(NAME ${name} COMMAND ${program} WORKING_DIRECTORY ${A_WORKING_DIRECTORY})
    # A shard's bound: its cases have their own, which end a hung case long before.
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}" TIMEOUT 2400
                         ENVIRONMENT "CORVANE_CASE_SHARD=${i}/${A_SHARDS};CORVANE_CASE_SECONDS=${A_CASE_TIMEOUT};${A_ENVIRONMENT}")
    if(A_RESOURCE_LOCK)
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${A_RESOURCE_LOCK}")
    endif()
    if(A_COST)
      math(EXPR cost "${A_COST} / ${A_SHARDS}")
      set_tests_properties(${name} PROPERTIES COST ${cost})
    endif()
  endforeach()
endfunction()

# corvane_x11_tests(<module> [SOURCES <files>...] [LIBS <libs>...] [SHARDS <n>] [COST <seconds>])
# The module's tests in tests/x11/ (and SOURCES), each case on a private X server it starts itself:
# program <module>_x11_tests, labelled <module>. Qt's X11 plug-in and libxcb read strings past their
# end, which ASan's strict string checks would report, so these cases run without them.
function(corvane_x11_tests module)
  if(NOT CORVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "SHARDS;COST" "SOURCES;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/x11/*.cpp)
  set(t ${module}_x11_tests)
  add_executable(${t} ${srcs} ${A_SOURCES})
  set_target_properties(${t} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  corvane_unity(${t})
  corvane_test_code(${t})
  target_link_libraries(${t} PRIVATE ${module} ${A_LIBS} corvane_test_main corvane_leak_suppressions corvane_test_screen)
  corvane_case_shards(${t} LABELS ${module} CASE_TIMEOUT 300 SHARDS ${A_SHARDS} COST ${A_COST}
                      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1")
endfunction()

# corvane_tsan_test(<name> SOURCES <files>... [LIBS <libs>...])
# A test built with ThreadSanitizer from the listed sources and the TSan test main (the rest of the
# build may use ASan, which cannot be combined with it). Sources that other TSan tests build too come
# from a corvane_tsan_library in LIBS instead. Labelled "tsan".
function(corvane_tsan_test name)
  if(NOT CORVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  corvane_tsan_compile_options(${name})
  corvane_unity(${name})
  set_property(TARGET ${name} PROPERTY LINK_OPTIONS -fsanitize=thread)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} corvane_tsan_test_main GTest::gtest glog::glog Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  # Sanitized threads are slow and busy: two such tests at once can starve each other past the
  # bounded waits of the code they try, so they take turns (other tests still run beside them). A
  # cost puts them among the first: taken in turns at the end of a run, they would leave cores idle.
  set_tests_properties(${name} PROPERTIES LABELS tsan TIMEOUT 300 RESOURCE_LOCK tsan COST 60
                       ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1")
endfunction()

# corvane_tsan_library(<target> SOURCES <files>... [LIBS <libs>...])
# A static library built with ThreadSanitizer from the listed sources, for sources that more than one
# TSan test links, so that each is compiled once (see tests/support/tsan).
function(corvane_tsan_library target)
  if(NOT CORVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} STATIC ${A_SOURCES})
  corvane_tsan_compile_options(${target})
  corvane_unity(${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${A_LIBS} glog::glog Threads::Threads)
endfunction()

# Compiles <target> with ThreadSanitizer in place of the folder's options, which may name ASan.
function(corvane_tsan_compile_options target)
  # g++ warns at every fence of Boost.Asio and the standard library, which ThreadSanitizer does not
  # model; the warnings say nothing about our code.
  check_cxx_compiler_flag(-Wno-tsan CORVANE_HAS_WNO_TSAN)
  set(no_tsan_warning $<$<BOOL:${CORVANE_HAS_WNO_TSAN}>:-Wno-tsan>)
  set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS -fsanitize=thread -g1 -O1 ${no_tsan_warning})
endfunction()

# corvane_benchmark(<name> SOURCES <files>... [LIBS <libs>...]): a Google Benchmark program in bench/.
function(corvane_benchmark name)
  if(NOT CORVANE_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  corvane_test_code(${name})
  # platform_log: BenchRun.h names the log's time zone as the product's logger does.
  target_link_libraries(${name} PRIVATE ${A_LIBS} platform_log benchmark::benchmark)
endfunction()

# corvane_fuzzer(<name> SOURCES <files>... CORPUS <seed folder> LABELS <labels>... [PKG <modules>...]
#                [DEPENDS <files>...])
# A libFuzzer program tests/<name>, built by clang++ apart from the rest of the build (which may use
# g++), from the listed sources and the pkg-config modules PKG; it runs as a test for a bounded time
# over a corpus in the build folder and the seeds, which are only read. A change to a source or to
# its header of the same name, or to DEPENDS, rebuilds it. Without clang++ and its libFuzzer
# runtime the fuzzer is left out with a message.
function(corvane_fuzzer name)
  if(NOT CORVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LABELS;PKG;DEPENDS" ${ARGN})
  corvane_fuzzer_usable(usable)
  if(NOT usable)
    message(STATUS "clang++ with libFuzzer not usable: the fuzzer ${name} is not built "
                   "(install clang and libclang-rt-14-dev)")
    return()
  endif()
  set(cflags)
  set(ldflags)
  if(A_PKG)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(fuzz_${name} REQUIRED QUIET ${A_PKG})
    set(cflags ${fuzz_${name}_CFLAGS})
    set(ldflags ${fuzz_${name}_LDFLAGS})
  endif()
  set(sources)
  set(depends ${A_DEPENDS})
  foreach(source ${A_SOURCES})
    get_filename_component(source ${source} ABSOLUTE)
    string(REGEX REPLACE "\\.cpp$" ".h" header ${source})
    list(APPEND sources ${source})
    list(APPEND depends ${source})
    if(EXISTS ${header})
      list(APPEND depends ${header})
    endif()
  endforeach()
  set(binary ${CMAKE_BINARY_DIR}/tests/${name})
  add_custom_command(
    OUTPUT ${binary}
    COMMAND ${CORVANE_CLANGXX} -std=c++17 -gline-tables-only -O1 -fsanitize=fuzzer,address,undefined
            -fno-sanitize-recover=undefined -I${PROJECT_SOURCE_DIR} ${cflags} ${sources} ${ldflags} -o ${binary}
    DEPENDS ${depends}
    COMMENT "Building the fuzzer ${name} with clang++"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${binary})
  set(work ${CMAKE_BINARY_DIR}/fuzz/${name})
  file(MAKE_DIRECTORY ${work}/corpus)
  add_test(NAME ${name}
           COMMAND ${binary} -max_total_time=20 -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
                   -artifact_prefix=${work}/ ${work}/corpus ${A_CORPUS})
  # It runs its 20 s whatever the machine: it starts among the first (COST).
  set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS};fuzz" TIMEOUT 120 COST 20
                       ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1")
endfunction()

# Sets <result> to whether clang++ links a libFuzzer program here; probed once per configure.
function(corvane_fuzzer_usable result)
  get_property(probed GLOBAL PROPERTY CORVANE_FUZZER_PROBED SET)
  if(NOT probed)
    find_program(CORVANE_CLANGXX NAMES clang++ clang++-14)
    set(usable FALSE)
    if(CORVANE_CLANGXX)
      set(probe ${CMAKE_BINARY_DIR}/fuzz_probe/probe.cpp)
      file(WRITE ${probe} "#include <cstddef>\n#include <cstdint>\n"
                          "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
      execute_process(COMMAND ${CORVANE_CLANGXX} -fsanitize=fuzzer,address ${probe}
                              -o ${CMAKE_BINARY_DIR}/fuzz_probe/probe
                      RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
      if(probe_result EQUAL 0)
        set(usable TRUE)
      endif()
    endif()
    set_property(GLOBAL PROPERTY CORVANE_FUZZER_PROBED ${usable})
  endif()
  get_property(usable GLOBAL PROPERTY CORVANE_FUZZER_PROBED)
  set(${result} ${usable} PARENT_SCOPE)
endfunction()
