# One helper per kind of target, so adding one is one line.
#
#   zorvik_add_library(zorvik_core SOURCES a.cpp b.cpp LIBS Qt6::Core)          static, for the program and tests
#   zorvik_add_shared(Paneron SOURCES ... LIBS ... [DEST bin|sdk])              shared library in the runnable tree
#   zorvik_add_executable(Zorvik SOURCES ... LIBS ... [DEST bin])               program in the runnable tree
#   zorvik_add_test(tst_cipher SOURCES tst_cipher.cpp LIBS zorvik_core [XVFB] [TIMEOUT s] [LABELS ...])
#   zorvik_add_bench(bench_dataxml SOURCES ... LIBS ...)
#   zorvik_add_fuzzer(fuzz_mediaframe SOURCES fuzz.cpp LIBS ... CORPUS dir)
include(CMakeParseArguments)

function(zorvik_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PUBLIC_INCLUDES" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${A_PUBLIC_INCLUDES})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

function(_zorvik_dest_dir out dest)
  if(dest STREQUAL "sdk")
    set(${out} ${ZORVIK_SDK_DIR} PARENT_SCOPE)
  else()
    set(${out} ${ZORVIK_BIN_DIR} PARENT_SCOPE)
  endif()
endfunction()

function(zorvik_add_shared name)
  cmake_parse_arguments(A "" "DEST;OUTPUT_NAME" "SOURCES;LIBS;PUBLIC_INCLUDES" ${ARGN})
  _zorvik_dest_dir(dir "${A_DEST}")
  add_library(${name} SHARED ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${A_PUBLIC_INCLUDES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  if(A_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  endif()
  # Neighbours in bin/ and bin/SDK/ resolve each other without LD_LIBRARY_PATH.
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${dir}
    BUILD_RPATH "$ORIGIN;$ORIGIN/.."
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${name} PRIVATE -Wl,--enable-new-dtags)
  # Catch missing symbols at link time; sanitizer builds leave their runtime to the executable.
  if(NOT ZORVIK_FUZZ AND NOT ZORVIK_SANITIZE)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

function(zorvik_add_executable name)
  cmake_parse_arguments(A "" "DEST" "SOURCES;LIBS" ${ARGN})
  _zorvik_dest_dir(dir "${A_DEST}")
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${dir}
    BUILD_RPATH "$ORIGIN;$ORIGIN/SDK")
  target_link_options(${name} PRIVATE -Wl,--enable-new-dtags)
endfunction()

# Qt tests run offscreen; XVFB ones (needing a real window) run under xvfb-run.
function(zorvik_add_test name)
  cmake_parse_arguments(A "XVFB" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV;ARGS" ${ARGN})
  if(NOT ZORVIK_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} Qt6::Test)
  target_compile_definitions(${name} PRIVATE
    ZORVIK_BIN_DIR="${ZORVIK_BIN_DIR}"
    ZORVIK_SDK_DIR="${ZORVIK_SDK_DIR}"
    ZORVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ZORVIK_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  if(A_XVFB)
    add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:${name}> ${A_ARGS})
    list(APPEND A_LABELS xvfb)
  else()
    add_test(NAME ${name} COMMAND ${name} ${A_ARGS})
    list(APPEND A_ENV QT_QPA_PLATFORM=offscreen)
  endif()
  if(ZORVIK_SANITIZE STREQUAL "thread")
    # die_after_fork=0: tests that start a helper with QProcess (devsim) fork after threads exist.
    list(APPEND A_ENV "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/tsan.supp:die_after_fork=0")
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT} ENVIRONMENT "${A_ENV}")
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()

# Benchmarks print their own figures beside a reference measured in the same run; never timed tests.
function(zorvik_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ZORVIK_BUILD_BENCH)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_compile_definitions(${name} PRIVATE
    ZORVIK_BIN_DIR="${ZORVIK_BIN_DIR}" ZORVIK_SDK_DIR="${ZORVIK_SDK_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# A fuzz target defines LLVMFuzzerTestOneInput. With ZORVIK_FUZZ (clang) it becomes a libFuzzer binary
# run for a bounded time on its seed corpus (label "fuzz"); otherwise it is built with a small driver
# that replays the corpus as an ordinary test, so the seeds stay a regression suite.
set(ZORVIK_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs under ctest -L fuzz")
function(zorvik_add_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ZORVIK_FUZZERS ${name})
  if(ZORVIK_FUZZ)
    add_executable(${name} ${A_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
    add_test(NAME ${name}
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
              ${CMAKE_SOURCE_DIR}/scripts/run-fuzzer.sh $<TARGET_FILE:${name}> ${A_CORPUS} ${work} ${ZORVIK_FUZZ_SECONDS})
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
  elseif(ZORVIK_BUILD_TESTS)
    add_executable(${name} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/tests/fuzz_replay_main.cpp)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    add_test(NAME ${name} COMMAND ${name} ${A_CORPUS})
    set_tests_properties(${name} PROPERTIES LABELS fuzz-replay TIMEOUT 120)
  endif()
endfunction()
