/*
 * Turns the current menu entry into a running tool. FillMenu gives each text cell a Tool id,
 * Choose reads the id of the current cell, MakeTool builds the matching layer and RunTool shows it
 * in a modal dialog. A new tool needs its id, its cell and its case in MakeTool.
 */
#include "modules/calculator/CalculatorMenuDialog.h"

#include "controls/layout/AppearanceSetup.h"
#include "controls/lists/MyTextCell.h"
#include "modules/calculator/BearingsLayer.h"
#include "modules/calculator/BeltLayer.h"
#include "modules/calculator/CalculatorDialog.h"
#include "modules/calculator/GearLayer.h"
#include "modules/calculator/ScienCalculatorLayer.h"
#include "modules/calculator/UnitsLayer.h"
#include "modules/calculator/VibrationsLayer.h"
#include "settings/texts/TextsModules.h"

CalculatorMenuDialog::CalculatorMenuDialog(BearDtbReader* bearings) : bearings_(bearings) {}

CalculatorMenuDialog::~CalculatorMenuDialog() = default;

void CalculatorMenuDialog::FillMenu() {
  const TextsCalculator& t = g_TextsCalculator;
  // Half the page width for each column: the two groups stand side by side.
  box_.SetDefaultColumnWidth(CRect(PageArea).Width() / 2);
  box_.SetInsertPos(0, 0);
  box_.AddCell(new MyHeaderCell(t.CALCULATOR), 1, 1);
  box_.AddCell(new MyTextCell(t.StandardCalculator, kStandard, true), 1, 1);
  box_.AddCell(new MyTextCell(t.ScientificCalculator, kScientific, true), 1, 1);
  box_.AddCell(new MyTextCell(t.UnitsConverter, kUnits, true), 1, 1);
  box_.SetInsertPos(1, 0);
  box_.AddCell(new MyHeaderCell(t.VIBRATIONCALCULATOR), 1, 1);
  box_.AddCell(new MyTextCell(t.VibrationUnitsConverter, kVibration, true), 1, 1);
  box_.AddCell(new MyTextCell(t.BearingsCalculator, kBearings, true), 1, 1);
  box_.AddCell(new MyTextCell(t.BeltFrequencyCalculator, kBelt, true), 1, 1);
  box_.AddCell(new MyTextCell(t.GearboxCalculator, kGear, true), 1, 1);
  box_.AddSizeRule(1, -1, -1);
}

// Only the object is built here; its window comes with the dialog. An id without a case, such as
// 4, gives null, which RunTool accepts and ignores.
std::unique_ptr<CalculatorLayer> CalculatorMenuDialog::MakeTool(UINT id) const {
  switch (id) {
    case kStandard: return std::make_unique<StdCalculatorLayer>();
    case kScientific: return std::make_unique<ScienCalculatorLayer>();
    case kUnits: return std::make_unique<UnitsLayer>();
    case kVibration: return std::make_unique<VibrationsLayer>();
    case kBearings: return std::make_unique<BearingsLayer>(bearings_);
    case kBelt: return std::make_unique<BeltLayer>();
    case kGear: return std::make_unique<GearLayer>();
    default: return nullptr;
  }
}

void CalculatorMenuDialog::RunTool(std::unique_ptr<CalculatorLayer> tool) {
  if (!tool) return;
  {
    // The dialog holds a plain pointer to the tool, so the inner block ends the dialog first. Only
    // then is the tool's window destroyed, and the object itself goes with the unique_ptr on
    // return.
    CalculatorDialog dialog(tool.get());
    dialog.DoModal();
  }
  tool->DestroyWindow();
}

void CalculatorMenuDialog::Choose() {
  if (!box_.HasCurrent()) return;
  RunTool(MakeTool(box_.GetCurItemId()));
  // The tool's dialog put its keys in place of the menu's.
  SetKeys();
}
