#pragma once

// <windows.h> without the A/W macros that would rename the Platform operations of the same names.
#include <windows.h>
#include <shellapi.h>

#undef CopyFile
#undef CreateDirectory
#undef DeleteFile
#undef RemoveDirectory
#undef ReplaceFile
