#include "shell/xdg_registration.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "platform/run_tool.h"
#include "platform/user_side.h"
#include "shell/icons.h"
#include "shell/shell_texts.h"

namespace rpo {

namespace fs = std::filesystem;

namespace {

std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

fs::path FolderFromEnvironment(const char* variable, const char* defaultBelowHome) {
  const char* value = std::getenv(variable);
  if (value != nullptr && fs::path(value).is_absolute()) return value;
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return {};
  return fs::path(home) / defaultBelowHome;
}

// The shared-mime-info package of the record file type. Its globs match in either case, as the
// extensions do on Windows.
std::string MimePackage() {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"" +
      std::string(kRecordFileType) +
      "\">\n"
      "    <comment>" +
      ToUtf8(kFileTypeDescription) +
      "</comment>\n"
      "    <icon name=\"application-x-rpo-records\"/>\n";
  for (int number = 0; number < 100; ++number) {
    xml += "    <glob pattern=\"*.";
    xml += static_cast<char>('0' + number / 10);
    xml += static_cast<char>('0' + number % 10);
    xml += "F\"/>\n";
  }
  xml += "  </mime-type>\n</mime-info>\n";
  return xml;
}

// One argument of an Exec value by the desktop entry rules: in double quotes when it holds a reserved
// character (inside them '"', '`', '$' and '\' take a backslash), '%' doubled, and then the escapes
// of every string value. Unquoted where it can be, for the tools that split Exec at blanks.
std::string ExecArgument(std::string_view argument) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  const bool quote = argument.find_first_of(kReserved) != std::string_view::npos;
  std::string quoted = quote ? "\"" : "";
  for (const char c : argument) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
    quoted += c;
    if (c == '%') quoted += '%';
  }
  if (quote) quoted += '"';

  std::string value;
  for (const char c : quoted) {
    switch (c) {
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\t':
        value += "\\t";
        break;
      case '\r':
        value += "\\r";
        break;
      default:
        value += c;
    }
  }
  return value;
}

std::string DesktopEntry(const std::string& programPath) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         ToUtf8(kDesktopProgramName) +
         "\n"
         "Exec=" +
         ExecArgument(programPath) +
         " %f\n"
         "Icon=rpoview\n"
         "Terminal=false\n"
         "NoDisplay=true\n"
         "MimeType=" +
         std::string(kRecordFileType) + ";\n";
}

// The file's content; an empty text when it does not exist; nullopt when it cannot be read.
std::optional<std::string> ReadIfPresent(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) return std::string();
  if (error || status.type() != fs::file_type::regular) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) return std::nullopt;
  return content;
}

// Writes the whole file through a temporary one beside it, so that an existing file is replaced
// whole or not at all; a link is followed to the file it names. Creates the missing folders.
bool WriteWhole(const fs::path& path, std::string_view bytes) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) return false;
  fs::path target = path;
  if (fs::symlink_status(path, error).type() == fs::file_type::symlink) {
    target = fs::canonical(path, error);
    if (error) return false;
  }
  fs::path temporary = target;
  temporary += ".new";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (out) fs::rename(temporary, target, error);
  if (!out || error) {
    fs::remove(temporary, error);
    return false;
  }
  return true;
}

// Refreshes a database with its tool; a tool that is not installed is no failure.
bool Refresh(const char* tool, const fs::path& folder) {
  const std::optional<int> status = RunTool({tool, folder.string()});
  return !status || *status == 0;
}

bool WriteAll(const XdgFolders& folders, const Text& programPath) {
  if (folders.dataHome.empty() || folders.configHome.empty() || programPath.empty()) return false;
  const fs::path& data = folders.dataHome;
  for (const DesktopDataFile& file : DesktopDataFiles(ToUtf8(programPath))) {
    if (!WriteWhole(data / file.path, file.content)) return false;
  }
  const fs::path mimeApps = folders.configHome / "mimeapps.list";
  const std::optional<std::string> existing = ReadIfPresent(mimeApps);
  if (!existing || !WriteWhole(mimeApps, SetDefaultApplication(*existing, kRecordFileType, kDesktopEntryName))) {
    return false;
  }
  return Refresh("update-mime-database", data / "mime") && Refresh("update-desktop-database", data / "applications");
}

}  // namespace

std::vector<DesktopDataFile> DesktopDataFiles(const std::string& programPath) {
  const fs::path icons = fs::path("icons") / "hicolor" / "scalable";
  return {{icons / "apps" / "rpoview.svg", std::string(kProgramIconSvg)},
          {icons / "mimetypes" / "application-x-rpo-records.svg", std::string(kRecordFileIconSvg)},
          {fs::path("mime") / "packages" / "rpoview.xml", MimePackage()},
          {fs::path("applications") / kDesktopEntryName, DesktopEntry(programPath)}};
}

XdgFolders XdgFoldersFromEnvironment() {
  return {FolderFromEnvironment("XDG_DATA_HOME", ".local/share"), FolderFromEnvironment("XDG_CONFIG_HOME", ".config")};
}

bool RegisterWithDesktop(const XdgFolders& folders, const Text& programPath, UserSide& user) {
  if (WriteAll(folders, programPath)) return true;
  user.ShowMessage(kRegistrationFailed);
  return false;
}

std::string SetDefaultApplication(std::string_view existing, std::string_view type, std::string_view entry) {
  const std::string line = std::string(type) + "=" + std::string(entry) + ";\n";
  std::string out;
  bool inDefaults = false;
  bool written = false;
  while (!existing.empty()) {
    const size_t end = existing.find('\n');
    const std::string_view current = existing.substr(0, end);
    existing.remove_prefix(end == std::string_view::npos ? existing.size() : end + 1);
    const std::string_view trimmed = TrimBlanks(current);
    if (trimmed.starts_with('[')) {
      inDefaults = trimmed == "[Default Applications]";
    } else if (inDefaults && TrimBlanks(trimmed.substr(0, trimmed.find('='))) == type) {
      continue;  // the type's old default: the new one stands at the group's top
    }
    out.append(current).append("\n");
    if (inDefaults && !written) {
      out += line;
      written = true;
    }
  }
  if (!written) {
    if (!out.empty() && !out.ends_with("\n\n")) out += '\n';
    out += "[Default Applications]\n" + line;
  }
  return out;
}

}  // namespace rpo
