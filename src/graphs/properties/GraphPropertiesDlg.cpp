/*
 * Handles the choices and typed values of a graph's properties dialog. SetGraph loads the
 * settings, cursors and axes; FillChoices builds the list for a row; OnChoice stores a picked
 * entry and CheckValue a typed one. Both work on settings_ and the cursor members, converting
 * displayed values to stored ones or to indexes through the axes' inverse transforms. Row ids from
 * kTable upwards stand for positions in the table and are handled apart from the named rows.
 */
#include "graphs/properties/GraphPropertiesDlg.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "buffers/DataBuffer.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/entry/TypedNumbers.h"
#include "controls/lists/ParamRows.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/units/Unit.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SpecSettings.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMessages.h"
#include "texts/UnitTexts.h"
#include "texts/ValidationMessages.h"

namespace {
const TextsGraphPropertiesDlg& GP = g_TextsGraphPropertiesDlg;
// Value of the "off" entry in the table rows; FillChoices adds it as 64 bits and OnChoice compares
// it at that width.
constexpr std::uint32_t kPositionOff = 0xFFFFFFFFu;

// The graph units offered besides the measurement's own: (unit id, prefix).
constexpr std::uint32_t kGraphUnits[][2] = {{14, 4}, {13, 4}, {24, 4}, {25, 4}, {8, 4},  {7, 4},  {5, 5},  {5, 4},
                                            {6, 4},  {2, 6},  {2, 5},  {4, 4},  {10, 4}, {27, 4}, {11, 4}, {21, 4},
                                            {20, 4}, {22, 4}, {23, 5}, {23, 4}, {12, 5}, {12, 4}};

// Negative values are mirrored, so -2.5 gives -3 where floor(x + 0.5) alone would give -2. Results
// beyond the int range are pinned to its ends before the cast, infinities included; NaN passes
// both tests and must be ruled out by the caller.
int RoundHalfAway(double value) {
  const double rounded = value < 0.0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5);
  if (rounded >= INT32_MAX) return INT32_MAX;
  if (rounded <= INT32_MIN) return INT32_MIN;
  return static_cast<int>(rounded);
}

template <class T>
T ChosenValue(const ModalParamDlg& dialog) {
  T value{};
  const ModalParamSubmenu* menu = dialog.GetSubmenu();
  const BYTE* bytes = menu ? menu->GetCurrentEditBuffer() : nullptr;
  // A buffer implies a submenu, so the size query has a valid pointer. Without a buffer, or with
  // an item smaller than T, the zero value is returned.
  if (bytes && menu->GetItemValueSize(menu->GetCurIndex()) >= sizeof value) std::memcpy(&value, bytes, sizeof value);
  return value;
}
}  // namespace

GraphPropertiesDlg::GraphPropertiesDlg() = default;
GraphPropertiesDlg::~GraphPropertiesDlg() = default;

// Falls back to a default definition, so the type queries work without a buffer too.
const MeasDef& GraphPropertiesDlg::Def() const { return buffer_ ? buffer_->GetMeasDef() : MeasDef::Default(); }
MeasType GraphPropertiesDlg::OwnType() const { return Def().type; }
MeasType GraphPropertiesDlg::EffectiveType() const { return Def().GetEffectiveMeasType(); }
bool GraphPropertiesDlg::IsTwoSided() const { return Def().IsFullSpectrum(); }

// Cursor indexes and unit texts are taken over by value, but the axes and the band lists are kept
// as pointers and must outlive their use by the dialog.
void GraphPropertiesDlg::SetGraph(m7100::DataBuffer* buffer, bool statisticsPossible, const int* cursorIndex,
                                  int firstIndex, int lastIndex, int cursorWidth, int indexRangeLength,
                                  const wchar_t* indexUnitText, const Axe* signalAxis,
                                  const std::vector<double>* bandFrequencies, const std::vector<CString>* bandLabels,
                                  const int* secondCursorIndex, int secondFirstIndex, int secondLastIndex,
                                  const wchar_t* secondUnitText, const Axe* timeSignalAxis, bool recordMode,
                                  bool measuredCurve, bool runUp) {
  buffer_ = buffer;
  settings_ = buffer ? buffer->GetItem().node.measurement.evalSettings : MeasEvalSettings();
  statisticsPossible_ = statisticsPossible;
  cursor_ = cursorIndex ? *cursorIndex : 0;
  first_ = firstIndex;
  last_ = lastIndex;
  spacing_ = std::max(cursorWidth, 0);
  rangeLength_ = indexRangeLength;
  indexUnit_ = indexUnitText ? CString(indexUnitText) : CString();
  signalAxis_ = signalAxis;
  // An empty list counts as none, which lets BandIndexOf rely on at least one centre.
  bands_ = bandFrequencies && !bandFrequencies->empty() ? bandFrequencies : nullptr;
  bandLabels_ = bandLabels;
  secondCursor_ = secondCursorIndex ? *secondCursorIndex : 0;
  secondFirst_ = secondFirstIndex;
  secondLast_ = secondLastIndex;
  secondUnit_ = secondUnitText ? CString(secondUnitText) : CString();
  timeAxis_ = timeSignalAxis;
  recordMode_ = recordMode;
  maxAllowed_ = measuredCurve;
  continuous_ = runUp;
  // A value or binary measurement has no accumulated maximum to scale to.
  if (!maxAllowed_ && settings_.GetScaleMode() == 0) settings_.SetScaleMode(1);
}

// ---- Choices

void GraphPropertiesDlg::FillChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  if (rowId >= kTable) {
    AddChoice(menu, g_TextsCommon.Off, std::uint64_t{kPositionOff});
    AddUserChoice(menu);
    return;
  }
  if (rowId == kGraphUnit) {
    const MeasDef& def = Def();
    const int system = GetInstrumentGlobals().unitsType;  // 2 "both" offers the units of either system
    // Images get a list of their own, without prefixes and without the "same as measurement"
    // entry.
    if (EffectiveType() == kMeasImage) {
      for (std::uint32_t id : {10u, 27u, 11u}) {
        const m7100::Unit unit(id, m7100::kNoPrefix);
        AddChoice(menu, FormatUnit(&unit), unit);
      }
      return;
    }
    // A default-constructed unit stands for "same as the measurement".
    AddChoice(menu, GP.sameAsMeas, m7100::Unit());
    const m7100::Unit* own = def.GetValueUnit();
    for (const auto& entry : kGraphUnits) {
      const m7100::Unit unit(entry[0], entry[1]);
      // Units must belong to the chosen system and be compatible with the measurement's own.
      // Without an own unit there is nothing to compare with, and the list keeps its first entry
      // alone.
      if (!unit.IsInSystem(system) || !own) continue;
      if (!m7100::AreUnitsCompatible(own, &unit, def.AllowsIntegratedUnit(), false)) continue;
      AddChoice(menu, FormatUnit(&unit), unit);
    }
    return;
  }
  // Order marks share the choices of the orders table, while the test for a user entry still goes
  // by the row itself.
  const UINT choicesOf = rowId == kOrderMark ? kOrdersTable : rowId;
  for (const Choice& choice : ChoicesOf(choicesOf)) AddChoice(menu, choice.text, choice.value, choice.enabled);
  if (HasUserChoice(rowId) && !ChoicesOf(choicesOf).empty()) AddUserChoice(menu);
}

void GraphPropertiesDlg::OnChoice() {
  const UINT id = GetCurItemId();
  if (id >= kTable) {
    // "off" ends the list at this position.
    std::vector<std::uint32_t> positions = settings_.GetTablePositions();
    // With positions {5, 9, 12}, "off" at position 1 leaves {5}; "off" at or beyond the end
    // changes nothing.
    const std::size_t at = id - kTable;
    if (ChosenValue<std::uint64_t>(*this) == kPositionOff && at < positions.size()) positions.resize(at);
    settings_.SetTablePositions(std::move(positions));
    return;
  }
  // Has to run before graphUnit_ and shadow_ are read below, so that they hold the new choice.
  TakeChoiceValue();
  if (id == kGraphUnit) {
    settings_.SetGraphUnit(graphUnit_);
    return;
  }
  if (id == kOrderMark) {
    // The item's tag is the order number, and each order has its own shadow slot counted from
    // kOrderMarkShadow.
    const int order = static_cast<int>(GetItemTag(GetCurIndex()));
    settings_.SetOrderUse(order, static_cast<std::uint8_t>(shadow_[kOrderMarkShadow + static_cast<UINT>(order)]));
    return;
  }
  const std::uint64_t value = shadow_[id];
  Set(id, value);
  // Switching something off displaces nothing; the exclusions below apply to values other than 0.
  if (value == 0) return;
  // Peaks list and synch table share the place beside the graph.
  if (id == kPeaksList) settings_.SetSynchTable(0);
  if (id == kSynchTable) settings_.SetPeaksList(0);
  // One kind of period marks at a time.
  if (id >= kSpeedPeriod && id <= kSpeedPeriod + 4) {
    // The reset can take away the value stored above, so it is set once more afterwards. The range
    // test relies on the five period rows having consecutive ids.
    settings_.ResetViewState();
    Set(id, value);
  }
}

// ---- Typed values

CString GraphPropertiesDlg::GetEditTitle() { return ModalParamDlg::GetEditTitle(); }

// The two scale rows show their text as ScaleValueText gives it; the rest use the base dialog's
// text.
CString GraphPropertiesDlg::GetEditText() {
  const UINT id = GetCurItemId();
  if (id == kScale || id == kSpectrumScale) return ScaleValueText(id, true);
  return ModalParamDlg::GetEditText();
}

// Needs ascending centres. With 100, 125 and 160, a typed 112.5 is equally far from the first two
// and gives index 0; values outside the list go to its nearest end.
int GraphPropertiesDlg::BandIndexOf(double value) const {
  const std::vector<double>& bands = *bands_;
  const auto above = std::lower_bound(bands.begin(), bands.end(), value);
  if (above == bands.begin()) return 0;
  if (above == bands.end()) return static_cast<int>(bands.size()) - 1;
  const int upper = static_cast<int>(above - bands.begin());
  if (*above == value) return upper;
  // Between two centres: the nearer, the lower on a tie.
  return value - bands[upper - 1] <= *above - value ? upper - 1 : upper;
}

// Turns a typed abscissa value into an index, by the band centres if there are any, else by
// inverting the signal axis. On false index is untouched, so callers keep their old position.
bool GraphPropertiesDlg::IndexOfValue(double value, int& index) const {
  if (bands_) {
    index = BandIndexOf(value);
  } else if (const Transform* chain = signalAxis_ ? signalAxis_->GetValueChain() : nullptr) {
    const double raw = chain->ApplyInverse(value);
    if (!std::isfinite(raw) || std::fabs(raw) >= 1e300) return false;
    index = RoundHalfAway(raw);
  } else {
    return false;
  }
  // std::clamp needs its lower limit not above the upper one; with last_ below first_ the result
  // is first_.
  index = std::clamp(index, first_, std::max(first_, last_));
  return true;
}

// Needs both the row's entry in scaleReading_ and a dB ordinate, axis kind 2. A row without an
// entry is read as linear.
bool GraphPropertiesDlg::ScaleInDb(UINT id) const {
  const auto it = scaleReading_.find(id);
  return it != scaleReading_.end() && it->second.second && settings_.GetAxisKindY() == 2;
}

bool GraphPropertiesDlg::ScaleByDetection(UINT id) const {
  const auto it = scaleReading_.find(id);
  return it != scaleReading_.end() && it->second.first;
}

// Converts a typed limit to the stored linear value and puts it in the place belonging to the row;
// ids other than kXMin and kXMax set the scale.
void GraphPropertiesDlg::TypeScale(UINT id, double value) {
  const MeasDef& def = Def();
  double stored = value;
  if (ScaleInDb(id)) {
    const m7100::Unit* unit = def.GetValueUnit();
    // Typing 40 dB stores 100 times the unit's reference, or plain 100 without a unit.
    stored = std::pow(10.0, value / 20.0) * (unit ? unit->GetDbReference() : 1.0);
  } else {
    // Only the ends of a density of a dc measurement may lie below zero.
    const bool signedEnd = (id == kXMin || id == kXMax) && def.type == kMeasDensity && def.innerType == kMeasDc;
    if (!signedEnd) stored = std::fabs(stored);
    if (ScaleByDetection(id)) {
      const int mode = PickValidMode(GetSpecSettings().detect, static_cast<int>(settings_.amplitudeMode));
      stored *= AmplitudeModeFactor(mode, 3);
    }
  }
  // A linear 0 gives mode 0 and leaves the earlier stored limit as it was. A typed 0 dB is
  // different: it becomes the reference itself, which is a fixed limit in mode 2.
  const std::uint32_t mode = stored == 0.0 ? 0 : 2;
  if (id == kXMin) {
    settings_.SetXMinMode(mode);
    if (mode) settings_.SetXMin(stored);
  } else if (id == kXMax) {
    settings_.SetXMaxMode(mode);
    if (mode) settings_.SetXMax(stored);
  } else {
    settings_.SetScaleMode(mode);
    if (mode) settings_.SetUserScale(stored);
  }
}

// Each row converts the number in its own way. Input that gives no usable index leaves the cursors
// and table positions unchanged, without a message.
void GraphPropertiesDlg::CheckValue(const CString& text, UINT rowId) {
  double value = 0.0;
  // Text without a number must not read as 0, which would switch a scale to "max".
  if (!TryParseDouble(value, text)) {
    CString label = GetCurText();
    label.TrimLeft();
    ShowInvalidValue(label, text);
    return;
  }
  int index = 0;
  switch (rowId) {
    case kScale:
    case kXMin:
    case kXMax:
      TypeScale(rowId, value);
      return;
    case kSpectrumScale: {
      const Transform* chain = workingY_.GetValueChain();
      // The typed value is in the ordinate's displayed units, so it goes back through that axis's
      // transform; DBL_MAX is passed on unconverted.
      const double stored = value == DBL_MAX || !chain ? value : chain->ApplyInverse(value);
      // The mode follows the typed number and not the converted one, since the transform need not
      // map 0 to 0.
      settings_.SetScaleMode(value == 0.0 ? 0 : 2);
      if (value != 0.0) settings_.SetUserScale(stored);
      return;
    }
    case kDbRange:
      // A range of 0 dB has no extent and is refused. The sign is dropped, so -80 counts as 80.
      if (value == 0.0) {
        ShowMessage(g_TextsMessages.Error, FormatInvalidValue(GP.RangeDb, text));
        return;
      }
      settings_.SetDbRange(std::fabs(value));
      return;
    case kCursor:
      if (IndexOfValue(value, index)) cursor_ = index;
      return;
    case kSecondCursor:
      // The second cursor goes by the time axis and its own limits; the band centres play no part.
      if (const Transform* chain = timeAxis_ ? timeAxis_->GetValueChain() : nullptr) {
        const double raw = chain->ApplyInverse(value);
        if (std::isfinite(raw)) secondCursor_ = std::clamp(RoundHalfAway(raw), secondFirst_, std::max(secondFirst_, secondLast_));
      }
      return;
    case kSpacing:
      if (const Transform* chain = signalAxis_ ? signalAxis_->GetValueChain() : nullptr) {
        // The difference cancels the axis offset and leaves the distance between two indexes. If
        // Apply gives 10 at 0 and 12.5 at 1, a typed spacing of 10 becomes 4 indexes. The result
        // is at least 1, even for a typed 0.
        const double step = chain->Apply(1.0) - chain->Apply(0.0);
        if (step != 0.0 && std::isfinite(step)) {
          spacing_ = std::clamp(RoundHalfAway(std::fabs(value) / std::fabs(step)), 1, std::max(1, rangeLength_));
        }
      }
      return;
    default:
      break;
  }
  if (rowId >= kTable && IndexOfValue(value, index)) {
    std::vector<std::uint32_t> positions = settings_.GetTablePositions();
    const std::size_t at = rowId - kTable;
    // Positions skipped on the way are filled with index 0: typing into position 3 of {5} gives
    // {5, 0, 0, index}.
    if (at >= positions.size()) positions.resize(at + 1, 0);
    positions[at] = static_cast<std::uint32_t>(index);
    settings_.SetTablePositions(std::move(positions));
  }
}
