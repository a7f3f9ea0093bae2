/*
 * Converts a typed number between units of one quantity and remembers, for each type, which units
 * the rows showed. The constructor fills table_ with defaults and merges the saved file over them;
 * OnCreate builds the rows and UpdateUnits puts the current type's units into them. Edits of a
 * value or unit and the swap buttons end in ConvertRowValue, with the From row as the hub through
 * which each result is computed. The units on screen reach table_ only through StoreCurrentUnits,
 * so it has to run before currentType_ changes and before the table is saved.
 */
#include "modules/calculator/UnitsLayer.h"

#include <json/json.h>

#include <sstream>
#include <utility>

#include "calculator/TextNumbers.h"
#include "core/fs/AppPaths.h"
#include "core/fs/Paths.h"
#include "core/fs/SafeSave.h"
#include "core/fs/UtilsError.h"
#include "core/io/JsonLayer.h"
#include "settings/texts/TextsModules.h"
#include "texts/UnitTypeTexts.h"

namespace {

using m7100::Unit;

constexpr m7100::UnitQuantity kTypes[] = {
    m7100::QuantityLength,   m7100::QuantityVelocity, m7100::QuantityAcceleration, m7100::QuantityFrequency,
    m7100::QuantityMass,     m7100::QuantityTime,     m7100::QuantityPressure,     m7100::QuantityForce,
    m7100::QuantityPower,    m7100::QuantityAngle,    m7100::QuantityArea,         m7100::QuantityVolume,
    m7100::QuantityTorque,   m7100::QuantityUnbalance};
constexpr int kTypeCount = static_cast<int>(sizeof(kTypes) / sizeof(kTypes[0]));
constexpr m7100::UnitQuantity kFirstType = m7100::QuantityLength;
constexpr const wchar_t kSwapText[] = L"\u21C4";

const CString kReadError = L"Units Converter: Error while reading units";
const CString kWriteError = L"Units Converter: Error while writing units";

Unit U(std::uint32_t id, std::uint32_t prefix = m7100::kNoPrefix) { return Unit(id, prefix); }

}  // namespace

// The key is the type's number, the value its From unit and result units. Type 2, for example,
// starts with unit 2 at prefix 6 in the From row and unit 4 in the first result row; UpdateUnits
// leaves the other five rows without a unit.
std::map<int, UnitTypeUnits> UnitsLayer::BuildUnitTable() {
  return {
      {2, {U(2, 6), {U(4)}}},    {3, {U(5, 5), {U(6)}}},    {4, {U(7), {U(8)}}},     {5, {U(10), {U(27)}}},
      {6, {U(12, 5), {U(12)}}},  {7, {U(13), {U(14)}}},     {8, {U(18, 3), {U(26)}}}, {9, {U(19), {U(33)}}},
      {10, {U(20), {U(30)}}},    {11, {U(21), {U(108)}}},   {12, {U(22), {U(91)}}},   {13, {U(23, 5), {U(23)}}},
      {14, {U(31), {U(41)}}},    {16, {U(79), {U(86)}}},    {17, {U(55), {U(63)}}},   {18, {U(0), {U(18)}}},
      {19, {U(88), {U(90)}}},    {20, {U(99), {U(103)}}},
  };
}

std::wstring UnitsLayer::DefaultPath() { return JoinPath(AppPaths::Get().DataDir, L"units"); }

UnitsLayer::UnitsLayer() : UnitsLayer(DefaultPath()) {}

UnitsLayer::UnitsLayer(std::wstring path)
    : path_(std::move(path)),
      ftTypeChanged_(this, &UnitsLayer::OnTypeChanged, false),
      ftFromChanged_(this, &UnitsLayer::RecalculateRows, false),
      ftFromUnit_(this, &UnitsLayer::RecalculateRows, false),
      ftResultUnit_(this, &UnitsLayer::RecalculateRows, false),
      typeChange_(&ftTypeChanged_) {
  // OnCreate and the loop below hand out addresses of elements of these vectors, so none of them
  // may grow after the constructor.
  ftRowEdited_.reserve(kResultRows);
  ftSwap_.reserve(kResultRows);
  swapChanges_.reserve(kResultRows);
  // The row number is a template argument because the callbacks take no parameters: element 2 of
  // ftRowEdited_ calls RowEdited<2>, which calls OnRowEdited(2).
  [this]<std::size_t... I>(std::index_sequence<I...>) {
    (ftRowEdited_.emplace_back(this, &UnitsLayer::RowEdited<static_cast<int>(I)>, false), ...);
    (ftSwap_.emplace_back(this, &UnitsLayer::SwapButtonPressed<static_cast<int>(I)>, false), ...);
  }(std::make_index_sequence<kResultRows>());
  for (auto& swap : ftSwap_) swapChanges_.emplace_back(&swap);
  // The defaults must be in place first, because Load merges into the table and leaves alone the
  // types that the file does not name.
  table_ = BuildUnitTable();
  Load();
}

void UnitsLayer::Load() {
  // A file that cannot be read is kept aside as ".damaged" and said once; the defaults go on.
  std::string errors;
  // Lives outside the lambda so that the reason for a failed read is still known when the message
  // is built.
  int code = 0;
  const SafeLoadResult result = SafeLoadFile(path_, [&](const std::wstring& path) {
    Json::Value value;
    code = JsonLoadFile(path.c_str(), value, errors, true);
    // JSON that parses but is not an object at the top, such as an array, counts as a failed read
    // too.
    if (code == 0 && !value.isObject()) code = 27;
    if (code != 0) return false;
    try {
      LoadSettings(value);
    } catch (...) {
      // A member of the wrong type: what was merged before it stays.
    }
    return true;
  });
  if (result != SafeLoadResult::Failed) return;
  try {
    // A failure that left no code of its own gets 25, since ThrowIfError needs a nonzero code to
    // raise the error that is wrapped and shown.
    utils::ThrowIfError(code == 0 ? 25 : code);
  } catch (const utils::UtilsError& e) {
    utils::UtilsError::Wrap(kReadError, CString(), e).Show();
  }
}

void UnitsLayer::LoadSettings(const Json::Value& object) {
  for (const std::string& name : object.getMemberNames()) {
    std::istringstream stream(name);
    int type = 0;
    // The whole name must be a number: "12" is taken, while "12a" leaves a character unread and is
    // skipped.
    if (!(stream >> type) || !stream.eof()) continue;
    const Json::Value& member = object[name];
    if (!member.isObject()) continue;
    // Creates an entry if the type has none in the defaults, and such an entry is written back on
    // saving.
    UnitTypeUnits& entry = table_[type];
    const Json::Value& from = member["from"];
    if (from.isObject()) entry.from.ReadJson(from);
    const Json::Value& to = member["to"];
    // Null is let through because SettingsToJson writes it for an empty list. A missing "to" also
    // reads as null, so it empties the default result units, whereas a missing "from" keeps its
    // default.
    if (!to.isArray() && !to.isNull()) continue;
    entry.to.clear();
    for (const Json::Value& unit : to) {
      Unit read;
      if (unit.isObject()) read.ReadJson(unit);
      // An element that is not an object still adds a default unit, so the units after it keep
      // their row positions.
      entry.to.push_back(read);
    }
  }
}

void UnitsLayer::SettingsToJson(Json::Value& object) const {
  object = Json::Value(Json::objectValue);
  for (const auto& [type, units] : table_) {
    Json::Value& member = object[std::to_string(type)];
    member = Json::Value(Json::objectValue);
    units.from.WriteJson(member["from"]);
    Json::Value& to = member["to"];
    // The first append turns null into an array; with no units the member stays null, which
    // LoadSettings accepts.
    to = Json::Value(Json::nullValue);
    for (const Unit& unit : units.to) {
      Json::Value written(Json::objectValue);
      unit.WriteJson(written);
      to.append(written);
    }
  }
}

void UnitsLayer::SaveSettings() {
  Json::Value object;
  SettingsToJson(object);
  const int code = JsonSafeSaveFile(path_.c_str(), object);
  if (code == 0) return;
  try {
    utils::ThrowIfError(code);
  } catch (const utils::UtilsError& e) {
    utils::UtilsError::Wrap(kWriteError, CString(), e).Show();
  }
}

UnitsLayer::~UnitsLayer() {
  // The rows are read while they still exist. If the window was never created, currentType_ is 0
  // and the table is saved as it was loaded.
  StoreCurrentUnits();
  // An exception leaving a destructor would end the program, so a failed save must stop here.
  try {
    SaveSettings();
  } catch (...) {
  }
  // The window goes while the members that its handlers and child controls use are still alive.
  DestroyWindow();
}

int UnitsLayer::OnCreate(LPCREATESTRUCT create) {
  if (CalculatorLayer::OnCreate(create) == -1) return -1;
  const TextsCalculator& t = g_TextsCalculator;
  // Seven columns: From value and unit in 0 and 1, the swap button in 3, result value and unit in
  // 5 and 6.
  GridLayout grid(GridLines::MakeWeighted(100, 3, 3, {2, 1.5f, 0.5f, 1, 0.5f, 2, 1.5f}),
                  GridLines::MakeEven(97, 0, 0, 16));
  const smart::Style entry = EntryStyle();
  const smart::Style unit = UnitStyle();
  AddLabel(title_, grid.GetCellSpan(0, 0, 7, 1), t.UnitsConverter, DT_CENTER | DT_VCENTER);
  if (type_.Create(this, CRect(0, 0, 0, 0), unit, CString())) {
    Place(&type_, grid.GetCellSpan(0, 2, 4, 1));
    type_.SetOnChange(&typeChange_);
    type_.SetValues(kTypes, kTypeCount);
    type_.SetNameFunction(FormatUnitTypeName);
    type_.SetValue(kFirstType);
    type_.SetText(FormatUnitTypeName(kFirstType), false);
    type_.SetShowArrow(true);
    type_.SetCheckMark(true);
  }
  if (AddEntryRow(from_, this, grid.GetCell(0, 5), grid.GetCell(1, 5), entry, unit, m7100::kUnitUndefined, t.From,
                  &ftFromChanged_, &ftFromUnit_)) {
    AddLabel(fromLabel_, grid.GetCell(0, 4), t.From);
  }
  from_.SetDigits(kDigits);
  for (int i = 0; i < kResultRows; ++i) {
    const CString name = i == 0 ? t.To : CString();
    const int row = 5 + 2 * i;
    // Typing a value has a callback per row, because that row becomes the source. A change of unit
    // shares one callback, because the results are then recomputed from From whichever row it was.
    if (AddEntryRow(results_[i], this, grid.GetCell(5, row), grid.GetCell(6, row), entry, unit,
                    m7100::kUnitUndefined, name, &ftRowEdited_[static_cast<std::size_t>(i)], &ftResultUnit_)) {
      AddLabel(resultLabels_[i], grid.GetCell(5, row - 1), name);
    }
    results_[i].SetDigits(kDigits);
    smart::Style button = entry;
    button.textFormat = DT_CENTER | DT_VCENTER;
    if (swaps_[i].Create(this, CRect(0, 0, 0, 0), button, kSwapText)) {
      Place(&swaps_[i], grid.GetCell(3, row));
      swaps_[i].SetOnChange(&swapChanges_[static_cast<std::size_t>(i)]);
    }
  }
  // The rows were created without units, so this comes last, when all of them exist and type_ has
  // its first value.
  UpdateUnits();
  return 0;
}

void UnitsLayer::UpdateUnits() {
  from_.Clear();
  for (auto& row : results_) row.Clear();
  // Must precede the change of currentType_ and the emptying of the choices; otherwise the old
  // type's units would be filed under the new type or lost.
  StoreCurrentUnits();
  // The choices are withdrawn before the two vectors are refilled, so no row can refer to their
  // former contents.
  from_.SetUnitChoices(nullptr, 0);
  for (auto& row : results_) row.SetUnitChoices(nullptr, 0);
  currentType_ = type_.GetValue();
  fromChoices_.clear();
  m7100::ListUnitsOfQuantity(fromChoices_, currentType_, m7100::SystemBoth);
  if (fromChoices_.empty()) return;
  resultChoices_ = fromChoices_;
  // Only result rows may be set to no unit; From always needs one to convert.
  resultChoices_.push_back(m7100::kUnitUndefined);
  from_.SetUnitChoices(fromChoices_.data(), static_cast<int>(fromChoices_.size()));
  for (auto& row : results_) row.SetUnitChoices(resultChoices_.data(), static_cast<int>(resultChoices_.size()));
  UnitTypeUnits& entry = table_[currentType_];
  from_.SetUnit(entry.from);
  for (int i = 0; i < kResultRows; ++i) {
    const bool listed = i < static_cast<int>(entry.to.size());
    results_[i].SetUnit(listed ? entry.to[static_cast<std::size_t>(i)] : m7100::kUnitUndefined);
  }
}

void UnitsLayer::StoreCurrentUnits() {
  // Zero means that no type has been shown yet, so the rows hold nothing worth keeping.
  if (currentType_ == 0) return;
  UnitTypeUnits& entry = table_[currentType_];
  entry.from = from_.GetUnit();
  entry.to.clear();
  // Rows without a unit are stored as well, so a gap between two used rows comes back in the same
  // place.
  for (auto& row : results_) entry.to.push_back(row.GetUnit());
}

void UnitsLayer::OnTypeChanged() {
  UpdateUnits();
  AlignDisplays();
}

void UnitsLayer::RecalculateRows() {
  for (auto& row : results_) ConvertRowValue(from_, row);
  AlignDisplays();
}

// Works in two steps: the edited row sets From, then From sets the other rows. The edited row is
// skipped in the second step so that the text being typed is not overwritten by its own converted
// value.
void UnitsLayer::OnRowEdited(int row) {
  ConvertRowValue(results_[row], from_);
  for (int j = 0; j < kResultRows; ++j)
    if (j != row) ConvertRowValue(from_, results_[j]);
  AlignDisplays();
}

// Exchanges the two units and then recomputes all result rows, including the swapped one, from the
// From row.
void UnitsLayer::SwapUnits(int row) {
  if (row < 0 || row >= kResultRows) return;
  const Unit from = from_.GetUnit();
  from_.SetUnit(results_[row].GetUnit());
  results_[row].SetUnit(from);
  for (auto& result : results_) ConvertRowValue(from_, result);
  AlignDisplays();
}

void ConvertRowValue(smart::ValueEntry<double>& source, smart::ValueEntry<double>& target) {
  double value = 0;
  try {
    value = source.GetValue(m7100::kUnitUndefined, true);
  } catch (...) {
    source.Clear();
    target.Clear();
    return;
  }
  try {
    // Thrown only to reach the handler below: a missing unit on either side empties the target and
    // leaves the source as typed.
    if (target.GetUnit().IsNone() || source.GetUnit().IsNone()) throw std::runtime_error("no unit");
    target.SetValue(value, source.GetUnit());
  } catch (...) {
    target.Clear();
  }
}
