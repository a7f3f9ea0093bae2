#pragma once
// Where an orbit's sensor sits: a small circle with the sensor's label at the sensor's
// angle (degrees, 0 at the top, growing clockwise on screen) on a ring around the plot
// centre, and two curved arrows from one sensor toward the other.

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CDC;
class CPen;

class SensorMark {
 public:
  SensorMark() = default;
  SensorMark(const SensorMark&) = delete;
  SensorMark& operator=(const SensorMark&) = delete;

  // The pen is the theme's and must outlive the mark.
  void SetLabel(float angle, const CString& label, COLORREF colour, CPen* pen);
  void SetAngle(float angle);
  void Place(int radius, int centreX, int centreY);
  void DrawLabel(CDC* dc);
  // Two arcs with arrow heads on the ring, turning from this mark toward the other the
  // shorter way; none for marks less than 5 degrees apart.
  void DrawArrow(CDC* dc, const SensorMark& other);

  float GetAngle() const { return angle_; }
  int GetRadius() const { return radius_; }
  const RECT& GetLabelRect() const { return labelRect_; }
  POINT GetLabelCentre() const { return labelCentre_; }

 private:
  int centreX_ = 0;
  int centreY_ = 0;
  int radius_ = 1;
  float angle_ = 0.0f;
  CString label_;
  RECT labelRect_{};
  POINT labelCentre_{};
  COLORREF colour_ = 0;
  CPen* pen_ = nullptr;
};
