#pragma once
// One channel's level as an analogue needle meter: a face picture, the channel caption,
// "Peak Level", a needle that follows the logarithm of the channel's voltage (16 meter
// units per decade, -48 at 12 uV) and rises at most 8 and falls at most 4 units per draw,
// and below the face the channel's alarm text.

#include "datamodel/records/ValueReadings.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class BitmapBuffer;
class CDC;

class ValueBar {
 public:
  static constexpr double kMinLevel = -50.0;
  static constexpr double kMaxLevel = 50.0;
  static constexpr double kRiseStep = 8.0;
  static constexpr double kFallStep = 4.0;

  ValueBar() = default;
  ~ValueBar() = default;

  // The caption "AC <n + 1>".
  void SetNumber(int n);
  void SetPosition(POINT point);
  // Null resets the meter; else the reading is copied and the needle keeps its state.
  void SetValue(const ValueWithText* v);
  void Reset();
  // Draws the face at the position and moves the needle one step towards the reading.
  void Draw(CDC* dc, BitmapBuffer* face);

  // The meter level of a voltage: -50 for no positive finite voltage.
  static double LevelOf(double volts);
  // The needle's far end for a face of that height with its top left corner at (x, y).
  static POINT NeedleEnd(double needle, int centreX, int faceBottom, int faceHeight);

  double GetNeedle() const { return needle_; }
  double GetPeak() const { return peak_; }
  const CString& GetCaption() const { return caption_; }
  int GetNumber() const { return number_; }
  const ValueWithText& GetValue() const { return value_; }
  // The alarm text shown below the face (empty without an alarm).
  CString GetAlarmText() const;

 private:
  // One step of the needle towards the level.
  void StepNeedle(double level);

  double needle_ = kMinLevel;
  double peak_ = kMinLevel;
  ValueWithText value_;
  int x_ = 0;
  int y_ = 0;
  CString caption_;
  int number_ = 0;
};
