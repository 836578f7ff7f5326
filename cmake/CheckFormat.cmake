# Fails when a C or C++ source file of the tree differs from what the root .clang-format makes of it.
#
#   cmake -DROOT=<source tree> -DCLANG_FORMAT=<clang-format> -P CheckFormat.cmake
#
# Reads the folders that hold our code; build folders and seed corpora are not code.
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
if(NOT EXISTS "${ROOT}/.clang-format" OR NOT CLANG_FORMAT)
  message(FATAL_ERROR "CheckFormat: ROOT must name the source tree and CLANG_FORMAT the formatter")
endif()
set(files)
foreach(dir app bench ext mp4 plugin shared tests testsupport videowindow)
  file(GLOB_RECURSE found "${ROOT}/${dir}/*.cpp" "${ROOT}/${dir}/*.h" "${ROOT}/${dir}/*.c")
  list(APPEND files ${found})
endforeach()
list(SORT files)
list(LENGTH files total)
# One run over every file; it names each file that differs in its diagnostics.
execute_process(COMMAND "${CLANG_FORMAT}" --style=file --dry-run -Werror ${files}
                WORKING_DIRECTORY "${ROOT}" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE diagnostics)
if(NOT rc EQUAL 0)
  string(REGEX MATCHALL "[^\n]*: error: code should be clang-formatted" lines "${diagnostics}")
  set(bad)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ":[0-9]+:[0-9]+: error: .*" "" file "${line}")
    file(RELATIVE_PATH shown "${ROOT}" "${file}")
    list(APPEND bad "${shown}")
  endforeach()
  list(REMOVE_DUPLICATES bad)
  list(JOIN bad "\n  " shown)
  message(FATAL_ERROR "These files differ from .clang-format (run clang-format -i on them):\n  ${shown}")
endif()
message(STATUS "CheckFormat: ${total} files follow .clang-format")
