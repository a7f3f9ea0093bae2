#pragma once
// A progress bar with a text over it (the percentage, or a count-down): a black frame on
// white, the done part filled with the caller's brush. It paints itself when made and on
// every new position.

#include "controls/CWndDoubleBuffer.h"
#include "platform/base/CString.h"

class ProgresBar : public CWndDoubleBuffer {
 public:
  ProgresBar();
  ~ProgresBar() override;

  // Makes the bar as a child in that rectangle of the parent and paints it; the brush is not
  // owned. False when the window cannot be made.
  bool Create(CWnd* parent, int left, int top, int right, int bottom, CBrush* fill);
  using CWndDoubleBuffer::Create;
  // percent x width / 100 of the bar filled, the text centred over it.
  void SetPos(int percent, const CString& text);
  void Paint();

  int GetPos() const { return pos_; }
  const CString& GetText() const { return text_; }
  int PaintCount() const { return paints_; }

  void OnResize(int width, int height) override;

 private:
  int pos_ = 0;
  CString text_;
  CFont font_;
  CPen pen_;
  CBrush background_;
  CBrush* fill_ = nullptr;
  CRect frame_;
  CRect filled_;
  int paints_ = 0;
};
