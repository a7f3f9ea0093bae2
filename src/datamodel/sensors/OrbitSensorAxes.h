#pragma once
// The geometry of two displacement sensors of a shaft: their mounting angles (degrees),
// the angles' sines and cosines and the sine of their difference. The shaft position
// follows from two gaps only when the sensors are at least 30 degrees from collinear.

class OrbitSensorAxes {
 public:
  // Stores two valid angles (-360..360) with their geometry; the answer is whether they
  // are at least 30 degrees from collinear. The stored pair is answered without being
  // computed again. An invalid angle clears the difference, keeps the stored angles and
  // answers false.
  bool SetAngles(float first, float second);
  // The sensors are far enough from collinear for a position.
  bool CanLocate() const;
  // The shaft position from the gaps of the first and second sensor; false, with both
  // coordinates no value, when a gap is no value or the sensors cannot locate.
  bool Locate(double gap1, double gap2, double& x, double& y) const;

  double GetSinDifference() const { return sinDifference_; }

 private:
  double first_ = 0.0;
  double second_ = 0.0;
  double sin1_ = 0.0;
  double cos1_ = 1.0;
  double sin2_ = 0.0;
  double cos2_ = 1.0;
  double sinDifference_ = 0.0;
  bool stale_ = false;  // the difference was cleared by an invalid pair
};
