#pragma once
// The display of the ultrasound page: two horizontal bar meters, the signal level in
// decibels on a linear scale and the shock factor on a logarithmic scale from 1 to 1000,
// each with a caption and value above it and a tick scale below it, and a warning about
// the delay of the headphone signal at the top. The page copies the engine's reading into
// it on its timer and redraws.

#include <memory>

#include "controls/CWndDoubleBuffer.h"
#include "controls/draw/ValueUnitLabel.h"
#include "datamodel/records/ValueReadings.h"
#include "graphs/axes/AxeLabels.h"

class Transform;
class TransformLog1;

class CGraphUltrasound : public CWndDoubleBuffer {
 public:
  CGraphUltrasound();
  ~CGraphUltrasound() override;

  // The level range in decibels; the scales are laid out on the bars of the last layout
  // (and again after every later layout).
  void SetRange(double minimum, double maximum);
  // Copies the reading (its lists too); drawn by the next redraw.
  void SetReading(const UltrasoundReading& reading) { reading_ = reading; }
  void ClearReading() { reading_.Reset(); }
  // The height the page gives the window.
  static int GetPreferredHeight();

  void OnResize(int width, int height) override;
  void Draw(CDC* dc) override;

  bool showDelayWarning = true;

  // ---- State for readers (of the last layout and drawing)
  const RECT& GetLevelBar() const { return levelBar_; }
  const RECT& GetShockBar() const { return shockBar_; }
  const RECT& GetLevelMessageRect() const { return levelMessageRect_; }
  const RECT& GetShockMessageRect() const { return shockMessageRect_; }
  const AxeLabels& GetLevelTicks() const { return levelTicks_; }
  const AxeLabels& GetShockTicks() const { return shockTicks_; }
  const UltrasoundReading& GetReading() const { return reading_; }
  // The value texts, the alarm text (empty without one) and where each fill ended (the
  // bar's left edge or before it when nothing was filled).
  const CString& GetLevelText() const { return levelMeter_.valueText; }
  const CString& GetShockText() const { return shockMeter_.valueText; }
  const CString& GetAlarmText() const { return alarmText_; }
  int GetLevelFillEnd() const { return levelMeter_.fillEnd; }
  int GetShockFillEnd() const { return shockMeter_.fillEnd; }
  bool WarningShown() const { return warningShown_; }

 private:
  struct Meter {
    CString valueText;
    int fillEnd = 0;
  };
  void LayoutScales();
  // One meter: the alarm or caption and value, the frame, the scale and the fill up to
  // the value (none when hasValue is false).
  void DrawMeter(CDC* dc, Meter& meter, ValueUnitLabel& label, const CString& caption, const RECT& messageRect,
                 const RECT& bar, const AxeLabels& ticks, const Transform* toPixel, bool hasValue, double value);

  UltrasoundReading reading_;
  RECT levelMessageRect_{};
  RECT levelBar_{};
  AxeLabels levelTicks_;
  std::unique_ptr<Transform> levelToPixel_;
  ValueUnitLabel levelLabel_;
  RECT shockMessageRect_{};
  RECT shockBar_{};
  AxeLabels shockTicks_;
  std::unique_ptr<TransformLog1> shockLog_;
  std::unique_ptr<Transform> shockToPixel_;
  ValueUnitLabel shockLabel_;
  bool rangeSet_ = false;
  double minimum_ = 0.0;
  double maximum_ = 0.0;
  Meter levelMeter_;
  Meter shockMeter_;
  CString caption_;
  CString alarmText_;
  bool warningShown_ = false;
};
