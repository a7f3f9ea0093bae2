#pragma once
// The calculator's menu: the standard and scientific calculators and the units converter
// under "CALCULATOR", the vibration tools under "VIBRATION CALCULATOR". A chosen tool is built
// afresh, runs in its own calculator dialog and is gone when that closes; the menu stays.

#include <memory>

#include "controls/lists/MenuDialog.h"

class BearDtbReader;
class CalculatorLayer;

class CalculatorMenuDialog : public MenuDialog {
 public:
  // Entry ids (4 is not used).
  enum Tool { kStandard = 1, kScientific = 2, kUnits = 3, kVibration = 5, kBearings = 6, kBelt = 7, kGear = 8 };

  // The bearing database goes to the bearings calculator's search (null: none).
  explicit CalculatorMenuDialog(BearDtbReader* bearings = nullptr);
  ~CalculatorMenuDialog() override;

  void FillMenu() override;
  // Opens the tool of the current entry; the menu stays open.
  void Choose() override;
  // The tool of an id, not yet a window; null for an id without one.
  std::unique_ptr<CalculatorLayer> MakeTool(UINT id) const;
  // Runs one tool in its dialog and destroys it.
  static void RunTool(std::unique_ptr<CalculatorLayer> tool);

 private:
  BearDtbReader* bearings_;
};
