# Fails when product code connects by string: a SIGNAL( or SLOT( outside a comment in a C++ file of
# the program or the video-window library. Connections name their signals and slots with
# pointer-to-member syntax, so that a misspelt or changed signature is a build error.
#
#   cmake -DROOT=<source tree> -P CheckStringConnects.cmake      (ROOT defaults to the current folder)
#
# Every build runs it when a file it reads changed (target check_connects in the root CMakeLists.txt,
# with -DSTAMP and -DDEPFILE: CheckPassed.cmake); tests/layering runs it on small trees.
set(FOLDERS app videowindow)
include(${CMAKE_CURRENT_LIST_DIR}/CheckPassed.cmake)

get_filename_component(ROOT "${ROOT}" ABSOLUTE)
if(NOT IS_DIRECTORY "${ROOT}")
  message(FATAL_ERROR "CheckStringConnects: ROOT must name the source tree")
endif()

set(violations)
set(read)
foreach(folder IN LISTS FOLDERS)
  file(GLOB_RECURSE found RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  list(SORT found)
  list(TRANSFORM found PREPEND "${ROOT}/" OUTPUT_VARIABLE paths)
  list(APPEND read ${paths})
  foreach(file IN LISTS found)
    file(READ "${ROOT}/${file}" content)
    if(NOT content MATCHES "(SIGNAL|SLOT)\\(")
      continue()
    endif()
    # Semicolons would split the lines of a CMake list.
    string(REPLACE ";" "" content "${content}")
    string(REGEX MATCHALL "[^\n]*(SIGNAL|SLOT)\\([^\n]*" lines "${content}")
    foreach(line IN LISTS lines)
      # The part of the line before a // comment.
      string(FIND "${line}" "//" comment)
      if(comment GREATER_EQUAL 0)
        string(SUBSTRING "${line}" 0 ${comment} line)
      endif()
      if(line MATCHES "(^|[^A-Za-z0-9_])(SIGNAL|SLOT)\\(")
        string(STRIP "${line}" shown)
        list(APPEND violations "${file} connects by string: ${shown}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "String connects (use pointer-to-member connects):\n  ${text}")
endif()

list(TRANSFORM FOLDERS PREPEND "${ROOT}/" OUTPUT_VARIABLE tops)
zorvik_folders_below(walked ${tops})
zorvik_check_passed("${read}" "${walked}")
