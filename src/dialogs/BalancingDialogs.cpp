/*
 * Three modal parameter lists edit a copy of the balancing settings: the basic set-up with its
 * animated picture, the rotor data and the display units. SetSettings fills the copy first;
 * FillRows then shows it and hands the base list a pointer to the field behind a row. A picked
 * entry comes back through OnChoice and a typed number through CheckValue, and both finish with
 * RunCheck on the copy. Plane count and trial weight removal are edited in members of their own,
 * which FillRows merges back into the settings before it builds the rows.
 */
#include "dialogs/BalancingDialogs.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "controls/BitmapPlayer.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/layout/AppearanceSetup.h"
#include "dialogs/ParamChoices.h"
#include "dialogs/TypedNumbers.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsBalancing.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMeasurement.h"
#include "texts/NumberTexts.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"

namespace {
// Picture modes in menu order, with the undefined picture first. The two sets share no mode, so a
// change of the plane count needs the mapping in ConvertPictureToPlaneCount.
constexpr std::int32_t kOnePlanePictures[] = {4, 0, 1};
constexpr std::int32_t kTwoPlanePictures[] = {5, 2, 3, 6};
// Neighbouring grades differ by a factor of about 2.5, and the last one equals the upper end of
// kGradeLimits.
const double kGrades[] = {0.4, 1, 2.5, 6.3, 16, 40, 100, 250, 630, 1600, 4000};

// One-plane and two-plane pictures can share a label: modes 0 and 2 read the same, as do 1 and 6,
// and 4 and 5. The label alone therefore doesn't identify the mode.
CString ImageText(std::uint32_t mode) {
  const TextsBalancerBasicDlg& t = g_TextsBalancerBasicDlg;
  switch (mode) {
    case 0: case 2: return t.ImageIntermediateRotor;
    case 1: case 6: return t.ImageOverhungRotor;
    case 3: return t.ImageOutsideRotors;
    case 4: case 5: return t.ImageUndef;
    default: return L"???";
  }
}

CString LookText(std::uint32_t look) {
  if (look == 0) return g_TextsBalancerBasicDlg.LookRight;
  if (look == 1) return g_TextsBalancerBasicDlg.LookLeft;
  return L"???";
}

CString RotationText(std::uint32_t rotation) {
  const TextsBalancerBasicDlg& t = g_TextsBalancerBasicDlg;
  if (rotation == 0) return t.RotationCW;
  if (rotation == 1) return t.RotationCCW;
  if (rotation == 2) return t.RotationUndef;
  return L"???";
}

// Counts 0 to 2 read as "none", because fixed positions start at three. For plane 2 pass the
// result of EffectiveComponents2, since the raw byte uses 0 and 1 as codes.
CString ComponentsText(int count) {
  if (count < 3) return g_TextsBalancerBasicDlg.ComponentsNone;
  CString text;
  text.Format(L"%d", count);
  return text;
}

CString PlaneSuffix(int plane) {
  CString text;
  text.Format(L" (%s %d)", g_TextsBalancer.Plane, plane);
  return text;
}

// The parameter is long long to match %lld, so both the signed plane count and the unsigned
// average count widen without loss.
CString IntText(long long value) {
  CString text;
  text.Format(L"%lld", value);
  return text;
}

// The code is an exponent: 0 gives 4, 3 gives 32 and 8 gives 1024. Lowercasing works on a local
// copy and leaves the shared text as it is.
CString ResolutionText(int code) {
  CString speed = g_TextsCommon.Speed;
  speed.MakeLower();
  CString text;
  text.Format(L"%s / %d", speed, 4 << code);
  return text;
}

// A value shown with three digits; "-" when not above the smallest positive double.
CString ShownOrDash(double value, const UnitConverter& shown) {
  // The negated comparison also sends NaN to the dash. The test is on the stored value, before
  // conversion, so the chosen unit has no influence on it.
  if (!(value > DBL_MIN)) return L"-";
  return FormatNumber(shown.Convert(value), 3, true, false, false, false);
}
}  // namespace

bool AcceptAnyValue(const BalancerSettings&, std::vector<CString>&) { return true; }

// Reports refused values but doesn't roll them back: the check gets the settings as const, and the
// new value is already in the copy. An empty check function skips the test.
void BalancerSettingsDialog::RunCheck() {
  std::vector<CString> refused;
  if (check_ && !check_(settings_, refused)) ShowMessageLines(g_TextsBalancer.Error, refused);
}

// ---- Basic settings

BalBasicDialog::BalBasicDialog() : BalBasicDialog(std::wstring()) {}

// The player object exists from here on, but its window is created only in SetSettings.
// ShowPicture relies on the window handle to tell the two states apart.
BalBasicDialog::BalBasicDialog(std::wstring pictureRoot)
    : pictureRoot_(std::move(pictureRoot)), player_(std::make_unique<BitmapPlayer>()) {}

// Defined here because the header only forward-declares BitmapPlayer, and unique_ptr needs the
// complete type to delete it.
BalBasicDialog::~BalBasicDialog() = default;

// Must run before FillRows, which reads the plane count, both channel entries and the trial weight
// flags set up here.
void BalBasicDialog::SetSettings(const BalancerSettings& settings, const std::vector<BalancerChannelEntry>& channels) {
  settings_ = settings;
  planes_ = settings_.PlaneCount();
  // At most two channels are copied and the list is then padded to exactly two, so channels_[0]
  // and channels_[1] can be indexed even if the caller passed fewer.
  channels_.assign(channels.begin(), channels.begin() + std::min<std::size_t>(channels.size(), 2));
  channels_.resize(2);
  player_->SetBalancingPictureRoot(pictureRoot_);
  player_->Create(AfxGetMainWnd());
  // keepFlags stores the opposite of what the rows ask: a set bit means the trial weight stays.
  // With keepFlags 2, plane 1 gets removeTrial_ 1 and plane 2 gets 0.
  for (int plane = 0; plane < 2; ++plane) removeTrial_[plane] = (settings_.keepFlags & (1u << plane)) ? 0 : 1;
}

// Takes the record as a parameter so that Hook114 can show a preview without touching the edited
// settings. Without a player window it does nothing.
void BalBasicDialog::ShowPicture(const BalancerSettings& settings) {
  if (!player_->GetSafeHwnd()) return;
  const int animation = settings.rotationDirection == 2 ? 0 : 1;
  player_->PlayBalancingPictures(kPictureSize, false, settings, true, 0, 0, animation, false);
  // Whether there are pictures is known only after the play call above, so this test can't move
  // before it.
  if (player_->HasNoPictures() || player_->GetFrameCount() == 0) {
    player_->ShowWindow(SW_HIDE);
    return;
  }
  const CRect screen(ScreenRect);
  player_->ShowAtBottomRight(screen.right, screen.bottom);
  player_->PlayForPlaneCount(settings, 100);
}

// Brings the picture mode in line with an edited plane count; if they already agree, the mode
// stays. Mode 3 becomes 1 for one plane and returns to 3 for two, but mode 6 becomes 4 and then
// returns as 5.
void BalBasicDialog::ConvertPictureToPlaneCount() {
  if (planes_ == settings_.PlaneCount()) return;
  std::uint32_t& mode = settings_.mode;
  if (planes_ == 1) {
    mode = mode == 2 ? 0 : (mode == 3 ? 1 : 4);
    // The second plane's row disappears with one plane, so its flag goes back to "remove".
    // FillRows then clears bit 1 of keepFlags.
    removeTrial_[1] = 1;
  } else {
    mode = mode == 0 ? 2 : (mode == 1 ? 3 : 5);
  }
}

// Decodes the plane 2 byte: 0 means as plane 1, 1 means none, and larger values are the count
// itself. With 8 positions on plane 1, the bytes 0, 1 and 12 give 8, 0 and 12.
int BalBasicDialog::EffectiveComponents2() const {
  if (settings_.fixedPositions2 == 0) return settings_.fixedPositions1;
  if (settings_.fixedPositions2 == 1) return 0;
  return settings_.fixedPositions2;
}

void BalBasicDialog::FillRows() {
  // The conversion comes first, because the picture, the image text and the plane-dependent rows
  // below all rely on a mode that fits planes_.
  ConvertPictureToPlaneCount();
  ShowPicture(settings_);
  // Only the two low bits are rebuilt from the row flags; the upper six keep their value.
  // removeTrial_ {1, 0} gives low bits 2, the reverse of the reading in SetSettings.
  settings_.keepFlags = static_cast<std::uint8_t>((settings_.keepFlags & ~3u) | (removeTrial_[0] ? 0u : 1u) |
                                                  (removeTrial_[1] ? 0u : 2u));
  const TextsBalancerBasicDlg& t = g_TextsBalancerBasicDlg;
  const bool two = planes_ == 2;
  AddItem(t.Planes, IntText(planes_), kPlanesRow, &planes_, &planes_, sizeof planes_);
  AddItem(t.Image, ImageText(settings_.mode), kImageRow, &settings_.mode, &settings_.mode, sizeof settings_.mode);
  if (settings_.IsBasicMode()) {
    AddItem(t.Look, LookText(settings_.twoValuedOption), kLookRow, &settings_.twoValuedOption,
            &settings_.twoValuedOption, sizeof settings_.twoValuedOption);
  }
  AddItem(two ? t.Rotation + PlaneSuffix(1) : t.Rotation, RotationText(settings_.rotationDirection), kRotationRow,
          &settings_.rotationDirection, &settings_.rotationDirection, sizeof settings_.rotationDirection);
  if (!two) {
    AddItem(t.PointChannel, AcChannelText(channels_[0].channel), kPointARow, &channels_[0].channel,
            &channels_[0].channel, sizeof channels_[0].channel);
    AddItem(t.RemoveTrial, YesNoText(removeTrial_[0] != 0), kRemoveTrialRow, &removeTrial_[0], &removeTrial_[0], 1);
  } else {
    AddItem(t.PointAChannel, AcChannelText(channels_[0].channel), kPointARow, &channels_[0].channel,
            &channels_[0].channel, sizeof channels_[0].channel);
    AddItem(t.PointBChannel, AcChannelText(channels_[1].channel), kPointBRow, &channels_[1].channel,
            &channels_[1].channel, sizeof channels_[1].channel);
    AddItem(t.RemoveTrial + PlaneSuffix(1), YesNoText(removeTrial_[0] != 0), kRemoveTrialRow, &removeTrial_[0],
            &removeTrial_[0], 1);
    // Both trial weight rows use the same id, so FillChoices serves them with one case. Only the
    // pointer passed here ties a row to its plane.
    AddItem(t.RemoveTrial + PlaneSuffix(2), YesNoText(removeTrial_[1] != 0), kRemoveTrialRow, &removeTrial_[1],
            &removeTrial_[1], 1);
  }
  AddItem(t.CorrectionWeights, settings_.correctionByRemoval ? t.remove : t.add, kCorrectionRow,
          &settings_.correctionByRemoval, &settings_.correctionByRemoval, sizeof settings_.correctionByRemoval);
  AddItem(two ? t.Components + PlaneSuffix(1) : t.Components, ComponentsText(settings_.fixedPositions1),
          kComponents1Row, &settings_.fixedPositions1, &settings_.fixedPositions1, sizeof settings_.fixedPositions1);
  if (two) {
    // The text shows the effective count while the row edits the raw byte. A plane 2 that follows
    // plane 1 thus shows the number of plane 1, yet still stores 0.
    AddItem(t.Components + PlaneSuffix(2), ComponentsText(EffectiveComponents2()), kComponents2Row,
            &settings_.fixedPositions2, &settings_.fixedPositions2, sizeof settings_.fixedPositions2);
  }
  AddItem(t.Measmode,
          settings_.setting32 == 0 ? t.MeasmodeOnlineMeter : (settings_.setting32 == 1 ? t.MeasmodeSingle : L"???"),
          kMeasModeRow, &settings_.setting32, &settings_.setting32, sizeof settings_.setting32);
  AddItem(g_TextsMeasDlg.Avg, settings_.averageCount > 1 ? IntText(settings_.averageCount) : g_TextsCommon.Off,
          kAveragingRow, &settings_.averageCount, &settings_.averageCount, sizeof settings_.averageCount);
  AddItem(g_TextsMeasDlg.Resolution, settings_.measurementByte <= 8 ? ResolutionText(settings_.measurementByte) : L"???",
          kResolutionRow, &settings_.measurementByte, &settings_.measurementByte, sizeof settings_.measurementByte);
}

// Each value is added in the width of the field its row edits: BYTE for the position counts and
// the resolution, 32 bits for planes, picture, view, rotation and averaging. Keep these types in
// step with the sizes passed in FillRows.
void BalBasicDialog::FillChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  const TextsBalancerBasicDlg& t = g_TextsBalancerBasicDlg;
  switch (rowId) {
    case kPlanesRow:
      AddValueChoice(menu, L"1", std::int32_t{1});
      AddValueChoice(menu, L"2", std::int32_t{2});
      break;
    case kImageRow:
      // Offering only the pictures of the current plane count keeps a picked mode consistent with
      // planes_, so the next FillRows leaves it unchanged.
      if (planes_ == 1) {
        for (std::int32_t mode : kOnePlanePictures) AddValueChoice(menu, ImageText(static_cast<std::uint32_t>(mode)), mode);
      } else {
        for (std::int32_t mode : kTwoPlanePictures) AddValueChoice(menu, ImageText(static_cast<std::uint32_t>(mode)), mode);
      }
      break;
    case kLookRow:
      for (std::uint32_t look : {0u, 1u}) AddValueChoice(menu, LookText(look), look);
      break;
    case kRotationRow:
      for (std::uint32_t rotation : {2u, 0u, 1u}) AddValueChoice(menu, RotationText(rotation), rotation);
      break;
    case kPointARow:
    case kPointBRow:
      AddAcChannelChoices(menu);
      break;
    case kRemoveTrialRow:
      AddYesNoChoices(menu);
      break;
    case kCorrectionRow:
      AddValueChoice(menu, t.add, BYTE{0});
      AddValueChoice(menu, t.remove, BYTE{1});
      break;
    case kComponents1Row:
      AddValueChoice(menu, t.ComponentsNone, BYTE{0});
      AddTypedChoice(menu, t.ComponentsEnterNumber);
      break;
    case kComponents2Row:
      // The codes differ from plane 1, where "none" is 0. Here 0 is taken by "as plane 1" and
      // "none" is 1, as EffectiveComponents2 decodes them.
      AddValueChoice(menu, t.ComponentsAsPlane1, BYTE{0});
      AddValueChoice(menu, t.ComponentsNone, BYTE{1});
      AddTypedChoice(menu, t.ComponentsEnterNumber);
      break;
    case kMeasModeRow:
      AddValueChoice(menu, t.MeasmodeSingle, std::uint32_t{1});
      AddValueChoice(menu, t.MeasmodeOnlineMeter, std::uint32_t{0});
      break;
    case kAveragingRow:
      // Off is stored as an average count of 1, not 0; FillRows shows both as off.
      AddValueChoice(menu, g_TextsCommon.Off, std::uint32_t{1});
      for (std::uint32_t count : {2u, 4u, 8u, 16u, 32u}) AddValueChoice(menu, IntText(count), count);
      AddTypedChoice(menu);
      break;
    case kResolutionRow:
      for (BYTE code = 0; code <= 8; ++code) AddValueChoice(menu, ResolutionText(code), code);
      break;
    default:
      break;
  }
}

void BalBasicDialog::OnChoice() {
  TakeChoiceValue();
  RunCheck();
}

// Handles the rows that offer a typed entry and ignores the others. If the number isn't taken, the
// old value stays and the check doesn't run.
void BalBasicDialog::CheckValue(const CString& text, UINT rowId) {
  if (rowId != kAveragingRow && rowId != kComponents1Row && rowId != kComponents2Row) return;
  CString name = GetCurText();
  name.Trim();
  int value = 0;
  if (!TakeTypedInt(name, text, rowId == kAveragingRow ? kAveragingLimits : kComponentsLimits, value)) return;
  switch (rowId) {
    case kAveragingRow: settings_.averageCount = static_cast<std::uint32_t>(value); break;
    // The cast loses nothing, because kComponentsLimits ends at 255. Its lower end of 3 also keeps
    // a typed number from colliding with the plane 2 codes 0 and 1.
    case kComponents1Row: settings_.fixedPositions1 = static_cast<std::uint8_t>(value); break;
    default: settings_.fixedPositions2 = static_cast<std::uint8_t>(value); break;
  }
  RunCheck();
}

// Chooses the editor's starting text. Where the row shows a word such as "off" or "none", the
// editor starts with the smallest number that can be typed: 1 for averaging, 3 for positions.
CString BalBasicDialog::GetEditText() {
  switch (OpenRowId()) {
    case kAveragingRow:
      if (settings_.averageCount <= 1) return L"1";
      break;
    case kComponents1Row:
      if (settings_.fixedPositions1 <= 3) return L"3";
      break;
    case kComponents2Row:
      if (EffectiveComponents2() <= 3) return L"3";
      break;
    default:
      break;
  }
  return ModalParamDlg::GetEditText();
}

// Previews the highlighted entry for the three rows that change the picture. The row test also
// protects the four-byte copy below, since other rows hold entries of a single byte.
void BalBasicDialog::Hook114() {
  const UINT row = OpenRowId();
  ModalParamSubmenu* menu = GetSubmenu();
  if ((row != kImageRow && row != kLookRow && row != kRotationRow) || !menu || !menu->HasCurrent()) return;
  const BYTE* bytes = menu->GetCurrentEditBuffer();
  if (!bytes) return;
  // The highlighted value goes into a copy, so moving through the choices leaves the edited
  // settings alone until an entry is taken.
  BalancerSettings preview = settings_;
  std::uint32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  (row == kImageRow ? preview.mode : row == kLookRow ? preview.twoValuedOption : preview.rotationDirection) = value;
  ShowPicture(preview);
}

// Replaces the last preview with the picture of the actual settings, which matters when the
// choices close without a pick.
void BalBasicDialog::Hook113() { ShowPicture(settings_); }

// ---- Rotor settings

void BalRotorDialog::SetSettings(const m7100::ProjectBalancer* job, const BalancerSettings& settings) {
  // Only the pointer is kept, so the job has to outlive the dialog's use of it. Null is allowed
  // and just leaves out the permissible unbalance note.
  job_ = job;
  settings_ = settings;
  // The converters go from the fixed storage units to the units chosen in these settings. They are
  // set only here, so a changed unit needs another SetSettings call.
  massShown_.Set(m7100::kUnitKilogram, settings_.rotorMassUnit, true);
  radiusShown_.Set(m7100::kUnitMillimeter, settings_.radiusUnit, true);
  speedShown_.Set(m7100::kUnitHz, settings_.speedUnit, true);
}

CString BalRotorDialog::Label(const CString& text, const m7100::Unit& unit) const {
  CString label;
  label.Format(L"%s [%s]", text, unit.ToWString());
  return label;
}

void BalRotorDialog::FillRows() {
  const TextsBalancerRotorDlg& t = g_TextsBalancerRotorDlg;
  const bool two = settings_.PlaneCount() == 2;
  // Zero stands for "same as balancing speed", so that text replaces the dash used by the other
  // rows.
  AddItem(Label(t.OperatingSpeed, settings_.speedUnit),
          settings_.fixedSpeedHz > DBL_MIN ? ShownOrDash(settings_.fixedSpeedHz, speedShown_) : t.sameasbalancingspeed,
          kSpeedRow, &settings_.fixedSpeedHz, &settings_.fixedSpeedHz, sizeof settings_.fixedSpeedHz);
  AddItem(Label(t.Mass, settings_.rotorMassUnit), ShownOrDash(settings_.rotorMassKg, massShown_), kMassRow,
          &settings_.rotorMassKg, &settings_.rotorMassKg, sizeof settings_.rotorMassKg);
  CString radius1 = Label(t.Radius, settings_.radiusUnit);
  if (two) radius1.Format(L"%s (%s 1)", radius1, g_TextsBalancer.Plane);
  AddItem(radius1, ShownOrDash(settings_.radius1Mm, radiusShown_), kRadius1Row, &settings_.radius1Mm,
          &settings_.radius1Mm, sizeof settings_.radius1Mm);
  if (two) {
    CString radius2;
    radius2.Format(L"%s (%s 2)", Label(t.Radius, settings_.radiusUnit), g_TextsBalancer.Plane);
    // An unset second radius shows that of plane 1, while the row still edits radius2Mm itself.
    // With 120 mm and 0 stored, both rows show 120 mm.
    const double shown = settings_.radius2Mm > 0.0 ? settings_.radius2Mm : settings_.radius1Mm;
    AddItem(radius2, ShownOrDash(shown, radiusShown_), kRadius2Row, &settings_.radius2Mm, &settings_.radius2Mm,
            sizeof settings_.radius2Mm);
  }
  CString note;
  if (job_) {
    // Computed from the edited copy rather than the job's own settings, so the note follows
    // changes that are not yet accepted.
    const double permissible = job_->GetPermissibleUnbalanceFor(0, 0, settings_);
    // Infinity, NaN and DBL_MAX all count as no usable limit, and the note then stays empty.
    if (std::isfinite(permissible) && permissible < DBL_MAX) {
      note.Format(L"%s: %s %s", g_TextsBalancer.PermUnbalance, FormatDisplayValueSigned(permissible, false),
                  settings_.unbalanceUnit.ToWString());
    }
  }
  AddItem(t.QualityGrade, FormatBalanceGrade(&settings_.qualityGrade), kGradeRow, &settings_.qualityGrade,
          &settings_.qualityGrade, sizeof settings_.qualityGrade, CString(), note);
}

void BalRotorDialog::FillChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  const TextsBalancerRotorDlg& t = g_TextsBalancerRotorDlg;
  switch (rowId) {
    case kSpeedRow:
      // Zero is the stored "not set" in all rotor rows; only its wording differs: same speed here,
      // a dash for mass, first radius and grade, and as plane 1 for the second radius.
      AddValueChoice(menu, t.sameasbalancingspeed, 0.0);
      AddTypedChoice(menu, t.EnterValue);
      break;
    case kMassRow:
    case kRadius1Row:
      AddValueChoice(menu, L"-", 0.0);
      AddTypedChoice(menu, t.EnterValue);
      break;
    case kRadius2Row:
      AddValueChoice(menu, g_TextsBalancerBasicDlg.ComponentsAsPlane1, 0.0);
      AddTypedChoice(menu, t.EnterValue);
      break;
    case kGradeRow:
      AddValueChoice(menu, L"-", 0.0);
      for (double grade : kGrades) AddValueChoice(menu, FormatBalanceGrade(&grade), grade);
      break;
    default:
      break;
  }
}

void BalRotorDialog::OnChoice() {
  TakeChoiceValue();
  RunCheck();
}

// Picks converter, limits and target field by row, then reads the number in the shown unit and
// stores it converted back. With grams chosen, a typed 500 is stored as 0.5 kg.
void BalRotorDialog::CheckValue(const CString& text, UINT rowId) {
  CString name = GetCurText();
  name.Trim();
  // The limits in the row's own unit, so that the box names the number the user could type
  // (masses, lengths and speeds convert by a factor alone).
  auto shownLimits = [](const NumberLimits& stored, const UnitConverter& shown) {
    // The difference of two conversions yields the pure factor. For kilograms shown in grams it is
    // 1000, so the upper mass limit of 1000000 kg becomes 1000000000 g.
    return ScaledLimits(stored, shown.Convert(1.0) - shown.Convert(0.0));
  };
  // The grade has no unit to choose, so it goes through a default converter; the initial limits
  // and target below belong to that row too.
  const UnitConverter same;
  const UnitConverter* shown = &same;
  NumberLimits stored = kGradeLimits;
  double* target = &settings_.qualityGrade;
  switch (rowId) {
    case kSpeedRow: shown = &speedShown_, stored = kSpeedLimits, target = &settings_.fixedSpeedHz; break;
    case kMassRow: shown = &massShown_, stored = kMassLimits, target = &settings_.rotorMassKg; break;
    case kRadius1Row: shown = &radiusShown_, stored = kRadiusLimits, target = &settings_.radius1Mm; break;
    case kRadius2Row: shown = &radiusShown_, stored = kRadiusLimits, target = &settings_.radius2Mm; break;
    case kGradeRow: break;
    default: return;
  }
  double value = 0.0;
  // A typed 0 operating speed is the choice "same as balancing speed".
  const bool sameSpeed = rowId == kSpeedRow && TryParseDouble(value, text) && value == 0.0;
  // A typed zero speed skips the range test, whose lower end is kMinSpeedHz, and is stored
  // directly. A refused number leaves the field untouched and ends before the check.
  if (!sameSpeed && !TakeTypedNumber(name, text, shownLimits(stored, *shown), value)) return;
  *target = sameSpeed ? 0.0 : shown->ConvertBack(value);
  RunCheck();
}

// Starts from the stored number in the shown unit instead of the row text, which may be a dash or
// words. An unset second radius offers that of plane 1.
CString BalRotorDialog::GetEditText() {
  auto digits3 = [](double x) { return FormatNumber(x, 3, true, false, false, false); };
  switch (OpenRowId()) {
    case kSpeedRow: return digits3(speedShown_.Convert(settings_.fixedSpeedHz));
    case kMassRow: return digits3(massShown_.Convert(settings_.rotorMassKg));
    case kRadius1Row: return digits3(radiusShown_.Convert(settings_.radius1Mm));
    case kRadius2Row:
      return digits3(radiusShown_.Convert(settings_.radius2Mm > 0.0 ? settings_.radius2Mm : settings_.radius1Mm));
    case kGradeRow: return digits3(settings_.qualityGrade);
    default: return ModalParamDlg::GetEditText();
  }
}

// ---- Units

void BalUnitsDialog::FillRows() {
  AddItem(g_TextsCommon.Amplitude, settings_.amplitudeUnit.ToWString(), kAmplitudeRow, &settings_.amplitudeUnit,
          &settings_.amplitudeUnit, sizeof settings_.amplitudeUnit);
  AddItem(g_TextsMeasDlg.Detect, FormatDetectionV(settings_.amplitudeMode), kDetectRow, &settings_.amplitudeMode,
          &settings_.amplitudeMode, sizeof settings_.amplitudeMode);
  AddItem(g_TextsCommon.Speed, settings_.speedUnit.ToWString(), kSpeedRow, &settings_.speedUnit, &settings_.speedUnit,
          sizeof settings_.speedUnit);
  AddItem(g_TextsCommon.Mass, settings_.massUnit.ToWString(), kMassRow, &settings_.massUnit, &settings_.massUnit,
          sizeof settings_.massUnit);
  if (!rotorRows_) return;
  AddItem(g_TextsBalancerRotorDlg.Mass, settings_.rotorMassUnit.ToWString(), kRotorMassRow, &settings_.rotorMassUnit,
          &settings_.rotorMassUnit, sizeof settings_.rotorMassUnit);
  AddItem(g_TextsBalancerRotorDlg.Radius, settings_.radiusUnit.ToWString(), kRadiusRow, &settings_.radiusUnit,
          &settings_.radiusUnit, sizeof settings_.radiusUnit);
  AddItem(g_TextsBalancer.Unbalance, settings_.unbalanceUnit.ToWString(), kUnbalanceRow, &settings_.unbalanceUnit,
          &settings_.unbalanceUnit, sizeof settings_.unbalanceUnit);
}

void BalUnitsDialog::FillChoices(UINT rowId) {
  ModalParamSubmenu& menu = *GetSubmenu();
  // The whole Unit object becomes the entry's value, matching the Unit fields that the rows edit.
  auto units = [&menu](std::initializer_list<m7100::Unit> list) {
    for (const m7100::Unit& unit : list) AddValueChoice(menu, unit.ToWString(), unit);
  };
  switch (rowId) {
    case kAmplitudeRow: {
      const int system = GetInstrumentGlobals().unitsType;
      for (const m7100::Unit& unit : {m7100::kUnitGAcc, m7100::kUnitMPerS2, m7100::kUnitMmPerS, m7100::kUnitInPerS,
                                      m7100::kUnitMicrometer, m7100::kUnitMillimeter, m7100::kUnitMil}) {
        // Amplitude is the only row filtered by the instrument's unit system; the other rows offer
        // their full lists.
        if (unit.IsInSystem(system)) AddValueChoice(menu, unit.ToWString(), unit);
      }
      break;
    }
    case kDetectRow:
      for (std::int32_t mode : {3, 1, 2}) AddValueChoice(menu, FormatDetectionV(mode), mode);
      break;
    case kSpeedRow:
      units({m7100::kUnitRpm, m7100::kUnitHz, m7100::kUnitCpm, m7100::kUnitCps});
      break;
    case kMassRow:
      units({m7100::kUnitGram, m7100::kUnitOunce});
      break;
    case kRotorMassRow:
      units({m7100::kUnitGram, m7100::kUnitKilogram, m7100::kUnitOunce, m7100::kUnitPound});
      break;
    case kRadiusRow:
      units({m7100::kUnitMillimeter, m7100::Unit(2, m7100::kNoPrefix), m7100::kUnitInch, m7100::Unit(36, m7100::kNoPrefix)});
      break;
    case kUnbalanceRow:
      units({m7100::kUnitGramMeter, m7100::kUnitOunceMeter});
      break;
    default:
      break;
  }
}

void BalUnitsDialog::OnChoice() {
  TakeChoiceValue();
  RunCheck();
}

// Rows listed in the switch are selected by comparing the stored unit with the entries' values. A
// null pointer after the switch hands the row to the base class.
void BalUnitsDialog::SelectCurrentChoice(UINT rowId) {
  const m7100::Unit* unit = nullptr;
  switch (rowId) {
    case kAmplitudeRow: unit = &settings_.amplitudeUnit; break;
    case kSpeedRow: unit = &settings_.speedUnit; break;
    case kMassRow: unit = &settings_.massUnit; break;
    case kRotorMassRow: unit = &settings_.rotorMassUnit; break;
    case kRadiusRow: unit = &settings_.radiusUnit; break;
    default: break;
  }
  if (unit) {
    SelectByValue(*unit);
    return;
  }
  ModalParamDlg::SelectCurrentChoice(rowId);
}
