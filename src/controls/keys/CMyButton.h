#pragma once
// One soft-key window: the function buttons around the page in the classic styles and the
// key windows of the soft-key bar. It shows a ButtonPanelEntry (picture or face, text and
// hint) and never runs a command: touching or clicking it sends its key (the control id, a
// virtual-key code) to the window that has the focus, as the keypad would, repeating every
// 30 ms after the first 500 ms while held when the entry allows it.

#include "controls/keys/ButtonPanelEntry.h"
#include "platform/ui/Wnd.h"

class MemBitmap;

class CMyButton : public CWnd {
 public:
  // Kinds: where the button stands, which selects its default face.
  static constexpr int kLeftColumn = 0;
  static constexpr int kRightColumn = 1;
  static constexpr int kBottomRow = 2;
  static constexpr UINT_PTR kFirstDelayTimer = 0;
  static constexpr UINT_PTR kRepeatTimer = 1;
  static constexpr UINT kFirstDelayMs = 500;
  static constexpr UINT kRepeatMs = 30;

  CMyButton() = default;
  ~CMyButton() override;

  // Creates the visible child with the key's code as control id, registered for touch;
  // the entry becomes enabled and both faces the default face of the kind. Returns 1.
  int CreateButton(CWnd* parent, int kind, const RECT& rect, UINT id);
  // Shows the entry: enables or disables the window, lays the text out again when the text,
  // the hint or one of their fonts changed, and repaints.
  void Assign(const ButtonPanelEntry& entry);
  // Lays the text out in the font, or in the theme's small font when it does not fit; a hint
  // keeps the room below the text that it is drawn in.
  void SetTextAndFont(const CString& text, CFont* font);
  // Sends the key-up and gives the mouse back.
  void ReleaseKey();
  // The mouse is captured and the left button is down.
  bool IsHeld() const;
  // The faces drawn without a picture; null draws the fallback (see OnPaint).
  void SetFaces(MemBitmap* normal, MemBitmap* disabled);

  const ButtonPanelEntry& GetEntry() const { return entry_; }
  const CRect& GetTextRect() const { return textRect_; }
  CFont* GetDisplayFont() const { return displayFont_; }
  int GetKind() const { return kind_; }

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnTimer(UINT_PTR id) override;
  void OnCaptureChanged(CWnd* wnd) override;

 private:
  void PostKey(UINT message, LPARAM lParam);
  void Press();
  // The area the text may take: the client area less the face's frame in the classic styles.
  // The face less its frame; side buttons also leave the side inset free unless told not to.
  CRect TextArea(bool sideInset = true) const;
  // What the entry's hint needs below the text: twice its ascent, as its baseline lies halfway
  // between the text and the bottom; 0 without a hint.
  int HintRoom(CDC& dc, CFont* font) const;

  ButtonPanelEntry entry_{};
  int kind_ = kLeftColumn;
  CRect textRect_;
  MemBitmap* normalFace_ = nullptr;
  MemBitmap* disabledFace_ = nullptr;
  CString displayText_;
  CFont* displayFont_ = nullptr;
};
