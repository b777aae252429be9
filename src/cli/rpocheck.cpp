#include "cli/rpocheck.h"

#include <chrono>
#include <optional>
#include <random>

#include "check/ansi_coverage.h"
#include "check/check_run.h"
#include "check/open_records.h"
#include "cli/cli_texts.h"
#include "cli/console.h"
#include "cli/console_user_side.h"
#include "cli/file_list.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/reports.h"
#include "platform/platform.h"

namespace rpo {

namespace {

std::mt19937 FreshGenerator() {
  std::random_device device;
  const auto now = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  std::seed_seq seed{device(), static_cast<unsigned>(now), static_cast<unsigned>(now >> 32)};
  return std::mt19937(seed);
}

void WriteReport(const CheckRun& run, ReportFormat format, bool namesAreBytes, Console& console) {
  OutputSink sink(console);
  switch (format) {
    case ReportFormat::Human:
      WriteTextReport(run, namesAreBytes, sink);
      break;
    case ReportFormat::Csv:
      WriteCsvReport(run, namesAreBytes, sink);
      break;
    case ReportFormat::Json:
      WriteJsonReport(run, sink);
      break;
  }
}

}  // namespace

int RunRpocheck(Platform& platform, Console& console, const std::vector<Text>& args,
                const std::function<bool()>& stopped, const RunSettings& settings) {
  const Options options = ParseOptions(args);
  if (!options.error.empty()) {
    console.Err(ToUtf8(options.error + u"\n" + kUsageHint + u"\n"));
    return kNotRead;
  }
  if (options.help) {
    console.Out(ToUtf8(kHelpText));
    return kNothingFound;
  }
  if (options.version) {
    console.Out(ToUtf8(VersionText(platform.FileVersion())));
    return kNothingFound;
  }

  ProgressLine line(console);
  WatchedPlatform watched(platform, line, stopped, settings.largeFile, settings.moment);
  ConsoleUserSide user(console, line, stopped);
  const bool windowsNames = platform.Separator() == u'\\';
  try {
    const std::vector<NamedFile> files = ListFiles(watched, options.files, {windowsNames, windowsNames});
    const AnsiCoverage ansi(platform);
    CheckRun run(ansi, [&watched] { watched.Checkpoint(); });
    std::mt19937 random = FreshGenerator();
    for (const NamedFile& file : files) {
      watched.Checkpoint();
      if (!file.problem.empty()) {
        user.ShowMessage(file.problem);
        run.AddUnreadFile(file.name, user.TakeMessages());
        continue;
      }
      watched.SetShownName(file.name);
      // One file's records at a time: they are let go before the next file is read.
      const std::optional<RecordSource> records =
          OpenRecords(watched, user, random, file.name, settings.unpackWaitLimit);
      if (records) {
        run.AddFile(file.name, *records, user.TakeMessages());
      } else {
        run.AddUnreadFile(file.name, user.TakeMessages());
      }
    }
    run.Finish();
    WriteReport(run, options.format, !windowsNames, console);
    if (run.AnyUnread()) return kNotRead;
    return run.AnyFinding() ? kSomethingFound : kNothingFound;
  } catch (const Interrupted&) {
    line.Clear();
    console.Err(ToUtf8(Text(kInterruptedMessage) + u"\n"));
    return kStopped;
  }
}

}  // namespace rpo
