#pragma once

// The window as designed, in one place: where each control lies, the status panels, the narrowest
// window, the timings, the controls' own texts and the save button's picture. Sizes are client pixels
// at 96 pixels per inch; a front scales them to its screen. A front builds its window from these and
// from FormView, and decides nothing of its own.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace rpo {

// --- The window and its controls -----------------------------------------------------------------

inline constexpr int kDesignedClientWidth = 759;
inline constexpr int kDesignedClientHeight = 405;

struct ControlPlace {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  constexpr int Right() const { return left + width; }
  constexpr int Bottom() const { return top + height; }
};

inline constexpr ControlPlace kLabel1Place{8, 3, 84, 13};  // its width follows its text
inline constexpr ControlPlace kSpeedButton1Place{292, 0, 45, 21};
inline constexpr ControlPlace kSpeedButton2Place{244, 0, 23, 22};
inline constexpr ControlPlace kSPIEditPlace{98, 0, 146, 21};
inline constexpr ControlPlace kStringGrid1Place{0, 22, 751, 363};
inline constexpr ControlPlace kStatusBar1Place{0, 386, 759, 19};

// The table is anchored to all four edges: these distances to the window's right and bottom edges are
// kept when the window is resized (the right one until the start-up sizes the table to its columns).
inline constexpr int kTableRightGap = kDesignedClientWidth - kStringGrid1Place.Right();
inline constexpr int kTableBottomGap = kDesignedClientHeight - kStringGrid1Place.Bottom();

// The table's rows, each with its one-pixel grid line below.
inline constexpr int kDefaultRowHeight = 18;

// The form's font: Tahoma, 8 points.
inline constexpr char16_t kFontFamily[] = u"Tahoma";
inline constexpr int kFontPoints = 8;

// --- The status bar ------------------------------------------------------------------------------

// Panels 0 to 3 keep these widths from the left, whatever the bar's width; the last one takes the rest
// of the bar and never less than its own width. A narrow window clips them at its edge.
inline constexpr std::array<int, 5> kPanelWidths{120, 120, 110, 50, 50};
// Panel 3, the changed mark, is centred; the others are left-aligned.
inline constexpr size_t kCentredPanel = 3;

struct PanelPlace {
  int left = 0;
  int width = 0;
  bool centred = false;
};

// Where each panel lies in a bar `barWidth` pixels wide.
constexpr std::array<PanelPlace, kPanelWidths.size()> StatusPanels(int barWidth) {
  std::array<PanelPlace, kPanelWidths.size()> panels{};
  int left = 0;
  for (size_t i = 0; i < panels.size(); ++i) {
    const bool last = i + 1 == panels.size();
    panels[i] = {left, last ? std::max(kPanelWidths[i], barWidth - left) : kPanelWidths[i], i == kCentredPanel};
    left += kPanelWidths[i];
  }
  return panels;
}

// --- The narrowest window ------------------------------------------------------------------------

// The narrowest client area: the whole top bar (the save button's right edge and a margin), and the
// status panels up to the changed mark whole, with the last panel's own width beside it for the size
// grip, which lies above the last panel. Otherwise an edit would show only in the save button.
inline constexpr int kMinClientWidth = std::max(kSpeedButton1Place.Right() + 8, [] {
  int sum = 0;
  for (const int w : kPanelWidths) sum += w;
  return sum;
}());

// --- Timing --------------------------------------------------------------------------------------

// How often a running packing is looked at, so that a failed one is reported soon after it ends.
inline constexpr std::chrono::milliseconds kPackingPoll{200};
// A wait shorter than this shows no notice.
inline constexpr std::chrono::milliseconds kWaitNoticeDelay{300};

// --- The controls' own texts ---------------------------------------------------------------------

inline constexpr char16_t kLabel1Caption[] = u"ШПИ для поиска";
inline constexpr char16_t kSpeedButton1Hint[] = u"Сохранить";
inline constexpr char16_t kSpeedButton2Hint[] = u"Отобрать записи";
inline constexpr char16_t kSPIEditHint[] = u"Введите ШПИ для поиска";
inline constexpr char16_t kN1Caption[] = u"&Копировать";
// The wait notice's one button.
inline constexpr char16_t kWaitCancelButton[] = u"Отмена";
// Why the cell editor let a character not in.
inline constexpr char16_t kCellRefusedHint[] = u"Символы |, перевод строки и NUL в ячейке недопустимы";

// --- The save button's picture -------------------------------------------------------------------

// Colours as the form's, 0x00BBGGRR.
constexpr uint32_t FormColour(uint8_t red, uint8_t green, uint8_t blue) {
  return uint32_t{red} | (uint32_t{green} << 8) | (uint32_t{blue} << 16);
}

// A 16 x 16 floppy disk, drawn in colour while the button is enabled and grey while it is disabled:
// rectangles in order over a transparent ground.
inline constexpr int kSavePictureSize = 16;
struct PictureShape {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  uint32_t enabled = 0;
  uint32_t disabled = 0;
};
inline constexpr std::array<PictureShape, 4> kSavePicture{{
    {1, 1, 14, 14, FormColour(0x1f, 0x4e, 0x9a), FormColour(0x9a, 0x9a, 0x9a)},  // the body
    {3, 2, 10, 6, FormColour(0xf4, 0xf4, 0xf4), FormColour(0xdc, 0xdc, 0xdc)},   // the label
    {4, 10, 8, 5, FormColour(0xb8, 0xc4, 0xd6), FormColour(0xc4, 0xc4, 0xc4)},   // the shutter
    {9, 11, 2, 3, FormColour(0x1f, 0x4e, 0x9a), FormColour(0x9a, 0x9a, 0x9a)},   // its slot
}};

}  // namespace rpo
