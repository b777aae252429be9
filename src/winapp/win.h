#pragma once

// <windows.h> and the common controls, in the order they need: the Win32 front's one way to them.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on
