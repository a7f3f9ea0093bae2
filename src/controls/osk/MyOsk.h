#pragma once
// The PC keyboard on the screen: a fixed table of virtual keys in the German arrangement
// (Z in the top letter row), each labelled with what the active keyboard layout makes of it,
// typing by injecting real key events, so that the layout itself produces the characters.
// A second page holds symbols and a digit block; its symbol keys post their character.
// Shift toggles the real Shift state and is let go after the next key (a one-shot Shift).
// Held keys repeat after 500 ms every 90 ms by posted key-downs.

#include <array>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/Wnd.h"

class CFont;

class MyOsk : public CWnd {
 public:
  static constexpr WORD kPageKey = 0xFFFF;
  static constexpr UINT_PTR kRepeatTimer = 0;
  static constexpr UINT kFirstRepeatMs = 500;
  static constexpr UINT kNextRepeatMs = 90;
  static constexpr std::size_t kMainKeys = 62;
  static constexpr std::size_t kSymbolKeys = 40;

  // The labels of a key: plain, Shift, Caps Lock, Shift with Caps Lock, AltGr.
  enum Variant { kPlain, kShift, kCaps, kShiftCaps, kAltGr, kVariants };

  struct Key {
    explicit Key(WORD code) : code(code) {}
    RECT rect{0, 0, 0, 0};
    WORD code;  // 0: types the character of its plain label
    std::array<CString, kVariants> labels;
    bool Contains(POINT p) const { return p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom; }
  };

  MyOsk();
  ~MyOsk() override;

  // Labels of the main page from the keyboard layout now; fixed labels on both pages.
  void RefreshLabels();
  // Key rectangles and the label font for a client size.
  void LayoutKeys(int cx, int cy);

  static bool IsShiftDown();
  static bool IsAltDown();
  static bool IsKeyDown(int virtualKey);
  static bool IsCapsLockOn();
  static void SendKeyDown(WORD virtualKey);
  static void SendKeyUp(WORD virtualKey);
  static void SendKeyInput(WORD virtualKey, DWORD flags);
  static CString KeyText(UINT virtualKey, UINT scanArgument, bool shift, bool caps, bool altGr);

  CFont* keyFont = nullptr;
  std::vector<Key> mainPage;
  std::vector<Key> symbolsPage;
  std::vector<Key>* currentPage = &mainPage;
  Key* pressedKey = nullptr;

 protected:
  void OnSize(UINT type, int cx, int cy) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnTimer(UINT_PTR id) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;

 private:
  void BuildMainPage();
  void BuildSymbolsPage();
  void PressKey(Key& key);
  void PaintKey(CDC& dc, const Key& key, bool shift, bool caps, bool alt) const;
  void PaintLabels(CDC& dc, const Key& key, const CString& plain, const CString& shifted, bool shift) const;
  bool IsHighlighted(const Key& key, bool shift, bool caps) const;
};

// The scan argument the layout calls get for a key: its scan code 16 bits up, plus 256 for the
// navigation keys, Delete, Insert, the pad's divide key and Num Lock.
UINT KeyScanArgument(UINT virtualKey);
// What the key types in the current layout with these modifiers; a dead key gives its accent.
// An accent waiting in the layout for its letter is left alone.
CString KeyText(UINT virtualKey, UINT scanArgument, bool shift, bool caps, bool altGr);
// A key's one label: a fixed symbol for the keys that have one, else what it types with the
// current Shift and Caps Lock states, else its key name, else nothing.
CString KeyLabel(UINT virtualKey);
