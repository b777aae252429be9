#include "cli/options.h"

#include "cli/cli_texts.h"

namespace rpo {

namespace {

bool SetFormat(Options& options, const Text& name) {
  if (name == u"text") {
    options.format = ReportFormat::Human;
  } else if (name == u"csv") {
    options.format = ReportFormat::Csv;
  } else if (name == u"json") {
    options.format = ReportFormat::Json;
  } else {
    options.error = UnknownFormatMessage(name);
    return false;
  }
  return true;
}

}  // namespace

Options ParseOptions(const std::vector<Text>& args) {
  Options options;
  bool namesOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const Text& arg = args[i];
    if (namesOnly || arg.size() < 2 || arg[0] != u'-') {
      options.files.push_back(arg);
    } else if (arg == u"--") {
      namesOnly = true;
    } else if (arg == u"--help" || arg == u"-h") {
      options.help = true;
    } else if (arg == u"--version") {
      options.version = true;
    } else if (arg.starts_with(u"--format=")) {
      if (!SetFormat(options, arg.substr(9))) return options;
    } else if (arg == u"--format" && i + 1 < args.size()) {
      if (!SetFormat(options, args[++i])) return options;
    } else {
      options.error = UnknownOptionMessage(arg);
      return options;
    }
  }
  if (!options.help && !options.version && options.files.empty()) options.error = kNoFilesMessage;
  return options;
}

}  // namespace rpo
