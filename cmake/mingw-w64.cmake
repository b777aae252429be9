# Cross-compiling for 64-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-x86-64-posix).
# The results run under Wine: the tests get `wine` as their emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RPOVIEW_MINGW_PREFIX x86_64-w64-mingw32)
# The posix thread model: std::thread and std::mutex need it.
set(CMAKE_C_COMPILER ${RPOVIEW_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RPOVIEW_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${RPOVIEW_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${RPOVIEW_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained executables: no libstdc++ or winpthread DLLs to put beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(RPOVIEW_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(RPOVIEW_WINE)
  # Through a script that hands ctest the output when the program ends (see there why).
  set(CMAKE_CROSSCOMPILING_EMULATOR bash "${CMAKE_CURRENT_LIST_DIR}/run_under_wine.sh" "${RPOVIEW_WINE}")
endif()
