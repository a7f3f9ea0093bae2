#pragma once
// The result window of the greasing page: the level line (current value, percent of the
// run's reference, the reference), the greasing graph with its state pictures and level
// bars, a status line with progress dots and the spectrum of the measurement. The state
// tells the user to go on greasing ("Grease", pictures blinking faster the higher the level
// still is) or to stop ("Greased").
//
// User-interface thread only; the measurement's values are taken under its buffers' locks.

#include "graphs/meters/CGraphOil.h"
#include "graphs/spectrum/CGraphSpectrum.h"
#include "graphs/tiles/CGraphDisplay.h"
#include "platform/ui/Wnd.h"

class GlissMeas;

class WndGliss : public CWnd {
 public:
  static constexpr UINT_PTR kBlinkTimer = 1;
  static constexpr int kDotCount = 4;

  explicit WndGliss(GlissMeas* meas);
  ~WndGliss() override;

  // Full refresh (after a start, a stop, a resize): the state shown is "first update" until
  // the next timer refresh brings a new value.
  void UpdateValues();
  // The page's measurement timer: only a new value changes anything.
  void OnTimerUpdate();
  void UpdatePicture();
  void UpdateValueText(CString& out);
  void UpdateProgressDots();

  // Percent of the reference: 0 without a (finite) value or without a positive reference.
  static double Percentage(bool hasValue, double current, double reference);
  // The greasing state of a value: 1 first update, 0 none, 2 greased, 3 and 4 grease.
  static int StateFor(bool firstUpdate, bool hasValue, double current, double reference);

  // ---- State for the tests
  int GetState() const { return state_; }
  int GetDotCount() const { return dots_; }
  UINT GetBlinkPeriod() const { return blinkPeriod_; }
  CGraphDisplay& GetValueTile() { return valueTile_; }
  CGraphOil& GetOilGraph() { return oil_; }
  CGraphDisplay& GetStatusTile() { return statusTile_; }
  CGraphSpectrum& GetSpectrumGraph() { return spectrum_; }

 protected:
  int OnCreate(LPCREATESTRUCT create) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnPaint() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT_PTR id) override;

 private:
  double CurrentPercentage() const;
  bool HasFiniteValue() const;
  void SetBlink(UINT period);

  GlissMeas* meas_;
  CString valueLabel_;
  const CString* statusText_;
  CGraphDisplay valueTile_;
  CGraphOil oil_;
  CGraphDisplay statusTile_;
  CGraphSpectrum spectrum_;
  // The theme's text colour of tiles, on their background.
  COLORREF statusColour_;
  bool firstUpdate_ = true;
  int dots_ = 0;
  int state_ = 0;
  UINT blinkPeriod_ = 0;
};
