#include "form/startup.h"

#include <exception>

#include "form/form_texts.h"
#include "form/opening.h"
#include "platform/exception.h"
#include "platform/platform.h"
#include "platform/user_side.h"
#include "table/record_table.h"

namespace rpo {

namespace {

// The steps after the caption; throws for the errors that the default error display shows.
StartupOutcome TakeRoad(const StartupServices& services, FormState& state, RecordTable& table) {
  Platform& platform = services.platform;
  UserSide& user = services.user;

  const char16_t separator = platform.Separator();
  state.ArchiverPath = FolderPart(platform.ProgramPath(), TextView(&separator, 1)) + platform.ArchiverFileName();
  if (!platform.FileExists(state.ArchiverPath)) {
    user.ShowMessage(ArchiverMissingMessage(platform.ShownPath(state.ArchiverPath)));
    return StartupOutcome::End;
  }

  if (platform.FileExists(state.SourcePath)) {
    return OpenRecordFile(platform, user, state, table, services.unpackWaitLimit) == OpenOutcome::Opened
               ? StartupOutcome::Opened
               : StartupOutcome::End;
  }
  if (state.SourceFile.empty()) {
    if (services.registerFileTypes && services.registerFileTypes()) {
      user.ShowMessage(kFileTypesRegisteredMessage);
    }
    return StartupOutcome::End;
  }
  user.ShowMessage(SourceMissingMessage(platform.ShownPath(state.SourceFile)));
  return StartupOutcome::End;
}

}  // namespace

Text JoinArguments(const std::vector<Text>& args) {
  Text joined = u" ";
  for (const auto& arg : args) joined += arg + u' ';
  return Trim(joined);
}

StartupResult RunStartup(const StartupServices& services, const std::vector<Text>& args, FormState& state,
                         RecordTable& table) {
  StartupResult result;
  result.caption = kDesignedCaption;
  try {
    state.Random.seed(static_cast<std::mt19937::result_type>(services.clockSeconds ? services.clockSeconds() : 0));
    state.ColorEC = kColorEC;
    state.ColorR = kColorR;
    state.SourceFile = JoinArguments(args);
    if (!state.SourceFile.empty()) state.SourcePath = services.platform.AbsolutePath(state.SourceFile);

    state.FileVersion = services.platform.FileVersion();
    Text shortPath = services.platform.ShortPath(state.SourceFile);
    if (shortPath.empty()) shortPath = state.SourceFile;
    result.caption = Text(kDesignedCaption) + u" " + state.FileVersion + u" " + services.platform.ShownPath(shortPath);

    result.outcome = TakeRoad(services, state, table);
  } catch (const Exception& error) {
    services.user.ShowError(error.Message());
    result.outcome = StartupOutcome::EmptyRun;
  } catch (const std::exception& error) {
    services.user.ShowError(FromUtf8(error.what()));
    result.outcome = StartupOutcome::EmptyRun;
  }
  return result;
}

WindowPlacement PlaceWindow(const std::vector<int>& colWidths, int screenWidth, int screenHeight, int outerHeight,
                            int frameWidth) {
  long long total = 0;
  for (const int w : colWidths) total += w + 1;
  WindowPlacement p;
  p.width = static_cast<int>(total + 15);
  p.tableWidth = static_cast<int>(total);
  // The table is anchored to the right edge: it widens and narrows by as much as the window does.
  const int narrowest = kMinClientWidth + frameWidth;
  if (p.width < narrowest) {
    p.tableWidth += narrowest - p.width;
    p.width = narrowest;
  }
  if (screenWidth < p.width) {
    p.tableWidth -= p.width - screenWidth;
    p.width = screenWidth;
  }
  p.left = screenWidth / 2 - p.width / 2;
  const int halfScreen = screenHeight / 2;  // whole pixels, as designed
  p.top = static_cast<int>(static_cast<double>(halfScreen) - outerHeight / 1.5);
  return p;
}

}  // namespace rpo
