#pragma once

#include <vector>

#include "platform/text.h"

namespace rpo {

enum class ReportFormat { Human, Csv, Json };

// What the command line asks for.
struct Options {
  ReportFormat format = ReportFormat::Human;
  bool help = false;
  bool version = false;
  std::vector<Text> files;  // as named, in order
  Text error;               // a usage error (then nothing else counts)
};

// --format=text|csv|json (also "--format X"), --help (-h), --version, and "--" before names that begin
// with "-". Every other argument names a file or folder.
Options ParseOptions(const std::vector<Text>& args);

}  // namespace rpo
