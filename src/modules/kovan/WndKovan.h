#pragma once
// The KOVAN page's result window: from top to bottom the fault-source result, the order
// strip (while the measurement's trigger flag is set), the velocity spectrum and a tile
// with the severity text. It keeps nothing of its own: every text and range is read again
// from the measurement's buffer. The window is disabled; the page drives it with its keys
// and calls UpdateValues after a start, a stop and a resize, OnTimerUpdate on its poll.
//
// User-interface thread only; the graphs read the buffers under the buffers' locks.

#include "graphs/spectrum/CGraphSpectrum.h"
#include "graphs/tiles/CGraphDisplay.h"
#include "graphs/tiles/CGraphKovan.h"
#include "graphs/trends/CGraphStaticOrda.h"
#include "platform/ui/Wnd.h"

class KovanMeasurement;

class WndKovan : public CWnd {
 public:
  // The severity tile holds this many lines.
  static constexpr int kSeverityLines = 4;
  // The largest spectrum range; halved while five times the speed stays below the half.
  static constexpr double kWidestRange = 800.0;

  // The measurement must outlive the window.
  explicit WndKovan(KovanMeasurement* measurement);
  ~WndKovan() override;

  void UpdateValues();
  void OnTimerUpdate();
  void FitGraphRange();
  void GetSeverityText(CString& out) const;

  // The spectrum range for a speed f (Hz): 0 when it is kept (no positive, finite f).
  static double RangeForSpeed(double f);

  // ---- State for the tests ----
  CGraphKovan& GetResultGraph() { return result_; }
  CGraphSpectrum& GetSpectrumGraph() { return spectrum_; }
  CGraphStaticOrda& GetOrderGraph() { return order_; }
  CGraphDisplay& GetSeverityTile() { return severity_; }

 protected:
  int OnCreate(LPCREATESTRUCT create) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  KovanMeasurement* measurement_;
  CGraphSpectrum spectrum_;
  CGraphStaticOrda order_;
  CGraphKovan result_;
  CGraphDisplay severity_;
};
