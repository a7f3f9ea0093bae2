/*
 * Fills the balancing settings list and the submenu of choices behind each row, and checks typed
 * counts before they reach the settings. FillRows hands out the addresses of the fields in
 * settings_ together with their row ids; FillChoices and CheckValue later pick what to offer or
 * test by that same id. Point channels and trial-weight flags use open id ranges starting at
 * kFirstChannelRow and kFirstRemoveRow, with the index added. The job itself is not touched here,
 * because settings_ is the dialog's own copy.
 */
#include "modules/advbalancer/AdvBalancerDlg.h"

#include <algorithm>

#include "boards/Instrument.h"
#include "controls/entry/TypedNumbers.h"
#include "datamodel/measdef/SampleRates.h"
#include "dialogs/ParamChoices.h"
#include "settings/texts/TextsBalancing.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMeasurement.h"
#include "texts/ChannelTexts.h"
#include "texts/SettingStatusTexts.h"
#include "texts/ValueFormatters.h"

namespace {

// The largest revolution count offered in the resolution list.
constexpr int kMaxRevolutions = 1 << 20;

CString CountText(long long value) {
  CString out;
  out.Format(L"%lld", value);
  return out;
}

CString ModeText(std::uint32_t mode) {
  const int value = static_cast<int>(mode);
  return FormatBalancerMode(&value);
}

CString AveragingText(std::uint32_t count) {
  const std::int32_t value = static_cast<std::int32_t>(count);
  return FormatCountOrOff(&value);
}

CString ResolutionText(std::int32_t revolutions) {
  const int value = revolutions;
  return FormatSpeedSourceChannel(&value, false);
}

}  // namespace

void AdvBalancerDlg::FillRows() {
  // Must come before the rows are added: they receive pointers to elements of pointChannels and
  // removeTrialWeight, and resizing a vector later could leave those pointers dangling.
  settings_.NormalizeSizes();
  const TextsBalancerBasicDlg& t = g_TextsBalancerBasicDlg;
  AddItem(t.Planes, CountText(settings_.planes), kPlanesRow, &settings_.planes, &settings_.planes, 4);
  AddItem(t.Points, CountText(settings_.points), kPointsRow, &settings_.points, &settings_.points, 4);
  AddItem(t.Measmode, ModeText(settings_.measurementMode), kMeasModeRow, &settings_.measurementMode,
          &settings_.measurementMode, 4);
  AddItem(g_TextsMeasDlg.Avg, AveragingText(settings_.averages), kAveragingRow, &settings_.averages,
          &settings_.averages, 4);
  CString limit;
  limit.Format(L"t = %d %s", settings_.resolution, g_TextsCommon.revs.GetString());
  AddItem(g_TextsMeasDlg.Resolution, ResolutionText(settings_.resolution), kResolutionRow, &settings_.resolution,
          &settings_.resolution, 4, CString(), CString(), 0, true, limit);
  for (std::size_t i = 0; i < settings_.pointChannels.size(); ++i) {
    CString label;
    // Index 0 reads as point A and gets row id 1000, index 2 as point C with row id 1002. The
    // planes below are numbered from 1 instead.
    label.Format(L"%s %c - %s", g_TextsBalancer.Point.GetString(), static_cast<wchar_t>(L'A' + i),
                 g_TextsMeasDlg.Channel.GetString());
    std::int32_t& channel = settings_.pointChannels[i];
    AddItem(label, FormatOptionalChannel(channel), kFirstChannelRow + static_cast<UINT>(i), &channel, &channel, 4);
  }
  for (std::size_t j = 0; j < settings_.removeTrialWeight.size(); ++j) {
    CString label;
    label.Format(L"%s %d - %s", g_TextsBalancer.Plane.GetString(), static_cast<int>(j + 1), t.RemoveTrial.GetString());
    std::uint8_t& flag = settings_.removeTrialWeight[j];
    const bool yes = flag != 0;
    AddItem(label, FormatOptionalYesNo(&yes), kFirstRemoveRow + static_cast<UINT>(j), &flag, &flag, 1);
  }
}

void AdvBalancerDlg::FillChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  const TextsBalancerBasicDlg& t = g_TextsBalancerBasicDlg;
  switch (rowId) {
    case kPlanesRow:
      for (std::uint32_t n = 1; n <= AdvBalancerSettings::kMaxPlanes; ++n) AddValueChoice(menu, CountText(n), n);
      return;
    case kPointsRow:
      // Starts at the plane count because a job may not have fewer points than planes: with 2
      // planes the list begins at 2. CheckValue applies the same bound to typed counts.
      for (std::uint32_t n = settings_.planes; n <= AdvBalancerSettings::kMaxPoints; ++n) {
        AddValueChoice(menu, CountText(n), n);
      }
      return;
    case kMeasModeRow:
      AddValueChoice(menu, t.MeasmodeSingle, std::uint32_t{1});
      AddValueChoice(menu, t.MeasmodeOnlineMeter, std::uint32_t{0});
      return;
    case kAveragingRow:
      for (std::uint32_t n : {1u, 2u, 4u, 8u, 16u, 32u}) AddValueChoice(menu, AveragingText(n), n);
      AddTypedChoice(menu, g_TextsMeasDlg.USER);
      return;
    case kResolutionRow:
      for (int n : MakeRatioList(1.0f, kMaxRevolutions)) AddValueChoice(menu, ResolutionText(n), std::int32_t{n});
      AddTypedChoice(menu, FormatSpeedSource(g_TextsMeasDlg.USER, false));
      return;
    default:
      break;
  }
  // The higher range has to be tested first, since a remove row such as 2001 is also above
  // kFirstChannelRow and would otherwise be offered channels.
  if (rowId >= kFirstRemoveRow) {
    const bool yes = true, no = false;
    AddValueChoice(menu, FormatYesNo(&yes), std::uint8_t{1});
    AddValueChoice(menu, FormatYesNo(&no), std::uint8_t{0});
  } else if (rowId >= kFirstChannelRow) {
    const int channels = GetInstrument().GetAcChannelCount();
    for (std::int32_t c = 0; c < channels; ++c) AddValueChoice(menu, FormatOptionalChannel(c), c);
    // A channel of -1 means the point has none; the balancing window skips negative channels when
    // it makes its measurement buffers.
    AddValueChoice(menu, FormatOptionalChannel(-1), std::int32_t{-1});
  }
}

void AdvBalancerDlg::CheckValue(const CString& text, UINT rowId) {
  CString name = GetCurText();
  name.Trim();
  double value = 0.0;
  // Handled apart from the other rows because resolution is a signed field, while the shared
  // target pointer below is for unsigned ones.
  if (rowId == kResolutionRow) {
    if (TakeTypedNumber(name, text, kResolutionLimits, value)) settings_.resolution = static_cast<std::int32_t>(value);
    return;
  }
  NumberLimits limits{};
  std::uint32_t* target = nullptr;
  switch (rowId) {
    case kAveragingRow: limits = kAveragingLimits, target = &settings_.averages; break;
    case kPlanesRow: limits = kPlanesLimits, target = &settings_.planes; break;
    case kPointsRow:
      limits = kPointsLimits, target = &settings_.points;
      // The fixed lower limit is raised to the current plane count: with 3 planes it becomes
      // max(1, 3) = 3, so a typed 2 is refused and the old value stays.
      limits.lowest = std::max(limits.lowest, static_cast<double>(settings_.planes));
      break;
    default: return;
  }
  if (TakeTypedNumber(name, text, limits, value)) *target = static_cast<std::uint32_t>(value);
}
