# Fails when a source file includes a header that lives only in a folder above its own layer, when a
# page library includes a header of another page library, or when two libraries (listed folders) hold
# headers of the same file name (which one an include finds would depend on the include order).
#
#   cmake -DROOT=<source tree> -P CheckLayers.cmake      (ROOT defaults to the current folder)
#
# Every build runs it when a file it reads changed (target check_layers in the root CMakeLists.txt,
# with -DSTAMP and -DDEPFILE: CheckPassed.cmake); tests/layering runs it on small trees with planted
# violations.
#
# Layers, lowest first; folders of one layer may include each other, except the page libraries
# (PAGES), which stand side by side and reach each other only through the layers below. A file
# belongs to the longest
# listed folder its path starts with (app/core/x.cpp is in app/core, app/main.cpp in app). Only these
# folders are read: tests/ and bench/ may include anything.
set(LAYERS
  "shared ext"          # our common sources and the stand-ins of outside modules
  "plugin mp4 videowindow" # the device plug-in, the MP4 and video-window libraries
  "app/types"           # records that travel between the program's layers
  "app/core"
  "app/data"
  "app/device"
  "app/logic"
  "app/widgets"
  "app/users app/liveview app/devices app/playback app/alarms app/schedules app/plans app/emap app/settings"
  "app/mainwindow"
  "app")                # main.cpp and the runnable tree's tools
set(PAGES app/users app/liveview app/devices app/playback app/alarms app/schedules app/plans app/emap app/settings)

# An #include names a header by file name (quotes or angle brackets, a path allowed). The compiler
# finds it in the including file's folder or on the include path; this check resolves it to the
# lowest layer that has a header of that name. Headers of neither kind (Qt, the system, generated
# files) are not ours and are skipped.
cmake_policy(SET CMP0057 NEW) # if(IN_LIST)
include(${CMAKE_CURRENT_LIST_DIR}/CheckPassed.cmake)
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
if(NOT IS_DIRECTORY "${ROOT}")
  message(FATAL_ERROR "CheckLayers: ROOT must name the source tree")
endif()

set(folders)
set(level 0)
foreach(layer IN LISTS LAYERS)
  string(REPLACE " " ";" members "${layer}")
  foreach(folder IN LISTS members)
    list(APPEND folders ${folder})
    set(level_of_${folder} ${level})
  endforeach()
  math(EXPR level "${level} + 1")
endforeach()

# The listed folder a path (relative to ROOT) belongs to: the longest one it starts with.
function(owner_of path out)
  set(best "")
  foreach(folder IN LISTS folders)
    string(LENGTH "${folder}" n)
    string(LENGTH "${best}" bestn)
    string(FIND "${path}" "${folder}/" at)
    if(at EQUAL 0 AND n GREATER bestn)
      set(best ${folder})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(files)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE found RELATIVE "${ROOT}"
       "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.hpp" "${ROOT}/${folder}/*.c" "${ROOT}/${folder}/*.cpp")
  list(APPEND files ${found})
endforeach()
list(REMOVE_DUPLICATES files)

# Where each header name lives: the lowest level and its folder, and every folder that has one.
set(violations)
set(names)
foreach(file IN LISTS files)
  if(file MATCHES "\\.(h|hpp)$")
    owner_of("${file}" folder)
    get_filename_component(name "${file}" NAME)
    list(APPEND names ${name})
    list(APPEND homes_${name} ${folder})
    if(NOT DEFINED lowest_${name} OR level_of_${folder} LESS lowest_${name})
      set(lowest_${name} ${level_of_${folder}})
      set(home_${name} ${folder})
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
foreach(name IN LISTS names)
  list(REMOVE_DUPLICATES homes_${name})
  list(LENGTH homes_${name} count)
  if(count GREATER 1)
    list(JOIN homes_${name} " and " where)
    list(APPEND violations "${name} is a header of both ${where}: rename one")
  endif()
endforeach()

foreach(file IN LISTS files)
  owner_of("${file}" folder)
  file(STRINGS "${ROOT}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" header "${line}")
    get_filename_component(name "${header}" NAME)
    if(NOT DEFINED lowest_${name})
      continue()
    endif()
    if(lowest_${name} GREATER level_of_${folder})
      list(APPEND violations "${file} includes ${name} from ${home_${name}}, a layer above ${folder}")
    elseif(folder IN_LIST PAGES AND home_${name} IN_LIST PAGES AND NOT home_${name} STREQUAL folder)
      list(APPEND violations "${file} includes ${name} from ${home_${name}}, another page library")
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  list(JOIN LAYERS " < " order)
  message(FATAL_ERROR "Library layering broken (lowest first: ${order}):\n  ${text}")
endif()

list(TRANSFORM files PREPEND "${ROOT}/" OUTPUT_VARIABLE read)
list(TRANSFORM folders PREPEND "${ROOT}/" OUTPUT_VARIABLE tops)
zorvik_folders_below(walked ${tops})
zorvik_check_passed("${read}" "${walked}")
