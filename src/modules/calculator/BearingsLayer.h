#pragma once
// The bearing frequency calculator: a shaft speed and a rolling bearing (chosen by designation
// from the bearing database, or given by its geometry and the race that rotates) give the
// defect frequencies BPFO, BPFI, BSF, twice BSF and FTF.

#include "controls/draw/FileImage.h"
#include "controls/entry/smart/SelectEntry.h"
#include "files/MeasPlaceSetup.h"
#include "modules/calculator/CalculatorLayer.h"

class BearDtbReader;

class BearingsLayer : public CalculatorLayer {
 public:
  enum Result { kBpfo = 0, kBpfi = 1, kBsf = 2, kBsf2 = 3, kFtf = 4, kResults = 5 };

  // The database of the designation search (null: none; the search says so).
  explicit BearingsLayer(BearDtbReader* database = nullptr);
  ~BearingsLayer() override;

  void Recalculate();
  void ShowBearing();
  void ResetBearing(bool ask);
  bool ChooseBearing();
  void OnRaceChanged();

  const Bearing& GetBearing() const { return bearing_; }
  smart::ValueEntry<double>& Speed() { return speed_; }
  smart::ValueEntry<int>& Balls() { return balls_; }
  smart::ValueEntry<double>& BallDiameter() { return ballDiameter_; }
  smart::ValueEntry<double>& PitchDiameter() { return pitchDiameter_; }
  smart::ValueEntry<double>& ContactAngle() { return contactAngle_; }
  smart::ValueEntry<double>& ResultRow(int i) { return results_[i]; }
  smart::SelectEntry<unsigned char>& Race() { return race_; }
  smart::CustomEntry& Designation() { return designation_; }

 protected:
  int OnCreate(LPCREATESTRUCT create) override;

 private:
  class Chooser : public smart::CustomEntry::Checker {
   public:
    explicit Chooser(BearingsLayer* owner) : owner_(owner) {}
    bool Check() override { return owner_->ChooseBearing(); }

   private:
    BearingsLayer* owner_;
  };
  void ResetAsking() { ResetBearing(true); }

  BearDtbReader* database_;
  Bearing bearing_;
  smart::Display title_;
  smart::ValueEntry<double> speed_;
  smart::Display speedLabel_;
  smart::Display designationLabel_;
  smart::CustomEntry designation_;
  smart::Display raceLabel_;
  smart::SelectEntry<unsigned char> race_;
  smart::ValueEntry<int> balls_;
  smart::Display ballsLabel_;
  smart::ValueEntry<double> ballDiameter_, pitchDiameter_, contactAngle_;
  smart::Display ballDiameterLabel_, pitchDiameterLabel_, contactAngleLabel_;
  smart::ValueEntry<double> results_[kResults];
  smart::Display resultLabels_[kResults];
  FileImage picture_;
  smart::ImageBox pictureBox_;
  FtionVoid<BearingsLayer> ftRecalculate_, ftSpeedUnit_, ftShowBearing_, ftRace_, ftReset_;
  smart::FtionChange showBearingChange_, raceChange_;
  Chooser chooser_;
};
