#pragma once
// The belt calculator for a drive of two sheaves: from the speed of one sheave and both
// diameters the speed of the other; from the centre distance the length of an open belt (or
// the length as given); from speed, diameter and length the belt frequency. The speed and the
// length edited last count as given.

#include "controls/draw/FileImage.h"
#include "modules/calculator/CalculatorLayer.h"

class BeltLayer : public CalculatorLayer {
 public:
  // The rows: A driving and B driven sheave speed, C driving and D driven sheave diameter,
  // E belt length, F sheave centres distance, G belt frequency.
  enum Row { kA = 0, kB, kC, kD, kE, kF, kG, kRows };

  BeltLayer();
  ~BeltLayer() override;

  void Recalculate();
  smart::ValueEntry<double>& RowAt(int row) { return rows_[row]; }
  int GetSpeedDirection() const { return speedDirection_; }
  int GetLengthDirection() const { return lengthDirection_; }

 protected:
  int OnCreate(LPCREATESTRUCT create) override;

 private:
  void EditedA();
  void EditedB();
  void EditedE();
  void EditedF();
  void SpeedUnitOfA() { SpreadUnit(kA, speedRows_); }
  void SpeedUnitOfB() { SpreadUnit(kB, speedRows_); }
  void LengthUnitOfC() { SpreadUnit(kC, lengthRows_); }
  void LengthUnitOfD() { SpreadUnit(kD, lengthRows_); }
  void LengthUnitOfE() { SpreadUnit(kE, lengthRows_); }
  void LengthUnitOfF() { SpreadUnit(kF, lengthRows_); }
  // Every row of the group whose value is empty takes the changed row's unit; recalculates.
  void SpreadUnit(int changed, const std::vector<int>& group);
  // The row's number, checked, in the unit (as typed for the no-unit marker); false when it
  // is missing or refused.
  bool Read(int row, const m7100::Unit& unit, double& value);

  smart::Display title_;
  smart::ValueEntry<double> rows_[kRows];
  smart::Display labels_[kRows];
  smart::Display or_[3];
  FileImage picture_;
  smart::ImageBox pictureBox_;
  int speedDirection_ = 0;
  int lengthDirection_ = 1;
  std::vector<int> speedRows_;
  std::vector<int> lengthRows_;
  FtionVoid<BeltLayer> ftEditedA_, ftEditedB_, ftEditedC_, ftEditedD_, ftEditedE_, ftEditedF_;
  FtionVoid<BeltLayer> ftUnitA_, ftUnitB_, ftUnitC_, ftUnitD_, ftUnitE_, ftUnitF_;
};
