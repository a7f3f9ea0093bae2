#pragma once
// The main window's clock strip: the date on its bottom line and the time on the line above,
// placed and styled by the interface style. A 5-second timer redraws it when the minute or
// the date changed.

#include "controls/CWndDoubleBuffer.h"
#include "platform/base/CString.h"
#include "platform/base/WinTime.h"

class ClockBar : public CWndDoubleBuffer {
 public:
  static constexpr UINT_PTR kTimerId = 1;
  static constexpr UINT kTickMs = 5000;

  ClockBar() = default;
  ~ClockBar() override = default;

  // Chooses font, format and place by the style, creates the visible strip, draws the
  // current time and starts the timer.
  BOOL CreateInParent(CWnd* parent);
  // Reads the local time, formats both texts and draws.
  void UpdateTime();
  // The strip's rectangle in the main window's client area for the current style.
  static CRect PlaceFor(const CRect& client);

  const CString& GetDateText() const { return dateText_; }
  const CString& GetTimeText() const { return timeText_; }

  void Draw(CDC* dc) override;

 protected:
  void OnTimer(UINT_PTR id) override;

 private:
  CBrush* background_ = nullptr;
  CFont* font_ = nullptr;
  COLORREF textColour_ = 0;
  UINT format_ = 0;
  int lineHeight_ = 0;
  SYSTEMTIME shown_{};
  CString dateText_;
  CString timeText_;
};

// The program's clock strip.
ClockBar& GetClockBar();
