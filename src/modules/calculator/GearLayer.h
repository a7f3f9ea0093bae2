#pragma once
// The gearbox calculator: up to four stages in series; from the input speed and the teeth of
// the driving and the driven gear of each stage, the stage's gear mesh frequency and output
// speed, the output speed of a stage feeding the next.

#include "controls/draw/FileImage.h"
#include "modules/calculator/CalculatorLayer.h"

class GearLayer : public CalculatorLayer {
 public:
  static constexpr int kStages = 4;

  GearLayer();
  ~GearLayer() override;

  // Computes one stage; asking opens a teeth row's editor once when its text is no number.
  void Recalculate(int stage, bool askDriving, bool askDriven);

  smart::ValueEntry<double>& Speed() { return speed_; }
  smart::ValueEntry<int>& DrivingTeeth(int stage) { return driving_[stage]; }
  smart::ValueEntry<int>& DrivenTeeth(int stage) { return driven_[stage]; }
  smart::ValueEntry<double>& MeshFrequency(int stage) { return mesh_[stage]; }
  smart::ValueEntry<double>& OutputSpeed(int stage) { return output_[stage]; }

 protected:
  int OnCreate(LPCREATESTRUCT create) override;

 private:
  void SpeedChanged();
  template <int Stage>
  void DrivingChanged() {
    StageChanged(Stage, false, true);
  }
  template <int Stage>
  void DrivenChanged() {
    StageChanged(Stage, true, false);
  }
  void StageChanged(int stage, bool askDriving, bool askDriven);
  int ReadTeeth(smart::ValueEntry<int>& row, bool ask);

  smart::Display title_;
  smart::ValueEntry<double> speed_;
  smart::Display speedLabel_;
  smart::Display headers_[3];
  smart::Display stageLabels_[kStages];
  smart::ValueEntry<int> driving_[kStages];
  smart::Display slashes_[kStages];
  smart::ValueEntry<int> driven_[kStages];
  smart::ValueEntry<double> mesh_[kStages];
  smart::ValueEntry<double> output_[kStages];
  FileImage picture_;
  smart::ImageBox pictureBox_;
  double stageSpeeds_[kStages + 1] = {};
  FtionVoid<GearLayer> ftSpeed_, ftSpeedUnit_;
  FtionVoid<GearLayer> ftDriving_[kStages];
  FtionVoid<GearLayer> ftDriven_[kStages];
};
