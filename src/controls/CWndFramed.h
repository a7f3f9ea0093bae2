#pragma once
// A coloured frame around one child window: the owner creates the framed window as the
// child of this one, in GetInnerRect, and the frame keeps it there on every resize.

#include "platform/ui/Wnd.h"

class CWndFramed : public CWnd {
 public:
  CWndFramed() = default;
  ~CWndFramed() override = default;

  // Creates the frame as a visible child of the parent, control id 0 (after construction, so
  // that a subclass's handlers see the creation messages).
  BOOL Create(CWnd* parent, const RECT& rect);
  using CWnd::Create;

  void SetFrameColour(COLORREF colour);
  void SetFrameWidth(int pixels);
  // The client rectangle shrunk by the frame width on every side.
  RECT GetInnerRect() const;

 protected:
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;

 private:
  // Until the owner sets them: a black frame of no width.
  COLORREF frameColour_ = RGB(0, 0, 0);
  int frameWidth_ = 0;
};
