#pragma once
// The vibration units converter: one amplitude typed in any of fourteen units of
// acceleration, velocity and displacement (metric and imperial) shown in all the others at
// the vibration frequency typed as a speed (RPM) or a frequency (Hz).

#include "modules/calculator/CalculatorLayer.h"

class VibrationsLayer : public CalculatorLayer {
 public:
  static constexpr int kAmplitudes = 14;

  VibrationsLayer();
  ~VibrationsLayer() override;

  // Makes the row the source and converts it into every other amplitude row; nothing for an
  // index outside the rows.
  void ConvertFromSource(int index);

  smart::ValueEntry<double>& Frequency(int i) { return frequency_[i]; }
  smart::ValueEntry<double>& Amplitude(int i) { return amplitudes_[i]; }
  int GetSourceIndex() const { return source_; }

 protected:
  int OnCreate(LPCREATESTRUCT create) override;

 private:
  void RpmEdited();
  void HzEdited();
  template <int Index>
  void AmplitudeEdited() {
    ConvertFromSource(Index);
  }

  smart::Display title_, speedLabel_, or_, quantityLabels_[3], systemLabels_[2];
  smart::ValueEntry<double> frequency_[2];
  smart::ValueEntry<double> amplitudes_[kAmplitudes];
  int source_ = -1;
  FtionVoid<VibrationsLayer> ftRpm_, ftHz_;
  std::vector<FtionVoid<VibrationsLayer>> ftAmplitudes_;
};

// Shows the source row's amplitude in the target row at the frequency of the frequency row;
// without a frequency a plain unit conversion (ConvertRowValue).
void ConvertAmplitudeRow(smart::ValueEntry<double>& source, smart::ValueEntry<double>& frequency,
                         smart::ValueEntry<double>& target);
