// The touch value fields: content and frame geometry, the pressed colour, presses released in
// or out, the order of can-edit, edit, change callback and after-edit, the text entry's dialog,
// the unit choice list with its drop-down mark, values shown in the chosen unit, and the walk
// over child windows.

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controls/ChildWindowIterator.h"
#include "controls/DialogScene.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "platform/ui/WindowPicture.h"
#include "platform/ui/WndDc.h"
#include "controls/entry/smart/Entry.h"
#include "controls/entry/smart/ImageBox.h"
#include "controls/entry/smart/SelectEntry.h"
#include "controls/entry/smart/UnitEntry.h"
#include "controls/entry/smart/ValueEntry.h"
#include "core/text/WideNumber.h"
#include "core/values/ValueFunctions.h"
#include "texts/UnitTexts.h"

namespace {

constexpr COLORREF kFrame = RGB(200, 0, 0);
constexpr COLORREF kBack = RGB(0, 0, 200);
constexpr COLORREF kPressed = RGB(0, 200, 0);

// A custom entry that logs what runs.
class LoggedEntry : public smart::CustomEntry, public smart::Entry::Callback, public smart::CustomEntry::Checker {
 public:
  std::vector<std::string> log;
  bool answer = true;
  std::function<void()> duringEdit;
  LoggedEntry() {
    SetChecker(this);
    SetOnChange(this);
  }
  bool Check() override {
    log.push_back("edit");
    if (duringEdit) duringEdit();
    return answer;
  }
  void OnChange(smart::Entry&) override { log.push_back("changed"); }
};

class SmartEntry : public pm::test::DialogScene {
 protected:
  smart::Style Framed(float frame, float margin) {
    smart::Style s;
    s.frameWidth = frame;
    s.contentMargin = margin;
    s.frameColour = kFrame;
    s.backgroundColour = kBack;
    s.pressedColour = kPressed;
    s.pressable = true;
    return s;
  }
  CPoint OnScreen(CWnd& wnd, CPoint p) {
    wnd.ClientToScreen(&p);
    return p;
  }
  COLORREF PixelOf(CWnd& wnd, CPoint p) {
    const pm::Surface s = ui.Capture(wnd);
    return s.ColorAt(p.x, p.y);
  }
};

TEST_F(SmartEntry, ContentRectangleLosesMarginAndFrame) {
  struct Case {
    int width, height;
    float frame, margin;
    CRect want;
  };
  const Case cases[] = {
      {100, 40, 10, 0, CRect(4, 4, 96, 36)},
      {100, 40, 10, 5, CRect(6, 6, 94, 34)},
      {40, 100, 0, 12.5f, CRect(5, 5, 35, 95)},  // 5 px: rounded half up
      {100, 40, 0, 0, CRect(0, 0, 100, 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.frame << " " << c.margin);
    smart::Display d;
    ASSERT_TRUE(d.Create(&page, CRect(10, 10, 10 + c.width, 10 + c.height), Framed(c.frame, c.margin), L"x"));
    CRect r;
    d.GetContentRect(r);
    EXPECT_EQ(r, c.want);
  }
}

TEST_F(SmartEntry, FrameBackgroundAndPressedColour) {
  LoggedEntry e;
  ASSERT_TRUE(e.Create(&page, CRect(10, 10, 110, 50), Framed(10, 0), L""));
  EXPECT_EQ(PixelOf(e, CPoint(3, 3)), kFrame);  // a 4-px frame on 100 x 40
  EXPECT_EQ(PixelOf(e, CPoint(4, 4)), kBack);
  EXPECT_EQ(PixelOf(e, CPoint(96, 20)), kFrame);
  ui.PressAt(OnScreen(e, CPoint(50, 20)));
  ui.RunUntilIdle();
  EXPECT_EQ(PixelOf(e, CPoint(50, 20)), kPressed);
  EXPECT_EQ(PixelOf(e, CPoint(2, 2)), kFrame);
  ui.ReleaseAt(OnScreen(e, CPoint(50, 20)));
  ui.RunUntilIdle();
  EXPECT_EQ(PixelOf(e, CPoint(50, 20)), kBack);
  EXPECT_EQ(e.log, (std::vector<std::string>{"edit", "changed"}));
}

// The edit action opens its dialog over the display: the display shows the press ended by then,
// or its pressed look would stay on screen under the dialog.
TEST_F(SmartEntry, TheDisplayIsShownReleasedBeforeItsEditRuns) {
  LoggedEntry e;
  ASSERT_TRUE(e.Create(&page, CRect(10, 10, 110, 50), Framed(0, 0), L""));
  COLORREF duringEdit = 0;
  e.duringEdit = [&] { duringEdit = pm::CaptureWindowPicture(e, false).ColorAt(50, 20); };
  ui.PressAt(OnScreen(e, CPoint(50, 20)));
  ui.RunUntilIdle();
  ASSERT_EQ(PixelOf(e, CPoint(50, 20)), kPressed);
  ui.ReleaseAt(OnScreen(e, CPoint(50, 20)));
  ui.RunUntilIdle();
  EXPECT_EQ(e.log, (std::vector<std::string>{"edit", "changed"}));
  EXPECT_EQ(duringEdit, kBack);
}

TEST_F(SmartEntry, PressReleasedOutsideRunsNoEdit) {
  LoggedEntry e;
  ASSERT_TRUE(e.Create(&page, CRect(10, 10, 110, 50), Framed(0, 0), L""));
  ui.PressAt(OnScreen(e, CPoint(50, 20)));
  ui.RunUntilIdle();  // the press takes the capture before the release is routed
  ui.ReleaseAt(OnScreen(e, CPoint(150, 20)));
  ui.RunUntilIdle();
  EXPECT_TRUE(e.log.empty());
  EXPECT_EQ(PixelOf(e, CPoint(50, 20)), kBack);  // no longer pressed
  // Without its entry the display takes presses but runs nothing.
  e.EnableEdit(false);
  ui.Tap(OnScreen(e, CPoint(50, 20)));
  ui.RunUntilIdle();
  EXPECT_TRUE(e.log.empty());
  e.EnableEdit(true);
  e.ActivateEntry();
  EXPECT_EQ(e.log, (std::vector<std::string>{"edit", "changed"}));
}

TEST_F(SmartEntry, CanEditEditCallbackAndAfterEditInOrder) {
  struct Case {
    const char* what;
    int canEdit;    // -1 none, else its answer
    bool edits;
    int afterEdit;  // -1 none, else its answer
    std::vector<std::string> wantLog;
    bool wantResult;
  };
  const Case cases[] = {
      {"plain", -1, true, -1, {"edit", "changed"}, true},
      {"can-edit refuses", 0, true, -1, {"can"}, false},
      {"edit cancelled", 1, false, 1, {"can", "edit"}, false},
      {"after-edit answers", 1, true, 0, {"can", "edit", "changed", "after"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoggedEntry e;
    e.answer = c.edits;
    if (c.canEdit >= 0) e.SetCanEdit([&] { e.log.push_back("can"); return c.canEdit == 1; });
    if (c.afterEdit >= 0) e.SetAfterEdit([&] { e.log.push_back("after"); return c.afterEdit == 1; });
    EXPECT_EQ(e.Execute(&e), c.wantResult);
    EXPECT_EQ(e.log, c.wantLog);
  }
  smart::CustomEntry unchecked;
  EXPECT_FALSE(unchecked.Execute(&unchecked));
  smart::Button button;
  EXPECT_TRUE(button.Execute(&button));
}

TEST_F(SmartEntry, TextEntryTakesTheTypedNumberOnOkOnly) {
  smart::TextEntry e;
  ASSERT_TRUE(e.Create(&page, CRect(10, 10, 110, 50), Framed(0, 0), L"old"));
  e.SetTitle(L"Speed");
  for (wchar_t c : std::wstring(L"2,5")) ui.ScriptChar(c);
  ui.ScriptKey(VK_RETURN);
  EXPECT_TRUE(e.Activate());
  EXPECT_EQ(e.GetText(), CString(L"2.5"));
  ui.ScriptChar(L'7');
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_FALSE(e.Activate());
  EXPECT_EQ(e.GetText(), CString(L"2.5"));
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(SmartEntry, UnitChoiceListsLabelsPreselectsAndShowsTheName) {
  const m7100::Unit units[] = {m7100::kUnitHz, m7100::kUnitRpm, m7100::kUnitCpm};
  smart::UnitEntry e;
  ASSERT_TRUE(e.Create(&page, CRect(10, 10, 210, 50), Framed(0, 0), L""));
  EXPECT_FALSE(e.Activate());  // no units: nothing to choose
  e.SetValues(units, 3);
  // The first choice starts on the first row; Down moves to rpm.
  ui.ScriptKey(VK_DOWN);
  ui.ScriptKey(VK_RETURN);
  EXPECT_TRUE(e.Activate());
  EXPECT_EQ(e.GetValue(), m7100::kUnitRpm);
  EXPECT_TRUE(e.HasValue());
  EXPECT_EQ(e.GetText(), FormatUnit(&m7100::kUnitRpm));
  // The next one starts on the unit held: Down goes on to cpm.
  ui.ScriptKey(VK_DOWN);
  ui.ScriptKey(VK_RETURN);
  EXPECT_TRUE(e.Activate());
  EXPECT_EQ(e.GetValue(), m7100::kUnitCpm);
  // Leaving keeps the unit.
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_FALSE(e.Activate());
  EXPECT_EQ(e.GetValue(), m7100::kUnitCpm);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  // An undefined unit has no name.
  e.SetUnit(m7100::kUnitUndefined);
  EXPECT_EQ(e.GetText(), CString());
}

TEST_F(SmartEntry, DropDownMarkOnlyWithUnitsAndBeforeAChoice) {
  const m7100::Unit units[] = {m7100::kUnitHz, m7100::kUnitRpm};
  smart::UnitEntry e;
  ASSERT_TRUE(e.Create(&page, CRect(10, 10, 210, 50), Framed(0, 0), L""));
  CRect r;
  e.GetContentRect(r);
  EXPECT_EQ(r, CRect(0, 0, 200, 40));  // no units: the full width, no mark
  const pm::Surface plain = ui.Capture(e);
  e.SetValues(units, 2);
  e.GetContentRect(r);
  EXPECT_EQ(r, CRect(0, 0, 200 - (20 + 10), 40));
  // The mark is drawn though no unit was chosen: from x = 10 (h / 4, empty text) to 30.
  e.Invalidate();
  const pm::Surface marked = ui.Capture(e);
  int changed = 0;
  int outside = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (plain.ColorAt(x, y) == marked.ColorAt(x, y)) continue;
      ++changed;
      if (x < 10 || x > 30) ++outside;
    }
  }
  EXPECT_GT(changed, 10);
  EXPECT_EQ(outside, 0);
}

// The check mark is a tick, told from the drop-down V by its shape: its foot (the lowest
// ink) lies in the left part of the mark and its highest ink at the right end.
TEST_F(SmartEntry, TheCheckMarkIsATickNotTheDropDownMark) {
  smart::SelectEntry<int> e(true, false, [](const int& v) { return CString(std::to_wstring(v).c_str()); }, nullptr);
  ASSERT_TRUE(e.Create(&page, CRect(10, 10, 210, 50), Framed(0, 0), L""));
  const pm::Surface plain = ui.Capture(e);
  e.SetCheckMark(true);
  e.UpdateWindow();
  const pm::Surface marked = ui.Capture(e);
  int left = 200, right = -1, lowest = -1, lowestX = 0, highest = 40, highestX = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (plain.ColorAt(x, y) == marked.ColorAt(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      if (y > lowest) lowest = y, lowestX = x;
      if (y < highest) highest = y, highestX = x;
    }
  }
  ASSERT_GT(right, left) << "no mark drawn";
  // Inside the room the text gives up for it (3/4 of the height).
  EXPECT_GE(left, 0);
  EXPECT_LE(right, 30);
  const double span = right - left;
  EXPECT_LT(lowestX - left, 0.45 * span) << "the foot is not left of the middle";
  EXPECT_GT(highestX - left, 0.75 * span) << "the long stroke does not rise to the right";
}

// A row with a named speed: its title follows the unit, values are shown in the row's unit,
// and what cannot be shown (no value, not finite) leaves the row empty.
TEST_F(SmartEntry, ValueRowTitlesConvertsAndEmptiesWhatItCannotShow) {
  smart::ValueEntry<double> v;
  ASSERT_TRUE(v.Value().Create(&page, CRect(10, 10, 110, 50), Framed(0, 0), L"old"));
  ASSERT_TRUE(v.UnitBox().Create(&page, CRect(120, 10, 220, 50), Framed(0, 0), L""));
  v.SetName(L"Speed");
  v.Connect();
  v.SetUnit(m7100::kUnitRpm);
  EXPECT_EQ(v.Value().GetTitle(), CString(L"Speed [") + FormatUnit(&m7100::kUnitRpm) + L"]");
  v.SetUnit(m7100::kUnitUndefined);
  EXPECT_EQ(v.Value().GetTitle(), CString(L"Speed"));
  v.SetTitleText(L"Drehzahl");
  v.SetUnit(m7100::kUnitRpm);
  EXPECT_EQ(v.Value().GetTitle(), CString(L"Drehzahl [") + FormatUnit(&m7100::kUnitRpm) + L"]");

  v.SetValue(2.0, m7100::kUnitHz);
  EXPECT_DOUBLE_EQ(ParseWideNumber(v.GetText()), 120.0);
  EXPECT_DOUBLE_EQ(v.GetValue(m7100::kUnitHz, false), 2.0);
  v.SetValue(1500.0, m7100::kUnitUndefined);  // taken as it is
  EXPECT_DOUBLE_EQ(ParseWideNumber(v.GetText()), 1500.0);
  EXPECT_EQ(v.GetRowValueText(), v.GetText());
  EXPECT_EQ(v.GetRowUnit(), m7100::kUnitRpm);
  v.SetValue(m7100::UndefinedValue(), m7100::kUnitHz);
  EXPECT_EQ(v.GetText(), CString());
  // 1e308 Hz is more RPM than a double holds: shown as no value, never as "inf".
  v.SetValue(1e308, m7100::kUnitHz);
  EXPECT_EQ(v.GetText(), CString());
  v.SetValue(std::nan(""), m7100::kUnitUndefined);
  EXPECT_EQ(v.GetText(), CString());
  EXPECT_THROW(v.GetValue(m7100::kUnitHz, false), std::exception);  // an empty text is no number
  v.SetValue(3.0, m7100::kUnitUndefined);
  EXPECT_THROW(v.SetValue(1.0, m7100::kUnitVolt), std::exception);   // volts are no speed
  EXPECT_THROW(v.GetValue(m7100::kUnitVolt, false), std::exception);
  v.Clear();
  EXPECT_EQ(v.GetText(), CString());
}

TEST_F(SmartEntry, FontsFittedToOneDisplayOrCommonToMany) {
  const ThemeFontTable& table = NormalFontTable();
  smart::Display d;
  ASSERT_TRUE(d.Create(&page, CRect(10, 10, 210, 50), Framed(0, 5), L""));
  CRect content;
  d.GetContentRect(content);
  auto height = [](CFont* f) {
    LOGFONT lf{};
    f->GetLogFont(&lf);
    return std::abs(lf.lfHeight);
  };
  const CString shortText(L"Pump");
  const CString longText(L"Gearbox output shaft, drive end");
  d.FitFont(table, shortText);
  CFont* big = d.GetStyle().font;
  d.FitFont(table, longText);
  CFont* small = d.GetStyle().font;
  ASSERT_NE(big, nullptr);
  ASSERT_NE(small, nullptr);
  EXPECT_GT(height(big), height(small));
  {
    CClientDC dc(&d);
    CFont* old = dc.SelectObject(small);
    EXPECT_LE(dc.GetTextExtent(longText).cx, content.Width());
    dc.SelectObject(old);
  }
  d.FitFont(table, CString(L'W', 400));  // nothing fits: the smallest font
  EXPECT_EQ(d.GetStyle().font, GetThemeObjectClamped(table, 0));

  // One index for several displays: the long text brings it down; empty and hidden ones do not.
  smart::Display wide, narrow, hidden, empty;
  smart::Style hiddenStyle;
  hiddenStyle.hidden = true;
  ASSERT_TRUE(wide.Create(&page, CRect(10, 60, 410, 100), smart::Style(), shortText));
  ASSERT_TRUE(narrow.Create(&page, CRect(10, 110, 110, 150), smart::Style(), longText));
  ASSERT_TRUE(hidden.Create(&page, CRect(10, 160, 30, 170), hiddenStyle, longText));
  ASSERT_TRUE(empty.Create(&page, CRect(10, 180, 12, 182), smart::Style(), L""));
  CClientDC dc(&page);
  int alone = 29;
  wide.FitCommonFont(&dc, table, alone);
  int common = alone;
  narrow.FitCommonFont(&dc, table, common);
  EXPECT_LT(common, alone);
  int after = common;
  hidden.FitCommonFont(&dc, table, after);
  empty.FitCommonFont(&dc, table, after);
  EXPECT_EQ(after, common);
  EXPECT_EQ(narrow.GetText(), longText);  // fitting leaves the display's text as it is
}

// A picture of a calculator-like row for a person to judge: label, framed value, unit with its
// drop-down mark, wrapped note.
TEST_F(SmartEntry, RowPicture) {
  const ThemeFontTable& table = NormalFontTable();
  smart::Style label;
  label.textFormat = DT_LEFT | DT_VCENTER;
  label.backgroundColour = GetTheme().InterfaceColourOf(Theme::kPageBackground);
  label.textColour = GetTheme().InterfaceColourOf(Theme::kTextColour);
  label.contentMargin = 5;
  smart::Style value = label;
  value.textFormat = DT_RIGHT | DT_VCENTER;
  value.backgroundColour = GetTheme().InterfaceColourOf(Theme::kCellBackground1);
  value.frameWidth = 5;
  value.frameColour = GetTheme().InterfaceColourOf(Theme::kAccentColour);
  smart::Style note = label;
  note.wrap = true;
  note.textFormat = DT_LEFT;
  smart::Display name, text;
  smart::TextEntry number;
  smart::UnitEntry unit;
  const m7100::Unit units[] = {m7100::kUnitHz, m7100::kUnitRpm};
  unit.SetValues(units, 2);
  ASSERT_TRUE(name.Create(&page, CRect(10, 10, 170, 60), label, L"Speed"));
  ASSERT_TRUE(number.Create(&page, CRect(180, 10, 340, 60), value, L"1480"));
  smart::Style unitStyle = value;
  unitStyle.textFormat = DT_LEFT | DT_VCENTER;  // the mark follows a text that starts at the left
  ASSERT_TRUE(unit.Create(&page, CRect(350, 10, 510, 60), unitStyle, L""));
  unit.SetUnit(m7100::kUnitRpm);
  ASSERT_TRUE(text.Create(&page, CRect(10, 70, 510, 150), note,
                          L"The running speed of the shaft, measured at the coupling with the optical probe."));
  int index = 29;
  CClientDC dc(&page);
  for (smart::Display* d : {&name, static_cast<smart::Display*>(&number), static_cast<smart::Display*>(&unit)}) {
    d->FitCommonFont(&dc, table, index);
  }
  for (smart::Display* d : {&name, static_cast<smart::Display*>(&number), static_cast<smart::Display*>(&unit)}) {
    d->GetStyle().font = GetThemeObjectClamped(table, index);
  }
  text.GetStyle().font = GetThemeObjectClamped(table, std::max(index - 4, 0));
  const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "text-entry";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(ui.SaveWindowPng(main, (dir / "smart-row.png").wstring()));
  // The wrapped note keeps every word.
  CString joined = text.GetText();
  joined.Replace(L"\r\n", L" ");
  joined.Replace(L"\n", L" ");
  EXPECT_NE(joined.Find(L"optical probe."), -1);
}

TEST_F(SmartEntry, ImageBoxScalesThePictureKeepingItsShape) {
  Gdiplus::Bitmap picture(20, 10);
  Gdiplus::Graphics(&picture).Clear(Gdiplus::Color(255, 0, 0));
  const COLORREF back = GetTheme().InterfaceColourOf(Theme::kCellBackground1);
  ASSERT_NE(back, RGB(255, 0, 0));
  struct Case {
    int fitMode;
    CPoint red[2];
    CPoint background[2];
  };
  const Case cases[] = {
      {1, {CPoint(1, 50), CPoint(98, 27)}, {CPoint(50, 22), CPoint(50, 77)}},  // 100 x 50, centred
      {0, {CPoint(41, 46), CPoint(58, 53)}, {CPoint(38, 50), CPoint(50, 43)}},  // 20 x 10 at its size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fitMode);
    smart::ImageBox box;
    ASSERT_TRUE(box.Create(&page, CRect(10, 10, 110, 110), &picture, c.fitMode));
    const pm::Surface s = ui.Capture(box);
    for (CPoint p : c.red) EXPECT_EQ(s.ColorAt(p.x, p.y), RGB(255, 0, 0)) << p.x << "," << p.y;
    for (CPoint p : c.background) EXPECT_EQ(s.ColorAt(p.x, p.y), back) << p.x << "," << p.y;
  }
  smart::ImageBox empty;
  ASSERT_TRUE(empty.Create(&page, CRect(10, 10, 110, 110), nullptr, 1));
  EXPECT_EQ(ui.Capture(empty).ColorAt(50, 50), back);
}

TEST_F(SmartEntry, ChildWalkIsDepthFirst) {
  // page: a (a1, a2 (a21)), b
  smart::Display a, a1, a2, a21, b;
  ASSERT_TRUE(a.Create(&page, CRect(0, 0, 100, 100), smart::Style(), L"a"));
  ASSERT_TRUE(a1.Create(&a, CRect(0, 0, 10, 10), smart::Style(), L"a1"));
  ASSERT_TRUE(a2.Create(&a, CRect(20, 0, 30, 10), smart::Style(), L"a2"));
  ASSERT_TRUE(a21.Create(&a2, CRect(0, 0, 5, 5), smart::Style(), L"a21"));
  ASSERT_TRUE(b.Create(&page, CRect(200, 0, 300, 100), smart::Style(), L"b"));
  std::vector<CString> seen;
  ChildWindowIterator it(&page);
  while (CWnd* w = it.Next()) seen.push_back(static_cast<smart::Display*>(w)->GetText());
  // Children in the order the window system lists them (topmost first).
  std::vector<CString> want;
  for (CWnd* c = page.GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
    want.push_back(static_cast<smart::Display*>(c)->GetText());
    if (c == &a) {
      for (CWnd* d = a.GetWindow(GW_CHILD); d; d = d->GetWindow(GW_HWNDNEXT)) {
        want.push_back(static_cast<smart::Display*>(d)->GetText());
        if (d == &a2) want.push_back(L"a21");
      }
    }
  }
  EXPECT_EQ(seen, want);
  EXPECT_EQ(seen.size(), 5u);
  ChildWindowIterator empty(&a1);
  EXPECT_EQ(empty.Next(), nullptr);
  EXPECT_EQ(empty.Next(), nullptr);
}

}  // namespace
