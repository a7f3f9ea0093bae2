// Typed numbers checked against a row's bounds: the reasons told for each kind of bound, the
// prompt asked again after a refusal, and the row changed only by an accepted number.

#include "controls/entry/CheckedEntry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/DialogScene.h"
#include "controls/MyStaticDisplay.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/entry/Display3.h"
#include "controls/entry/Display3Group.h"
#include "controls/entry/TypedNumbers.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/draw/WindowHelpers.h"
#include "platform/base/TextCodec.h"

namespace {

using pm::test::DialogScene;

// Turns the window text into UTF-8, so the expected values can be plain literals and a failed
// comparison prints readably.
std::string Narrow(const CString& text) { return pm::WideToUtf8(text.str()); }

// A bound that refuses with a code of no bound kind.
class OddChecker : public m7100::Extreme<double> {
 public:
  OddChecker() : m7100::Extreme<double>(1.0) {}
  int Check(double) const override { return 7; }
};

class CheckedEntry : public DialogScene {
 protected:
  void SetUp() override {
    DialogScene::SetUp();
    white_.CreateSolidBrush(RGB(255, 255, 255));
    grey_.CreateSolidBrush(RGB(236, 233, 216));
    row_.Create(&group_, &page, &GetTheme().Font(4), &GetTheme().Font(4), RGB(0, 0, 0), &white_, &grey_,
                CString(L"Mass:"));
    row_.PlaceFromTop(20, 600, 20, 40);
    row_.SetTexts(L"Mass:", L"10", L"g");
    // The tests pass tags of 0 or more, so -1 afterwards shows that the row was not touched.
    row_.SetTag(-1);
    ui.RunUntilIdle();
  }

  // Writes what is open when the script gets there: "box <caption>|<text>" or "entry <title>".
  void ReadOpen() {
    // The dialogs are modal and hold up the calling test, so the reading is queued and runs while
    // one is open. The message box is looked for first and is the one recorded if both are open.
    // With neither open nothing is added, and the missing line shows in the comparison.
    ui.ScriptCall([this] {
      if (auto* box = FindOpen<CMsgDlg>()) {
        seen_.push_back("box " + Narrow(box->CaptionLabel().GetStoredText()) + "|" +
                        Narrow(box->TextLabel().GetStoredText()));
      } else if (auto* entry = FindOpen<CTextEditDlg>()) {
        seen_.push_back("entry " + Narrow(GetWindowTextOf(&entry->Edit())));
      }
    });
  }
  // Types the text into the entry (its proposal selected, so replaced) and confirms.
  void Type(const wchar_t* text) {
    for (const wchar_t* c = text; *c; ++c) ui.ScriptChar(*c);
    ui.ScriptKey(VK_RETURN);
  }
  // Types a refused text, reads the box, closes it and reads the entry asked again.
  void TypeRefused(const wchar_t* text) {
    Type(text);
    ReadOpen();
    ui.ScriptKey(VK_RETURN);
    ReadOpen();
  }
  std::string RowValue() { return Narrow(GetWindowTextOf(&row_.Value())); }

  // The row is given the addresses of the brushes and the group. They are declared before it and
  // so are destroyed after it.
  CBrush white_;
  CBrush grey_;
  Display3Group group_;
  Display3 row_;
  std::vector<std::string> seen_;
};

TEST_F(CheckedEntry, EachBoundKindTellsItsReasonAndLimit) {
  struct Case {
    const char* name;
    std::shared_ptr<m7100::Extreme<double>> checker;
    double value;
    const char* told;  // empty: accepted
  } cases[] = {
      {"strong minimum refuses its limit", std::make_shared<m7100::StrongMin<double>>(0.0), 0.0,
       "Error|Level: must be greater than 0"},
      {"weak minimum takes its limit", std::make_shared<m7100::WeakMin<double>>(0.0), 0.0, ""},
      {"weak minimum refuses below", std::make_shared<m7100::WeakMin<double>>(0.5), 0.25,
       "Error|Level: must be greater or equal to 0.5"},
      {"strong maximum refuses its limit", std::make_shared<m7100::StrongMax<double>>(5000.0), 5000.0,
       "Error|Level: must be less than 5000"},
      {"weak maximum, limit in three digits", std::make_shared<m7100::WeakMax<double>>(2.345678), 3.0,
       "Error|Level: must be less or equal to 2.35"},
      {"weak maximum takes its limit", std::make_shared<m7100::WeakMax<double>>(2.5), 2.5, ""},
      {"another code says invalid value", std::make_shared<OddChecker>(), 1.0, "Error|Level: invalid value"},
  };
  for (const Case& c : cases) {
    seen_.clear();
    const bool refused = *c.told != '\0';
    // An accepted value opens no box, so nothing may be queued for it. A leftover Return would go
    // to the next case's box, and the ScriptLeft check below catches that.
    if (refused) {
      ReadOpen();
      ui.ScriptKey(VK_RETURN);
    }
    EXPECT_EQ(CheckValueAndTell(c.value, *c.checker, L"Level"), !refused) << c.name;
    EXPECT_EQ(seen_, refused ? std::vector<std::string>{std::string("box ") + c.told} : std::vector<std::string>{})
        << c.name;
    EXPECT_EQ(ui.ScriptLeft(), 0u) << c.name;
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(CheckedEntry, IntegerBoundsPrintTheirLimitAsAWholeNumber) {
  // One reading and one Return are queued for two checks, because only 13 against 12 opens a box.
  // The 1 equals its weak minimum and passes silently.
  ReadOpen();
  ui.ScriptKey(VK_RETURN);
  EXPECT_FALSE(CheckIntValueAndTell(13, m7100::WeakMax<int>(12), L"Position"));
  EXPECT_TRUE(CheckIntValueAndTell(1, m7100::WeakMin<int>(1), L"Position"));
  EXPECT_EQ(seen_, std::vector<std::string>{"box Error|Position: must be less or equal to 12"});
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(CheckedEntry, ARefusedNumberIsAskedAgainAndTheRowTakesTheAcceptedOne) {
  m7100::ConstraintList bounds{std::make_shared<m7100::StrongMin<double>>(0.0),
                               std::make_shared<m7100::WeakMax<double>>(1000.0)};
  ReadOpen();  // the proposal is the row's value
  // The first four are refused as numbers before any bound is asked: inf and 1e999 say "invalid
  // value" and not "less or equal to 1000". 0 then breaks the strong minimum and 1001 the maximum.
  for (const wchar_t* bad : {L"abc", L"nan", L"inf", L"1e999", L"0", L"1001"}) TypeRefused(bad);
  Type(L"12.5");
  // The 7 becomes the row's tag once a number is accepted. The empty argument after it would head
  // the refusal text, which therefore starts with the row's name, and "Plane 1" does not appear in
  // the boxes. The name is built from the label without its colon and the unit in brackets, "Mass
  // [g]".
  ASSERT_TRUE(EditNumberListEntry(row_, bounds, 7, CString(), L"Plane 1"));
  EXPECT_EQ(RowValue(), "12.5");
  EXPECT_EQ(row_.GetTag(), 7);
  const std::string invalid = "box Error|Mass [g]: invalid value";
  const std::vector<std::string> expected{"entry 10",
                                          invalid,
                                          "entry abc",
                                          invalid,
                                          "entry nan",
                                          invalid,
                                          "entry inf",
                                          invalid,
                                          "entry 1e999",
                                          "box Error|Mass [g]: must be greater than 0",
                                          "entry 0",
                                          "box Error|Mass [g]: must be less or equal to 1000",
                                          "entry 1001"};
  EXPECT_EQ(seen_, expected);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(CheckedEntry, CancelLeavesTheRowAsItWas) {
  m7100::ConstraintList bounds{std::make_shared<m7100::StrongMin<double>>(0.0)};
  // The refusal comes first so that Escape meets the entry asked again. The refused -1 must reach
  // neither the row's text nor its tag.
  TypeRefused(L"-1");
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_FALSE(EditNumberListEntry(row_, bounds, 7, CString(), CString()));
  EXPECT_EQ(RowValue(), "10");
  EXPECT_EQ(row_.GetTag(), -1);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(CheckedEntry, AnIntegerEntryTakesEightCharactersAndAnEmptyListTakesAnyNumber) {
  ReadOpen();
  // The first digit replaces the selected "10", so all eight places are free for typing. The
  // second reading is queued before Return, while the entry is still open.
  for (const wchar_t* c = L"123456789"; *c; ++c) ui.ScriptChar(*c);
  ReadOpen();
  ui.ScriptKey(VK_RETURN);
  ASSERT_TRUE(EditNumberEntry(row_, IntConstraintList{}, 3, CString(), CString()));
  EXPECT_EQ(RowValue(), "12345678");  // the ninth digit cannot be typed
  EXPECT_EQ(row_.GetTag(), 3);
  EXPECT_EQ(seen_, (std::vector<std::string>{"entry 10", "entry 12345678"}));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(CheckedEntry, AnIntegerEntryRunsEveryBoundAndRefusesTextWithoutANumber) {
  IntConstraintList positions{std::make_shared<m7100::WeakMin<int>>(1), std::make_shared<m7100::WeakMax<int>>(12)};
  // 0 passes the maximum and 13 passes the minimum, so both bounds must run for both to be
  // refused. "x3" is no number even though it contains a digit, and 12 equals the weak maximum and
  // is taken.
  TypeRefused(L"0");
  TypeRefused(L"13");
  TypeRefused(L"x3");
  Type(L"12");
  // The argument after the tag now holds "Plane 1", and it stands on a line of its own above the
  // row's name in each box.
  ASSERT_TRUE(EditNumberEntry(row_, positions, 2, L"Plane 1", CString()));
  EXPECT_EQ(RowValue(), "12");
  // Asked again with the refused text, selected, so that the next typing replaces it.
  const std::vector<std::string> expected{"box Error|Plane 1\nMass [g]: must be greater or equal to 1", "entry 0",
                                          "box Error|Plane 1\nMass [g]: must be less or equal to 12", "entry 13",
                                          "box Error|Plane 1\nMass [g]: invalid value", "entry x3"};
  EXPECT_EQ(seen_, expected);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// A row without a unit names itself alone in the prompt and the refusals: the colon follows
// the label at once ("Component: ..."), as it follows a unit's bracket elsewhere.
TEST_F(CheckedEntry, ARowWithoutAUnitIsNamedWithoutATrailingBlank) {
  row_.SetTexts(L"Component", L"1", L"");
  IntConstraintList positions{std::make_shared<m7100::WeakMax<int>>(12)};
  TypeRefused(L"13");
  // The second refusal is the one without a limit, so both forms of the message are checked for a
  // stray blank before the colon.
  TypeRefused(L"x");
  Type(L"12");
  ASSERT_TRUE(EditNumberEntry(row_, positions, 0, L"Trial Run", CString()));
  const std::vector<std::string> expected{"box Error|Trial Run\nComponent: must be less or equal to 12", "entry 13",
                                          "box Error|Trial Run\nComponent: invalid value", "entry x"};
  EXPECT_EQ(seen_, expected);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

}  // namespace

namespace {

// The one path of a typed number with limits: a refusal is a box in the catalogue's form,
// the value stays, and the accepted number is stored exactly.
TEST_F(CheckedEntry, ATypedNumberOutsideItsLimitsIsRefusedInABoxThatNamesTheLimit) {
  // Both ends belong to the range, as the "or equal" in the messages shows.
  const NumberLimits scale{0.0, 1.0, false};
  struct Case {
    const wchar_t* text;
    const char* told;  // empty: taken
  } cases[] = {
      {L"0.25x", "box Error|Vibration Scale: invalid value"},
      {L"1.7", "box Error|Vibration Scale: must be less or equal to 1"},
      {L"-1", "box Error|Vibration Scale: must be greater or equal to 0"},
      {L"1e30", "box Error|Vibration Scale: must be less or equal to 1"},
      {L"0.25", ""},
  };
  double value = 0.5;
  for (const Case& c : cases) {
    seen_.clear();
    const bool refused = *c.told != '\0';
    if (refused) {
      ReadOpen();
      if (std::string(c.told).find("must be less") != std::string::npos && value == 0.5) {
        // The picture is queued after the reading and before Return, because Return closes the box
        // it is meant to show.
        ui.ScriptCall([this] { Screenshot("typed-number-refused"); });
      }
      ui.ScriptKey(VK_RETURN);
    }
    // The value stays 0.5 through the four refusals and changes in the last case. Both 0.5 and
    // 0.25 are exact in binary, so comparing them for equality is sound.
    const double before = value;
    EXPECT_EQ(TakeTypedNumber(L"Vibration Scale", c.text, scale, value), !refused) << c.told;
    EXPECT_EQ(seen_, refused ? std::vector<std::string>{c.told} : std::vector<std::string>{});
    EXPECT_EQ(value, refused ? before : 0.25);
  }
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

}  // namespace
