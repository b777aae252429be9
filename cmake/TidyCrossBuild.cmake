# `cmake --build --preset windows --target tidy`: clang-tidy over the sources that only the Windows build
# compiles, with the checks of .clang-tidy, every finding an error, from this build's compile commands. clang reads them as
# the MinGW target; the cross compiler's C++ library headers are named to it, since clang does not find
# them under Debian's "12-posix" folder. performance-no-int-to-ptr is off here: a window message carries
# handles and pointers in its integer parameters, which the system's own macros cast back.
find_program(RPOVIEW_RUN_CLANG_TIDY NAMES run-clang-tidy run-clang-tidy-14)
find_program(RPOVIEW_CROSS_CLANG_TIDY NAMES clang-tidy clang-tidy-14)
if(NOT RPOVIEW_RUN_CLANG_TIDY OR NOT RPOVIEW_CROSS_CLANG_TIDY)
  message(STATUS "clang-tidy or run-clang-tidy not found: no tidy target for the Windows build")
  return()
endif()

execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -xc++ -E -v -
                INPUT_FILE /dev/null OUTPUT_QUIET ERROR_VARIABLE compiler_search RESULT_VARIABLE compiler_result)
set(tidy_includes "")
if(compiler_result EQUAL 0)
  string(REPLACE "\n" ";" compiler_search "${compiler_search}")
  foreach(line IN LISTS compiler_search)
    string(STRIP "${line}" line)
    if(line MATCHES "/include/c\\+\\+")
      list(APPEND tidy_includes "-extra-arg=-isystem${line}")
    endif()
  endforeach()
endif()

string(REGEX REPLACE "([][.*+?^$()|\\])" "\\\\\\1" tidy_root "${PROJECT_SOURCE_DIR}")
# The sources below src/ it looks at: the Win32 window and the registration's Win32 part. The platform's
# Win32 backend joins them once its findings are mended (platform/win32/ in this pattern).
set(tidy_sources "winapp/|shell/[a-z_]*win32")
add_custom_target(tidy
  COMMAND "${RPOVIEW_RUN_CLANG_TIDY}" -quiet -j 2 -p "${CMAKE_BINARY_DIR}"
          "-clang-tidy-binary=${RPOVIEW_CROSS_CLANG_TIDY}"
          "-checks=-performance-no-int-to-ptr"
          "-header-filter=^${tidy_root}/src/"
          "-extra-arg=--target=${RPOVIEW_MINGW_PREFIX}"
          ${tidy_includes}
          "^${tidy_root}/src/(${tidy_sources})"
  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
  COMMENT "clang-tidy over the Windows-only sources"
  USES_TERMINAL
  VERBATIM)
