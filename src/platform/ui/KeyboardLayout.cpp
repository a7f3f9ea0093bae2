/*
 * Compiles an XKB layout into a table from virtual keys to Linux input codes and answers the Win32
 * style keyboard calls from it. A call takes the shared layout from Current, finds the key's input
 * code with EvdevOf, asks Symbol for the keysym under the given modifiers and turns that into a
 * character. Scan codes and key names come from the fixed table of places, but letters and digits
 * follow the layout. The layout in use is common to all threads and held by shared_ptr, so a call
 * under way keeps its own when another is set; a waiting accent belongs to one thread.
 */
#include "platform/ui/KeyboardLayout.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cwctype>
#include <memory>
#include <mutex>

#include "platform/base/LastError.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowNode.h"

namespace {

// XKB keycodes under the evdev rules are the Linux input codes plus 8: the A key, input code 30,
// is keycode 38.
constexpr xkb_keycode_t kEvdevOffset = 8;

// Where a virtual key sits on a PC keyboard: its scan code (with the extended prefix or not)
// and its Linux input code. Letters and digits are placed by the layout instead (KeyOfCharacter);
// the US places below are their fallback.
struct KeyPlace {
  BYTE scan = 0;
  bool extended = false;
  int evdev = 0;
  const wchar_t* name = nullptr;  // for keys without a character
};

// Indexed by virtual key. An entry not set here keeps scan 0 and input code 0, which the lookups
// take as "no such key".
std::array<KeyPlace, 256> MakePlaces() {
  std::array<KeyPlace, 256> p{};
  auto set = [&p](UINT vk, BYTE scan, bool ext, int evdev, const wchar_t* name = nullptr) {
    p[vk] = KeyPlace{scan, ext, evdev, name};
  };
  set(VK_BACK, 0x0E, false, 14, L"Backspace");
  set(VK_TAB, 0x0F, false, 15, L"Tab");
  set(VK_RETURN, 0x1C, false, 28, L"Enter");
  set(VK_SHIFT, 0x2A, false, 42, L"Shift");
  set(VK_CONTROL, 0x1D, false, 29, L"Ctrl");
  set(VK_MENU, 0x38, false, 56, L"Alt");
  set(VK_CAPITAL, 0x3A, false, 58, L"Caps Lock");
  set(VK_ESCAPE, 0x01, false, 1, L"Esc");
  set(VK_SPACE, 0x39, false, 57, L"Space");
  set(0x21, 0x49, true, 104, L"Page Up");
  set(0x22, 0x51, true, 109, L"Page Down");
  set(0x23, 0x4F, true, 107, L"End");
  set(0x24, 0x47, true, 102, L"Home");
  set(VK_LEFT, 0x4B, true, 105, L"Left");
  set(VK_UP, 0x48, true, 103, L"Up");
  set(VK_RIGHT, 0x4D, true, 106, L"Right");
  set(VK_DOWN, 0x50, true, 108, L"Down");
  set(0x2D, 0x52, true, 110, L"Insert");
  set(VK_DELETE, 0x53, true, 111, L"Delete");
  // By digit, not by position: the pad has 7 8 9 on top, so Num 7 is 0x47 and Num 1 is 0x4F. The
  // same numbers serve as input codes (0x47 is 71). Page Up shares 0x49 with Num 9 and differs
  // only in the extended flag.
  static constexpr BYTE kPadScans[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  static constexpr const wchar_t* kPadNames[10] = {L"Num 0", L"Num 1", L"Num 2", L"Num 3", L"Num 4",
                                                   L"Num 5", L"Num 6", L"Num 7", L"Num 8", L"Num 9"};
  for (int d = 0; d < 10; ++d) set(0x60 + d, kPadScans[d], false, kPadScans[d], kPadNames[d]);
  set(0x6A, 0x37, false, 55, L"Num *");
  set(0x6B, 0x4E, false, 78, L"Num +");
  set(0x6D, 0x4A, false, 74, L"Num -");
  set(0x6E, 0x53, false, 83, L"Num Del");
  set(0x6F, 0x35, true, 98, L"Num /");
  static constexpr const wchar_t* kF[12] = {L"F1", L"F2", L"F3", L"F4",  L"F5",  L"F6",
                                            L"F7", L"F8", L"F9", L"F10", L"F11", L"F12"};
  for (int f = 0; f < 10; ++f) set(0x70 + f, static_cast<BYTE>(0x3B + f), false, 59 + f, kF[f]);
  set(0x7A, 0x57, false, 87, kF[10]);
  set(0x7B, 0x58, false, 88, kF[11]);
  set(0x90, 0x45, false, 69, L"Num Lock");
  set(0x91, 0x46, false, 70, L"Scroll Lock");
  set(0xA0, 0x2A, false, 42, L"Shift");
  set(0xA1, 0x36, false, 54, L"Right Shift");
  set(0xA2, 0x1D, false, 29, L"Ctrl");
  set(0xA3, 0x1D, true, 97, L"Right Ctrl");
  set(0xA4, 0x38, false, 56, L"Alt");
  set(0xA5, 0x38, true, 100, L"Right Alt");
  // Punctuation keys: where a US keyboard has them.
  set(VK_OEM_1, 0x27, false, 39);
  set(VK_OEM_PLUS, 0x0D, false, 13);
  set(VK_OEM_COMMA, 0x33, false, 51);
  set(VK_OEM_MINUS, 0x0C, false, 12);
  set(VK_OEM_PERIOD, 0x34, false, 52);
  set(VK_OEM_2, 0x35, false, 53);
  set(VK_OEM_3, 0x29, false, 41);
  set(VK_OEM_4, 0x1A, false, 26);
  set(VK_OEM_5, 0x2B, false, 43);
  set(VK_OEM_6, 0x1B, false, 27);
  set(VK_OEM_7, 0x28, false, 40);
  set(VK_OEM_102, 0x56, false, 86);
  static constexpr int kUsDigits[10] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  for (int d = 0; d < 10; ++d) set('0' + d, static_cast<BYTE>(kUsDigits[d]), false, kUsDigits[d]);
  // From A to Z, each with the place of its key: A is 30, Q is 16. PlaceCharacters overrides these
  // where the layout types the letter elsewhere.
  static constexpr int kUsLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  for (int l = 0; l < 26; ++l) set('A' + l, static_cast<BYTE>(kUsLetters[l]), false, kUsLetters[l]);
  return p;
}

const std::array<KeyPlace, 256>& Places() {
  static const std::array<KeyPlace, 256> places = MakePlaces();
  return places;
}

// The character keys of the main block, where letters and digits are looked for.
bool IsCharacterBlock(int evdev) { return (evdev >= 2 && evdev <= 13) || (evdev >= 16 && evdev <= 53) || evdev == 86; }

// The spacing form of a dead key's accent, as a layout types it when the accent is not combined.
char32_t DeadSpacing(xkb_keysym_t sym) {
  // Callers take 0 to mean "not a dead key", so an accent not listed here is handled like any
  // ordinary symbol.
  switch (sym) {
    case XKB_KEY_dead_grave: return U'`';
    case XKB_KEY_dead_acute: return U'\u00B4';
    case XKB_KEY_dead_circumflex: return U'^';
    case XKB_KEY_dead_tilde: return U'~';
    case XKB_KEY_dead_macron: return U'\u00AF';
    case XKB_KEY_dead_breve: return U'\u02D8';
    case XKB_KEY_dead_abovedot: return U'\u02D9';
    case XKB_KEY_dead_diaeresis: return U'\u00A8';
    case XKB_KEY_dead_abovering: return U'\u02DA';
    case XKB_KEY_dead_doubleacute: return U'\u02DD';
    case XKB_KEY_dead_caron: return U'\u02C7';
    case XKB_KEY_dead_cedilla: return U'\u00B8';
    case XKB_KEY_dead_ogonek: return U'\u02DB';
    default: return 0;
  }
}

struct XkbFree {
  void operator()(xkb_context* c) const { xkb_context_unref(c); }
  void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
  void operator()(xkb_state* s) const { xkb_state_unref(s); }
  void operator()(xkb_compose_table* t) const { xkb_compose_table_unref(t); }
  void operator()(xkb_compose_state* s) const { xkb_compose_state_unref(s); }
};
template <class T>
using XkbPtr = std::unique_ptr<T, XkbFree>;

// One compiled layout; never changed once made, so threads share it.
class Layout {
 public:
  static std::shared_ptr<const Layout> Make(const std::string& name) {
    // The library ignores its environment variables here; Current reads XKB_DEFAULT_LAYOUT itself.
    XkbPtr<xkb_context> context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!context) return nullptr;
    xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
    const xkb_rule_names names{"evdev", "pc105", name.c_str(), "", ""};
    XkbPtr<xkb_keymap> keymap(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return nullptr;
    // The constructor is private, so std::make_shared could not reach it.
    auto layout = std::shared_ptr<Layout>(new Layout);
    layout->name_ = name;
    layout->keymap_ = std::move(keymap);
    layout->context_ = std::move(context);
    // Reads keymap_, so it must follow the moves above. It fills evdev_ before any other thread
    // can see the layout, which is why EvdevOf needs no lock.
    layout->PlaceCharacters();
    return layout;
  }

  const std::string& Name() const { return name_; }
  // The Linux input code of the virtual key; 0 for none.
  int EvdevOf(UINT vk) const { return vk < 256 ? evdev_[vk] : 0; }

  // The key's symbol with Shift, Caps Lock and the third level as given.
  xkb_keysym_t Symbol(int evdev, bool shift, bool caps, bool level3) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A new state for each call, so no modifier carries over from the last one. Declared after the
    // lock, it is released before the mutex is, which keeps the keymap's reference count guarded.
    XkbPtr<xkb_state> state(xkb_state_new(keymap_.get()));
    if (!state) return XKB_KEY_NoSymbol;
    xkb_mod_mask_t depressed = 0;
    if (shift) depressed |= Mask(XKB_MOD_NAME_SHIFT);
    if (level3) depressed |= Mask("Mod5");
    // Shift and the third level go in as held, Caps Lock as locked. The layout then decides which
    // keys each one changes.
    xkb_state_update_mask(state.get(), depressed, 0, caps ? Mask(XKB_MOD_NAME_CAPS) : 0, 0, 0, 0);
    return xkb_state_key_get_one_sym(state.get(), static_cast<xkb_keycode_t>(evdev) + kEvdevOffset);
  }

  // What a pending dead key and the next key make together; 0 when they do not combine.
  char32_t Compose(xkb_keysym_t dead, xkb_keysym_t next) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!composeLoaded_) {
      // Read once, when an accent first meets a letter: the table is large.
      compose_.reset(xkb_compose_table_new_from_locale(context_.get(), "en_US.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS));
      // Set after a failure too, so the table is sought only once per layout. Without it nothing
      // combines, and ToUnicode writes accent and letter separately.
      composeLoaded_ = true;
    }
    if (!compose_) return 0;
    XkbPtr<xkb_compose_state> state(xkb_compose_state_new(compose_.get(), XKB_COMPOSE_STATE_NO_FLAGS));
    if (!state) return 0;
    xkb_compose_state_feed(state.get(), dead);
    xkb_compose_state_feed(state.get(), next);
    // Just two symbols are fed, so a sequence that wants a third is still unfinished here and
    // counts as not combining. A dead acute and e finish as U+00E9.
    if (xkb_compose_state_get_status(state.get()) != XKB_COMPOSE_COMPOSED) return 0;
    return xkb_keysym_to_utf32(xkb_compose_state_get_one_sym(state.get()));
  }

 private:
  Layout() = default;

  xkb_mod_mask_t Mask(const char* name) const {
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap_.get(), name);
    // A modifier the keymap lacks gives an empty mask and so has no effect; index 2 would give 4.
    return index == XKB_MOD_INVALID ? 0 : (xkb_mod_mask_t{1} << index);
  }

  // Letters and digits go to the key that types them, on its first level if any key does.
  void PlaceCharacters() {
    for (UINT vk = 0; vk < 256; ++vk) evdev_[vk] = Places()[vk].evdev;
    // Later writes win, so the order sets the priority: the shifted level goes first and the
    // unshifted one overrides it, and within a level the lowest input code stays. On a French
    // layout the digit 1 is found only with Shift, on input code 2, so '1' maps to 2.
    for (int level = 1; level >= 0; --level) {
      for (int evdev = 86; evdev >= 2; --evdev) {
        if (!IsCharacterBlock(evdev)) continue;
        const xkb_keysym_t* syms = nullptr;
        const int n = xkb_keymap_key_get_syms_by_level(keymap_.get(), static_cast<xkb_keycode_t>(evdev) + kEvdevOffset,
                                                       0, static_cast<xkb_level_index_t>(level), &syms);
        if (n != 1) continue;
        const char32_t c = xkb_keysym_to_utf32(syms[0]);
        if (c >= U'0' && c <= U'9') evdev_[c] = evdev;
        // Letter keys have upper-case codes. Storing under 'a' itself, 0x61, would overwrite the
        // entry of Num 1.
        if (c >= U'a' && c <= U'z') evdev_[c - U'a' + U'A'] = evdev;
        if (c >= U'A' && c <= U'Z') evdev_[c] = evdev;
      }
    }
  }

  std::string name_;
  XkbPtr<xkb_context> context_;
  XkbPtr<xkb_keymap> keymap_;
  std::array<int, 256> evdev_{};
  // The library's objects count their users without atomics: one caller at a time.
  mutable std::mutex mutex_;
  mutable bool composeLoaded_ = false;
  mutable XkbPtr<xkb_compose_table> compose_;
};

// Guards the g_layout pointer only; the library objects inside a Layout have their own mutex.
std::mutex g_mutex;
std::shared_ptr<const Layout> g_layout;
// The accent ToUnicode has seen but not yet used; XKB_KEY_NoSymbol when none waits.
thread_local xkb_keysym_t t_pendingDead = XKB_KEY_NoSymbol;

// The named layout, else the US one with a log line.
std::shared_ptr<const Layout> LoadOrUs(const std::string& name, bool* known = nullptr) {
  // The flag tells whether the name itself compiled, not whether a layout comes back. The result
  // is null when "us" fails as well, so callers check for it.
  std::shared_ptr<const Layout> layout = Layout::Make(name);
  if (known) *known = layout != nullptr;
  if (layout) return layout;
  pm::PlatformLogSink::Write(L"Keyboard layout \"" + pm::Utf8ToWide(name) + L"\" is not known; \"us\" used");
  return Layout::Make("us");
}

std::shared_ptr<const Layout> Current() {
  // Held while compiling, so threads that arrive together at first use share one layout. An empty
  // environment variable counts as unset.
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_layout) {
    const char* env = std::getenv("XKB_DEFAULT_LAYOUT");
    g_layout = LoadOrUs(env && *env ? env : "us");
  }
  return g_layout;
}

bool Down(const BYTE* state, UINT vk) { return (state[vk] & 0x80) != 0; }

// Writes what fits and returns that count. The terminator is added only if room is left: two
// characters in a buffer of two have none, so callers must go by the count.
int Put(wchar_t* buffer, int size, std::initializer_list<char32_t> chars) {
  int n = 0;
  for (const char32_t c : chars) {
    if (n >= size) break;
    buffer[n++] = static_cast<wchar_t>(c);
  }
  if (n < size) buffer[n] = L'\0';
  return n;
}

// The key's unshifted character (its spacing accent for a dead key); 0 for none.
char32_t PlainCharacter(const Layout& layout, UINT vk, bool* dead) {
  // A key without an input code returns before dead is written, so the caller must set it
  // beforehand.
  const int evdev = layout.EvdevOf(vk);
  if (evdev == 0) return 0;
  const xkb_keysym_t sym = layout.Symbol(evdev, false, false, false);
  const char32_t spacing = DeadSpacing(sym);
  if (dead) *dead = spacing != 0;
  return spacing != 0 ? spacing : xkb_keysym_to_utf32(sym);
}

}  // namespace

BOOL GetKeyboardState(BYTE* keyState) {
  if (!keyState) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (int vk = 0; vk < 256; ++vk) keyState[vk] = pm::SyncKeyState(vk);
  return TRUE;
}

UINT MapVirtualKey(UINT code, UINT mapType) {
  const std::shared_ptr<const Layout> layout = Current();
  if (!layout) return 0;
  switch (mapType) {
    case MAPVK_VK_TO_VSC:
      if (code >= 256) return 0;
      // Letters and digits: the key the layout puts them on (a main-block key's input code is its scan code).
      if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return static_cast<UINT>(layout->EvdevOf(code));
      return Places()[code].scan;
    case MAPVK_VSC_TO_VK:
      // The lowest matching code wins: 0x2A gives VK_SHIFT, not 0xA0. Letters come before
      // punctuation codes, so on a French layout 0x27 gives 'M' rather than VK_OEM_1.
      for (UINT vk = 1; vk < 256; ++vk) {
        if (MapVirtualKey(vk, MAPVK_VK_TO_VSC) == code && code != 0) return vk;
      }
      return 0;
    case MAPVK_VK_TO_CHAR: {
      bool dead = false;
      const char32_t c = code < 256 ? PlainCharacter(*layout, code, &dead) : 0;
      const UINT upper = static_cast<UINT>(std::towupper(static_cast<wint_t>(c)));
      // A dead circumflex gives 0x8000005E, the spacing character with bit 31 set.
      return dead ? (upper | 0x80000000u) : upper;
    }
    default: return 0;
  }
}

int ToUnicode(UINT virtualKey, UINT scanCode, const BYTE* keyState, wchar_t* buffer, int bufferSize, UINT flags) {
  if (!buffer || bufferSize <= 0 || !keyState || virtualKey >= 256 || (scanCode & 0x8000) != 0) return 0;
  const std::shared_ptr<const Layout> layout = Current();
  const int evdev = layout ? layout->EvdevOf(virtualKey) : 0;
  if (evdev == 0) return 0;
  const bool keep = (flags & 4) != 0;
  // Modifiers come from the caller's array, not the live keyboard, so a caller can ask what a key
  // would give. Shift counts under its general, left or right code.
  const bool shift = Down(keyState, VK_SHIFT) || Down(keyState, 0xA0) || Down(keyState, 0xA1);
  const bool ctrl = Down(keyState, VK_CONTROL);
  const bool alt = Down(keyState, VK_MENU);
  // The toggle bit counts here, not whether Caps Lock is held down.
  const bool caps = (keyState[VK_CAPITAL] & 0x01) != 0;
  const xkb_keysym_t sym = layout->Symbol(evdev, shift, caps, ctrl && alt);
  if (ctrl && !alt) {
    // Ctrl with a letter gives its control code; nothing else types.
    const char32_t c = xkb_keysym_to_utf32(sym);
    const char32_t upper = c >= U'a' && c <= U'z' ? c - 32 : c;
    // Upper and lower case give the same code: c becomes 'C', 0x43, and its low five bits are 3. A
    // pending accent is left untouched on this path.
    return upper >= U'A' && upper <= U'Z' ? Put(buffer, bufferSize, {upper & 0x1F}) : 0;
  }
  const char32_t spacing = DeadSpacing(sym);
  // With the keep flag a waiting accent looks absent, so the branches below give the key's own
  // characters.
  const xkb_keysym_t pending = keep ? XKB_KEY_NoSymbol : t_pendingDead;
  if (spacing != 0) {
    // Two accents in a row do not combine: both spacing forms are written and nothing stays
    // pending.
    if (pending != XKB_KEY_NoSymbol) {
      if (!keep) t_pendingDead = XKB_KEY_NoSymbol;
      return Put(buffer, bufferSize, {DeadSpacing(pending), spacing});
    }
    Put(buffer, bufferSize, {spacing});
    if (!keep) t_pendingDead = sym;
    return -1;
  }
  const char32_t c = xkb_keysym_to_utf32(sym);
  if (c == 0) return 0;  // a modifier or a key without a character leaves a pending accent waiting
  if (pending == XKB_KEY_NoSymbol) return Put(buffer, bufferSize, {c});
  // The accent is used up whether or not it combines. Acute and e give one character; acute and q
  // give two, the accent first.
  if (!keep) t_pendingDead = XKB_KEY_NoSymbol;
  if (const char32_t composed = layout->Compose(pending, sym)) return Put(buffer, bufferSize, {composed});
  return Put(buffer, bufferSize, {DeadSpacing(pending), c});
}

int GetKeyNameText(LONG lParam, wchar_t* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const UINT scan = (static_cast<UINT>(lParam) >> 16) & 0xFF;
  const bool extended = ((static_cast<UINT>(lParam) >> 24) & 1) != 0;
  const std::shared_ptr<const Layout> layout = Current();
  if (!layout || scan == 0) return 0;
  for (UINT vk = 1; vk < 256; ++vk) {
    // The extended bit must match too, or Page Up and Num 9, both 0x49, would be confused.
    if (Places()[vk].extended != extended || MapVirtualKey(vk, MAPVK_VK_TO_VSC) != scan) continue;
    std::wstring name;
    // A name in the table goes before the character, so the space bar reads "Space" and not a
    // blank.
    if (const char32_t c = PlainCharacter(*layout, vk, nullptr); c != 0 && !Places()[vk].name) {
      name.assign(1, static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c))));
    } else if (Places()[vk].name) {
      name = Places()[vk].name;
    } else {
      continue;
    }
    // One place is kept for the terminator; a size of 1 gives an empty string and 0.
    const int n = static_cast<int>(std::min<std::size_t>(name.size(), static_cast<std::size_t>(size - 1)));
    name.copy(buffer, static_cast<std::size_t>(n));
    buffer[n] = L'\0';
    return n;
  }
  return 0;
}

namespace pm {

bool SetKeyboardLayout(const std::string& layout) {
  bool known = false;
  // Compiled before the lock is taken, so other threads can go on using the old layout meanwhile.
  std::shared_ptr<const Layout> made = LoadOrUs(layout, &known);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_layout = std::move(made);
  // Clears the calling thread's accent only, since the variable is per thread.
  t_pendingDead = XKB_KEY_NoSymbol;
  return known;
}

std::string GetKeyboardLayout() {
  const std::shared_ptr<const Layout> layout = Current();
  return layout ? layout->Name() : std::string();
}

}  // namespace pm
