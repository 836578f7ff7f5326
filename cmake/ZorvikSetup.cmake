# Compiler, dependencies and output folders shared by every target.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)   # static subsystem libraries end up in shared ones
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTOUIC ON)
set(CMAKE_AUTORCC ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
# Run paths to our own libraries are written relative to the binary ($ORIGIN/...), so the runnable
# tree works wherever it is copied and carries no path of the build machine.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

set(ZORVIK_CCACHE_SIZE 20G CACHE STRING "Largest size of the ccache the build uses")

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

# ccache, shared by every checkout of the tree on the machine: paths under the source tree (build
# folders inside it included) are hashed relative to the compile's folder (base_dir), and the compile's
# folder itself is left out of the hash (hash_dir), so a clone at another path hits what an earlier
# build stored. Nothing compiled may carry an absolute path of the checkout for this to hold: tests
# find the build and source folders at run time (testsupport/paths/TestPaths.h). The cache is large enough
# for the main, ThreadSanitizer and fuzz builds side by side.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(_ccache ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_MAXSIZE=${ZORVIK_CCACHE_SIZE} ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_ccache})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_ccache})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# The fastest linker at hand (mold, then lld, then gold; GNU ld when none is): test programs are a
# large share of the build's links. ZORVIK_LINKER names one, or "default" for the compiler's own.
set(ZORVIK_LINKER "" CACHE STRING "Linker for -fuse-ld= (mold, lld, gold, default); empty picks the fastest found")
if(NOT ZORVIK_LINKER)
  include(CheckLinkerFlag)
  foreach(_ld mold lld gold)
    check_linker_flag(CXX -fuse-ld=${_ld} ZORVIK_HAVE_LD_${_ld})
    if(ZORVIK_HAVE_LD_${_ld})
      set(ZORVIK_LINKER ${_ld})
      break()
    endif()
  endforeach()
endif()
if(ZORVIK_LINKER AND NOT ZORVIK_LINKER STREQUAL "default")
  add_link_options(-fuse-ld=${ZORVIK_LINKER})
endif()

if(ZORVIK_FUZZ)
  # Instrument every library for coverage and sanitizers; only fuzz targets link the libFuzzer driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(ZORVIK_SANITIZE)
  add_compile_options(-fsanitize=${ZORVIK_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${ZORVIK_SANITIZE})
endif()
# Options of every ThreadSanitizer run (tests, the programs they start, build-time generators).
# intercept_tls_get_addr=0: the runtime's hook on __tls_get_addr guesses the extent of a new dynamic TLS
# block (the per-thread block of a dlopen'ed module's thread_local data) from the 16 bytes before it
# when the block starts 16 bytes past a page, taking them for a glibc 2.19 header; in this runtime's
# allocator those bytes are the tail of a neighbouring heap block, so now and then it resets the shadow
# of a range of any size and dies ("failed to allocate 0xfffffffbfffff000 ... (errno: 12)" for a
# neighbour ending in -4 GiB and a pointer). The block is allocated through the sanitizer's malloc,
# which resets its shadow already: nothing is lost by leaving the guess out.
set(ZORVIK_TSAN_OPTIONS intercept_tls_get_addr=0)
# The build-time generators are sanitized like everything else but are not what a sanitizer build
# checks: Qt's own image threads, uninstrumented, would stop the build with false race reports.
set(ZORVIK_TOOL_ENV "")
if(ZORVIK_SANITIZE STREQUAL "thread")
  set(ZORVIK_TOOL_ENV TSAN_OPTIONS=${ZORVIK_TSAN_OPTIONS}:report_bugs=0)
endif()

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Sql Multimedia Test)
# Qt Test hands every test the absolute build and source folders of its target as defines
# (QT_TESTCASE_BUILDDIR/SOURCEDIR, for QFINDTESTDATA), which would tie each test's object to the
# checkout's path and defeat the shared ccache; our tests find their data through TestPaths.h.
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavcodec libavformat libavutil libswscale libswresample)
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
# libyuv: the video renderer's box scaler and YUV to RGB conversion. Debian's libyuv-dev ships no
# pkg-config file, so the header and the library are looked up when pkg-config does not know it.
pkg_check_modules(LIBYUV QUIET IMPORTED_TARGET libyuv)
if(TARGET PkgConfig::LIBYUV)
  add_library(zorvik_libyuv ALIAS PkgConfig::LIBYUV)
else()
  find_path(LIBYUV_INCLUDE_DIR libyuv.h REQUIRED)
  find_library(LIBYUV_LIBRARY yuv REQUIRED)
  add_library(zorvik_libyuv UNKNOWN IMPORTED)
  set_target_properties(zorvik_libyuv PROPERTIES IMPORTED_LOCATION ${LIBYUV_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${LIBYUV_INCLUDE_DIR})
endif()

# The runnable tree: build/dist/ is shaped like the installed program folder.
set(ZORVIK_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(ZORVIK_BIN_DIR ${ZORVIK_DIST_DIR}/bin)
set(ZORVIK_SDK_DIR ${ZORVIK_BIN_DIR}/SDK)
file(MAKE_DIRECTORY ${ZORVIK_BIN_DIR} ${ZORVIK_SDK_DIR})

if(ZORVIK_BUILD_TESTS)
  enable_testing()
endif()
