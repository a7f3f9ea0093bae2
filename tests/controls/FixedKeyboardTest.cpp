// The PC-layout on-screen keyboard: its key table and rectangles, labels from the keyboard
// layout (a German one: Z in the top row, a dead circumflex left of 1), and the window on the
// harness injecting key events that reach a probe edit with the focus. Screenshots go to
// screens/text-entry/.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/DialogScene.h"
#include "controls/Theme.h"
#include "controls/osk/MyOsk.h"
#include "platform/base/Clock.h"
#include "platform/ui/Edit.h"
#include "platform/ui/KeyboardLayout.h"

namespace {

using pm::test::DialogScene;

// Returns the key with the given code after passing over the first skip matches. The counter goes
// down only on a match, because && stops at a different code: with skip 1 and VK_SHIFT the left
// Shift is passed over and the right one returned. The result points into the page's vector, so it
// holds only as long as that vector is not resized; null means no such key.
MyOsk::Key* Find(std::vector<MyOsk::Key>& page, WORD code, std::size_t skip = 0) {
  for (MyOsk::Key& key : page) {
    if (key.code == code && skip-- == 0) return &key;
  }
  return nullptr;
}

// Character keys carry code 0 and are told apart by their plain label, so Find cannot pick out one
// of them.
MyOsk::Key* FindCharacter(std::vector<MyOsk::Key>& page, const wchar_t* c) {
  for (MyOsk::Key& key : page) {
    if (key.code == 0 && key.labels[MyOsk::kPlain] == CString(c)) return &key;
  }
  return nullptr;
}

// A missing key gives a rectangle that matches none of the expected ones, so the comparison fails
// with its text instead of following a null pointer.
CRect RectOf(const MyOsk::Key* key) { return key ? CRect(key->rect) : CRect(-1, -1, -1, -1); }

// The keyboard layout is shared by the whole process, so a test sets it through this scope. The
// destructor goes back to "us" and not to whatever was active before; nested scopes would
// therefore not restore the outer layout.
class LayoutScope {
 public:
  explicit LayoutScope(const char* layout) { pm::SetKeyboardLayout(layout); }
  ~LayoutScope() { pm::SetKeyboardLayout("us"); }
};

// Checks the geometry on a keyboard that is never created as a window: LayoutKeys works on the key
// tables alone.
TEST(FixedKeyboardLayout, KeyTablesAndRectanglesOfBothPages) {
  LayoutScope de("de");
  MyOsk osk;
  ASSERT_EQ(osk.mainPage.size(), MyOsk::kMainKeys);
  ASSERT_EQ(osk.symbolsPage.size(), MyOsk::kSymbolKeys);
  EXPECT_EQ(osk.currentPage, &osk.mainPage);
  // The main page is 15 key widths by 5 rows, so 1500 x 500 makes every unit 100 and the expected
  // rectangles can be read as units.
  osk.LayoutKeys(1500, 500);  // keys 100 x 100
  auto& m = osk.mainPage;
  auto& s = osk.symbolsPage;
  // Positions add up along a row. Tab is 1.5 units wide, so Q starts at 150, and Z, the sixth
  // letter of the German row, starts at 150 + 5 * 100 = 650. In the bottom row one key stands
  // between the left Shift and Y, so Y starts at 150 + 100 = 250.
  const struct {
    const MyOsk::Key* key;
    CRect rect;
    const char* what;
  } cases[] = {
      {Find(m, VK_ESCAPE), CRect(0, 0, 100, 100), "Escape"},
      {Find(m, VK_BACK), CRect(1400, 0, 1500, 100), "Backspace to the edge"},
      {Find(m, VK_TAB), CRect(0, 100, 150, 200), "Tab"},
      {Find(m, 'Q'), CRect(150, 100, 250, 200), "Q after Tab"},
      {Find(m, 'Z'), CRect(650, 100, 750, 200), "Z in the top letter row"},
      {Find(m, 0xDC), CRect(1350, 100, 1450, 200), "the last key of row 1"},
      {Find(m, VK_CAPITAL), CRect(0, 200, 200, 300), "Caps Lock"},
      {Find(m, VK_RETURN), CRect(1300, 200, 1500, 300), "Enter"},
      {Find(m, VK_SHIFT), CRect(0, 300, 150, 400), "left Shift"},
      {Find(m, 'Y'), CRect(250, 300, 350, 400), "Y in the bottom row"},
      {Find(m, VK_UP), CRect(1250, 300, 1350, 400), "Up"},
      {Find(m, VK_SHIFT, 1), CRect(1350, 300, 1500, 400), "right Shift"},
      {Find(m, MyOsk::kPageKey), CRect(0, 400, 150, 500), "page switch"},
      {Find(m, VK_SPACE), CRect(150, 400, 1050, 500), "space bar"},
      {Find(m, VK_DOWN), CRect(1250, 400, 1350, 500), "Down under Up"},
      {Find(m, VK_RIGHT), CRect(1350, 400, 1450, 500), "Right"},
      {Find(s, VK_ESCAPE), CRect(0, 0, 100, 100), "symbols: Escape"},
      {FindCharacter(s, L"!"), CRect(100, 0, 200, 100), "symbols: the first character"},
      {FindCharacter(s, L"-"), CRect(300, 100, 400, 200), "symbols: the tenth character, fourth of row 1"},
      {FindCharacter(s, L"/"), CRect(500, 200, 600, 300), "symbols: the last character, row 2"},
      {FindCharacter(s, L"3"), CRect(1200, 0, 1300, 100), "symbols: digit 3"},
      {FindCharacter(s, L"7"), CRect(1000, 200, 1100, 300), "symbols: digit 7"},
      {FindCharacter(s, L"0"), CRect(1000, 300, 1200, 400), "symbols: 0 twice as wide"},
      {FindCharacter(s, L"."), CRect(1200, 300, 1300, 400), "symbols: the point"},
      {Find(s, VK_UP), CRect(800, 300, 900, 400), "symbols: Up"},
      {Find(s, VK_SPACE), CRect(150, 400, 600, 500), "symbols: space bar"},
      {Find(s, VK_DOWN), CRect(800, 400, 900, 500), "symbols: Down under Up"},
      {Find(s, VK_BACK), CRect(1300, 0, 1500, 100), "symbols: Backspace"},
      {Find(s, VK_RETURN), CRect(1300, 100, 1500, 200), "symbols: Enter"},
  };
  for (const auto& c : cases) EXPECT_EQ(RectOf(c.key), c.rect) << c.what;
  // A keyboard of no size has keys of no size, never a negative one.
  MyOsk empty;
  empty.LayoutKeys(0, 0);
  for (const auto* page : {&empty.mainPage, &empty.symbolsPage})
    for (const MyOsk::Key& key : *page) EXPECT_TRUE(CRect(key.rect).IsRectEmpty() && key.rect.right >= key.rect.left);
  // No two keys of a page overlap.
  for (const auto* page : {&m, &s}) {
    // Compares every pair once. Neighbours that share an edge pass, because IntersectRect reports
    // only a common area that is not empty.
    for (std::size_t i = 0; i < page->size(); ++i) {
      for (std::size_t j = i + 1; j < page->size(); ++j) {
        CRect common;
        EXPECT_FALSE(common.IntersectRect(CRect((*page)[i].rect), CRect((*page)[j].rect))) << i << " and " << j;
      }
    }
  }
}

TEST(FixedKeyboardLayout, LabelsComeFromTheKeyboardLayout) {
  LayoutScope de("de");
  MyOsk osk;
  // Looks the key up on every call and copies its labels, so the same lambda shows the new texts
  // after a refresh. A missing key gives an empty list, which matches no expected one.
  auto labels = [&](WORD code) {
    const MyOsk::Key* key = Find(osk.mainPage, code);
    return key ? std::vector<CString>(key->labels.begin(), key->labels.end()) : std::vector<CString>();
  };
  auto v = [](std::initializer_list<const wchar_t*> texts) {
    std::vector<CString> out;
    for (const wchar_t* t : texts) out.emplace_back(t);
    return out;
  };
  // The five texts are those for plain, Shift, Caps Lock, Shift with Caps Lock, and AltGr. Caps
  // Lock turns z into Z and Shift turns it back, while the digit 2 below changes with Shift but
  // not with Caps Lock.
  EXPECT_EQ(labels('Z'), v({L"z", L"Z", L"Z", L"z", L"\u2190"}));
  EXPECT_EQ(labels('Q'), v({L"q", L"Q", L"Q", L"q", L"@"}));
  EXPECT_EQ(labels('2'), v({L"2", L"\"", L"2", L"\"", L"\u00B2"}));
  EXPECT_EQ(labels(VK_OEM_3)[MyOsk::kPlain], CString(L"^")) << "a dead key shows its accent";
  EXPECT_EQ(labels(VK_OEM_3)[MyOsk::kShift], CString(L"\u00B0"));
  EXPECT_EQ(labels(VK_OEM_102), v({L"<", L">", L"<", L">", L"|"}));
  EXPECT_EQ(labels(VK_BACK), v({L"\u232B", L"\u232B", L"\u232B", L"\u232B", L""}));
  EXPECT_EQ(labels(MyOsk::kPageKey)[MyOsk::kPlain], CString(L"&123"));
  // The accent is not left pending in the layout.
  BYTE state[256] = {};
  wchar_t typed[4] = {};
  // Asking ToUnicode about a dead key can leave its accent stored for the next call. If making the
  // labels had left the circumflex behind, E would come out here as an accented letter and not as
  // a plain e.
  EXPECT_EQ(ToUnicode('E', KeyScanArgument('E'), state, typed, 4, 0), 1);
  EXPECT_EQ(typed[0], L'e');
  // The one-label form: fixed symbols, characters, a dead key's accent, else the key's name.
  EXPECT_EQ(KeyLabel(VK_DELETE), CString(L"\u2326"));
  EXPECT_EQ(KeyLabel('Y'), CString(L"y"));
  EXPECT_EQ(KeyLabel(VK_OEM_3), CString(L"^"));
  EXPECT_EQ(KeyLabel(VK_F5), CString(L"F5"));
  EXPECT_EQ(KeyScanArgument(VK_UP), (0x48u << 16) + 256u);
  // Another layout relabels the same keys when they are refreshed.
  pm::SetKeyboardLayout("us");
  // The labels are stored in the keys, so they are made again after the layout changes.
  osk.RefreshLabels();
  EXPECT_EQ(labels(VK_OEM_3), v({L"`", L"~", L"`", L"~", L"`"}));
  EXPECT_EQ(labels('Z')[MyOsk::kPlain], CString(L"z"));
}

// A probe edit with the focus: key and character messages with the clock's time.
class ProbeEdit : public CEdit {
 public:
  // One logged message. The time counts from the probe's start value, so expectations can be
  // written as small numbers.
  struct Entry {
    UINT message;
    WPARAM wParam;
    std::uint64_t ms;
    bool operator==(const Entry& o) const { return message == o.message && wParam == o.wParam && ms == o.ms; }
  };
  std::vector<Entry> log;
  std::uint64_t start = 0;
  // Joins the characters alone, for tests that care about the resulting text and not about the
  // key-downs and key-ups around it.
  std::wstring Typed() const {
    std::wstring t;
    for (const Entry& e : log)
      if (e.message == WM_CHAR) t += static_cast<wchar_t>(e.wParam);
    return t;
  }

 protected:
  // Logs a message before the edit handles it, so the log keeps the order of arrival. The message
  // still goes on to CEdit, and the field behaves as usual.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR) {
      log.push_back({message, wParam, pm::SteadyMs() - start});
    }
    return CEdit::WindowProc(message, wParam, lParam);
  }
};

// Lets a failed comparison print messages in words. It has to stay in the namespace of ProbeEdit,
// where argument-dependent lookup finds it for the test framework.
std::ostream& operator<<(std::ostream& os, const ProbeEdit::Entry& e) {
  return os << "{" << (e.message == WM_KEYDOWN ? "down" : e.message == WM_KEYUP ? "up" : "char") << " " << e.wParam
            << " @" << e.ms << "}";
}

// Places a real keyboard window over the page, with a probe edit behind it as the target of the
// injected keys. Mouse actions go to the keyboard by screen position, while the resulting key
// messages go to the window with the focus. The clock moves only when a test advances it, so the
// times in the log are exact.
class FixedKeyboardWindow : public DialogScene {
 protected:
  void SetUp() override {
    DialogScene::SetUp();
    ASSERT_TRUE(probe.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(20, 20, 400, 60), &page, 9));
    // The focus is set before the keyboard is created, and nothing gives it back later; a keyboard
    // that took the focus would leave the log empty.
    probe.SetFocus();
    ASSERT_TRUE(osk.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 300, 1200, 800), &main, 0));
    osk.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // above the key bar
    ui.RunUntilIdle();
    // Restarted once the queue is empty, so messages from the setup do not show up in a test's
    // log.
    Restart();
  }
  void TearDown() override {
    // A Shift left down here goes up while the field can still take the key-up.
    if (MyOsk::IsShiftDown()) MyOsk::SendKeyUp(VK_SHIFT);
    // The queued key-up is delivered here, before either window is destroyed.
    ui.RunUntilIdle();
    osk.DestroyWindow();
    probe.DestroyWindow();
    DialogScene::TearDown();
  }
  void Restart() {
    probe.log.clear();
    probe.start = pm::SteadyMs();
  }
  // Key rectangles are in the keyboard's client coordinates, while the mouse helpers take screen
  // positions. The conversion uses osk, so keys of another keyboard need their own.
  POINT Centre(const MyOsk::Key* key) {
    CRect r(key->rect);
    osk.ClientToScreen(&r);
    return r.CenterPoint();
  }
  // The queue is emptied after the press and again after the release, so each is fully handled in
  // turn. The clock stands still throughout, so a tap never triggers a repeat.
  void Tap(const MyOsk::Key* key) {
    ui.PressAt(Centre(key));
    ui.RunUntilIdle();
    ui.ReleaseAt(Centre(key));
    ui.RunUntilIdle();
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

  // Declared before osk because members are built in order: the German layout must be active when
  // the keyboard makes its labels. Destruction runs backwards, so the layout is put back last.
  LayoutScope de_{"de"};
  ProbeEdit probe;
  MyOsk osk;
};

TEST_F(FixedKeyboardWindow, KeysInjectEventsThatTheFocusedFieldTypes) {
  Tap(Find(osk.mainPage, 'Z'));
  Tap(Find(osk.mainPage, '7'));
  // Each tap gives a key-down, its character and a key-up. All are at time 0, since no clock time
  // passes within a tap.
  EXPECT_EQ(probe.log, (std::vector<E>{Down('Z', 0), Char('z', 0), Up('Z', 0), Down('7', 0), Char('7', 0), Up('7', 0)}));
  EXPECT_EQ(CWnd::GetFocus(), &probe) << "the keyboard never takes the focus";
  // The dead key's label was made, and the next letter is plain.
  Restart();
  Tap(Find(osk.mainPage, 'E'));
  EXPECT_EQ(probe.Typed(), L"e");
  Shot("pc-keyboard-de");
}

// A tapped Shift stays down until one more key has been typed: A comes out as a capital, and B is
// small again. Both Shift keys work on one shared state, so pressing one and then the other turns
// it on and off.
TEST_F(FixedKeyboardWindow, ShiftIsLetGoAfterTheNextKey) {
  Tap(Find(osk.mainPage, VK_SHIFT));
  EXPECT_TRUE(MyOsk::IsShiftDown());
  EXPECT_EQ(CWnd::GetCapture(), nullptr) << "Shift takes no capture";
  Shot("pc-keyboard-shift");
  Tap(Find(osk.mainPage, 'A'));
  EXPECT_FALSE(MyOsk::IsShiftDown());
  Tap(Find(osk.mainPage, 'B'));
  EXPECT_EQ(probe.Typed(), L"Ab");
  // The log opens with a real Shift key-down: Shift reaches the field as a key of its own and is
  // not merely applied to the letter.
  EXPECT_EQ(probe.log.front(), Down(VK_SHIFT, 0));
  // Shift pressed twice on the keyboard is up again; the second Shift key works the same.
  Tap(Find(osk.mainPage, VK_SHIFT, 1));
  EXPECT_TRUE(MyOsk::IsShiftDown());
  Tap(Find(osk.mainPage, VK_SHIFT));
  EXPECT_FALSE(MyOsk::IsShiftDown());
}

TEST_F(FixedKeyboardWindow, AHeldKeyRepeatsByPostedKeyDowns) {
  const POINT back = Centre(Find(osk.mainPage, VK_BACK));
  ui.PressAt(back);
  ui.RunUntilIdle();
  ui.AdvanceClock(1000);
  ui.ReleaseAt(back);
  ui.RunUntilIdle();
  std::vector<E> expected;
  // The first repeat comes after 500 ms and the others every 90 ms, up to 500 + 5 * 90 = 950. The
  // next would be due at 1040, after the release at 1000. Each repeat is a key-down with its
  // character 8, and the single key-up comes at the end.
  for (std::uint64_t t : {0, 500, 590, 680, 770, 860, 950}) {
    expected.push_back(Down(VK_BACK, t));
    expected.push_back(Char(8, t));
  }
  expected.push_back(Up(VK_BACK, 1000));
  EXPECT_EQ(probe.log, expected);
  // After the release nothing more comes.
  Restart();
  ui.AdvanceClock(1000);
  EXPECT_TRUE(probe.log.empty());
}

// Swapping changes which page currentPage points to; the field sees no message for it.
TEST_F(FixedKeyboardWindow, ThePageKeySwapsPagesAndTypesNothing) {
  Tap(Find(osk.mainPage, MyOsk::kPageKey));
  EXPECT_EQ(osk.currentPage, &osk.symbolsPage);
  EXPECT_TRUE(probe.log.empty());
  Shot("pc-keyboard-symbols");
  // A character key posts its character at once and repeats it while held.
  const POINT at = Centre(FindCharacter(osk.symbolsPage, L"@"));
  ui.PressAt(at);
  ui.RunUntilIdle();
  // 600 ms leaves room for the repeats at 500 and 590 but not for the one at 680.
  ui.AdvanceClock(600);
  ui.ReleaseAt(at);
  ui.RunUntilIdle();
  // Unlike the keys of the main page, character keys send neither key-down nor key-up, just the
  // character.
  EXPECT_EQ(probe.log, (std::vector<E>{Char('@', 0), Char('@', 500), Char('@', 590)}));
  Restart();
  // Each page has its own page key, so the way back is looked up in the symbols page.
  Tap(Find(osk.symbolsPage, MyOsk::kPageKey));
  EXPECT_EQ(osk.currentPage, &osk.mainPage);
  EXPECT_TRUE(probe.log.empty());
}

TEST_F(FixedKeyboardWindow, PressedKeysAndActiveModifiersAreHighlighted) {
  // Swaps red and blue, because a COLORREF has red in the lowest byte and the captured pixels have
  // it in the third. The pixel checks mask off the top byte for the same reason: only the colour
  // is compared.
  auto rgb = [](COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
  Theme& theme = GetTheme();
  const std::uint32_t face = rgb(theme.InterfaceColourOf(Theme::kDialogBackground));
  const std::uint32_t highlight = rgb(theme.InterfaceColourOf(Theme::kCellSelected1));
  const std::uint32_t frame = rgb(theme.InterfaceColourOf(Theme::kSkinColour3));
  // If a theme gave both states one colour, the checks below would prove nothing.
  ASSERT_NE(face, highlight);
  auto inner = [&](const MyOsk::Key* key) {
    // Takes a new picture on each call, so it shows the state at that moment. The sample lies 3
    // pixels in from the bottom right corner, inside the key's frame.
    return ui.Capture(osk).PixelAt(key->rect.right - 3, key->rect.bottom - 3) & 0xFFFFFFu;
  };
  const MyOsk::Key* k = Find(osk.mainPage, 'K');
  const MyOsk::Key* shift = Find(osk.mainPage, VK_SHIFT);
  const MyOsk::Key* shift2 = Find(osk.mainPage, VK_SHIFT, 1);
  EXPECT_EQ(inner(k), face);
  EXPECT_EQ(ui.Capture(osk).PixelAt(k->rect.left, (k->rect.top + k->rect.bottom) / 2) & 0xFFFFFFu, frame);
  ui.PressAt(Centre(k));
  ui.RunUntilIdle();
  EXPECT_EQ(inner(k), highlight);
  Shot("pc-keyboard-pressed");
  ui.ReleaseAt(Centre(k));
  ui.RunUntilIdle();
  EXPECT_EQ(inner(k), face);
  // A letter key loses its highlight on release, but Shift keeps it after the tap because it is
  // still down. TearDown lets it go.
  Tap(shift);
  EXPECT_EQ(inner(shift), highlight);
  EXPECT_EQ(inner(shift2), highlight) << "both Shift keys while Shift is down";
}

// Shift is injected as a real key-down, so a keyboard that vanished without sending the key-up
// would leave it held for everything that follows. The block destroys the second keyboard while
// Shift is still down.
TEST_F(FixedKeyboardWindow, AShiftLeftDownIsLetGoWhenTheKeyboardGoes) {
  {
    MyOsk second;
    ASSERT_TRUE(second.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 200), &main, 0));
    second.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ui.RunUntilIdle();
    // Centre converts with osk, so the position on the second keyboard is worked out here by hand.
    CRect r(Find(second.mainPage, VK_SHIFT)->rect);
    second.ClientToScreen(&r);
    ui.PressAt(r.CenterPoint());
    ui.RunUntilIdle();
    ASSERT_TRUE(MyOsk::IsShiftDown());
  }
  // Gives a queued key-up the chance to be handled before the state is read.
  ui.RunUntilIdle();
  EXPECT_FALSE(MyOsk::IsShiftDown());
}

}  // namespace

namespace {

// Pixels of exactly the colour inside the rectangle of the keyboard's picture.
int CountColour(const pm::Surface& s, const CRect& r, COLORREF colour) {
  // Brings the colour into the byte order of the captured pixels, red above green and blue.
  // Matching is exact, so blended pixels at the edges of a letter do not count; right and bottom
  // of the rectangle are left out.
  const std::uint32_t want = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += (s.PixelAt(x, y) & 0xFFFFFFu) == want;
  return n;
}

// The 1 key shows two characters at once, and the one it would type now has the typing colour. The
// key is cut into quarters, so each character can be checked without the other.
TEST_F(FixedKeyboardWindow, TheCharacterAKeyTypesNowStandsOutInTheTypingColour) {
  Theme& theme = GetTheme();
  const COLORREF keyText = theme.InterfaceColourOf(Theme::kTextColour);
  const COLORREF typing = theme.InterfaceColourOf(Theme::kCellText4);
  ASSERT_NE(keyText, typing);
  const MyOsk::Key* one = Find(osk.mainPage, '1');
  const CRect r(one->rect);
  const CRect shiftedPart(r.left, r.top, r.CenterPoint().x, r.CenterPoint().y);  // "!" top left
  const CRect plainPart(r.CenterPoint().x, r.CenterPoint().y, r.right, r.bottom);  // "1" bottom right
  pm::Surface s = ui.Capture(osk);
  EXPECT_GT(CountColour(s, plainPart, typing), 0);
  EXPECT_EQ(CountColour(s, plainPart, keyText), 0);
  EXPECT_GT(CountColour(s, shiftedPart, keyText), 0);
  EXPECT_EQ(CountColour(s, shiftedPart, typing), 0);
  Tap(Find(osk.mainPage, VK_SHIFT));
  // A capture is a still picture, so a new one is needed after Shift changes the colours.
  s = ui.Capture(osk);
  EXPECT_GT(CountColour(s, shiftedPart, typing), 0) << "with Shift down the upper character is typed";
  EXPECT_EQ(CountColour(s, plainPart, typing), 0);
}

}  // namespace

namespace {

// Keys of the symbols page have to show their label in the typing colour with Caps Lock on as
// well, both those with a character and those with a code such as Backspace.
TEST_F(FixedKeyboardWindow, SymbolKeysKeepTheirLabelsWithCapsLockOn) {
  const COLORREF typing = GetTheme().InterfaceColourOf(Theme::kCellText4);
  const MyOsk::Key* caps = Find(osk.mainPage, VK_CAPITAL);
  Tap(caps);
  ASSERT_TRUE(MyOsk::IsCapsLockOn());
  Tap(Find(osk.mainPage, MyOsk::kPageKey));
  ui.RunUntilIdle();
  const pm::Surface s = ui.Capture(osk);
  for (const wchar_t* c : {L"@", L"7"}) EXPECT_GT(CountColour(s, CRect(FindCharacter(osk.symbolsPage, c)->rect), typing), 0) << c;
  EXPECT_GT(CountColour(s, CRect(Find(osk.symbolsPage, VK_BACK)->rect), typing), 0);
  Shot("pc-keyboard-symbols-caps");
  // The page is swapped back first, because caps is a key of the main page and its rectangle means
  // another place on the symbols page. Turning Caps Lock off again matters beyond this test, since
  // its state is not tied to one keyboard window.
  Tap(Find(osk.symbolsPage, MyOsk::kPageKey));
  Tap(caps);
  EXPECT_FALSE(MyOsk::IsCapsLockOn());
}

}  // namespace

namespace {

// Follows labels through to the typed text, including Shift and a dead key, on the German layout.
TEST_F(FixedKeyboardWindow, KeysTypeWhatTheirLabelsShow) {
  const MyOsk::Key* ue = Find(osk.mainPage, VK_OEM_4);
  ASSERT_EQ(ue->labels[MyOsk::kPlain], CString(L"\u00FC"));
  Tap(ue);
  Tap(Find(osk.mainPage, VK_SHIFT));
  Tap(Find(osk.mainPage, '2'));
  Tap(Find(osk.mainPage, VK_OEM_3));  // the accent waits for the next letter
  Tap(Find(osk.mainPage, 'E'));
  Tap(Find(osk.mainPage, VK_OEM_102));
  // Six taps give four characters. Shift types nothing itself but turns 2 into a quotation mark
  // and is then let go; the circumflex key waits and joins the following E into one accented
  // letter. The last tap types a plain "<", which shows that neither Shift nor the accent is left
  // over.
  EXPECT_EQ(probe.Typed(), L"\u00FC\"\u00EA<");
  Shot("pc-keyboard-typed");
}

}  // namespace
