# Fails when configuring a built tree again leaves work for the build: a file that every configure
# rewrites, a step without outputs that runs at every build, a cache option that flips. Configures BUILD
# again as scripts/build.sh does on a built tree (no -D: the cache as it is), then asks ninja what it
# would do, without letting it regenerate its manifest first (a dry run stops there), and names what it
# would do and why.
#
#   cmake -DSOURCE=<source tree> -DBUILD=<built folder> -DNINJA=<ninja> -P CheckNothingToDo.cmake
#
# The test build_has_nothing_to_do (tests/rebuild) runs it on the tree's own build folder after the
# build, as the main stage of scripts/test.sh does; on a tree that is not built it names what is left.
foreach(var SOURCE BUILD NINJA)
  if(NOT ${var})
    message(FATAL_ERROR "CheckNothingToDo: -D${var}= is missing")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD}
  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE errors)
if(failed)
  message(FATAL_ERROR "Configuring ${BUILD} again failed:\n${errors}")
endif()

# The same manifest under a name no build statement makes, so ninja does not first regenerate it (the
# globs of the sources are checked at every build, and a dry run ends after that step).
set(manifest CMakeFiles/nothing_to_do.ninja)
file(CREATE_LINK ../build.ninja ${BUILD}/${manifest} SYMBOLIC)
execute_process(COMMAND ${NINJA} -C ${BUILD} -f ${manifest} -n -d explain
  RESULT_VARIABLE failed OUTPUT_VARIABLE steps ERROR_VARIABLE reasons)
file(REMOVE ${BUILD}/${manifest})
if(failed)
  message(NOTICE "${steps}${reasons}")
  message(FATAL_ERROR "ninja -n failed in ${BUILD}")
endif()
if(NOT steps MATCHES "ninja: no work to do")
  string(REGEX MATCHALL "[^\n]*\n" lines "${reasons}")
  list(LENGTH lines count)
  if(count GREATER 40)
    list(SUBLIST lines 0 40 lines)
  endif()
  string(REPLACE ";" "" reasons "${lines}")
  message(NOTICE "${steps}\nWhy (the first lines of ninja -d explain):\n${reasons}")
  message(FATAL_ERROR "A configure of the built tree left work for the build (above)")
endif()
