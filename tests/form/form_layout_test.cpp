// The window as designed: the places, the narrowest window, the status panels and the controls' texts,
// each compared with the form's own figures and words, written out here.
#include "form/form_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/shown_text.h"
#include "support/test_support.h"

namespace rpo {
namespace {

using test::ShownText;

TEST(FormLayout, ControlsLieWhereTheFormPutsThem) {
  struct Case {
    const char* name;
    ControlPlace place;
    std::array<int, 4> expected;  // left, top, width, height
  };
  const Case cases[] = {
      {"Label1", kLabel1Place, {8, 3, 84, 13}},
      {"SpeedButton1", kSpeedButton1Place, {292, 0, 45, 21}},
      {"SpeedButton2", kSpeedButton2Place, {244, 0, 23, 22}},
      {"SPIEdit", kSPIEditPlace, {98, 0, 146, 21}},
      {"StringGrid1", kStringGrid1Place, {0, 22, 751, 363}},
      {"StatusBar1", kStatusBar1Place, {0, 386, 759, 19}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ((std::array<int, 4>{c.place.left, c.place.top, c.place.width, c.place.height}), c.expected) << c.name;
  }
  EXPECT_EQ(kDesignedClientWidth, 759);
  EXPECT_EQ(kDesignedClientHeight, 405);
  // The table keeps 8 pixels to the right edge and 20 to the bottom one.
  EXPECT_EQ(kTableRightGap, 8);
  EXPECT_EQ(kTableBottomGap, 20);
}

TEST(FormLayout, TheNarrowestWindowShowsTheChangedMarkWhole) {
  // Panel 3 ends at 400; the last panel's 50 beside it hold the size grip. The top bar needs only 345.
  EXPECT_EQ(kMinClientWidth, 450);
  const auto panels = StatusPanels(kMinClientWidth);
  EXPECT_EQ(panels[3].left + panels[3].width, 400);
  EXPECT_LE(panels[4].left + panels[4].width, kMinClientWidth);
}

struct PanelsCase {
  std::string name;
  int barWidth;
  std::array<int, 5> lefts;
  std::array<int, 5> widths;
};

void PrintTo(const PanelsCase& c, std::ostream* os) { *os << c.name; }

class StatusPanelsTest : public testing::TestWithParam<PanelsCase> {};

TEST_P(StatusPanelsTest, KeepTheirWidthsFromTheLeftAndTheLastTakesTheRest) {
  const PanelsCase& c = GetParam();
  const auto panels = StatusPanels(c.barWidth);
  for (size_t i = 0; i < panels.size(); ++i) {
    EXPECT_EQ(panels[i].left, c.lefts[i]) << i;
    EXPECT_EQ(panels[i].width, c.widths[i]) << i;
    EXPECT_EQ(panels[i].centred, i == 3) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bars, StatusPanelsTest,
    testing::Values(PanelsCase{"Designed", 759, {0, 120, 240, 350, 400}, {120, 120, 110, 50, 359}},
                    PanelsCase{"Wide", 1200, {0, 120, 240, 350, 400}, {120, 120, 110, 50, 800}},
                    PanelsCase{"JustTheLastPanel", 450, {0, 120, 240, 350, 400}, {120, 120, 110, 50, 50}},
                    PanelsCase{"NarrowerThanThePanels", 345, {0, 120, 240, 350, 400}, {120, 120, 110, 50, 50}},
                    PanelsCase{"NoBar", 0, {0, 120, 240, 350, 400}, {120, 120, 110, 50, 50}}),
    [](const auto& testCase) { return testCase.param.name; });

class ControlTexts : public test::ShownTexts {};

TEST_P(ControlTexts, AreTheForm) { EXPECT_EQ(GetParam().shown, GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ControlTexts,
    testing::Values(ShownText{"Label1", kLabel1Caption, u"ШПИ для поиска"},
                    ShownText{"SpeedButton1", kSpeedButton1Hint, u"Сохранить"},
                    ShownText{"SpeedButton2", kSpeedButton2Hint, u"Отобрать записи"},
                    ShownText{"SPIEdit", kSPIEditHint, u"Введите ШПИ для поиска"},
                    ShownText{"N1", kN1Caption, u"&Копировать"}, ShownText{"WaitCancel", kWaitCancelButton, u"Отмена"},
                    ShownText{"CellRefused", kCellRefusedHint, u"Символы |, перевод строки и NUL в ячейке недопустимы"},
                    ShownText{"Font", kFontFamily, u"Tahoma"}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(FormLayout, TimingsAndTheSavePicture) {
  EXPECT_EQ(kPackingPoll.count(), 200);
  EXPECT_EQ(kWaitNoticeDelay.count(), 300);
  EXPECT_EQ(kFontPoints, 8);
  EXPECT_EQ(kDefaultRowHeight, 18);
  // Colours as 0x00BBGGRR; the floppy's body is a dark blue, grey when disabled, and every shape lies
  // inside the 16 x 16 picture.
  EXPECT_EQ(FormColour(0x1f, 0x4e, 0x9a), 0x9A4E1Fu);
  EXPECT_EQ(kSavePicture[0].enabled, 0x9A4E1Fu);
  EXPECT_EQ(kSavePicture[0].disabled, 0x9A9A9Au);
  for (const PictureShape& s : kSavePicture) {
    EXPECT_GE(s.x, 0);
    EXPECT_GE(s.y, 0);
    EXPECT_LE(s.x + s.width, 16);
    EXPECT_LE(s.y + s.height, 16);
  }
}

}  // namespace
}  // namespace rpo
