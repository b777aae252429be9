#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "form/form_layout.h"
#include "form/form_state.h"
#include "form/form_view.h"
#include "platform/text.h"
#include "work/archiver.h"

namespace rpo {

class Platform;
class RecordTable;
class UserSide;

inline constexpr uint32_t kColorEC = 0xC3FFC3;  // pale green, 0x00BBGGRR
inline constexpr uint32_t kColorR = 0xFFEBD7;   // pale blue, 0x00BBGGRR

enum class StartupOutcome {
  Opened,    // a record file is in the table: size and place the window, then run
  EmptyRun,  // an error stopped the start-up: run with the window as designed
  End,       // the program ends without the window taking input
};

struct StartupResult {
  StartupOutcome outcome = StartupOutcome::End;
  Text caption;
};

struct StartupServices {
  Platform& platform;
  UserSide& user;
  // The registration of the record file types; true on success (it reports its own failure).
  std::function<bool()> registerFileTypes;
  // Seconds since the epoch, for the generator's seed.
  std::function<long long()> clockSeconds;
  std::chrono::milliseconds unpackWaitLimit = kUnpackWaitLimit;
};

// All arguments joined with single blanks, trimmed.
Text JoinArguments(const std::vector<Text>& args);

// The start-up sequence of the main window's creation, before it is first shown: the state, the
// caption, the archiver's check and one of the three roads.
StartupResult RunStartup(const StartupServices& services, const std::vector<Text>& args, FormState& state,
                         RecordTable& table);

// Where the window goes after a successful open: sized to the columns, never narrower than the narrowest
// window (kMinClientWidth plus `frameWidth`, the frame's left and right together), never wider than the
// screen, and centred on it.
WindowPlacement PlaceWindow(const std::vector<int>& colWidths, int screenWidth, int screenHeight, int outerHeight,
                            int frameWidth);

}  // namespace rpo
