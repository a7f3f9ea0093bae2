// The keyboard layout calls over XKB layouts: where letters, digits and punctuation keys lie,
// the characters of each modifier state, dead keys and their pending state, key names.

#include "platform/ui/KeyboardLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/PlatformLogSink.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UiHarness.h"
#include "ProbeWnd.h"

namespace {

// Checks the keyboard calls against several layouts, from pure lookups to keys that travel through
// the message loop. The helpers turn a set of held modifiers into a key-state array, pass it to
// ToUnicode and pack count and text into one comparable value. The layout and a pending dead key
// are state shared between calls, so the order of expectations inside a test matters and the
// fixture sets the layout anew around each test. The last two tests use real windows, where key
// state and characters change only as queued messages are taken out.
struct Mods {
  bool shift = false;
  bool caps = false;
  bool altGr = false;
  bool ctrl = false;
};

// Builds the 256-entry array ToUnicode reads, indexed by virtual key. Bit 0x80 means held down and
// bit 0x01 means toggled on, so Caps Lock is given as a toggle, not as a held key. AltGr is Ctrl
// and Alt together: altGr alone sets both entries to 0x80, while ctrl sets only VK_CONTROL.
std::array<BYTE, 256> State(Mods m) {
  std::array<BYTE, 256> s{};
  if (m.shift) s[VK_SHIFT] = 0x80;
  if (m.caps) s[VK_CAPITAL] = 0x01;
  if (m.altGr || m.ctrl) s[VK_CONTROL] = 0x80;
  if (m.altGr) s[VK_MENU] = 0x80;
  return s;
}

// Holds the return value beside the text because the text alone is ambiguous: a dead circumflex is
// {-1, "^"}, a typed one would be {1, "^"}.
struct Typed {
  int result;
  std::wstring text;
  bool operator==(const Typed& o) const { return result == o.result && text == o.text; }
};
// Lets gtest print a mismatch as hex code units, so control characters such as U+d stay readable.
std::ostream& operator<<(std::ostream& os, const Typed& t) {
  os << t.result << " \"";
  for (const wchar_t c : t.text) os << "U+" << std::hex << static_cast<unsigned>(c) << std::dec << ' ';
  return os << '"';
}

// The buffer starts filled with '#', so a character that is counted but not written shows up in
// the comparison. With flags 0 a call can set or use up the pending accent, which makes the result
// depend on the calls before it.
Typed Type(UINT vk, Mods m = {}, UINT flags = 0, UINT scan = 0) {
  wchar_t buffer[8] = {L'#', L'#', L'#', L'#', L'#', L'#', L'#', L'#'};
  const std::array<BYTE, 256> state = State(m);
  const int n = ToUnicode(vk, scan, state.data(), buffer, 7, flags);
  // A dead key returns -1 yet leaves its accent in the buffer, so a negative count reads one
  // character; 0 gives an empty string and 2 gives both characters.
  return {n, std::wstring(buffer, static_cast<std::size_t>(n < 0 ? 1 : n))};
}

// Takes the lParam of a key message: the scan code sits in bits 16 to 23, the extended-key flag in
// bit 24.
std::wstring Name(LONG lParam) {
  wchar_t buffer[32] = {};
  const int n = GetKeyNameText(lParam, buffer, 32);
  return std::wstring(buffer, static_cast<std::size_t>(n));
}

// Setting the layout in SetUp also drops an accent left pending by an earlier test, since a new
// layout starts clean.
class KeyboardLayout : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pm::SetKeyboardLayout("de")); }
  void TearDown() override { pm::SetKeyboardLayout("us"); }
};

TEST_F(KeyboardLayout, LettersAndDigitsLieWhereTheLayoutTypesThemAndPunctuationWhereAUsKeyboardHasIt) {
  const struct {
    const char* layout;
    UINT vk;
    UINT scan;
  } cases[] = {
      {"de", 'Z', 0x15},           // beside T
      {"de", 'Y', 0x2C},           // first key of the bottom row
      {"us", 'Z', 0x2C},           //
      {"us", 'Y', 0x15},           //
      {"fr", 'A', 0x10},           // where a US keyboard has Q
      {"fr", 'M', 0x27},           // where a US keyboard has ;
      {"fr", '1', 0x02},           // a digit on the second level still finds its key
      {"de", VK_OEM_3, 0x29},      // the key left of 1, in every layout
      {"de", VK_OEM_102, 0x56},    // the key beside the left Shift
      {"de", VK_UP, 0x48},         //
      {"de", VK_SHIFT, 0x2A},      //
      {"de", 0x07, 0x00},          // no key
  };
  // Each row sets its own layout, so rows may be added in any order.
  for (const auto& c : cases) {
    ASSERT_TRUE(pm::SetKeyboardLayout(c.layout));
    EXPECT_EQ(MapVirtualKey(c.vk, MAPVK_VK_TO_VSC), c.scan) << c.layout << " vk " << std::hex << c.vk;
  }
  ASSERT_TRUE(pm::SetKeyboardLayout("de"));
  // The reverse direction: scan code 0x15 is Z here, though the table above finds Y there on the
  // US layout.
  EXPECT_EQ(MapVirtualKey(0x15, MAPVK_VSC_TO_VK), UINT{'Z'});
  EXPECT_EQ(MapVirtualKey(0x2C, MAPVK_VSC_TO_VK), UINT{'Y'});
  EXPECT_EQ(MapVirtualKey('q', MAPVK_VK_TO_CHAR), 0u) << "lower-case codes are no keys";
  EXPECT_EQ(MapVirtualKey('Q', MAPVK_VK_TO_CHAR), UINT{'Q'});
  // The top bit marks a dead key and the low part is its accent: 0x80000000 | 0x5E, where 0x5E is
  // '^'.
  EXPECT_EQ(MapVirtualKey(VK_OEM_3, MAPVK_VK_TO_CHAR), 0x8000005Eu) << "a dead circumflex";
  EXPECT_EQ(MapVirtualKey(VK_OEM_1, MAPVK_VK_TO_CHAR), UINT{0xD6}) << "O with diaeresis on the German keyboard";
}

TEST_F(KeyboardLayout, EachModifierStateGivesTheLayoutsCharacter) {
  const struct {
    UINT vk;
    Mods mods;
    Typed typed;
  } cases[] = {
      {'Z', {}, {1, L"z"}},
      {'Z', {.shift = true}, {1, L"Z"}},
      {'Z', {.caps = true}, {1, L"Z"}},
      {'Z', {.shift = true, .caps = true}, {1, L"z"}},
      {'2', {}, {1, L"2"}},
      {'2', {.shift = true}, {1, L"\""}},
      {'2', {.caps = true}, {1, L"2"}},  // Caps Lock shifts letters only
      {'Q', {.altGr = true}, {1, L"@"}},
      {'E', {.altGr = true}, {1, L"\u20AC"}},
      {VK_OEM_102, {}, {1, L"<"}},
      {VK_OEM_102, {.shift = true}, {1, L">"}},
      {VK_OEM_1, {}, {1, L"\u00F6"}},
      {VK_OEM_4, {.shift = true}, {1, L"\u00DC"}},
      {VK_SPACE, {}, {1, L" "}},
      {VK_RETURN, {}, {1, L"\r"}},
      {VK_BACK, {}, {1, L"\b"}},
      {'A', {.ctrl = true}, {1, L"\x01"}},
      {'2', {.ctrl = true}, {0, L""}},
      {VK_LEFT, {}, {0, L""}},
      {VK_SHIFT, {.shift = true}, {0, L""}},
  };
  // No row is a dead key, so nothing pending carries over from one row to the next. A dead-key row
  // added here would change the result of the row after it.
  for (const auto& c : cases) EXPECT_EQ(Type(c.vk, c.mods), c.typed) << "vk " << std::hex << c.vk;
  // The high bit of the scan code, 0x8000, marks the release.
  EXPECT_EQ(Type('Z', {}, 0, 0x8000), (Typed{0, L""})) << "a key-up types nothing";
}

TEST_F(KeyboardLayout, ADeadKeyGivesItsAccentAndStaysPendingUntilTheNextKey) {
  // Alone: -1 and the spacing accent; the same key again writes both and clears it.
  EXPECT_EQ(Type(VK_OEM_3), (Typed{-1, L"^"}));
  EXPECT_EQ(Type(VK_OEM_3), (Typed{2, L"^^"}));
  EXPECT_EQ(Type('E'), (Typed{1, L"e"})) << "nothing left pending";
  // A pending accent combines with the next letter, or comes out before it.
  EXPECT_EQ(Type(VK_OEM_3), (Typed{-1, L"^"}));
  EXPECT_EQ(Type(VK_SHIFT, {.shift = true}), (Typed{0, L""})) << "a modifier leaves it pending";
  EXPECT_EQ(Type('E', {.shift = true}), (Typed{1, L"\u00CA"}));
  EXPECT_EQ(Type(VK_OEM_PLUS, {.shift = true}), (Typed{-1, L"`"})) << "the German accent key with Shift";
  // No single character joins a grave accent and x, so both come out and the count is 2.
  EXPECT_EQ(Type('X'), (Typed{2, L"`x"}));
  // Flags 4 leave the state as it is: nothing becomes pending, nothing pending is used.
  EXPECT_EQ(Type(VK_OEM_PLUS, {}, 4), (Typed{-1, L"\u00B4"}));
  EXPECT_EQ(Type('E'), (Typed{1, L"e"}));
  EXPECT_EQ(Type(VK_OEM_3), (Typed{-1, L"^"}));
  EXPECT_EQ(Type('A', {}, 4), (Typed{1, L"a"}));
  // Without flag 4 this second press would return 2 and "^^" and clear the accent, as at the start
  // of the test.
  EXPECT_EQ(Type(VK_OEM_3, {}, 4), (Typed{-1, L"^"}));
  EXPECT_EQ(Type('A'), (Typed{1, L"\u00E2"})) << "still pending after the calls with flags 4";
  // A new layout starts clean.
  EXPECT_EQ(Type(VK_OEM_3), (Typed{-1, L"^"}));
  // Setting the layout already in use is enough to clear the pending accent.
  ASSERT_TRUE(pm::SetKeyboardLayout("de"));
  EXPECT_EQ(Type('E'), (Typed{1, L"e"}));
}

TEST_F(KeyboardLayout, KeyNamesAreTheCharacterInUpperCaseOrAWord) {
  EXPECT_EQ(Name(0x15 << 16), L"Z");
  EXPECT_EQ(Name(0x27 << 16), L"\u00D6");
  EXPECT_EQ(Name(0x29 << 16), L"^") << "a dead key is named by its accent";
  EXPECT_EQ(Name(0x2A << 16), L"Shift");
  EXPECT_EQ(Name(0x3A << 16), L"Caps Lock");
  // Up and Num 8 share scan code 0x48; only the extended flag in bit 24 tells them apart.
  EXPECT_EQ(Name((0x48 << 16) | (1 << 24)), L"Up");
  EXPECT_EQ(Name(0x48 << 16), L"Num 8");
  EXPECT_EQ(Name(0), L"");
  wchar_t small[3] = {};
  // Three characters leave room for two letters and the terminator, and the return value counts
  // the letters only.
  EXPECT_EQ(GetKeyNameText(0x3A << 16, small, 3), 2) << "cut to the buffer, terminated";
  EXPECT_EQ(std::wstring(small), L"Ca");
}

TEST_F(KeyboardLayout, AnUnknownLayoutFallsBackToUsWithALogLine) {
  std::vector<std::wstring> lines;
  const pm::PlatformLogSink::Sink previous =
      pm::PlatformLogSink::Set([&lines](const std::wstring& line) { lines.push_back(line); });
  EXPECT_FALSE(pm::SetKeyboardLayout("no-such-layout"));
  // The sink holds a reference to the local vector, so the previous one must be back before this
  // test returns.
  pm::PlatformLogSink::Set(previous);
  EXPECT_EQ(pm::GetKeyboardLayout(), "us");
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"Keyboard layout \"no-such-layout\" is not known; \"us\" used"}));
  // Shows that US really is active: the German layout from SetUp would give 0x15.
  EXPECT_EQ(MapVirtualKey('Z', MAPVK_VK_TO_VSC), 0x2Cu);
}

TEST_F(KeyboardLayout, TheKeyboardStateIsWhatTheMessagesTakenOutLeft) {
  pm::UiHarness ui{320, 240};
  pm::test::EventLog log;
  pm::test::ProbeWnd top{"top", &log};
  ASSERT_TRUE(top.MakeTop(CRect(0, 0, 100, 100)));
  top.SetFocus();
  std::array<BYTE, 256> state{};
  ASSERT_TRUE(GetKeyboardState(state.data()));
  // The toggle may already be on when the test starts, so later checks compare with this value
  // instead of assuming off.
  const BYTE capsBefore = state[VK_CAPITAL];
  top.PostMessage(WM_KEYDOWN, VK_SHIFT, 1);
  top.PostMessage(WM_KEYDOWN, VK_CAPITAL, 1);
  top.PostMessage(WM_KEYUP, VK_CAPITAL, 1);
  ui.RunUntilIdle();
  ASSERT_TRUE(GetKeyboardState(state.data()));
  EXPECT_EQ(state[VK_SHIFT] & 0x80, 0x80);
  EXPECT_EQ(state[VK_CAPITAL] & 0x80, 0);
  // The press flips the toggle and the release leaves it alone: 0 becomes 1, 1 becomes 0.
  EXPECT_EQ(state[VK_CAPITAL] & 0x01, (capsBefore & 0x01) ^ 0x01) << "toggled";
  top.PostMessage(WM_KEYUP, VK_SHIFT, 1);
  top.PostMessage(WM_KEYDOWN, VK_CAPITAL, 1);  // Caps Lock as it was
  top.PostMessage(WM_KEYUP, VK_CAPITAL, 1);
  ui.RunUntilIdle();
  ASSERT_TRUE(GetKeyboardState(state.data()));
  EXPECT_EQ(state[VK_SHIFT] & 0x80, 0);
  EXPECT_EQ(state[VK_CAPITAL] & 0x01, capsBefore & 0x01);
  EXPECT_FALSE(GetKeyboardState(nullptr));
}

}  // namespace

namespace {

// Key-downs taken out of the queue get the characters of the layout, whichever way they came.
TEST_F(KeyboardLayout, TheLoopTypesKeysInTheLayout) {
  pm::UiHarness ui{320, 240};
  pm::test::ProbeWnd top{"top", nullptr};
  ASSERT_TRUE(top.MakeTop(CRect(0, 0, 100, 100)));
  top.SetFocus();
  pm::SetMainWindow(&top);
  // Letters would come out in upper case with Caps Lock on, so it is switched off first.
  if (GetKeyState(VK_CAPITAL) & 1) ui.PostKey(VK_CAPITAL);
  ui.RunUntilIdle();
  ASSERT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
  // Types the keys in turn and returns the characters the window received. VK_SHIFT is only
  // pressed, so it applies to the keys listed after it until the release at the end: {VK_SHIFT,
  // '2', 'A'} gives a quote and a capital A.
  auto type = [&](std::initializer_list<UINT> keys) {
    top.chars.clear();
    for (const UINT vk : keys) {
      if (vk == VK_SHIFT) {
        ui.PostKeyDown(VK_SHIFT);
        continue;
      }
      // As an on-screen keyboard injects them: no scan code.
      INPUT in[2];
      in[0].ki.wVk = static_cast<WORD>(vk);
      in[1].ki.wVk = static_cast<WORD>(vk);
      in[1].ki.dwFlags = KEYEVENTF_KEYUP;
      SendInput(2, in, sizeof(INPUT));
      // Running the loop after each pair delivers its characters before the next key is injected.
      ui.RunUntilIdle();
    }
    ui.PostKeyUp(VK_SHIFT);
    ui.RunUntilIdle();
    return std::wstring(top.chars.begin(), top.chars.end());
  };
  EXPECT_EQ(type({'Z', 'Y', VK_OEM_4, VK_OEM_1}), L"zy\u00FC\u00F6");
  EXPECT_EQ(type({VK_SHIFT, '2', 'A'}), L"\"A");
  EXPECT_EQ(type({VK_OEM_3, 'E'}), L"\u00EA") << "an accent key waits for the letter";
  EXPECT_EQ(type({VK_OEM_3, 'X'}), L"^x");
  // The keypad's decimal key gives a point under the German layout too, and Backspace arrives as a
  // character.
  EXPECT_EQ(type({VK_NUMPAD0 + 7, VK_DECIMAL, VK_BACK}), L"7.\b");
  ASSERT_TRUE(pm::SetKeyboardLayout("us"));
  // The same key that was a dead circumflex is an ordinary grave accent on the US layout and comes
  // out at once.
  EXPECT_EQ(type({'Z', VK_OEM_4, VK_OEM_3}), L"z[`");
  EXPECT_EQ(type({VK_SHIFT, '1', VK_OEM_MINUS}), L"!_");
  // The window is a local of this test, so the main-window pointer is cleared before it goes.
  pm::SetMainWindow(nullptr);
}

}  // namespace
