// The three change paths of the measurement setup dialog: the choices of a row, what a taken
// choice changes, and the check of a typed value. Each ends in the validation of the whole
// definition.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "boards/Instrument.h"
#include "boards/InstrumentSettings.h"
#include "controls/dialogs/MessageBoxes.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/measdef/SampleRates.h"
#include "datamodel/units/Unit.h"
#include "dialogs/CGraphDialog.h"
#include "controls/lists/ParamRows.h"
#include "controls/entry/TypedNumbers.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMessages.h"
#include "texts/ChannelTexts.h"
#include "texts/DateTexts.h"
#include "texts/EnumTexts.h"
#include "texts/FrequencyTexts.h"
#include "texts/MeasDescription.h"
#include "texts/MeasNames.h"
#include "texts/NumberTexts.h"
#include "texts/SettingLabels.h"
#include "texts/SettingStatusTexts.h"
#include "texts/UnitTexts.h"
#include "texts/ValidationMessages.h"
#include "texts/ValueFormatters.h"

namespace {
const TextsMeasDlg& MD = g_TextsMeasDlg;

// Choices appear in the order of this table, not in numeric order. A type the instrument does not
// allow is skipped when the list is filled, so an entry here is an offer and not a promise.
constexpr MeasType kOfferedTypes[] = {23, 1, 4, 2, 13, 14, 12, 10, 3, 28, 6, 7, 9, 29,
                                      24, 15, 11, 19, 20, 21, 16, 17, 33, 22, 27, 25};
constexpr MeasType kOctaveTypes[] = {19, 20, 21};
constexpr MeasType kDensityInnerTypes[] = {1, 6, 12, 15, 17, 20, 21, 26};
constexpr MeasType kMinMaxInnerTypes[] = {4, 9, 13, 29};
constexpr float kSamplingFrequencies[] = {196608, 65536, 32768, 16384, 8192, 4096, 2048, 1024, 512, 256, 128, 64};
constexpr float kOrderChoices[] = {0.2f, 0.25f, 0.333333f, 0.5f, 1, 2, 3, 4, 5};
// The unit list of the Unit row as (unit id, prefix): RPM, Hz, CPM, CPS, g, m/s², mm/s, m/s,
// ips, µm, mm, mil, °C, °F, K, N, Pa, W, mA, A, mV, V.
constexpr std::uint32_t kUnitList[][2] = {{14, 4}, {13, 4}, {24, 4}, {25, 4}, {8, 4},  {7, 4},  {5, 5}, {5, 4},
                                          {6, 4},  {2, 6},  {2, 5},  {4, 4},  {10, 4}, {27, 4}, {11, 4}, {21, 4},
                                          {20, 4}, {22, 4}, {23, 5}, {23, 4}, {12, 5}, {12, 4}};

// The configured units type is itself a unit system: 0 metric, 1 imperial, 2 both (every unit offered;
// the defaults of a new type stay metric unless it is 1).
int UnitSystem() { return GetInstrumentGlobals().unitsType; }

// The smallest channel number that is neither a nor b.
std::uint8_t LowestOther(int a, int b) {
  // The arguments are compared as int, so -1 can be passed for "no second channel" and matches
  // nothing. With two numbers to avoid, the loop steps at most twice: 0 and 1 give 2, 0 and -1
  // give 1, 3 and 5 give 0.
  std::uint8_t n = 0;
  while (n == a || n == b) ++n;
  return n;
}

CString FrequencyChoiceText(float hz) { return FormatFreqPtrOrNone(&hz, false); }

// A taken choice's value bytes, read as the row's type.
template <class T>
T ChosenValue(const ModalParamDlg& dialog) {
  // Starts as zero, and zero is what the caller gets when there is no submenu, no value buffer, or
  // an item with fewer bytes than T. The bytes are copied rather than cast because the buffer need
  // not be aligned for T.
  T value{};
  const ModalParamSubmenu* menu = dialog.GetSubmenu();
  const BYTE* bytes = menu ? menu->GetCurrentEditBuffer() : nullptr;
  if (bytes && menu->GetItemValueSize(menu->GetCurIndex()) >= sizeof value) std::memcpy(&value, bytes, sizeof value);
  return value;
}
}  // namespace

// ---- Choices

void CGraphDialog::AddTypedChoiceIf(bool typed) {
  // Adds the entry through which a value outside the list can be typed. A row that offers it needs
  // a case in CheckTypedRow, or the typed text would be accepted without changing anything.
  if (typed) AddUserChoice(*GetSubmenu());
}

// Serves both type rows. The outer row lists what can be measured, the inner row what a density or
// min/max measurement can be built on, and both pass through the same instrument filter.
void CGraphDialog::FillTypeChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  Instrument& instrument = GetInstrument();
  auto add = [&](MeasType type) {
    if (instrument.IsMeasTypeAllowed(type)) AddChoice(menu, FormatMeasTypeNameOf(&type), type);
  };
  // The inner list depends on the outer type, so def.type is read here and not the effective type.
  // An outer type other than these two leaves the list empty. The return keeps the octave
  // restriction below to the outer row.
  if (rowId == kMeasParamInnerType) {
    if (Def().type == kMeasDensity) for (MeasType t : kDensityInnerTypes) add(t);
    if (Def().type == kMeasMinMax) for (MeasType t : kMinMaxInnerTypes) add(t);
    return;
  }
  if (octaveOnly_) {
    for (MeasType t : kOctaveTypes) add(t);
  } else {
    for (MeasType t : kOfferedTypes) add(t);
  }
}

// FillChoices calls this and FillCountChoices one after the other for the rows it does not handle
// itself. Each ignores foreign ids, so a row must have a case in only one of them or its list
// would be filled twice.
void CGraphDialog::FillFrequencyChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  MeasDef& def = Def();
  const MeasType t = def.GetEffectiveMeasType();
  switch (rowId) {
    case kMeasParamSamplingFrequency:
      for (float rate : kSamplingFrequencies) AddChoice(menu, FrequencyChoiceText(rate), rate);
      AddChoice(menu, FrequencyChoiceText(0.0f), 0.0f, def.HasNonZeroHighFrequency());
      break;
    case kMeasParamKloxSampling:
      for (float rate : kLimitKloxSamplingFrequencies) AddChoice(menu, FrequencyChoiceText(rate), rate);
      break;
    case kMeasParamEnvelopedRange:
      for (float range : kLimitRanges13) AddChoice(menu, FrequencyChoiceText(range), range);
      break;
    case kMeasParamLowFrequency:
    case kMeasParamKloxLowFrequency:
    case kMeasParamEnvelopeLowFrequency:
      // The offered corners depend on the integration order the instrument reports for this
      // definition, so the list has to be built from the working definition each time and cannot
      // be a fixed table.
      for (float f : def.GetSecondaryChoices(GetInstrument().GetDefIntegrationOrder(def))) {
        AddChoice(menu, FrequencyChoiceText(f), f);
      }
      AddTypedChoiceIf(def.HasBandSetting());
      break;
    case kMeasParamVelocityLowFrequency:
      // These three values are the whole range of choice, as no typed entry follows. The
      // acceleration row below has two presets and also takes a typed frequency.
      for (float f : {1.0f, 2.0f, 10.0f}) AddChoice(menu, FrequencyChoiceText(f), f);
      break;
    case kMeasParamAccelerationLowFrequency:
      for (float f : {500.0f, 5000.0f}) AddChoice(menu, FrequencyChoiceText(f), f);
      AddTypedChoiceIf(true);
      break;
    case kMeasParamHighFrequency:
    case kMeasParamEnvelopeHighFrequency:
      for (float f : def.GetRangeChoices()) AddChoice(menu, FrequencyChoiceText(f), f);
      // Where the band sets the sample rate only the listed bands can be measured.
      AddTypedChoiceIf(t != kMeasSpectrum && t != kMeasSpectrum2 && t != kMeasFrf && t != kMeasCepstrum &&
                       t != kMeasOrderSpectrum);
      break;
    default:
      break;
  }
}

void CGraphDialog::FillCountChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  MeasDef& def = Def();
  const MeasType t = def.GetEffectiveMeasType();
  switch (rowId) {
    case kMeasParamSamples:
      // Under trigger control the count is a small number with free entry. Otherwise the table of
      // permitted counts is listed from its end to its start, and free entry is left to the two
      // statistic types.
      if (def.IsTriggerControlled()) {
        for (std::int32_t n : {1, 2, 4, 8, 16}) AddChoice(menu, FormatInt(n), n);
        AddTypedChoiceIf(true);
      } else {
        for (auto it = std::rbegin(kLimitSampleCounts); it != std::rend(kLimitSampleCounts); ++it) {
          AddChoice(menu, FormatInt(*it), *it);
        }
        AddTypedChoiceIf(t == kMeasStat || t == kMeasEnvStat);
      }
      break;
    case kMeasParamLines: {
      // Order spectra: 25 up to 25600 lines.
      const std::size_t count = t == kMeasOrderSpectrum ? 11 : std::size(kLimitLineCounts);
      // The index is unsigned, so it is tested before it is decremented: with a count of 11 the
      // loop visits 10 down to 0 and stops without wrapping. Eleven entries match 25 doubled ten
      // times, which is 25600, so the count relies on the ascending order of the table.
      for (std::size_t i = count; i-- > 0;) AddChoice(menu, FormatInt(kLimitLineCounts[i]), kLimitLineCounts[i]);
      break;
    }
    case kMeasParamOrders:
      // Only the caption is rounded down to a multiple of five; the value stored is the exact
      // table entry. An entry of 12.5, for instance, would be shown as 10 and still be stored as
      // 12.5.
      for (float orders : kLimitOrderCounts) AddChoice(menu, FormatInt(static_cast<int>(orders) / 5 * 5), orders);
      break;
    case kMeasParamAverages:
      for (std::uint32_t n : {1u, 2u, 4u, 8u, 16u, 32u}) AddChoice(menu, FormatCountOrOff(reinterpret_cast<const std::int32_t*>(&n)), n);
      AddTypedChoiceIf(true);
      break;
    case kMeasParamOverlap:
      for (std::uint8_t percent : {0, 25, 50, 75}) AddChoice(menu, FormatPercent(percent), percent);
      break;
    case kMeasParamResolution: {
      const CString what = def.HasZeroTrackingFrequency() ? g_TextsCommon.Speed : MD.Frequency;
      // Each entry reads as the speed or the frequency divided by a revolution count, and the
      // count is what gets stored. The candidates come from the tracked order, so they change when
      // the order or the fixed frequency does.
      for (int count : MakeRatioList(static_cast<float>(def.GetTrackedOrder()), 1 << 20)) {
        CString text;
        text.Format(L"%s / %d", what, count);
        AddChoice(menu, text, static_cast<std::uint32_t>(count));
      }
      CString user;
      user.Format(L"%s / %s", what, MD.USER);
      // Built by hand instead of through AddTypedChoiceIf so that the caption follows the pattern
      // of the other entries. It carries no value bytes; the typed id marks it as the entry for a
      // typed number.
      menu.AddItem(CString(), user, kTypedChoiceId, nullptr, nullptr, 0);
      break;
    }
    case kMeasParamRotorBars:
      // Zero means undefined and can be reached only through this choice, because the typed limits
      // of this row start at 1.
      AddChoice(menu, MD.UNDEF, std::int16_t{0});
      AddTypedChoiceIf(true);
      break;
    case kMeasParamPoles:
      // The caption shows poles while the value is pole pairs: the entry "4" stores 2, and the
      // list runs from 2 to 20 poles.
      for (std::int16_t pairs = 1; pairs <= 10; ++pairs) AddChoice(menu, FormatInt(2 * pairs), pairs);
      break;
    case kMeasParamDuration:
      for (std::uint32_t seconds : {3600u, 10800u, 21600u}) {
        AddChoice(menu, FormatDuration(static_cast<int>(seconds)), seconds);
      }
      AddTypedChoiceIf(true);
      break;
    default:
      break;
  }
}

void CGraphDialog::FillUnitChoices() {
  ModalParamSubmenu& menu = *GetSubmenu();
  MeasDef& def = Def();
  const int system = UnitSystem();
  const std::vector<m7100::Unit> sensors = SensorUnits();
  // The pointers refer to elements of the local vector above, which must therefore stay alive and
  // unchanged for as long as the options are used.
  std::vector<const m7100::Unit*> inputs;
  for (const m7100::Unit& unit : sensors) inputs.push_back(&unit);
  const ValidationOptions options(nullptr, false, system, inputs, false);
  for (const auto& entry : kUnitList) {
    const m7100::Unit unit(entry[0], entry[1]);
    // Two filters apply in turn: the configured unit system, then whether the unit suits the
    // measurement type and its sensors. A manually entered value has no sensor behind it, so the
    // second filter is skipped for it.
    if (!unit.IsInSystem(system)) continue;
    if (!manualEntry_ && !m7100::IsAmplitudeUnitAllowed(def.GetEffectiveMeasType(), unit, options)) continue;
    AddChoice(menu, FormatUnit(&unit), unit);
  }
  if (manualEntry_) {
    AddTypedChoiceIf(true);
    return;
  }
  const AcSensor* first = nullptr;
  // A sensor can have a user-defined unit, which the fixed list cannot contain. The channel number
  // is checked against the AC channel count before it is used to fetch the sensor, since the
  // definition may hold a number this instrument does not have.
  if (const std::uint8_t* channel = def.GetChannelPtrConst(); channel && def.IsAcSignal() &&
                                                              *channel < GetInstrument().GetAcChannelCount()) {
    first = GetInstrument().GetAcSensor(*channel);
  }
  if (first && first->unit.IsUser()) AddChoice(menu, FormatUnit(&first->unit), first->unit);
}

// The order of the tests matters. The type rows come first so that a recording can still be
// changed into another type; after that a recording takes its choices from the recorder helper,
// and the switch below sees the other types only.
void CGraphDialog::FillChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  MeasDef& def = Def();
  if (rowId == kMeasParamType || rowId == kMeasParamInnerType) {
    FillTypeChoices(rowId);
    return;
  }
  if (IsRecording()) {
    FillRecorderChoices(rowId, def.settings.record.recording);
    return;
  }
  // The value is passed with its exact type because the choice carries raw bytes. Callers give
  // one-byte values here; a plain int would make the item wider than the one-byte setting.
  auto yesNo = [&](auto yes, auto no) {
    AddChoice(menu, g_TextsCommon.Yes, yes);
    AddChoice(menu, g_TextsCommon.No, no);
  };
  const MeasType t = def.GetEffectiveMeasType();
  switch (rowId) {
    case kMeasParamInterval:
      for (std::uint32_t interval : {2u, 10u}) AddChoice(menu, FormatOctaveScale(&interval), interval);
      break;
    case kMeasParamFullSpectrum:
    case kMeasParamZoom:
    case kMeasParamThreePhase:
      yesNo(std::uint8_t{1}, std::uint8_t{0});
      break;
    case kMeasParamManualEntry:
      yesNo(BYTE{1}, BYTE{0});
      break;
    case kAllChannelsRow:
      AddChoice(menu, MD.AllChannelsYes, BYTE{1});
      AddChoice(menu, MD.AllChannelsNo, BYTE{0});
      break;
    case kMeasParamDetection: {
      // The order does double duty: it is the order of the list, and the first five codes (0, 6,
      // 7, 1, 2) are the ones offered for the envelope statistic. Moving an entry across that
      // border changes what this type offers.
      const std::uint32_t codes[] = {0, 6, 7, 1, 2, 5, 3, 4};
      const std::size_t count = t == kMeasEnvStat ? 5 : 8;
      for (std::size_t i = 0; i < count; ++i) AddChoice(menu, FormatDetectionType(&codes[i]), codes[i]);
      break;
    }
    case kMeasParamDetectionOption:
      for (std::uint32_t code : {0u, 1u}) AddChoice(menu, FormatKloxDetection(&code), code);
      break;
    case kMeasParamResultType:
      for (std::uint32_t code = 0; code <= 3; ++code) AddChoice(menu, FormatHarmonicKind(&code), code);
      break;
    case kMeasParamChannel:
    case kMeasParamSecondChannel:
    case kMeasParamThirdChannel: {
      // Channel numbers are stored in one byte. The cap of 256 makes 255 the last number; one more
      // would wrap around and offer channel 0 a second time.
      const int count = std::min(GetInstrument().GetChannelCount(def), 256);
      for (int c = 0; c < count; ++c) {
        const std::uint8_t channel = static_cast<std::uint8_t>(c);
        AddChoice(menu, FormatChannelNumberByType(&channel, t, 0), channel);
      }
      break;
    }
    case kMeasParamOrderRange:
      for (auto [half, highest] : {std::pair<int, int>{1, 5}, {0, 5}, {1, 10}, {0, 10}}) {
        OrderRange range;
        // The value is handed on as raw bytes, so the whole structure is cleared first, padding
        // included. Otherwise two equal ranges could differ in bytes nobody set.
        std::memset(static_cast<void*>(&range), 0, sizeof range);
        range.size = 8;
        range.halfOrders = static_cast<std::uint8_t>(half);
        range.highestOrder = static_cast<std::uint8_t>(highest);
        CString text;
        if (half) text.Format(L"1/2, 1-%d", highest);
        else text.Format(L"1-%d", highest);
        AddChoice(menu, text, range);
      }
      break;
    case kMeasParamOrder:
      for (float order : kOrderChoices) AddChoice(menu, FormatNumber(order, 6, true, false, false, false), order);
      AddTypedChoiceIf(true);
      break;
    case kMeasParamAveragingType:
      for (std::uint32_t mode : {0u, 1u, 2u}) {
        // Mode 2 belongs to the octave-only form of the dialog. Skipping it keeps the remaining
        // values as they are, so the stored number does not depend on its position in the list.
        if (mode == 2 && !octaveOnly_) continue;
        const int value = static_cast<int>(mode);
        AddChoice(menu, FormatAveragingType(&value), mode);
      }
      break;
    case 24:  // spectrum averaging code
      for (std::uint32_t code : {0u, 1u, 2u, 3u}) {
        // Two independent exclusions: code 2 needs the octave-only form, and code 3 is not
        // available while zoom is on.
        if ((code == 2 && !octaveOnly_) || (code == 3 && def.GetZoomFlag())) continue;
        const int value = static_cast<int>(code);
        AddChoice(menu, FormatAveragingTypeFor(&value, true), code);
      }
      break;
    case kMeasParamAveragingMode:
      for (std::uint32_t option = 0; option <= 3; ++option) {
        const int value = static_cast<int>(option);
        AddChoice(menu, FormatAveragingTypeOf(&value), option);
      }
      break;
    case kMeasParamWindow:
    case kMeasParamSecondWindow:
      // An order spectrum is limited to window kinds 0 and 1, the other types get 0 to 4. The same
      // list serves both window rows.
      for (std::uint32_t kind = 0; kind <= (t == kMeasOrderSpectrum ? 1u : 4u); ++kind) {
        AddChoice(menu, FormatWindow(&kind), kind);
      }
      break;
    case kMeasParamUnit:
      FillUnitChoices();
      break;
    case kMeasParamFrequency: {
      // Zero stands for following the measured speed instead of a fixed frequency. The remembered
      // frequencies follow, last entry of the list first; RememberFixedFrequency is what adds to
      // them.
      AddChoice(menu, g_TextsCommon.Speed, 0.0);
      const std::vector<double>& recent = GetInstrument().phaseShiftFrequencies;
      for (auto it = recent.rbegin(); it != recent.rend(); ++it) {
        AddChoice(menu, FormatFrequencyNumber(*it, 3, true), *it);
      }
      AddTypedChoiceIf(true);
      break;
    }
    case kMeasParamOctaveFraction:
      for (std::uint32_t fraction = 0; fraction <= 3; ++fraction) AddChoice(menu, FormatOctaveBandwidth(&fraction), fraction);
      break;
    case kMeasParamOctaveRange:
      for (std::uint32_t range = 0; range <= 8; ++range) {
        CString text;
        FormatFreqBandRange(text, &range);
        AddChoice(menu, text, range);
      }
      break;
    case kMeasParamWeighting:
      for (int weighting = 0; weighting <= 4; ++weighting) {
        AddChoice(menu, FormatFreqWeighting(&weighting), static_cast<std::uint32_t>(weighting));
      }
      break;
    case kMeasParamLineFrequency:
    {
      // A negative frequency cannot be real, so -1 serves as the mark for automatic detection. The
      // speed row below uses -1 in the same way for taking the speed from the tacho.
      const float detect = -1.0f;
      AddChoice(menu, FormatFreqOrDetect(&detect), detect);
      AddTypedChoiceIf(true);
      break;
    }
    case kMeasParamSpeedFrequency: {
      const float tacho = -1.0f;
      AddChoice(menu, FormatSpeedOrTacho(&tacho), tacho);
      AddTypedChoiceIf(true);
      break;
    }
    default:
      // Both helpers are called because neither reports whether it knew the row. An id unknown to
      // both leaves the list empty.
      FillFrequencyChoices(rowId);
      FillCountChoices(rowId);
      break;
  }
}

// True for rows that have no list and go straight to text entry. Rows with a list reach the same
// check through their typed entry, so CheckTypedRow has to cover both kinds.
bool CGraphDialog::UsesTextEditor(UINT rowId) {
  if (IsRecording()) return RecSettingsDlgHelper::UsesTextEditor(rowId);
  switch (rowId) {
    case kMeasParamCentreFrequency:
    case kMeasParamWindowShift:
    case kMeasParamWindowLength:
    case kMeasParamSecondWindowShift:
    case kMeasParamSecondWindowLength:
    case kMeasParamEqLevelInterval:
    case kMeasParamVelocityMultiplier:
    case kMeasParamAccelerationMultiplier:
    case kMeasParamBandsPerInterval:
    case kSourceIdRow:
    case kWarningRow:
    case kDangerRow:
    case kRef100Row:
      return true;
    default:
      return false;
  }
}

int CGraphDialog::GetEditKeyboardMode() {
  switch (GetCurItemId()) {
    case kMeasParamDuration: return 2;
    case kMeasParamUnit: return 0;
    default: return 1;
  }
}

// CheckTypedRow cuts the name to the same length again, so the limit holds even if the editor lets
// more through.
int CGraphDialog::GetEditMaxLength(UINT rowId) { return rowId == kMeasParamUnit ? kMaxUserUnitLength : 0; }

void CGraphDialog::SelectCurrentChoice(UINT rowId) {
  if (rowId == kMeasParamUnit && !IsRecording()) {
    if (const m7100::Unit* unit = Def().GetUnitConst()) {
      SelectByValue(*unit);
      return;
    }
  }
  ModalParamDlg::SelectCurrentChoice(rowId);
}

// ---- Apply

void CGraphDialog::ApplyType(UINT rowId) {
  const MeasType chosen = ChosenValue<MeasType>(*this);
  MeasDef& def = Def();
  const int system = UnitSystem();
  // The third argument tells whether the outer or the inner type was chosen. The sensor units are
  // handed in because the defaults of the new type depend on them, and they are collected once
  // more afterwards for the repair.
  def.SetType(chosen, SensorUnits(), rowId == kMeasParamType, system);
  // The new type's defaults may not fit this instrument: put them right silently.
  const std::vector<m7100::Unit> units = SensorUnits();
  std::vector<const m7100::Unit*> inputs;
  for (const m7100::Unit& unit : units) inputs.push_back(&unit);
  // The second argument asks for repair instead of a mere check, and no list for violations is
  // given. Rules still broken after the repair come up in ValidateAndAccept, which does show a
  // message.
  ValidationOptions options(nullptr, true, system, inputs, false);
  def.Validate(&options, limits_);
}

// Must run after the chosen value is written, since it compares the new number with the others.
// Channels the type does not have come as null and are skipped.
void CGraphDialog::SeparateChannels(UINT rowId) {
  MeasDef& def = Def();
  std::uint8_t* first = def.GetChannelPtr();
  std::uint8_t* second = def.GetSecondChannelPtr();
  std::uint8_t* third = def.GetThirdChannelPtr();
  // The changed channel stays; the others move to the lowest numbers that keep all apart.
  auto apart = [](std::uint8_t* changed, std::uint8_t* next, std::uint8_t* last) {
    if (!changed) return;
    if (next && *next == *changed) *next = LowestOther(*changed, -1);
    // The last channel is compared only after the next one has settled, because moving that one
    // can cause a new clash. With channels 0, 1, 2 and the second set to 2, the third moves to 0,
    // which the first holds, so the first moves to 1: the result is 1, 2, 0.
    if (last && (*last == *changed || (next && *last == *next))) *last = LowestOther(*changed, next ? *next : -1);
  };
  if (rowId == kMeasParamChannel) apart(first, second, third);
  if (rowId == kMeasParamSecondChannel) apart(second, third, first);
  if (rowId == kMeasParamThirdChannel) apart(third, first, second);
}

// Keeps the revolution count in step with the order settings it is derived from. A count chosen on
// the resolution row itself is left alone, as that row matches neither branch.
void CGraphDialog::UpdateRevolutions(UINT rowId) {
  MeasDef& def = Def();
  std::uint32_t* revolutions = def.GetRevolutionCountPtr();
  if (!revolutions) return;
  if (rowId == kMeasParamOrder || rowId == kMeasParamFrequency) {
    if (def.GetOrderPtrConst() || def.GetFixedFrequencyPtrConst()) {
      *revolutions = static_cast<std::uint32_t>(IntegerPeriodCount(def.GetTrackedOrder()));
    }
  } else if (rowId == kMeasParamOrderRange) {
    // A range with half orders needs twice the revolutions: "1/2, 1-5" gives 8 and "1-5" gives 4.
    // The highest order plays no part.
    if (const OrderRange* range = def.GetOrderRangePtrConst()) *revolutions = range->halfOrders ? 8 : 4;
  }
}

// Carries the manual entry answer, which lives in the dialog, into the source of the definition.
// It runs after each choice because a new type may no longer be a static value. The source is
// reset only where it holds the manual entry mark, so an ordinary source number survives.
void CGraphDialog::ApplyManualEntry() {
  MeasDef& def = Def();
  if (def.IsStaticValueType()) {
    if (manualEntry_) def.source = kManualEntrySource;
    else if (def.source == kManualEntrySource) def.source = 0;
    return;
  }
  manualEntry_ = 0;
  if (def.source == kManualEntrySource) def.source = 0;
}

// The one place in this file where a change reaches the accepted setup. Without a limits table
// there is nothing to check and the change is taken. With several broken rules only the first text
// is shown, and accepted_ stays as it was.
void CGraphDialog::ValidateAndAccept() {
  std::vector<CString> texts;
  if (!limits_ || ValidateMeasDef(Def(), limits_, texts)) {
    accepted_ = working_;
    return;
  }
  ShowMessage(g_TextsMessages.Error, texts.empty() ? CString() : texts.front());
}

void CGraphDialog::OnChoice() {
  const UINT rowId = GetCurItemId();
  MeasDef& def = Def();
  if (rowId == kMeasParamType || rowId == kMeasParamInnerType) {
    ApplyType(rowId);
  } else if (IsRecording()) {
    ApplyRecorderChoice(def.settings.record.recording, def.settings.record.extra);
  } else {
    // Read before the choice is written, because FixSamplingFrequency below needs the rate that
    // applied before the change.
    const int rate = def.GetSampleRate();
    TakeChoiceValue();
    SeparateChannels(rowId);
    std::int32_t* lines = def.GetLinesPtr();
    float* maxOrder = def.GetMaxOrderPtr();
    // The row the user changed wins and the other one gives way. With 100 lines, choosing 50
    // orders raises the lines to 200; with 50 orders, choosing 100 lines lowers the orders to 25.
    // Types that lack either setting are skipped.
    if (lines && maxOrder && *lines < 4.0f * *maxOrder) {
      // Four lines per order at least.
      if (rowId == kMeasParamOrders) *lines = static_cast<std::int32_t>(4.0f * *maxOrder);
      else *maxOrder = static_cast<float>(*lines) / 4.0f;
    }
    // Switching the trigger changes what the dependent settings may hold, so the definition is
    // repaired at once. The violations found on the way are collected and discarded, since the
    // user did not cause them directly.
    if (rowId == kMeasParamTriggerControl) {
      std::vector<SettingViolation> ignored;
      ValidationOptions options(&ignored, true, 0, {}, false);
      def.Validate(&options, limits_);
    }
    // Again the changed row is kept and its partner adapts: a new sampling frequency limits the
    // band, a new band adjusts the sampling frequency.
    if (rowId == kMeasParamSamplingFrequency) def.ClampHighFrequency();
    if (rowId == kMeasParamHighFrequency) def.FixSamplingFrequency(rate);
    UpdateRevolutions(rowId);
  }
  // Has to come before the validation, so that the source is part of what is checked and accepted.
  ApplyManualEntry();
  ValidateAndAccept();
}

// ---- Typed values

void CGraphDialog::RememberFixedFrequency() {
  const double* fixed = accepted_.definition.GetFixedFrequencyPtrConst();
  // Zero means speed and is not worth remembering. Written as a negated comparison, the test also
  // turns away a value that is not a number.
  if (!fixed || !(*fixed > 0.0)) return;
  GetInstrument().AddPhaseShiftFrequency(*fixed);
  SavePhaseShiftFrequencies(GetSettingsStore());
}

// Writes the typed value; false (the definition unchanged) when the text is refused.
bool CGraphDialog::CheckTypedRow(const CString& text, UINT rowId) {
  MeasDef& def = Def();
  const CString label = FormatMeasParamLabelOf(static_cast<int>(rowId), def);
  // Text that holds no number must not become 0, which for most of these rows is a valid
  // value ("none"): it is refused.
  auto refuse = [&] {
    // Shows the message and returns false, so it can stand as the last link of an "or" chain: it
    // runs only when parsing has failed.
    ShowInvalidValue(label, text);
    return false;
  };
  auto frequency = [&](float* target) {
    // A setting the type does not have counts as success and changes nothing. The coefficient
    // converts between the unit the user types in and the one that is stored.
    return !target || TryParseScaledFloatText(*target, text, GetFrequencyUnitCoef()) || refuse();
  };
  // Every other typed row: the whole text one number within the row's limits, or the box.
  auto typed = [&](auto* target, const NumberLimits& limits) {
    double value = 0.0;
    if (!TakeTypedNumber(label, text, limits, value)) return false;
    // The limits must lie within the type of the target, as converting a double that does not fit
    // an integer is undefined. That is why the sample limit ends at 2147483647 and the rotor bar
    // limit at 32767.
    if (target) *target = static_cast<std::remove_pointer_t<decltype(target)>>(value);
    return true;
  };
  switch (rowId) {
    case kMeasParamDuration:
      if (std::uint32_t* duration = def.GetDensityDurationPtr()) {
        // Durations have a text form of their own and are parsed into seconds. Zero and negative
        // results are refused, which also protects the conversion to unsigned.
        const int seconds = ParseDurationText(text);
        if (seconds <= 0) return refuse();
        *duration = static_cast<std::uint32_t>(seconds);
      }
      return true;
    case kMeasParamLowFrequency: return frequency(def.GetLowFrequencyPtr());
    case kMeasParamKloxLowFrequency: return frequency(def.GetKloxFilterFrequencyPtr());
    case kMeasParamEnvelopeLowFrequency: return frequency(def.GetEnvelopeLowFrequencyPtr());
    case kMeasParamHighFrequency: return frequency(def.GetHighFrequencyPtr());
    case kMeasParamEnvelopeHighFrequency: return frequency(def.GetEnvelopeHighFrequencyPtr());
    case kMeasParamCentreFrequency: return frequency(def.GetZoomCenterFrequencyPtr());
    case kMeasParamAccelerationLowFrequency: return frequency(def.GetKovanFrequencyBPtr());
    case kMeasParamSamples: return typed(def.GetSampleCountPtr(), kSamplesLimits);
    case kMeasParamAverages: return typed(def.GetAverageCountPtr(), kAveragesLimits);
    case kMeasParamUnit:
      if (m7100::Unit* unit = def.GetUnit()) unit->SetUserName(text.Left(kMaxUserUnitLength).GetString());
      return true;
    case kMeasParamOrder: return typed(def.GetOrderPtr(), kFloatLimits);
    case kMeasParamResolution: return typed(def.GetRevolutionCountPtr(), kCountLimits);
    case kMeasParamWindowShift: return typed(def.GetWindowShiftPtr(), kFloatLimits);
    case kMeasParamWindowLength: return typed(def.GetWindowLengthPtr(), kFloatLimits);
    case kMeasParamSecondWindowShift: return typed(def.GetSecondWindowShiftPtr(), kFloatLimits);
    case kMeasParamSecondWindowLength: return typed(def.GetSecondWindowLengthPtr(), kFloatLimits);
    case kMeasParamEqLevelInterval: return typed(def.GetEqLevelIntervalPtr(), kLeqSecondsLimits);
    case kMeasParamFrequency: {
      double* fixed = def.GetFixedFrequencyPtr();
      return !fixed || TryParseScaledDoubleText(*fixed, text, GetFrequencyUnitCoef()) || refuse();
    }
    case kMeasParamRotorBars: return typed(def.GetMcsaCountBPtr(), kRotorBarsLimits);
    case kMeasParamLineFrequency: return frequency(def.GetMcsaSupplyFrequencyPtr());
    case kMeasParamSpeedFrequency: {
      float* speed = def.GetMcsaSpeedPtr();
      return !speed || TryParseScaledFloatText(*speed, text, GetSpeedUnitCoef()) || refuse();
    }
    case kMeasParamVelocityMultiplier: return typed(def.GetKovanValueAPtr(), kKovanMultiplierLimits);
    case kMeasParamAccelerationMultiplier: return typed(def.GetKovanValueBPtr(), kKovanMultiplierLimits);
    case kMeasParamBandsPerInterval: return typed(def.GetDensityBandsPerIntervalPtr(), kCountLimits);
    case kSourceIdRow: return typed(def.GetSourceIdPtr(), kCountLimits);
    case kWarningRow: return typed(def.GetWarningLevelPtr(), kFloatLimits);
    case kDangerRow: return typed(def.GetDangerLevelPtr(), kFloatLimits);
    case kRef100Row: return typed(def.GetRef100Ptr(), kFloatLimits);
    default: return true;
  }
}

void CGraphDialog::CheckValue(const CString& text, UINT rowId) {
  // Each typed value starts from the accepted setup, so nothing left from an earlier rejected
  // change can slip in with it.
  working_ = accepted_;
  MeasDef& def = Def();
  if (IsRecording()) {
    CheckRecorderValue(text, rowId, def.settings.record.recording, def.settings.record.extra);
  } else if (!CheckTypedRow(text, rowId)) {
    return;
  }
  UpdateRevolutions(rowId);
  // Kept for comparison after the validation. A rejected frequency, or one equal to the old,
  // leaves the setup unchanged, and then nothing is added to the remembered list or written to the
  // settings.
  const MeasurementSetup before = accepted_;
  ValidateAndAccept();
  if (rowId == kMeasParamFrequency && accepted_ != before) RememberFixedFrequency();
}

bool RunGraphDialog(MeasurementSetup& setup, const MeasDefLimits* limits, bool viewOnly, bool allChannelsAllowed,
                    bool octaveOnly, bool keepBoards, BYTE* allChannelsOut) {
  CGraphDialog dialog;
  dialog.SetMeasurementSetup(setup, limits, viewOnly, allChannelsAllowed, octaveOnly, keepBoards);
  if (!dialog.DoModal(false)) return false;
  // In view-only form OK still returns true, but neither the setup nor the "All Channels" answer
  // is written. A caller must not read allChannelsOut in that case unless it set a value
  // beforehand.
  if (!viewOnly) dialog.GetMeasurementSetup(setup, allChannelsOut);
  return true;
}
