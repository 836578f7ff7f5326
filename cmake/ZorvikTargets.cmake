# One helper per kind of target, so adding one is one line.
#
#   zorvik_add_subdirs([dir ...])          the named folders that have a CMakeLists.txt, in that order;
#                                          with no names, every such sub-folder in name order
#   zorvik_add_library(zorvik_core SOURCES a.cpp b.cpp LIBS Qt6::Core [PUBLIC_INCLUDES dir ...] [OWN_ARCHIVE])
#                                          static library; without SOURCES a header-only (INTERFACE) one.
#                                          Its folder is always on its users' include path. OWN_ARCHIVE
#                                          keeps it out of the shared test library (it defines main())
#   zorvik_add_shared(MP4 SOURCES ... LIBS ... [WHOLE archive] [VERSION_SCRIPT MP4.map] [DEST bin|sdk])
#                                          shared library in the runnable tree, hidden visibility;
#                                          WHOLE links an archive entirely (and builds it hidden too)
#   zorvik_add_executable(Zorvik SOURCES ... LIBS ... [DEST bin|sdk])      program in the runnable tree
#   zorvik_add_tool(gen_x SOURCES ... LIBS ...)                            build-time or test helper program
#   zorvik_add_test(tst_cipher [SOURCES tst_cipher.cpp] LIBS zorvik_core [DEPENDS target ...]
#                   [INCLUDES dir ...] [DEFINES X=1 ...] [XVFB] [TIMEOUT s] [LABELS ...] [ENV ...] [ARGS ...])
#                                          SOURCES defaults to <name>.cpp; links testlib and Qt6::Test;
#                                          DEPENDS names targets the test loads at run time (dlopen, QProcess)
#   zorvik_add_bench(bench_dataxml SOURCES ... LIBS ... [DEPENDS target ...])
#   zorvik_add_fuzzer(fuzz_mediaframe SOURCES fuzz.cpp LIBS ... CORPUS dir [SECONDS s] [FLAGS ...])
#   zorvik_add_source_check(check_layers cmake/CheckLayers.cmake "comment")
#                                          a check of the source tree that fails the build; it runs again
#                                          only when a file it read or a folder it walked changed
#
# A .c/.cpp file belongs to one target: two targets that need the same code link one library holding it
# (configuring stops with an error otherwise).
#
# Tests and the fuzz targets' replay programs link one shared library, zorvik_test_libraries, that holds
# every static library of the tree (zorvik_add_test_libraries at the end of the root CMakeLists.txt),
# so each of them links a few objects instead of copying the libraries: it comes first on their link
# line, and the archives after it (named by LIBS for their headers and usage) add nothing it defines.
# Left out and linked as archives: the archives that a shipped library takes whole (built hidden, so a
# shared library could not export them), every library that links one of those, and OWN_ARCHIVE ones.
# ZORVIK_TEST_SHARED=OFF, and every sanitizer or fuzz build, links each test from the archives alone.
#
# Run paths: the shipped targets land in bin/ or bin/SDK/ and find the libraries they link through a
# RUNPATH relative to their own folder ($ORIGIN, $ORIGIN/.., $ORIGIN/SDK, as their links need), never
# through an absolute path of the build machine (CMAKE_BUILD_RPATH_USE_ORIGIN in ZorvikSetup).
include(CMakeParseArguments)

if(ZORVIK_SANITIZE OR ZORVIK_FUZZ)
  set(_test_shared_default OFF)
else()
  set(_test_shared_default ON)
endif()
option(ZORVIK_TEST_SHARED "Link tests against one shared library of the tree's static libraries"
       ${_test_shared_default})
if(ZORVIK_TEST_SHARED AND (ZORVIK_SANITIZE OR ZORVIK_FUZZ))
  message(FATAL_ERROR "ZORVIK_TEST_SHARED needs a build without sanitizers")
endif()
# The shared test library's name on a test's link line, or nothing when tests link archives alone.
set(_zorvik_test_shared "")
if(ZORVIK_TEST_SHARED)
  set(_zorvik_test_shared zorvik_test_libraries)
endif()

function(zorvik_add_subdirs)
  set(dirs ${ARGN})
  if(NOT dirs)
    file(GLOB dirs RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT dirs)
  endif()
  foreach(dir ${dirs})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Records which target compiles each .c/.cpp file and stops at a file claimed twice.
function(_zorvik_claim_sources target)
  foreach(src ${ARGN})
    if(NOT src MATCHES "\\.(c|cpp)$" OR src MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_property(owner GLOBAL PROPERTY "ZORVIK_SOURCE:${path}")
    if(owner)
      file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${path})
      message(FATAL_ERROR "${shown} is compiled into both ${owner} and ${target}: "
                          "put it in one library that both link")
    endif()
    set_property(GLOBAL PROPERTY "ZORVIK_SOURCE:${path}" ${target})
  endforeach()
endfunction()

# An executable of the given sources and private libraries, left in the build folder.
function(_zorvik_program name sources libs)
  _zorvik_claim_sources(${name} ${sources})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${libs})
endfunction()

function(_zorvik_hidden target)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

function(_zorvik_dest_dir out dest)
  if(dest STREQUAL "sdk")
    set(${out} ${ZORVIK_SDK_DIR} PARENT_SCOPE)
  else()
    set(${out} ${ZORVIK_BIN_DIR} PARENT_SCOPE)
  endif()
endfunction()

function(zorvik_add_library name)
  cmake_parse_arguments(A "OWN_ARCHIVE" "" "SOURCES;LIBS;PUBLIC_INCLUDES" ${ARGN})
  if(NOT A_SOURCES)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR} ${A_PUBLIC_INCLUDES})
    target_link_libraries(${name} INTERFACE ${A_LIBS})
    return()
  endif()
  _zorvik_claim_sources(${name} ${A_SOURCES})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${A_PUBLIC_INCLUDES})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  if(A_OWN_ARCHIVE)
    set_property(GLOBAL APPEND PROPERTY ZORVIK_OWN_ARCHIVES ${name})
  else()
    set_property(GLOBAL APPEND PROPERTY ZORVIK_STATIC_LIBS ${name})
  endif()
endfunction()

function(zorvik_add_shared name)
  cmake_parse_arguments(A "" "DEST;OUTPUT_NAME;WHOLE;VERSION_SCRIPT" "SOURCES;LIBS;PUBLIC_INCLUDES" ${ARGN})
  _zorvik_dest_dir(dir "${A_DEST}")
  _zorvik_claim_sources(${name} ${A_SOURCES})
  add_library(${name} SHARED ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${A_PUBLIC_INCLUDES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  if(A_WHOLE)
    # The archive is the library's code (tests link it to reach the parts): every object goes in, and
    # only what the library marks for export leaves it.
    target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${A_WHOLE}>")
    _zorvik_hidden(${A_WHOLE})
    set_property(GLOBAL APPEND PROPERTY ZORVIK_OWN_ARCHIVES ${A_WHOLE})
  endif()
  if(A_VERSION_SCRIPT)
    # Only the listed functions leave the library, whatever the linked archives export.
    get_filename_component(map ${A_VERSION_SCRIPT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_options(${name} PRIVATE -Wl,--version-script=${map})
    set_target_properties(${name} PROPERTIES LINK_DEPENDS ${map})
  endif()
  if(A_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  endif()
  _zorvik_hidden(${name})
  # Neighbours in the same folder resolve each other without LD_LIBRARY_PATH.
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${dir} BUILD_RPATH "$ORIGIN")
  target_link_options(${name} PRIVATE -Wl,--enable-new-dtags)
  # Catch missing symbols at link time; sanitizer builds leave their runtime to the executable.
  if(NOT ZORVIK_FUZZ AND NOT ZORVIK_SANITIZE)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  set_property(GLOBAL APPEND PROPERTY ZORVIK_SHIPPED ${name})
endfunction()

function(zorvik_add_executable name)
  cmake_parse_arguments(A "" "DEST" "SOURCES;LIBS" ${ARGN})
  _zorvik_dest_dir(dir "${A_DEST}")
  _zorvik_program(${name} "${A_SOURCES}" "${A_LIBS}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir} BUILD_RPATH "$ORIGIN")
  target_link_options(${name} PRIVATE -Wl,--enable-new-dtags)
  set_property(GLOBAL APPEND PROPERTY ZORVIK_SHIPPED ${name})
endfunction()

# Programs the build runs (generators) or tests start; they stay in the build folder, never shipped.
function(zorvik_add_tool name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  _zorvik_program(${name} "${A_SOURCES}" "${A_LIBS}")
endfunction()

# Qt tests run offscreen; XVFB ones (needing a real window) run under xvfb-run. Tests labelled "tsan"
# are the concurrency-heavy ones CI also runs in a ThreadSanitizer build (target tsan_tests).
# The folder where the tests record the text keys they look up (TextKeyRecord.h).
set(ZORVIK_TEXT_KEY_RECORD ${CMAKE_BINARY_DIR}/text-keys)
function(zorvik_add_test name)
  cmake_parse_arguments(A "XVFB" "TIMEOUT" "SOURCES;LIBS;DEPENDS;INCLUDES;DEFINES;LABELS;ENV;ARGS" ${ARGN})
  if(NOT A_SOURCES)
    set(A_SOURCES ${name}.cpp)
  endif()
  _zorvik_program(${name} "${A_SOURCES}" "${_zorvik_test_shared};${A_LIBS};testlib;Qt6::Test")
  target_include_directories(${name} PRIVATE ${A_INCLUDES})
  # Only paths below the source tree are compiled in; the folders themselves are found at run time
  # (TestPaths.h), so a checkout at another path compiles to the same objects.
  file(RELATIVE_PATH subdir ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE ZORVIK_TEST_SOURCE_SUBDIR="${subdir}" ${A_DEFINES})
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  if(A_XVFB)
    add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:${name}> ${A_ARGS})
    list(APPEND A_LABELS xvfb)
    # On the X server even when the caller's environment asks every test for the offscreen platform.
    list(APPEND A_ENV QT_QPA_PLATFORM=xcb)
  else()
    add_test(NAME ${name} COMMAND ${name} ${A_ARGS})
    list(APPEND A_ENV QT_QPA_PLATFORM=offscreen)
  endif()
  if(ZORVIK_SANITIZE STREQUAL "thread")
    # die_after_fork=0: tests that start a helper with QProcess (devsim) fork after threads exist.
    # ignore_noninstrumented_modules=1: memory that uninstrumented Qt allocates, copies or frees
    # (a queued signal's argument copies, its call event) is handed between threads behind Qt's own
    # futex locks, which TSAN cannot see; accesses made by interceptors called from such a library are
    # not checked. Races between two accesses of our own code are still reported.
    # ZORVIK_TSAN_OPTIONS (ZorvikSetup.cmake): the options of every ThreadSanitizer run.
    list(APPEND A_ENV
      "TSAN_OPTIONS=${ZORVIK_TSAN_OPTIONS}:suppressions=${CMAKE_SOURCE_DIR}/cmake/tsan.supp:die_after_fork=0:ignore_noninstrumented_modules=1")
  endif()
  if("tsan" IN_LIST A_LABELS)
    set_property(GLOBAL APPEND PROPERTY ZORVIK_TSAN_TESTS ${name})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT} ENVIRONMENT "${A_ENV}")
  if(ZORVIK_SANITIZE STREQUAL "" AND NOT ZORVIK_FUZZ AND NOT A_ENV MATCHES "ZORVIK_TEXT_KEY_RECORD=")
    # Every text key a test looks up is recorded; after the tests, tst_text_keys_used checks that each
    # has its English and Chinese texts (the fixture: text_keys_clear first, the check last). A test
    # that looks up made-up keys on purpose opts out with ENV ZORVIK_TEXT_KEY_RECORD= (empty).
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "ZORVIK_TEXT_KEY_RECORD=${ZORVIK_TEXT_KEY_RECORD}")
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED text_keys)
  endif()
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()

# Benchmarks print their own figures beside a reference measured in the same run; never timed tests.
function(zorvik_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  _zorvik_program(${name} "${A_SOURCES}" "${A_LIBS};testpaths")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
endfunction()

# A fuzz target defines LLVMFuzzerTestOneInput. With ZORVIK_FUZZ (clang) it becomes a libFuzzer binary
# run for a bounded time on its seed corpus (label "fuzz"); otherwise it links the small driver
# fuzz_replay (tests/) that replays the corpus as an ordinary test, so the seeds stay a regression suite.
# FLAGS are handed to the libFuzzer binary besides the common ones (scripts/run-fuzzer.sh).
set(ZORVIK_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs under ctest -L fuzz")
function(zorvik_add_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS;SECONDS" "SOURCES;LIBS;FLAGS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ZORVIK_FUZZERS ${name})
  # SECONDS: a shorter run for a target whose whole input space its seeds and a few seconds cover.
  set(seconds ${ZORVIK_FUZZ_SECONDS})
  if(A_SECONDS AND A_SECONDS LESS seconds)
    set(seconds ${A_SECONDS})
  endif()
  _zorvik_program(${name} "${A_SOURCES}" "${_zorvik_test_shared};${A_LIBS}")
  if(ZORVIK_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
    add_test(NAME ${name}
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
              ${CMAKE_SOURCE_DIR}/scripts/run-fuzzer.sh $<TARGET_FILE:${name}> ${A_CORPUS} ${work} ${seconds}
              ${A_FLAGS})
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
  else()
    target_link_libraries(${name} PRIVATE fuzz_replay)
    add_test(NAME ${name} COMMAND ${name} ${A_CORPUS})
    set_tests_properties(${name} PROPERTIES LABELS fuzz-replay TIMEOUT 120)
  endif()
endfunction()

# A script check of the source tree (cmake -P script, ROOT the source tree) in every build. The script
# ends with zorvik_check_passed (CheckPassed.cmake), which names in a depfile what it read, so ninja runs
# it again only when that changed or the script did: a build with nothing changed has nothing to do.
function(zorvik_add_source_check name script comment)
  set(stamp ${CMAKE_BINARY_DIR}/checks/${name}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DSTAMP=${stamp} -DDEPFILE=${stamp}.d
            -P ${CMAKE_SOURCE_DIR}/${script}
    DEPENDS ${CMAKE_SOURCE_DIR}/${script} ${CMAKE_SOURCE_DIR}/cmake/CheckPassed.cmake
    DEPFILE ${stamp}.d
    COMMENT "${comment}")
  add_custom_target(${name} ALL DEPENDS ${stamp})
endfunction()

# The static libraries a target links, directly or through other libraries (targets only).
function(_zorvik_link_closure target out)
  set(seen)
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    get_target_property(libs ${t} INTERFACE_LINK_LIBRARIES)
    if(NOT libs)
      continue()
    endif()
    foreach(lib IN LISTS libs)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(TARGET ${lib} AND NOT lib IN_LIST seen)
        list(APPEND seen ${lib})
        list(APPEND todo ${lib})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The shared test library (see the top of this file): every static library outside bench/ except the
# archives the shipped libraries take whole, the OWN_ARCHIVE ones and those that link either. It stays
# in the build folder beside the tests; nothing ships it. Called once, after every folder has added its
# targets.
function(zorvik_add_test_libraries)
  if(NOT ZORVIK_TEST_SHARED)
    return()
  endif()
  get_property(candidates GLOBAL PROPERTY ZORVIK_STATIC_LIBS)
  get_property(own GLOBAL PROPERTY ZORVIK_OWN_ARCHIVES)
  set(members)
  foreach(lib IN LISTS candidates)
    get_target_property(dir ${lib} SOURCE_DIR)
    if(lib IN_LIST own OR dir MATCHES "^${CMAKE_SOURCE_DIR}/bench(/|$)")
      continue()
    endif()
    _zorvik_link_closure(${lib} closure)
    set(keep ON)
    foreach(dep IN LISTS closure)
      if(dep IN_LIST own)
        set(keep OFF)
      endif()
    endforeach()
    if(keep)
      list(APPEND members ${lib})
    endif()
  endforeach()
  set(stub ${CMAKE_BINARY_DIR}/zorvik_test_libraries.cpp)
  # Written only when its content changes: a new time stamp would relink every test at each configure.
  file(CONFIGURE OUTPUT ${stub} CONTENT "// The shared test library holds whole archives only.\n")
  add_library(zorvik_test_libraries SHARED ${stub})
  list(JOIN members "," whole)
  target_link_libraries(zorvik_test_libraries PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${whole}>")
  # The members also reach the link through each other's usage, without the feature; whole it is.
  set_target_properties(zorvik_test_libraries PROPERTIES
    LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,${whole}"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_options(zorvik_test_libraries PRIVATE -Wl,--no-undefined)
endfunction()
