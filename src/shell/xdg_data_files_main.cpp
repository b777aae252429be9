// Writes the freedesktop registration's files for an installed program, for the build to install:
//   xdg_data_files <output folder> <program path>
// The files land below the output folder as below a data folder (icons/, mime/packages/,
// applications/); the desktop entry starts the program at the given path.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "shell/xdg_registration.h"

int main(int argc, char** argv) {
  if (argc != 3 || argv[1][0] == '\0' || argv[2][0] != '/') {
    std::fprintf(stderr, "usage: %s <output folder> <absolute program path>\n", argc > 0 ? argv[0] : "xdg_data_files");
    return 2;
  }
  const std::filesystem::path output = argv[1];
  for (const rpo::DesktopDataFile& file : rpo::DesktopDataFiles(argv[2])) {
    const std::filesystem::path path = output / file.path;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.content.data(), static_cast<std::streamsize>(file.content.size()));
    out.close();
    if (error || !out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
