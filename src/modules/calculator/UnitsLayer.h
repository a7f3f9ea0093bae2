#pragma once
// The units converter: a unit type, a value in the From unit and the same value in up to six
// other units; any result row can be typed into too, and a swap button exchanges a row's
// unit with the From unit. For every type the From unit and the six result units last used
// are kept in the file "units" of the data folder, read when the converter is made and
// written (through the safe save) when it goes.

#include <map>
#include <string>
#include <vector>

#include "controls/entry/smart/SelectEntry.h"
#include "modules/calculator/CalculatorLayer.h"

namespace Json {
class Value;
}

// The units of one unit type: the From unit and the result units in row order (the no-unit
// marker leaves its row empty).
struct UnitTypeUnits {
  m7100::Unit from;
  std::vector<m7100::Unit> to;
};

class UnitsLayer : public CalculatorLayer {
 public:
  static constexpr int kResultRows = 6;
  static constexpr int kDigits = 8;

  // Reads the file of the data folder (errors are shown, the defaults kept).
  UnitsLayer();
  // A file of its own (the tests').
  explicit UnitsLayer(std::wstring path);
  // Keeps the current units and writes the file.
  ~UnitsLayer() override;

  void UpdateUnits();
  void StoreCurrentUnits();
  void SwapUnits(int row);
  void LoadSettings(const Json::Value& object);
  void SettingsToJson(Json::Value& object) const;
  void SaveSettings();
  static std::map<int, UnitTypeUnits> BuildUnitTable();
  // Where the converter keeps its file: "units" in the data folder.
  static std::wstring DefaultPath();

  smart::SelectEntry<m7100::UnitQuantity>& TypeChoice() { return type_; }
  smart::ValueEntry<double>& From() { return from_; }
  smart::ValueEntry<double>& Result(int i) { return results_[i]; }
  smart::Button& SwapButton(int i) { return swaps_[i]; }
  const std::map<int, UnitTypeUnits>& GetTable() const { return table_; }
  int GetCurrentType() const { return currentType_; }

 protected:
  int OnCreate(LPCREATESTRUCT create) override;

 private:
  void Load();
  void OnTypeChanged();
  void RecalculateRows();
  void OnRowEdited(int row);
  template <int Row>
  void RowEdited() {
    OnRowEdited(Row);
  }
  template <int Row>
  void SwapButtonPressed() {
    SwapUnits(Row);
  }

  std::wstring path_;
  int currentType_ = 0;
  smart::Display title_;
  smart::SelectEntry<m7100::UnitQuantity> type_;
  smart::ValueEntry<double> from_;
  smart::Display fromLabel_;
  smart::ValueEntry<double> results_[kResultRows];
  smart::Display resultLabels_[kResultRows];
  smart::Button swaps_[kResultRows];
  std::vector<m7100::Unit> fromChoices_;
  std::vector<m7100::Unit> resultChoices_;
  std::map<int, UnitTypeUnits> table_;
  FtionVoid<UnitsLayer> ftTypeChanged_, ftFromChanged_, ftFromUnit_, ftResultUnit_;
  std::vector<FtionVoid<UnitsLayer>> ftRowEdited_;
  std::vector<FtionVoid<UnitsLayer>> ftSwap_;
  smart::FtionChange typeChange_;
  std::vector<smart::FtionChange> swapChanges_;
};

// Shows the source row's number in the target row, converted into the target's unit. A
// source that is no number, or that its checkers refuse, empties both rows; a conversion
// that is not possible empties the target.
void ConvertRowValue(smart::ValueEntry<double>& source, smart::ValueEntry<double>& target);
