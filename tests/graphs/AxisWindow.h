#pragma once
// A window that draws one labelled axis the way a plot pane does: the axis line, a tick
// and a text for every label, laid out in the window's font while painting. The wheel
// zooms about the pointer and a drag with the left button pans; both go through the
// axis's feedback, which applies the new range here.

#include <functional>

#include "graphs/axes/Axe.h"
#include "graphs/axes/AxeFeedbackI.h"
#include "graphs/axes/AxeTextMeasure.h"
#include "platform/ui/Dc.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndDc.h"

namespace pm::test {

class AxisWindow : public CWnd, public AxeFeedbackI {
 public:
  // How the labels are laid out: the axis's own choice, or as a duration or time axis.
  enum class Layout { kAxis, kDuration, kDateTime };

  AxisWindow() { font_.CreatePointFont(90, L"Liberation Sans"); }
  ~AxisWindow() override { DestroyWindow(); }

  bool MakeTop(const RECT& rect) { return CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, rect, nullptr, 0) != FALSE; }

  Axe& GetAxe() { return axe_; }
  void SetLayout(Layout layout, FILETIME base = {}) {
    layout_ = layout;
    base_ = base;
  }
  // The pixel the axis line runs along (a row for an abscissa, a column for an ordinate).
  void SetLine(int line) { line_ = line; }
  int WheelCount() const { return wheels_; }

  void OnRangeChanged(Axe* axis, double newMin, double newMax) override {
    axis->SetShownRange(newMin, newMax);
    Invalidate(FALSE);
  }

 protected:
  static constexpr COLORREF kBackground = RGB(24, 28, 36);
  static constexpr COLORREF kText = RGB(230, 232, 236);
  static constexpr COLORREF kEmphasis = RGB(255, 196, 0);

  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kBackground);
    CFont* oldFont = dc.SelectObject(&font_);
    const DcTextMeasure measure(&dc);
    switch (layout_) {
      case Layout::kAxis: axe_.Draw(measure); break;
      case Layout::kDuration: axe_.DrawDurationAxis(measure); break;
      case Layout::kDateTime: axe_.DrawTimeAxis(measure, base_); break;
    }
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, kText);
    CPen* oldPen = dc.SelectObject(&pen);
    dc.SetBkMode(TRANSPARENT);
    const int origin = axe_.GetPixelOrigin();
    const bool horizontal = axe_.GetPixelStart() < axe_.GetPixelEnd();
    if (horizontal) {
      dc.MoveTo(origin + axe_.GetPixelStart(), line_);
      dc.LineTo(origin + axe_.GetPixelEnd() + 1, line_);
    } else {
      dc.MoveTo(line_, origin + axe_.GetPixelEnd());
      dc.LineTo(line_, origin + axe_.GetPixelStart() + 1);
    }
    const bool custom = axe_.GetLabels().HasValuesCreator();
    for (const AxeLabel& label : axe_.GetLabels().GetLabels()) {
      dc.SetTextColor(label.emphasis ? kEmphasis : kText);
      // Custom layouts place their labels on the span with the origin; the others without.
      const int shift = custom ? 0 : origin;
      if (horizontal) {
        dc.MoveTo(label.pixel + shift, line_);
        dc.LineTo(label.pixel + shift, line_ + 5);
        dc.TextOut(label.pos + shift, line_ + 7, label.text);
      } else {
        const int width = dc.GetTextExtent(label.text).cx;
        dc.MoveTo(line_ - 5, label.pixel + shift);
        dc.LineTo(line_, label.pixel + shift);
        dc.TextOut(line_ - 8 - width, label.pos + shift, label.text);
      }
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldFont);
  }

  BOOL OnMouseWheel(UINT, short delta, CPoint point) override {
    ScreenToClient(&point);
    const bool horizontal = axe_.GetPixelStart() < axe_.GetPixelEnd();
    // Wheel down zooms in, wheel up out, about the pointer.
    axe_.ZoomAtPixel(horizontal ? point.x : point.y, delta < 0 ? 1.2 : 5.0 / 6.0);
    ++wheels_;
    return TRUE;
  }
  void OnLButtonDown(UINT, CPoint point) override {
    dragFrom_ = Along(point);
    dragging_ = true;
    axe_.BeginDrag();
    SetCapture();
  }
  void OnMouseMove(UINT, CPoint point) override {
    if (dragging_) axe_.DragBy(dragFrom_, Along(point));
  }
  void OnLButtonUp(UINT, CPoint point) override {
    if (!dragging_) return;
    axe_.DragBy(dragFrom_, Along(point));
    dragging_ = false;
    ReleaseCapture();
  }

 private:
  int Along(CPoint point) const { return axe_.GetPixelStart() < axe_.GetPixelEnd() ? point.x : point.y; }

  Axe axe_;
  CFont font_;
  Layout layout_ = Layout::kAxis;
  FILETIME base_{};
  int line_ = 20;
  int wheels_ = 0;
  int dragFrom_ = 0;
  bool dragging_ = false;
};

}  // namespace pm::test
