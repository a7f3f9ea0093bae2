#pragma once
// The settings dialog of a ZEP project: the measurement setup rows of the graphs, with the
// type narrowed to the three kinds a ZEP project holds, and the project's own rows: the
// reference direction and the animation frequency (frequency response only) and the drawing
// scale of the deflections. Edits copies; the page takes both back after OK.

#include "controls/entry/TypedNumbers.h"
#include "dialogs/CGraphDialog.h"
#include "zep/ZepSettings.h"

namespace zep {

class ZepDialog : public CGraphDialog {
 public:
  enum Row : UINT { kReferenceRow = 194, kAnimationFrequencyRow = 195, kVibrationScaleRow = 196 };
  // A direction number as the model file writes it (at most six digits).
  static constexpr NumberLimits kReferenceLimits{0.0, 999999.0, true};
  // In hertz; the row shows and takes the configured frequency unit.
  static constexpr NumberLimits kAnimationFrequencyLimits{0.0, 100000.0, false, true};
  // The share of the model's size a full deflection is drawn with.
  static constexpr NumberLimits kVibrationScaleLimits{0.0, 1.0, false};

  // The setup goes to the graph rows with the boards' run-time state kept.
  void SetMeasurementSetup(const MeasurementSetup& setup, const ZepSettings& settings, bool keepBoards);
  const ZepSettings& GetSettings() const { return settings_; }

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void CheckValue(const CString& text, UINT rowId) override;
  bool UsesTextEditor(UINT rowId) override;

 private:
  bool IsFrequencyResponse() const;

  ZepSettings settings_;
};

}  // namespace zep
