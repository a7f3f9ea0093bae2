/*
 * Fills, lays out and paints one plane's column from the state of the balancing core. Update is
 * the full pass: it clears the texts and row flags, lets the updaters for the mode switch on the
 * rows they fill, then shows and stacks those rows, feeds the graph and finally shares the
 * remaining area with the picture. Each of these steps reads members set by the one before, so
 * their order matters. UpdateLive is the light pass during a measurement: it changes only numbers,
 * curve and averages, never the layout. Paint draws just what the controls do not draw themselves,
 * from the rectangles the layout left behind.
 */
#include "modules/balancer/BalancerPlanePanel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "balancing/BalReport.h"
#include "balancing/BalancerCore.h"
#include "balancing/MeasStatusCollector.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "core/values/AngleAmplitude.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"
#include "settings/texts/TextsBalancing.h"
#include "settings/texts/TextsCommon.h"
#include "texts/FrequencyTexts.h"
#include "texts/SensorTexts.h"
#include "texts/SettingStatusTexts.h"
#include "texts/ValueFormatters.h"

namespace {

constexpr int kRowGap = 2;

// Values start as NaN and stay so when the core has none; this test stands before they are
// printed, compared or used for a scale.
bool Present(double x) { return PolarPlot::IsPresent(x); }

}  // namespace

// A single average needs no counter, so the text is empty for wanted of 1 or less. The count is
// clamped, so 9 done of 8 wanted reads "8 / 8".
CString BalancerPlanePanel::FormatAverages(int done, int wanted) {
  if (wanted <= 1) return CString();
  CString text;
  text.Format(L"%d / %d", std::clamp(done, 0, wanted), wanted);
  return text;
}

// Must run before anything that touches the players, because GetPlayer dereferences them
// unchecked. The labels are listed in the order of the Row enum, so a new row needs its entry at
// the same place in both.
void BalancerPlanePanel::Create(CWnd* parent, int plane, Display3Group* previous) {
  plane_ = plane;
  Theme& theme = GetTheme();
  // The weight rows take their labels with the view. Labels set after creation would lay
  // out the group before its rows have a place, shrinking its fonts for good.
  const CString labels[kRows] = {CString(),          CString(),           CString(),
                                 CString(),          CString(),
                                 g_TextsBalancer.Ampl, g_TextsBalancer.Phase, g_TextsBalancer.Speed,
                                 g_TextsBalancer.DFA,  g_TextsBalancer.DFP,   g_TextsBalancer.InitialRunx,
                                 g_TextsBalancer.Effect};
  for (int r = 0; r < kRows; ++r) {
    rows_[static_cast<std::size_t>(r)].Create(&group_, parent, &theme.Font(4), &theme.Font(4),
                                              theme.InterfaceColourOf(Theme::kTextColour),
                                              &theme.interfaceBrushes[Theme::kDialogBackgroundBrush],
                                              &theme.interfaceBrushes[Theme::kPageBackgroundBrush], labels[r]);
  }
  // Links the plane's rows behind those of the plane before it; the first plane passes null.
  if (previous != nullptr) previous->SetNext(&group_);
  for (auto& player : players_) {
    player = std::make_unique<BitmapPlayer>();
    player->Create(parent);
  }
}

// Only hands over the folder. The pictures are asked for again in PlacePicture, so an Update has
// to follow before the column shows them.
void BalancerPlanePanel::SetPictureRoot(const std::wstring& root) {
  for (auto& player : players_) player->SetBalancingPictureRoot(root);
}

// The player is neither hidden nor forgotten here; shownPlayer_ stays set until the next
// ShowPicture or Show(false).
void BalancerPlanePanel::StopAnimation() {
  if (shownPlayer_ != nullptr) shownPlayer_->StopPlaying();
}

// The initial run's player answers for all four. The other players may still be without frames,
// which ShowPicture checks for the one it picks.
bool BalancerPlanePanel::HasPictures() {
  BitmapPlayer& initial = GetPlayer(kInitialPlayer);
  return !initial.HasNoPictures() && initial.GetFrameCount() > 0;
}

// Splits pictureArea_ as StackRows left it, so it has to run after the stacking. Every player is
// loaded with the area's height, but the initial player's frame size alone decides how the area is
// divided. Without pictures the graph keeps the whole area.
void BalancerPlanePanel::PlacePicture(const BalancerSettings& settings) {
  graphRect_ = pictureArea_;
  narrowPicture_ = false;
  const int width = pictureArea_.right - pictureArea_.left;
  const int height = pictureArea_.bottom - pictureArea_.top;
  if (width <= 0 || height <= 0) return;
  // A rotor turning either way plays its film; one whose direction is unknown the
  // animation without a direction.
  const int animation = settings.rotationDirection == 2 ? 0 : 1;
  GetPlayer(kInitialPlayer).PlayBalancingPictures(height, true, settings, false, plane_, 0, animation, true);
  GetPlayer(kCorrectionPlayer).PlayBalancingPictures(height, true, settings, false, plane_, -1, animation, false);
  GetPlayer(kTrialPlayer1).PlayBalancingPictures(height, true, settings, false, plane_, 0, animation, false);
  // The second trial run exists only with a second plane; ShowPicture never picks this player for
  // a rotor with one.
  if (settings.PlaneCount() > 1) {
    GetPlayer(kTrialPlayer2).PlayBalancingPictures(height, true, settings, false, plane_, 1, animation, false);
  }
  if (!HasPictures()) return;
  const CSize frame = GetPlayer(kInitialPlayer).GetFrameSize();
  // The comparison is strict so that both halves fit with the gap at the centre: in an area 300
  // wide a frame of 149 reaches from 0 to 149 and the graph from 151 to 300.
  narrowPicture_ = frame.cx < width / 2;
  if (!narrowPicture_) {
    graphRect_ = RECT{};
    return;
  }
  const int centre = pictureArea_.left + width / 2;
  // The extra pixel for odd widths keeps picture and graph symmetric. With a width of 301 and a
  // frame of 100 the centre is 150, the picture spans 49 to 149 and the graph 152 to 252, leaving
  // 49 on either side.
  const int left = centre + (width % 2 != 0 ? 2 : 1);
  const int top = pictureArea_.top + (height - frame.cy) / 2;
  graphRect_ = RECT{left, top, left + frame.cx, top + frame.cy};
}

// Hides every player first, so that any early return leaves none on screen and shownPlayer_ null.
// It relies on mode_ from Update and on the area and narrowPicture_ from PlacePicture.
void BalancerPlanePanel::ShowPicture(const BalancerCore& core) {
  for (auto& player : players_) {
    player->StopPlaying();
    player->ShowWindow(SW_HIDE);
  }
  shownPlayer_ = nullptr;
  if (mode_ != 0 || !shown_ || !HasPictures()) return;
  const BalancerSettings& settings = core.GetProject().settings;
  const int run = core.GetCurrentRun();
  const int planes = core.GetProject().PlaneCount();
  const int shared = core.GetSharedChannelPlane();
  // A negative shared plane means that the planes do not take turns on one channel, so each counts
  // as measured.
  const bool measured = shared < 0 || shared == plane_;
  int which = kInitialPlayer;
  // With two planes, runs 1 and 2 take the trial players and run 3 onward the correction player;
  // with one plane run 2 is already a correction run. Run 0, and any run of a plane not measured
  // now, keeps the initial player.
  if (measured && run >= 1 && run <= std::min(planes, 2)) {
    which = kTrialPlayer1 + run - 1;
  } else if (measured && run > 0) {
    which = kCorrectionPlayer;
  }
  BitmapPlayer& player = GetPlayer(which);
  if (player.GetFrameCount() == 0) return;
  player.EnableWindow(measured ? TRUE : FALSE);
  const CSize frame = player.GetFrameSize();
  const int width = pictureArea_.right - pictureArea_.left;
  const int centre = pictureArea_.left + width / 2;
  const int top = pictureArea_.top + (pictureArea_.bottom - pictureArea_.top - frame.cy) / 2;
  // A narrow picture ends one pixel before the centre, matching the graph rectangle from
  // PlacePicture; a wide one is centred and has the area to itself.
  player.ShowAt(narrowPicture_ ? centre - 1 - frame.cx : centre - frame.cx / 2, top);
  player.PlayForPlaneCount(settings, kPictureInterval);
  shownPlayer_ = &player;
}

void BalancerPlanePanel::Show(bool show) {
  // Has to be set before the loop, because IsRowShown combines it with the row's own flag.
  shown_ = show;
  for (int r = 0; r < kRows; ++r) GetRow(r).Show(IsRowShown(r) ? SW_SHOW : SW_HIDE);
  if (!show) {
    for (auto& player : players_) {
      // The players are null until Create, so hiding the panel is possible before that. Showing it
      // does not bring a picture back; that is left to ShowPicture.
      if (player) player->ShowWindow(SW_HIDE);
    }
    shownPlayer_ = nullptr;
  }
}

// Reaches the rows, and through enabled_ the text colours in Paint. The picture is enabled
// separately, in ShowPicture, by whether its plane is being measured.
void BalancerPlanePanel::Enable(bool enable) {
  enabled_ = enable;
  for (Display3& row : rows_) row.Enable(enable);
}

// Gives the whole area under the rows back to the graph; only PlacePicture, called from Update,
// divides it again for a picture.
void BalancerPlanePanel::Place(const RECT& column) {
  column_ = column;
  StackRows();
}

// Works from rowShown_ and the three result texts, so it must run after those are set. Title,
// correction title, shown rows, trial note and split note follow each other downward, and what
// remains to the column's bottom becomes pictureArea_.
void BalancerPlanePanel::StackRows() {
  // Before the first placement there is no column: the group would shrink its fonts to fit
  // rows of no width, and never grow them again.
  if (column_.right - column_.left <= 4) return;
  const int height = std::max(12, GetTextSizeInFont(&GetTheme().Font(4), CString(L"Ag")).cy + 4);
  // The title line is kept free even when the title is empty, since the averages are drawn there
  // too.
  int top = column_.top + height;  // the title line
  correctionLine_ = RECT{};
  trialLine_ = RECT{};
  if (!correctionTitle_.IsEmpty()) {
    correctionLine_ = RECT{column_.left + 2, top, column_.right - 2, top + height};
    top += height;
  }
  rowsTop_ = top;
  // Hidden rows keep a row's height below the shown ones: the group sizes its fonts by
  // every member.
  int hiddenTop = 0;
  // The first pass places the shown rows and the second continues below them with the hidden ones.
  // hiddenTop keeps the end of the first pass, so the notes and the graph start there and may lie
  // over hidden rows.
  for (bool shown : {true, false}) {
    for (int r = 0; r < kRows; ++r) {
      if (rowShown_[static_cast<std::size_t>(r)] != shown) continue;
      top = GetRow(r).PlaceFromTop(column_.left + 2, column_.right - 2, top, height) + kRowGap;
    }
    if (shown) hiddenTop = top;
  }
  CFont* small = &GetTheme().SmallFont();
  const int smallHeight = std::max(10, GetTextSizeInFont(small, CString(L"Ag")).cy + 2);
  if (!trialState_.IsEmpty()) {
    trialLine_ = RECT{column_.left + 2, hiddenTop, column_.right - 2, hiddenTop + smallHeight};
    hiddenTop += smallHeight + kRowGap;
  }
  noteLine_ = RECT{};
  if (!splitNote_.IsEmpty()) {
    // As many lines as the note takes in the column's width.
    CString wrapped = splitNote_;
    const int width = column_.right - column_.left - 4;
    // The wrapped height divided by one line's height gives the line count. If a line measures 14
    // and the note wraps to 28, that is 2 lines, each given smallHeight of 16, so the note gets
    // 32.
    const int lines = std::max(1, static_cast<int>(WrapTextToWidthInFont(small, wrapped, width, true).cy /
                                                   std::max(1, GetTextSizeInFont(small, CString(L"Ag")).cy)));
    noteLine_ = RECT{column_.left + 2, hiddenTop, column_.right - 2, hiddenTop + lines * smallHeight};
    hiddenTop += lines * smallHeight + kRowGap;
  }
  // Runs only once every row has its place, since the group's font size depends on all its
  // members.
  group_.Layout();
  pictureArea_ = RECT{column_.left, hiddenTop, column_.right, column_.bottom};
  graphRect_ = pictureArea_;
}

// Sets both the flag that IsValueMarked reports and the colour, so the two cannot disagree. A mark
// stays until the next call for the same row, which is why callers also pass false.
void BalancerPlanePanel::MarkValue(int row, bool doubtful) {
  marked_[static_cast<std::size_t>(row)] = doubtful;
  Theme& theme = GetTheme();
  CBrush* focus = &theme.interfaceBrushes[Theme::kDialogBackgroundBrush];
  CBrush* normal = &theme.interfaceBrushes[Theme::kPageBackgroundBrush];
  GetRow(row).Value().SetColours(theme.InterfaceColourOf(doubtful ? Theme::kZoneWarning : Theme::kTextColour), focus,
                                 normal);
}

// A missing value is shown as "-" rather than as a number, so a real 0 can be told apart from no
// value.
void BalancerPlanePanel::SetNumber(int row, double value, int decimals) {
  Display3& display = GetRow(row);
  if (!Present(value)) {
    display.SetValue(CString(L"-"));
    return;
  }
  CString text;
  text.Format(L"%.*f", decimals, value);
  display.SetValue(text);
}

// The sign of each product tells whether part and whole point the same way. A correction of -5
// split into -3 and -2 gives 15 and 10 and passes; split into 2 and -7 the first product is -10
// and it fails. Missing values count as passing, so no note appears without figures.
bool BalancerPlanePanel::SplitEnclosesCorrection(const BalancerSplitCorrection& split) {
  if (split.kind == BalancerSplitCorrection::Plain) return true;
  // A correction by removal is a negative mass: its halves are negative too.
  const auto sameSide = [&](double part) { return !Present(part) || !Present(split.mass) || part * split.mass >= 0; };
  return sameSide(split.mass1) && sameSide(split.mass2);
}

// Divides the turn into equal steps with position 1 at 0 degrees; an angle between two positions
// belongs to the lower one. With 12 positions, 90 degrees gives index 3 and position 4, and 100
// degrees gives position 4 as well.
int BalancerPlanePanel::TrialPosition(double angle, int positions) {
  if (positions <= 0 || !Present(angle)) return 0;
  // The stored angle of a typed position may lie a rounding error below its position.
  const int index = static_cast<int>(std::floor(WrapAngle360(angle) * positions / 360.0 + 1e-9));
  // The remainder is needed at the end of the turn: an angle a rounding error below 360 is lifted
  // to index 12 of 12 and must come out as position 1, not 13.
  return index % positions + 1;
}

// Wrapping to half a turn either way picks the shorter side: 270 degrees becomes -90, which at a
// radius of 100 is an arc of about 157.08.
double BalancerPlanePanel::ArcLength(double angle, double radius) {
  return std::fabs(WrapAngle180(angle)) * std::numbers::pi / 180.0 * radius;
}

// Sets units and visibility only; Update has already written the three values, whichever view is
// shown.
void BalancerPlanePanel::UpdateRunRows(const BalancerCore& core) {
  const BalancerSettings& settings = core.GetProject().settings;
  GetRow(kAmplitude).SetUnit(BalReport::AmplitudeUnit(core.GetProject()));
  GetRow(kPhase).SetUnit(FormatPhaseSense(settings.angleCounting != 0));
  GetRow(kSpeed).SetUnit(settings.speedUnit.ToWString());
  for (int r : {kAmplitude, kPhase, kSpeed}) rowShown_[static_cast<std::size_t>(r)] = true;
}

void BalancerPlanePanel::UpdateFactorRows(const BalancerCore& core, bool doubtful) {
  const int run = core.GetCurrentRun();
  const int planes = core.GetProject().PlaneCount();
  // Only runs 1 up to the number of planes are trial runs; for others the rows stay hidden, as
  // Update cleared their flags.
  if (run < 1 || run > planes) return;
  int factorRun = 0, factorPlane = 0;
  double amount = NAN, angle = NAN;
  if (!core.GetPreviousTrialWeight(plane_, factorRun, factorPlane, amount, angle)) amount = angle = NAN;
  // With two planes the label says which plane's factor on which sensor it is.
  CString dfa = g_TextsBalancer.DFA, dfp = g_TextsBalancer.DFP;
  if (planes > 1) {
    // Both indices count from zero, so factorRun 0 and factorPlane 1 put "12" behind the label.
    dfa.Format(L"%s%d%d", g_TextsBalancer.DFA.GetString(), factorRun + 1, factorPlane + 1);
    dfp.Format(L"%s%d%d", g_TextsBalancer.DFP.GetString(), factorRun + 1, factorPlane + 1);
  }
  GetRow(kDfa).SetTexts(dfa, CString(), BalReport::FactorUnit(core.GetProject()));
  GetRow(kDfp).SetTexts(dfp, CString(), FormatPhaseSense(core.GetProject().settings.angleCounting != 0));
  // The texts above set an empty value, so the numbers have to come after them. Without a factor
  // both rows still appear, with "-" and in the normal colour.
  SetNumber(kDfa, amount, 3);
  SetNumber(kDfp, angle, 1);
  MarkValue(kDfa, doubtful && Present(amount));
  MarkValue(kDfp, doubtful && Present(angle));
  rowShown_[static_cast<std::size_t>(kDfa)] = true;
  rowShown_[static_cast<std::size_t>(kDfp)] = true;
}

void BalancerPlanePanel::UpdateEffectRows(const BalancerCore& core) {
  const m7100::ProjectBalancer& project = core.GetProject();
  double initial = NAN, reduction = NAN;
  // Leaving here keeps both rows hidden, because their flags are set only at the end.
  if (!project.GetVibrationReduction(core.GetCurrentRun(), plane_, initial, reduction)) return;
  GetRow(kInitial).SetTexts(g_TextsBalancer.InitialRunx, CString(), BalReport::AmplitudeUnit(project));
  SetNumber(kInitial, initial, 3);
  GetRow(kEffect).SetTexts(g_TextsBalancer.Effect, FormatDisplayValueSigned(reduction, false), CString(L"%"));
  rowShown_[static_cast<std::size_t>(kInitial)] = true;
  rowShown_[static_cast<std::size_t>(kEffect)] = true;
}

// Expects Update to have emptied the texts, the row flags and the result diagram, since it only
// fills in what applies to the run.
void BalancerPlanePanel::UpdateResultRows(const BalancerCore& core) {
  const m7100::ProjectBalancer& project = core.GetProject();
  const BalancerSettings& settings = project.settings;
  const CString massUnit = settings.massUnit.ToWString();
  const CString sense = FormatPhaseSense(settings.angleCounting != 0);
  const CString mass = g_TextsCommon.Mass;
  const int run = core.GetCurrentRun();
  const int planes = project.PlaneCount();
  if (run >= 1 && run <= planes && project.TrialWeightEntered(plane_)) {
    trialState_ = project.TrialWeightStays(plane_) ? g_TextsBalancer.WithTrial : g_TextsBalancer.WithoutTrial;
  }
  if (project.RunHasCorrection(run)) {
    // The first correction belongs to the last trial run: with two planes run 2 gives number 1 and
    // run 3 number 2.
    correctionTitle_.Format(L"%s %d", g_TextsBalancer.CorrectionWeightx.GetString(), run - planes + 1);
  }
  // The marks outlive a change of run, so they are cleared before a split weight may set them
  // again.
  MarkValue(kMass, false);
  MarkValue(kMass2, false);
  BalancerSplitCorrection split;
  std::uint32_t direction = 0;
  const bool valid = core.GetSplitCorrection(plane_, split, direction);
  const double radius = project.PlaneRadius(plane_);
  // The arc along the rim is worth giving only where its length is known.
  const bool arc = std::isfinite(radius) && radius > 0;
  auto show = [&](int row, const CString& label, const CString& value, const CString& unit) {
    GetRow(row).SetTexts(label + L":", value, unit);
    rowShown_[static_cast<std::size_t>(row)] = true;
  };
  // A split weight fills two pairs of mass and place rows and leaves the arc row hidden, as the
  // arc is given for a single weight only. Fixed positions are plain numbers without a unit;
  // otherwise the place is an angle with its counting sense.
  if (valid && split.kind != BalancerSplitCorrection::Plain) {
    const bool positions = split.kind == BalancerSplitCorrection::Positions;
    const CString where = positions ? g_TextsBalancer.Component : g_TextsBalancer.Angle;
    const int massRows[2] = {kMass, kMass2};
    const int whereRows[2] = {kAngle, kAngle2};
    const double masses[2] = {split.mass1, split.mass2};
    const double angles[2] = {split.angle1, split.angle2};
    const int numbers[2] = {split.position1, split.position2};
    for (int i = 0; i < 2; ++i) {
      CString suffix;
      suffix.Format(L" %d", i + 1);
      show(massRows[i], mass + suffix, CString(), massUnit);
      SetNumber(massRows[i], masses[i], 3);
      // The same sign test as in SplitEnclosesCorrection, applied per half, so the colour points
      // at the half that caused the note. A half of 0 is not marked.
      MarkValue(massRows[i], Present(masses[i]) && Present(split.mass) && masses[i] * split.mass < 0);
      CString value;
      if (positions) {
        value.Format(L"%d", numbers[i]);
      } else {
        value = FormatPhase(angles[i]);
      }
      show(whereRows[i], where + suffix, value, positions ? CString() : sense);
    }
    if (!SplitEnclosesCorrection(split)) splitNote_ = g_TextsBalancer.SplitNotEnclosed;
  } else {
    show(kMass, mass, CString(), massUnit);
    // Without a valid correction the rows are still shown, with the mass as "-", so the column
    // keeps its shape.
    SetNumber(kMass, valid ? split.mass : NAN, 3);
    show(kAngle, g_TextsBalancer.Angle, FormatPhase(valid ? split.angle : NAN), sense);
    if (arc) {
      double factor = 1;
      const bool converted = m7100::GetUnitFactor(m7100::kUnitMillimeter, settings.radiusUnit, factor);
      // The unit shown follows the conversion: the radius' unit when a factor was found,
      // millimetres otherwise.
      const m7100::Unit unit = converted ? settings.radiusUnit : m7100::kUnitMillimeter;
      const double length = valid ? ArcLength(split.angle, radius) * factor : NAN;
      show(kArc, g_TextsBalancer.Arc, Present(length) ? FormatValueByUnit2(length, unit) : CString(L"-"),
           unit.ToWString());
    }
  }
  // Returning here leaves the diagram as Update cleared it, so no earlier run's weight remains in
  // it.
  if (!valid) return;
  result_.Set(split, project.PositionCount(plane_), massUnit);
  result_.SetRotor(direction, settings.angleCounting != 0, core.GetInitialWeightAngle(plane_), arc);
}

// Rebuilds the whole column and may be called again at any time after Create. The measuring flag
// affects only the graph's scale.
void BalancerPlanePanel::Update(const BalancerCore& core, int mode, bool measuring) {
  mode_ = mode;
  const m7100::ProjectBalancer& project = core.GetProject();
  const BalancerSettings& settings = project.settings;
  const int run = core.GetCurrentRun();
  const int planes = project.PlaneCount();
  title_.Empty();
  correctionTitle_.Empty();
  trialState_.Empty();
  splitNote_.Empty();
  // With two planes the run view's columns are the measuring points, the result view's the
  // planes the weights go in.
  if (planes > 1 && mode == 1) {
    // With two planes the second column is headed with the plane's number 2 in the result view and
    // the letter B in the run view; a single plane gets no title.
    title_.Format(L"%s %d", g_TextsBalancer.Plane.GetString(), plane_ + 1);
  } else if (planes > 1) {
    title_.Format(L"%s %c", g_TextsBalancer.Point.GetString(), static_cast<wchar_t>(L'A' + plane_));
  }

  double amplitude = NAN, phase = NAN, speed = NAN;
  core.GetCurrentRunValues(plane_, amplitude, phase, speed);
  SetNumber(kAmplitude, amplitude, 3);
  SetNumber(kPhase, phase, 1);
  SetNumber(kSpeed, speed, 2);
  // The run record's status marks the values the balancing cannot trust.
  bool badAmplitude = false, badPhase = false, badSpeed = false, badWeight = false;
  project.GetRunRecordFlagBits(run, plane_, badAmplitude, badPhase, badSpeed, badWeight);
  // A mark needs a value to stand on, so a "-" keeps the normal colour even if the record flags
  // it.
  MarkValue(kAmplitude, badAmplitude && Present(amplitude));
  MarkValue(kPhase, badPhase && Present(phase));
  MarkValue(kSpeed, badSpeed && Present(speed));

  // The updaters below only ever switch rows on, so rows of the previous view would stay visible
  // without this.
  rowShown_.fill(false);
  result_.Clear();
  if (mode == 1) {
    UpdateResultRows(core);
  } else {
    UpdateRunRows(core);
    UpdateFactorRows(core, badWeight);
    UpdateEffectRows(core);
  }
  // Show applies the new flags to the controls, and StackRows then closes the gaps between the
  // shown rows.
  Show(shown_);
  StackRows();

  double reference = NAN, referencePhase = NAN, referenceSpeed = NAN;
  // Run 0 is the reference itself, so there the reference stays NaN.
  if (run > 0) core.GetRunValues(0, plane_, reference, referencePhase, referenceSpeed);
  graph_.SetReference(reference, referencePhase);
  graph_.SetCurrent(amplitude, phase);
  graph_.SetUnitText(settings.amplitudeUnit.ToWString());
  const BalancerRunTrend* trend = const_cast<BalancerCore&>(core).GetCurrentRunTrend(plane_);
  if (trend != nullptr) {
    graph_.SetTrend(trend->displayAmplitudes, trend->displayPhases);
  } else {
    // Empty lists remove the curve of the run shown before.
    graph_.SetTrend({}, {});
  }
  // Fits the scale to the largest of the current amplitude, the reference and the trend's maximum.
  // It is skipped while measuring so that the scale does not shrink under a running curve.
  if (!measuring) {
    double largest = 0;
    for (double a : {amplitude, reference}) {
      if (Present(a)) largest = std::max(largest, a);
    }
    if (trend != nullptr && Present(trend->displayMaximum)) largest = std::max(largest, trend->displayMaximum);
    graph_.FitScale(largest);
  }
  averages_.Empty();
  // PlacePicture needs the area from StackRows, and ShowPicture needs the player frames and the
  // narrow or wide choice from PlacePicture.
  PlacePicture(settings);
  ShowPicture(core);
}

bool BalancerPlanePanel::UpdateLive(BalancerCore& core, MeasStatusCollector& status) {
  double amplitude = NAN, phase = NAN, speed = NAN;
  int done = 0, wanted = 0;
  const bool values = core.CollectMeasurements(plane_, amplitude, phase, speed, status, done, wanted);
  // Set before the check for values, so the counter moves on even when this call brings none; rows
  // and graph then keep their last values.
  averages_ = FormatAverages(done, wanted);
  if (!values) return false;
  SetNumber(kAmplitude, amplitude, 3);
  SetNumber(kPhase, phase, 1);
  SetNumber(kSpeed, speed, 2);
  // The scale grows before the point is set, so a larger amplitude meets a scale that holds it.
  graph_.GrowScale(amplitude);
  graph_.SetCurrent(amplitude, phase);
  if (const BalancerRunTrend* trend = core.GetCurrentRunTrend(plane_)) {
    graph_.SetTrend(trend->displayAmplitudes, trend->displayPhases);
    if (Present(trend->displayMaximum)) graph_.GrowScale(trend->displayMaximum);
  }
  return true;
}

void BalancerPlanePanel::Paint(CDC* dc) {
  if (!shown_ || dc == nullptr) return;
  Theme& theme = GetTheme();
  CFont* old = dc->SelectObject(&theme.Font(4));
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(theme.InterfaceColourOf(enabled_ ? Theme::kTextColour : Theme::kDarkGrey));
  const int height = GetDCFontHeight(dc) + 4;
  // The heading stands over the correction title where there is one, else over the shown rows.
  const int below = correctionLine_.bottom > correctionLine_.top ? correctionLine_.top : rowsTop_;
  // The mass row lends its left and right edges even when hidden, because StackRows gives every
  // row the column's width.
  RECT line{GetRow(kMass).GetLeft(), below - height, GetRow(kMass).GetRight(), below};
  CString heading = title_;
  if (!averages_.IsEmpty()) {
    if (!heading.IsEmpty()) heading += L"  ";
    // Title and counter share one line, as in "Point B  3 / 8"; with a single plane the counter
    // stands alone.
    heading += averages_;
  }
  dc->DrawText(heading, &line, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (mode_ == 1 && !correctionTitle_.IsEmpty()) {
    dc->DrawText(correctionTitle_, &correctionLine_, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  if (mode_ == 1 && !trialState_.IsEmpty()) {
    dc->SelectObject(&theme.SmallFont());
    dc->DrawText(trialState_, &trialLine_, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  if (mode_ == 1 && !splitNote_.IsEmpty()) {
    dc->SelectObject(&theme.SmallFont());
    const COLORREF ink = dc->SetTextColor(theme.InterfaceColourOf(enabled_ ? Theme::kZoneWarning : Theme::kDarkGrey));
    CString lines = splitNote_;
    // Wraps with the small font and the same width that StackRows used for counting lines, so the
    // text fits the room reserved. Changing one of the two places means changing the other.
    WrapTextToWidth(dc, lines, noteLine_.right - noteLine_.left, true);
    dc->DrawText(lines, &noteLine_, DT_CENTER | DT_TOP | DT_NOPREFIX);
    dc->SetTextColor(ink);
  }
  // The caller's font goes back before the diagram or graph is drawn, so neither starts with one
  // of the panel's fonts.
  dc->SelectObject(old);
  if (mode_ == 1) {
    dc->FillSolidRect(&graphRect_, theme.InterfaceColourOf(Theme::kPageBackground));
    result_.Draw(dc, graphRect_);
  } else if (graphRect_.right > graphRect_.left && graphRect_.bottom > graphRect_.top) {
    graph_.Draw(dc, graphRect_);  // a wide picture leaves the graph no room
  }
}
