// The on-screen keyboard: layouts from the catalogue's rows and their pixel rectangles, the
// shift and mode states, the common font, then the window on the harness posting keys and
// characters to a probe edit that has the focus, held keys repeating, the pop-up of
// alternatives, showing and hiding. Screenshots go to screens/text-entry/.

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "controls/DialogScene.h"
#include "controls/Theme.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/osk/MyOsk2.h"
#include "controls/osk/MyOskPopup.h"
#include "platform/ui/Edit.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"

namespace {

using pm::test::DialogScene;

// Row widths in layout units of one layout.
std::vector<int> RowWidths(const MyOsk2::Layout& layout) {
  std::vector<int> rows;
  int row = 0;
  for (const auto& key : layout) {
    if (key->IsRowSeparator()) {
      rows.push_back(row);
      row = 0;
    } else {
      row += key->width;
    }
  }
  return rows;
}

const MyOskKey* FindSymbols(const MyOsk2::Layout& layout, const CString& symbols) {
  for (const auto& key : layout) {
    if (auto* s = dynamic_cast<const MyOskSymbolsKey*>(key.get()); s && s->symbols == symbols) return s;
  }
  return nullptr;
}

const MyOskKey* FindCode(const MyOsk2::Layout& layout, WORD code) {
  for (const auto& key : layout) {
    if (auto* c = dynamic_cast<const MyOskCodeKey*>(key.get()); c && c->code == code) return c;
  }
  return nullptr;
}

int Width(const MyOskKey* key) { return key ? key->GetRect().right - key->GetRect().left : -1; }

// Puts a catalogue row back after a test changed it.
class RowScope {
 public:
  RowScope(int row, const wchar_t* text) : row_(row), saved_(g_TextsKeyboard.Rows[row]) {
    g_TextsKeyboard.Rows[row] = text;
  }
  ~RowScope() { g_TextsKeyboard.Rows[row_] = saved_; }

 private:
  int row_;
  CString saved_;
};

class KeyboardLayouts : public ::testing::Test {
 protected:
  void SetUp() override { g_TextCatalogue.RegisterAll(); }
};

TEST_F(KeyboardLayouts, DefaultRowsAndKeyWidths) {
  MyOsk2 osk(false, false);
  const std::vector<int> letters = {1100, 1150, 1200, 1200};
  EXPECT_EQ(RowWidths(osk.layouts[0]), letters);
  EXPECT_EQ(RowWidths(osk.layouts[1]), letters);
  EXPECT_EQ(RowWidths(osk.layouts[2]), (std::vector<int>{1200, 1200, 1200, 1200}));
  osk.LayoutKeys(1200, 400);
  const auto& lower = osk.layouts[0];
  EXPECT_EQ(Width(FindSymbols(lower, CString(L"q1"))), 100);
  EXPECT_EQ(Width(FindCode(lower, VK_BACK)), 200);    // stretched to the edge
  EXPECT_EQ(Width(FindCode(lower, VK_RETURN)), 150);  // likewise
  EXPECT_EQ(Width(FindCode(lower, VK_SPACE)), 700);
  EXPECT_EQ(FindCode(lower, VK_ESCAPE)->GetRect().right, 1200);
  EXPECT_EQ(FindCode(lower, VK_ESCAPE)->GetRect().top, 300);  // the fourth row of 100
  // The symbols layout: digit block with super- and subscripts, minus with e, 0 twice as wide.
  const auto& symbols = osk.layouts[2];
  EXPECT_NE(FindSymbols(symbols, CString(L"1\u00B9\u2081")), nullptr);
  EXPECT_NE(FindSymbols(symbols, CString(L"-e")), nullptr);
  EXPECT_EQ(Width(FindSymbols(symbols, CString(L"0\u2070\u2080"))), 200);
  EXPECT_EQ(Width(FindCode(symbols, VK_SPACE)), 300);
  EXPECT_EQ(osk.currentLayout, 0);
  EXPECT_EQ(osk.shiftState, 0);
  EXPECT_EQ(osk.mode, 0);
}

TEST_F(KeyboardLayouts, TranslatedRowsChangeTheKeys) {
  {
    // Doubled blanks give no empty keys.
    RowScope row(0, L"q  w   e r t y u i o p");
    MyOsk2 osk(false, false);
    EXPECT_EQ(RowWidths(osk.layouts[0])[0], 1100);
  }
  {
    // Eight keys in "lower3": space bar 500 units, symbols spacers -100 laid out as nothing.
    RowScope row(2, L"z x c v b n m ,;");
    MyOsk2 osk(false, false);
    EXPECT_EQ(FindCode(osk.layouts[0], VK_SPACE)->width, 500);
    osk.LayoutKeys(1200, 400);
    for (const auto& key : osk.layouts[2]) {
      if (dynamic_cast<const MyOskEmptyKey*>(key.get())) {
        EXPECT_EQ(key->width, -100);
        EXPECT_EQ(Width(key.get()), 0);
      }
    }
    // Keys never overlap: each starts where the one before it ends.
    for (const auto& layout : osk.layouts) {
      int x = 0;
      for (const auto& key : layout) {
        if (key->IsRowSeparator()) {
          x = 0;
          continue;
        }
        EXPECT_EQ(key->GetRect().left, x);
        EXPECT_GE(key->GetRect().right, key->GetRect().left);
        x = key->GetRect().right;
      }
    }
  }
}

TEST_F(KeyboardLayouts, NumericPadAndItsColonKey) {
  MyOsk2 pad(true, false);
  EXPECT_TRUE(pad.layouts[0].empty());
  EXPECT_TRUE(pad.layouts[1].empty());
  EXPECT_EQ(pad.currentLayout, 2);
  EXPECT_EQ(pad.mode, 1);
  pad.LayoutKeys(400, 400);
  EXPECT_EQ(Width(FindSymbols(pad.layouts[2], CString(L"1"))), 100);
  EXPECT_EQ(Width(FindCode(pad.layouts[2], VK_BACK)), 100);
  EXPECT_EQ(Width(FindSymbols(pad.layouts[2], CString(L"0"))), 200);
  EXPECT_NE(FindSymbols(pad.layouts[2], CString(L"-e")), nullptr);
  MyOsk2 time(true, true);
  EXPECT_NE(FindSymbols(time.layouts[2], CString(L":")), nullptr);
  EXPECT_EQ(FindSymbols(time.layouts[2], CString(L"-e")), nullptr);
}

TEST_F(KeyboardLayouts, StatesSelectTheLayout) {
  MyOsk2 osk(false, false);
  struct Step {
    const char* what;
    std::function<void()> act;
    int shift;
    int mode;
    int layout;
  };
  const std::vector<Step> steps = {
      {"SetState(5, 0)", [&] { osk.SetState(5, 0); }, 0, 0, 0},
      {"SetState(1, 1)", [&] { osk.SetState(1, 1); }, 1, 1, 2},
      {"SetState(2, 7)", [&] { osk.SetState(2, 7); }, 2, 0, 1},
      {"shift in symbols: no change", [&] { osk.SetState(0, 1); osk.CycleShift(); }, 0, 1, 2},
      {"shift once", [&] { osk.SetState(0, 0); osk.CycleShift(); }, 1, 0, 1},
      {"shift twice", [&] { osk.CycleShift(); }, 2, 0, 1},
      {"shift three times", [&] { osk.CycleShift(); }, 0, 0, 0},
      {"mode with shift kept", [&] { osk.CycleShift(); osk.ToggleMode(); }, 1, 1, 2},
      {"mode back to upper case", [&] { osk.ToggleMode(); }, 1, 0, 1},
      {"one-shot shift ends", [&] { osk.EndOneShotShift(); }, 0, 0, 0},
      {"locked shift stays", [&] { osk.SetState(2, 0); osk.EndOneShotShift(); }, 2, 0, 1},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(osk.shiftState, s.shift) << s.what;
    EXPECT_EQ(osk.mode, s.mode) << s.what;
    EXPECT_EQ(osk.currentLayout, s.layout) << s.what;
  }
}

TEST_F(KeyboardLayouts, NoKeysOrNoSizeGiveNoRectangles) {
  MyOsk2 osk(false, false);
  osk.LayoutKeys(0, 0);
  EXPECT_EQ(Width(FindCode(osk.layouts[0], VK_BACK)), 0);
  for (auto& layout : osk.layouts) layout.clear();
  osk.LayoutKeys(1200, 400);  // no division by a zero width or row count
  SUCCEED();
}

// A probe edit with the focus: every key and character message with the clock's time.
class ProbeEdit : public CEdit {
 public:
  struct Entry {
    UINT message;
    WPARAM wParam;
    std::uint64_t ms;
    bool operator==(const Entry& o) const { return message == o.message && wParam == o.wParam && ms == o.ms; }
  };
  std::vector<Entry> log;
  std::uint64_t start = 0;
  // The key messages alone (the loop adds the characters of key-downs).
  std::vector<Entry> Keys() const {
    std::vector<Entry> keys;
    for (const Entry& e : log) {
      if (e.message != WM_CHAR) keys.push_back(e);
    }
    return keys;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR) {
      log.push_back({message, wParam, pm::SteadyMs() - start});
    }
    return CEdit::WindowProc(message, wParam, lParam);
  }
};

std::ostream& operator<<(std::ostream& os, const ProbeEdit::Entry& e) {
  return os << "{" << (e.message == WM_KEYDOWN ? "down" : e.message == WM_KEYUP ? "up" : "char") << " " << e.wParam
            << " @" << e.ms << "}";
}

class KeyboardWindow : public DialogScene {
 protected:
  void SetUp() override {
    DialogScene::SetUp();
    ASSERT_TRUE(probe.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(20, 20, 400, 60), &page, 9));
    probe.SetFocus();
    ui.RunUntilIdle();
  }
  void TearDown() override {
    HideOnScreenKeyboard();
    probe.DestroyWindow();
    DialogScene::TearDown();
  }
  MyOsk2& Show(bool numeric = false, bool enterOnRelease = true, bool colon = false) {
    ShowOnScreenKeyboardEx(numeric, enterOnRelease, colon);
    ui.RunUntilIdle();
    probe.log.clear();
    probe.start = pm::SteadyMs();
    return *GetOnScreenKeyboard();
  }
  // Screen point in the middle of a key.
  POINT Centre(const MyOskKey* key) {
    CRect r(key->GetRect());
    GetOnScreenKeyboard()->ClientToScreen(&r);
    return r.CenterPoint();
  }
  void Shot(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "text-entry";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
  using E = ProbeEdit::Entry;
  static E Down(WPARAM k, std::uint64_t ms) { return {WM_KEYDOWN, k, ms}; }
  static E Up(WPARAM k, std::uint64_t ms) { return {WM_KEYUP, k, ms}; }
  static E Char(WPARAM c, std::uint64_t ms) { return {WM_CHAR, c, ms}; }

  ProbeEdit probe;
};

TEST_F(KeyboardWindow, CoversTheLowerTwoFifthsAndShowsOnlyWhereAllowed) {
  MyOsk2& osk = Show();
  CRect rect;
  osk.GetWindowRect(&rect);
  main.ScreenToClient(&rect);
  const CRect screen(ScreenRect);
  EXPECT_EQ(rect, CRect(screen.left, screen.bottom - 2 * screen.Height() / 5, screen.right, screen.bottom));
  EXPECT_EQ(CWnd::GetFocus(), &probe);  // it never takes the focus
  // A second show keeps the first keyboard and its state.
  osk.SetState(2, 0);
  ShowOnScreenKeyboard(true, false);
  EXPECT_EQ(GetOnScreenKeyboard(), &osk);
  EXPECT_EQ(osk.shiftState, 2);
  Shot("keyboard-caps");
  HideOnScreenKeyboard();
  EXPECT_EQ(GetOnScreenKeyboard(), nullptr);
  HideOnScreenKeyboard();  // harmless twice

  InstrumentGlobals& globals = GetInstrumentGlobals();
  globals.enableTouchscreen = false;
  ShowOnScreenKeyboard(false, true);
  EXPECT_EQ(GetOnScreenKeyboard(), nullptr);
  globals.enableTouchscreen = true;
  globals.interfaceStyle = 1;
  ShowOnScreenKeyboard(false, true);
  EXPECT_EQ(GetOnScreenKeyboard(), nullptr);
  globals.interfaceStyle = 2;
}

TEST_F(KeyboardWindow, CodeKeysPostDownsAndUpsToTheFocus) {
  MyOsk2& osk = Show();
  const POINT back = Centre(FindCode(osk.Current(), VK_BACK));
  const POINT enter = Centre(FindCode(osk.Current(), VK_RETURN));
  // Tap Backspace: down at press, up at release.
  ui.PressAt(back);
  ui.RunUntilIdle();
  EXPECT_EQ(probe.Keys(), (std::vector<E>{Down(8, 0)}));
  ui.AdvanceClock(100);
  ui.ReleaseAt(back);
  ui.RunUntilIdle();
  EXPECT_EQ(probe.Keys(), (std::vector<E>{Down(8, 0), Up(8, 100)}));
  // Hold it a second: repeats at 500, then every 90 ms.
  probe.log.clear();
  probe.start = pm::SteadyMs();
  ui.PressAt(back);
  ui.RunUntilIdle();
  ui.AdvanceClock(1000);
  ui.ReleaseAt(back);
  ui.RunUntilIdle();
  std::vector<E> held;
  for (std::uint64_t t : {0, 500, 590, 680, 770, 860, 950}) held.push_back(Down(8, t));
  held.push_back(Up(8, 1000));
  EXPECT_EQ(probe.Keys(), held);
  // Enter by default: nothing at press, down and up at release, no repeats.
  probe.log.clear();
  probe.start = pm::SteadyMs();
  ui.PressAt(enter);
  ui.RunUntilIdle();
  ui.AdvanceClock(1000);
  EXPECT_TRUE(probe.Keys().empty());
  ui.ReleaseAt(enter);
  ui.RunUntilIdle();
  EXPECT_EQ(probe.Keys(), (std::vector<E>{Down(13, 1000), Up(13, 1000)}));
}

TEST_F(KeyboardWindow, EnterAtPressWhenAskedSo) {
  MyOsk2& osk = Show(false, false);
  const POINT enter = Centre(FindCode(osk.Current(), VK_RETURN));
  ui.PressAt(enter);
  ui.RunUntilIdle();
  ui.AdvanceClock(600);
  ui.ReleaseAt(enter);
  ui.RunUntilIdle();
  EXPECT_EQ(probe.Keys(), (std::vector<E>{Down(13, 0), Down(13, 500), Down(13, 590), Up(13, 600)}));
}

TEST_F(KeyboardWindow, CharacterKeysTypeAtReleaseAndTheirPopUpOffersAlternatives) {
  MyOsk2& osk = Show();
  const MyOskKey* e = FindSymbols(osk.Current(), CString(L"e3\u011B\u00E9\u00EB\u00E8\u00EA\u0119"));
  ASSERT_NE(e, nullptr);
  const POINT at = Centre(e);
  ui.PressAt(at);
  ui.RunUntilIdle();
  EXPECT_TRUE(probe.log.empty());
  ui.ReleaseAt(at);
  ui.RunUntilIdle();
  EXPECT_EQ(probe.log, (std::vector<E>{Char(L'e', 0)}));

  // Held 500 ms: the pop-up with the cells around the key.
  ui.PressAt(at);
  ui.RunUntilIdle();
  ui.AdvanceClock(500);
  ASSERT_NE(osk.popup, nullptr);
  Shot("keyboard-popup");
  CRect key(e->GetRect());
  osk.ClientToScreen(&key);
  const int w = key.Width() + MyOskPopup::kGap;
  const int h = key.Height() + MyOskPopup::kGap;
  const std::vector<std::pair<wchar_t, CSize>> expected = {
      {L'e', {0, 0}}, {L'3', {0, -h}}, {L'\u011B', {w, -h}}, {L'\u00E9', {w, 0}}, {L'\u00EB', {w, h}},
      {L'\u00E8', {0, h}}, {L'\u00EA', {-w, h}}, {L'\u0119', {-w, 0}}};
  const auto& cells = osk.popup->Cells();
  ASSERT_EQ(cells.size(), expected.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    CRect cell(cells[i].rect);
    osk.popup->ClientToScreen(&cell);
    EXPECT_EQ(cells[i].ch, expected[i].first) << i;
    EXPECT_EQ(cell.TopLeft(), key.TopLeft() + expected[i].second) << i;
  }
  EXPECT_EQ(osk.popup->SelectedCell(), 0);
  // A tap elsewhere on the keyboard reaches the pop-up, which holds the capture.
  EXPECT_EQ(CWnd::GetCapture(), osk.popup.get());

  // Release on "3" types 3; the pop-up is gone.
  const POINT three = CRect(key).CenterPoint() + CSize(0, -h);
  ui.MoveTo(three);
  ui.ReleaseAt(three);
  ui.RunUntilIdle();
  EXPECT_EQ(probe.log.back(), Char(L'3', 500));
  EXPECT_EQ(osk.popup, nullptr);
  EXPECT_EQ(osk.pressedKey, nullptr);

  // Released without moving: the key's own character; released outside: nothing.
  struct Case {
    POINT release;
    std::size_t added;
  };
  for (const Case& c : {Case{at, 1}, Case{POINT{5, 5}, 0}}) {
    const std::size_t before = probe.log.size();
    ui.PressAt(at);
    ui.RunUntilIdle();
    ui.AdvanceClock(500);
    ASSERT_NE(osk.popup, nullptr);
    ui.MoveTo(c.release);
    ui.ReleaseAt(c.release);
    ui.RunUntilIdle();
    EXPECT_EQ(probe.log.size(), before + c.added);
    if (c.added) {
      EXPECT_EQ(probe.log.back().wParam, WPARAM{L'e'});
    }
    EXPECT_EQ(osk.popup, nullptr);
  }
}

TEST_F(KeyboardWindow, ShiftOnceForOneCapitalTwiceForCaps) {
  MyOsk2& osk = Show();
  auto tapKey = [&](const MyOskKey* key) {
    ASSERT_NE(key, nullptr);
    ui.Tap(Centre(key));
    ui.RunUntilIdle();
  };
  auto shift = [&] {
    for (const auto& key : osk.Current()) {
      if (dynamic_cast<const MyOskShiftKey*>(key.get())) return key.get();
    }
    return static_cast<MyOskKey*>(nullptr);
  };
  auto letter = [&](const wchar_t* lower, const wchar_t* upper) {
    return FindSymbols(osk.Current(), CString(osk.currentLayout == 1 ? upper : lower));
  };
  tapKey(shift());
  tapKey(letter(L"a\u00E1\u00E5\u00E4\u00E0\u00E2\u0105\u0103", L"A\u00C1\u00C5\u00C4\u1EA6\u00C2\u0104\u0102"));
  tapKey(letter(L"b", L"B"));
  tapKey(shift());
  tapKey(shift());
  EXPECT_EQ(osk.shiftState, 2);
  Shot("keyboard-shift-locked");
  tapKey(letter(L"a\u00E1\u00E5\u00E4\u00E0\u00E2\u0105\u0103", L"A\u00C1\u00C5\u00C4\u1EA6\u00C2\u0104\u0102"));
  tapKey(letter(L"b", L"B"));
  std::vector<wchar_t> typed;
  for (const E& e : probe.log) typed.push_back(static_cast<wchar_t>(e.wParam));
  EXPECT_EQ(typed, (std::vector<wchar_t>{L'A', L'b', L'A', L'B'}));
  // The mode key: symbols.
  for (const auto& key : osk.Current()) {
    if (dynamic_cast<const MyOskNumKey*>(key.get())) tapKey(key.get());
  }
  EXPECT_EQ(osk.currentLayout, 2);
  Shot("keyboard-symbols");
}

TEST_F(KeyboardWindow, ASpacerDoesNothing) {
  MyOsk2& osk = Show();
  for (const auto& key : osk.Current()) {
    if (!dynamic_cast<const MyOskEmptyKey*>(key.get())) continue;
    ui.PressAt(Centre(key.get()));
    ui.RunUntilIdle();
    EXPECT_EQ(osk.pressedKey, nullptr);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    ui.ReleaseAt(Centre(key.get()));
    ui.RunUntilIdle();
  }
  EXPECT_TRUE(probe.log.empty());
  Shot("keyboard-lower");
}

TEST_F(KeyboardWindow, PressedKeyIsHighlightedAndFramed) {
  MyOsk2& osk = Show();
  const MyOskKey* q = FindSymbols(osk.Current(), CString(L"q1"));
  CRect r(q->GetRect());
  auto pixel = [&](int x, int y) {
    pm::Surface s = ui.Capture(osk);
    return s.PixelAt(x, y) & 0xFFFFFFu;
  };
  auto rgb = [](COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
  Theme& theme = GetTheme();
  const std::uint32_t key = rgb(theme.InterfaceColourOf(Theme::kDialogBackground));
  const std::uint32_t highlight = rgb(theme.InterfaceColourOf(Theme::kCellSelected1));
  const std::uint32_t frame = rgb(theme.InterfaceColourOf(Theme::kSkinColour3));
  EXPECT_EQ(pixel(r.right - 3, r.bottom - 3), key);
  EXPECT_EQ(pixel(r.left, r.top + r.Height() / 2), frame);
  ui.PressAt(Centre(q));
  ui.RunUntilIdle();
  EXPECT_EQ(pixel(r.right - 3, r.bottom - 3), highlight);
  EXPECT_EQ(pixel(r.left, r.top + r.Height() / 2), frame);
  Shot("keyboard-pressed");
  ui.ReleaseAt(Centre(q));
  ui.RunUntilIdle();
  EXPECT_EQ(pixel(r.right - 3, r.bottom - 3), key);
}

TEST_F(KeyboardWindow, AWideAlternativeLowersTheCommonFont) {
  // Plain one-letter keys everywhere, so that the one wide character decides.
  std::vector<CString*> texts = {&g_TextsKeyboard.Enter, &g_TextsKeyboard.Esc, &g_TextsKeyboard.Back, &g_TextsKeyboard.Shift,
                         &g_TextsKeyboard.Caps, &g_TextsKeyboard.Symbols, &g_TextsKeyboard.Left,
                         &g_TextsKeyboard.Right, &g_TextsKeyboard.Delete};
  const std::size_t labels = texts.size();
  for (CString& row : g_TextsKeyboard.Rows) texts.push_back(&row);
  std::vector<CString> saved;
  for (CString* t : texts) saved.push_back(*t);
  for (std::size_t i = 0; i < texts.size(); ++i) *texts[i] = i < labels ? L"x" : L"a b c d e f g h i j";
  // Narrow keys, so that the width decides.
  auto fontOfNarrow = [&] {
    MyOsk2& osk = Show();
    CRect r;
    osk.GetWindowRect(&r);
    main.ScreenToClient(&r);
    osk.MoveWindow(r.left, r.top, 600, r.Height());
    return osk.keyFontIndex;
  };
  const int plain = fontOfNarrow();
  HideOnScreenKeyboard();
  g_TextsKeyboard.Rows[6] = L"a %\u2030 c d e f g";
  const int withPerMille = fontOfNarrow();
  HideOnScreenKeyboard();
  for (std::size_t i = 0; i < texts.size(); ++i) *texts[i] = saved[i];
  EXPECT_LT(withPerMille, plain);
}

TEST_F(KeyboardWindow, HidingWhileAKeyIsHeldOrThePopUpOpenLeavesNothingBehind) {
  MyOsk2& osk = Show();
  ui.PressAt(Centre(FindCode(osk.Current(), VK_BACK)));
  ui.RunUntilIdle();
  HideOnScreenKeyboard();
  ui.AdvanceClock(2000);
  EXPECT_EQ(probe.Keys(), (std::vector<E>{Down(8, 0)}));
  EXPECT_EQ(CWnd::GetCapture(), nullptr);

  MyOsk2& again = Show();
  ui.PressAt(Centre(FindSymbols(again.Current(), CString(L"q1"))));
  ui.RunUntilIdle();
  ui.AdvanceClock(500);
  ASSERT_NE(again.popup, nullptr);
  HideOnScreenKeyboard();
  ui.ReleaseAt({100, 100});
  ui.AdvanceClock(2000);
  EXPECT_TRUE(probe.Keys().empty());
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(KeyboardWindow, AnotherWindowTakingTheCaptureEndsAHeldKey) {
  // No button up reaches the keyboard once another window holds the capture.
  MyOsk2& osk = Show();
  ui.PressAt(Centre(FindCode(osk.Current(), VK_BACK)));
  ui.RunUntilIdle();
  probe.SetCapture();
  ui.AdvanceClock(2000);
  ui.RunUntilIdle();
  EXPECT_EQ(probe.Keys(), (std::vector<E>{Down(8, 0)}));
  EXPECT_EQ(osk.pressedKey, nullptr);
  ::ReleaseCapture();
}

TEST_F(KeyboardWindow, NumericPadScreens) {
  Show(true, true, false);
  Shot("pad-number");
  HideOnScreenKeyboard();
  Show(true, true, true);
  Shot("pad-time");
}

}  // namespace
