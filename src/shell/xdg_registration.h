#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace rpo {

class UserSide;

// The type that the freedesktop registration gives the record files, and the program's desktop entry.
inline constexpr char kRecordFileType[] = "application/x-rpo-records";
inline constexpr char kDesktopEntryName[] = "rpoview.desktop";

struct XdgFolders {
  std::filesystem::path dataHome;    // $XDG_DATA_HOME, or ~/.local/share
  std::filesystem::path configHome;  // $XDG_CONFIG_HOME, or ~/.config
};

// The user's folders from the environment. A variable that is unset, empty or not absolute gives its
// default below HOME; a path is empty when HOME is not set either.
XdgFolders XdgFoldersFromEnvironment();

// The registration on the freedesktop desktops, below `folders`: the record file type with the globs
// *.00F to *.99F, the desktop entry that opens such a file with the program, the type's default
// application, the two icons; then the desktop's databases are refreshed by their tools where they
// exist. The first failure stops it with the message; false then.
bool RegisterWithDesktop(const XdgFolders& folders, const Text& programPath, UserSide& user);

// A file of the registration, its path relative to the data folder: XDG_DATA_HOME for the user's
// registration, /usr/share for the installed package.
struct DesktopDataFile {
  std::filesystem::path path;
  std::string content;
};

// The two icons, the shared-mime-info package of the record file type and the desktop entry that
// opens such a file with the program at `programPath` (UTF-8). The package is built from the same
// files, so that the installed program and the user's registration never differ.
std::vector<DesktopDataFile> DesktopDataFiles(const std::string& programPath);

// A mimeapps.list `existing` with `entry` as the default application of `type`: the type's line of
// [Default Applications] replaced, or added (with the group when it is missing); every other line kept.
std::string SetDefaultApplication(std::string_view existing, std::string_view type, std::string_view entry);

}  // namespace rpo
