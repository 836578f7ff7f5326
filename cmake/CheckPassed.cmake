# What a source check (CheckLayers.cmake, CheckStringConnects.cmake) needs to run only when its input
# changed, when the build runs it (zorvik_add_source_check, with -DSTAMP and -DDEPFILE):
#
#   zorvik_folders_below(<out> <folder> ...)    the folders and every folder below them (absolute)
#   zorvik_check_passed(<files read> <folders walked>)
#       at the end of a check that passed: writes DEPFILE, naming every file the check read and every
#       folder it walked (absolute paths), and touches STAMP. The build runs the check again only when
#       one of them changed (a file edited, added or removed), so a build with nothing changed has
#       nothing to do. Run by hand (no STAMP), it does nothing.
function(zorvik_folders_below out)
  set(folders)
  foreach(top IN LISTS ARGN)
    if(IS_DIRECTORY "${top}")
      file(GLOB_RECURSE below LIST_DIRECTORIES true "${top}/*")
      list(APPEND folders "${top}")
      foreach(path IN LISTS below)
        if(IS_DIRECTORY "${path}")
          list(APPEND folders "${path}")
        endif()
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

function(zorvik_check_passed files folders)
  if(NOT STAMP)
    return()
  endif()
  # Make's syntax, as Ninja reads it: a space in a path is escaped.
  set(text "${STAMP}:")
  foreach(path IN LISTS files folders)
    string(REPLACE " " "\\ " path "${path}")
    string(APPEND text " \\\n  ${path}")
  endforeach()
  file(WRITE "${DEPFILE}" "${text}\n")
  file(TOUCH "${STAMP}")
endfunction()
