#pragma once
// CStatic: the static text control. It paints its window text in its font (SetFont) with the
// colour and background brush its parent answers to WM_CTLCOLORSTATIC (OnCtlColor, or the
// control's own reflected CtlColor): a null brush from the stock objects leaves the parent's
// background, a missing answer paints the dialog face colour. SS_ styles pick the alignment.
// A new text (WM_SETTEXT) repaints the control, as the system's static control does.

#include "platform/ui/Wnd.h"

inline constexpr DWORD SS_LEFT = 0x00000000;
inline constexpr DWORD SS_CENTER = 0x00000001;
inline constexpr DWORD SS_RIGHT = 0x00000002;
inline constexpr DWORD SS_SIMPLE = 0x0000000B;
inline constexpr DWORD SS_LEFTNOWORDWRAP = 0x0000000C;
inline constexpr DWORD SS_TYPEMASK = 0x0000001F;
inline constexpr DWORD SS_NOPREFIX = 0x00000080;
inline constexpr DWORD SS_NOTIFY = 0x00000100;
inline constexpr DWORD SS_CENTERIMAGE = 0x00000200;
inline constexpr DWORD SS_ENDELLIPSIS = 0x00004000;

class CStatic : public CWnd {
 public:
  CStatic() = default;
  // The rectangle is in the parent's client coordinates; id 0xFFFF is the "static" id.
  virtual BOOL Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
  using CWnd::Create;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
};
