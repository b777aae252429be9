#pragma once

// <windows.h> without the A/W macros that would rename the Platform operations of the same names.
// <windows.h> must come first.
// clang-format off
#include <windows.h>
#include <shellapi.h>
#include <aclapi.h>
#include <sddl.h>
// clang-format on

#undef CopyFile
#undef CreateDirectory
#undef DeleteFile
#undef RemoveDirectory
#undef ReplaceFile
