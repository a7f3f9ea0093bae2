/*
 * Holds the in-memory side of a job: bounds-checked access to per-run tables, validation of
 * measured runs, and carrying stored values over to changed settings. Measured values enter
 * through SetRunValue, the Check methods turn them into error and warning bits, and solved runs
 * come back through StoreRunResults. Getters answer a missing run, point or solution with an empty
 * or undefined value, so callers test definedness instead of indexes. The tables share the run
 * index, while trial weights are indexed by plane, which is run - 1; truncation has to respect
 * that shift. Checks only add bits, so ClearFlags comes before a fresh validation.
 */
#include "balancing/AdvBalancerData.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "analysis/PolarComplex.h"
#include "core/fs/Paths.h"
#include "core/values/AngleAmplitude.h"
#include "datamodel/units/Unit.h"
#include "projects/ProjectBalancer.h"

namespace {

// Defined and finite: what validation and solving may compute with. A NaN or an
// infinity read from a damaged file counts as undefined.
bool IsKnown(double x) { return m7100::IsDefined(x) && std::isfinite(x); }

// Takes a signed index because callers pass run - 1 directly: run 0 gives -1, which is refused
// here like an index past the end.
template <class T>
bool InRange(const std::vector<T>& list, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

// The trial weight of the plane stays on the rotor for good.
bool KeptIn(const AdvBalancerSettings& s, int plane) {
  // A plane without a flag entry counts as not kept.
  return InRange(s.removeTrialWeight, plane) && s.removeTrialWeight[static_cast<std::size_t>(plane)] == 0;
}

// ... or at least during the trial runs of the following planes.
bool KeptForNextIn(const AdvBalancerSettings& s, int plane) {
  if (KeptIn(s, plane)) return true;
  // The last plane has no following trial run, so its temporary flag has no effect: with 2 planes,
  // plane 1 fails the test 2 < 2 and only a permanently kept weight counts.
  return plane + 1 < static_cast<int>(s.planes) && InRange(s.keepTemporarily, plane) &&
         s.keepTemporarily[static_cast<std::size_t>(plane)] == 1;
}

// The undefined mass lets CheckTrialEffect report a weight that was never entered, while the angle
// already has a usable 0.
AdvBalancerMass NewTrialWeight() { return AdvBalancerMass(m7100::UndefinedValue(), 0.0); }

// An undefined value passes through unscaled so that it can still be recognised as undefined
// afterwards.
double ScaleIfDefined(double value, double factor) { return m7100::IsUndefined(value) ? value : value * factor; }

}  // namespace

// Starts with two empty run entries for masses and residuals; they read just like missing ones, so
// GetSolutionCount(0) is 0 either way.
AdvBalancerData::AdvBalancerData() : masses_(2), residuals_(2) {}

// Resets everything, the path included, before taking the settings; the argument must therefore
// not refer to this job's own settings, which the reset would have emptied already.
void AdvBalancerData::InitFromSettings(const AdvBalancerSettings& settings) {
  *this = AdvBalancerData();
  settings_ = settings;
}

// Copies the whole job, with its path and its error and warning words.
void AdvBalancerData::Assign(const AdvBalancerData& other) {
  if (this != &other) *this = other;
}

std::wstring AdvBalancerData::GetJobFilePath(const std::wstring& folder) { return JoinPath(folder, kJobFileName); }

// ---- Settings

int AdvBalancerData::GetPointChannel(int point) const {
  // The -1 for a point without an entry is read by NextGroupStart as no channel, so such a point
  // never starts a new group.
  return InRange(settings_.pointChannels, point) ? settings_.pointChannels[static_cast<std::size_t>(point)] : -1;
}

void AdvBalancerData::SetPointChannel(int point, std::int32_t channel) {
  settings_.NormalizeSizes();
  // A point still outside the list after the sizes were normalized is ignored.
  if (InRange(settings_.pointChannels, point)) settings_.pointChannels[static_cast<std::size_t>(point)] = channel;
}

// Addressed by run, unlike SetKeepTemporarily, which takes the plane: run 1 sets the flag of plane
// 0, and run 0 changes no flag.
void AdvBalancerData::SetRemoveTrialWeight(int run, std::uint8_t flag) {
  settings_.NormalizeSizes();
  if (InRange(settings_.removeTrialWeight, run - 1)) settings_.removeTrialWeight[static_cast<std::size_t>(run - 1)] = flag;
}

void AdvBalancerData::SetKeepTemporarily(int plane, std::uint8_t flag) {
  settings_.NormalizeSizes();
  if (InRange(settings_.keepTemporarily, plane)) settings_.keepTemporarily[static_cast<std::size_t>(plane)] = flag;
}

// Stored phases depend on the counting direction, which ConvertVibrationValues also passes on, so
// it is fixed once a run exists.
void AdvBalancerData::SetAngleCountingIfEmpty(std::uint8_t flag) {
  if (runs_.empty()) settings_.angleCounting = flag;
}

// Asks the same question as the first branch of ApplySettings, so that a caller can tell
// beforehand whether the runs would go; the two conditions must stay alike.
bool AdvBalancerData::SettingsDiscardRuns(const AdvBalancerSettings& s) const {
  return HasItems() && (s.planes != settings_.planes || s.points != settings_.points);
}

// Gives the trial run of the first plane whose weight handling differs, or -1. That run was
// measured before the weight is taken off or left on, so it stays valid and ApplySettings drops
// only the runs after it.
int AdvBalancerData::FirstDifferingRun(const AdvBalancerSettings& s) const {
  for (int i = 0; i < GetPlaneCount(); ++i)
    if (KeptIn(s, i) != KeptIn(settings_, i) || KeptForNextIn(s, i) != KeptForNextIn(settings_, i)) return i + 1;
  return -1;
}

// ---- Runs and values

AdvBalancerRunValue AdvBalancerData::GetRunValue(int run, int point) const {
  if (!InRange(runs_, run)) return {};
  const auto& values = runs_[static_cast<std::size_t>(run)];
  return InRange(values, point) ? values[static_cast<std::size_t>(point)] : AdvBalancerRunValue{};
}

int AdvBalancerData::ResultMode(int defaultMode) const {
  return settings_.amplitudeMode != 0 ? settings_.amplitudeMode : defaultMode;
}

AdvBalancerRunValue AdvBalancerData::GetRunValueInMode(int run, int point, int defaultMode) const {
  AdvBalancerRunValue value = GetRunValue(run, point);
  // Scales the returned copy only; the stored amplitude keeps its own mode, so a change of the
  // display mode needs no conversion.
  value.amplitude = ScaleIfDefined(value.amplitude, AmplitudeModeFactor(3, ResultMode(defaultMode)));
  return value;
}

void AdvBalancerData::SetRunValue(int run, int point, const AdvBalancerRunValue& value) {
  if (run < 0 || point < 0) return;
  // Grows the tables as needed: writing run 2, point 1 into an empty job creates empty runs 0 and
  // 1, and gives run 2 a default value at point 0. Neither results nor flags are touched.
  if (runs_.size() <= static_cast<std::size_t>(run)) runs_.resize(static_cast<std::size_t>(run) + 1);
  auto& values = runs_[static_cast<std::size_t>(run)];
  if (values.size() <= static_cast<std::size_t>(point)) values.resize(static_cast<std::size_t>(point) + 1);
  values[static_cast<std::size_t>(point)] = value;
}

// ---- Trial weights

AdvBalancerMass AdvBalancerData::GetTrialWeight(int plane) const {
  if (!InRange(trialWeights_, plane)) return NewTrialWeight();
  AdvBalancerMass weight = trialWeights_[static_cast<std::size_t>(plane)];
  // An undefined angle reads as 0, but an undefined mass stays undefined for validation to find.
  if (m7100::IsUndefined(weight.angle)) weight.angle = 0.0;
  return weight;
}

AdvBalancerMass AdvBalancerData::GetTrialWeightOfRun(int run) const { return GetTrialWeight(run - 1); }

void AdvBalancerData::SetTrialWeight(int run, double mass, double angle) {
  SetTrialWeight(run, AdvBalancerMass(mass, angle));
}

void AdvBalancerData::SetTrialWeight(int run, const AdvBalancerMass& weight) {
  if (!IsTrialRun(run)) return;
  // Weights may arrive out of order: setting run 3 first fills planes 0 and 1 with undefined
  // masses.
  if (trialWeights_.size() < static_cast<std::size_t>(run)) trialWeights_.resize(static_cast<std::size_t>(run), NewTrialWeight());
  trialWeights_[static_cast<std::size_t>(run - 1)] = weight;
}

// ---- Results

AdvBalancerMass AdvBalancerData::GetMass(int run, int solution, int plane) const {
  const std::vector<AdvBalancerMass> masses = GetMasses(run, solution);
  return InRange(masses, plane) ? masses[static_cast<std::size_t>(plane)] : AdvBalancerMass();
}

AdvBalancerMass AdvBalancerData::GetCorrectionMass(int run, int solution, int plane) const {
  AdvBalancerMass mass = GetMass(run, solution, plane);
  // An x at 120 degrees gives 300, wrapped to -60, the opposite side of the rotor.
  if (!m7100::IsUndefined(mass.angle)) mass.angle = WrapAngle180(mass.angle + 180.0);
  return mass;
}

std::vector<AdvBalancerMass> AdvBalancerData::GetMasses(int run, int solution) const {
  if (!InRange(masses_, run) || !InRange(masses_[static_cast<std::size_t>(run)], solution)) return {};
  return masses_[static_cast<std::size_t>(run)][static_cast<std::size_t>(solution)];
}

std::vector<AdvBalancerVibration> AdvBalancerData::GetResiduals(int run, int solution) const {
  if (!InRange(residuals_, run) || !InRange(residuals_[static_cast<std::size_t>(run)], solution)) return {};
  return residuals_[static_cast<std::size_t>(run)][static_cast<std::size_t>(solution)];
}

AdvBalancerVibration AdvBalancerData::GetResidual(int run, int solution, int point, int defaultMode) const {
  const std::vector<AdvBalancerVibration> residuals = GetResiduals(run, solution);
  if (!InRange(residuals, point)) return {};
  AdvBalancerVibration residual = residuals[static_cast<std::size_t>(point)];
  residual.magnitude = ScaleIfDefined(residual.magnitude, AmplitudeModeFactor(3, ResultMode(defaultMode)));
  return residual;
}

AdvBalancerTolerance AdvBalancerData::GetTolerance(int run, int solution, int defaultMode) const {
  if (!InRange(tolerances_, run) || !InRange(tolerances_[static_cast<std::size_t>(run)], solution)) return {};
  AdvBalancerTolerance tolerance = tolerances_[static_cast<std::size_t>(run)][static_cast<std::size_t>(solution)];
  const double factor = AmplitudeModeFactor(3, ResultMode(defaultMode));
  // The estimates are vibration amplitudes and so follow the same mode factor as the measured
  // values.
  for (auto& entry : tolerance.entries)
    for (double& value : entry.values) value = ScaleIfDefined(value, factor);
  return tolerance;
}

int AdvBalancerData::GetSolutionCount(int run) const {
  return InRange(masses_, run) ? static_cast<int>(masses_[static_cast<std::size_t>(run)].size()) : 0;
}

void AdvBalancerData::StoreRunResults(int run, std::vector<std::vector<AdvBalancerMass>> masses,
                                      std::vector<std::vector<AdvBalancerVibration>> residuals,
                                      std::vector<AdvBalancerTolerance> tolerances) {
  if (run < 0) return;
  const std::size_t size = static_cast<std::size_t>(run) + 1;
  if (masses_.size() < size) masses_.resize(size);
  if (residuals_.size() < size) residuals_.resize(size);
  if (tolerances_.size() < size) tolerances_.resize(size);
  masses_[static_cast<std::size_t>(run)] = std::move(masses);
  residuals_[static_cast<std::size_t>(run)] = std::move(residuals);
  tolerances_[static_cast<std::size_t>(run)] = std::move(tolerances);
}

// ---- Tests

double AdvBalancerData::GetReferenceSpeed() const {
  // The first known speed in run and then point order is the reference for every run, so later
  // runs are compared with the earliest measurement.
  for (const auto& values : runs_)
    for (const AdvBalancerRunValue& value : values)
      if (IsKnown(value.speed)) return value.speed;
  return m7100::UndefinedValue();
}

bool AdvBalancerData::IsRunComplete(int run) const { return IsGroupComplete(run, 0, GetPointCount()); }

// Asks for amplitudes only, so a run lacking phases passes here; CheckRunValues then reports them
// as an error.
bool AdvBalancerData::IsRunAmplitudeComplete(int run) const {
  for (int j = 0; j < GetPointCount(); ++j)
    if (!m7100::IsDefined(GetRunValue(run, j).amplitude)) return false;
  return true;
}

// The end is exclusive, and an empty range counts as complete.
bool AdvBalancerData::IsGroupComplete(int run, int first, int end) const {
  for (int j = first; j < end; ++j) {
    const AdvBalancerRunValue value = GetRunValue(run, j);
    if (!m7100::IsDefined(value.amplitude) || !m7100::IsDefined(value.phase)) return false;
  }
  return true;
}

bool AdvBalancerData::HasRunValues(int run) const {
  return InRange(runs_, run) && !runs_[static_cast<std::size_t>(run)].empty();
}

// Looks at solution 0 alone, because a refined solution exists only with more points than planes.
bool AdvBalancerData::HasResult(int run) const {
  for (int i = 0; i < GetPlaneCount(); ++i) {
    const AdvBalancerMass mass = GetMass(run, 0, i);
    if (!m7100::IsDefined(mass.magnitude) || !m7100::IsDefined(mass.angle)) return false;
  }
  return true;
}

bool AdvBalancerData::IsRunDone(int run) const {
  if (!IsRunComplete(run)) return false;
  // Masses are needed from the last trial run on. With 2 planes, run 1 is done once its values are
  // complete, whereas run 2 must also have a mass for each plane.
  return !(GetPlaneCount() > 0 && run >= GetPlaneCount()) || HasResult(run);
}

bool AdvBalancerData::IsTrialWeightKept(int plane) const { return KeptIn(settings_, plane); }

bool AdvBalancerData::IsTrialWeightKeptForNext(int plane) const { return KeptForNextIn(settings_, plane); }

bool AdvBalancerData::IsTrialWeightRemovedBefore(int run) const {
  const int plane = run - 1;
  // Not the exact opposite of IsTrialWeightKept: this one tests for 1, that one for 0, so another
  // flag value satisfies neither. A run without a flag entry, such as run 0, counts as removed.
  return !InRange(settings_.removeTrialWeight, plane) || settings_.removeTrialWeight[static_cast<std::size_t>(plane)] == 1;
}

// ---- Point groups

int AdvBalancerData::NextGroupStart(int start) const {
  // A group is a stretch of points measurable at once, so it ends before the first channel that
  // repeats within it. Channels 0, 1, 2, 0, 1 give 3 from start 0 and 5, the point count, from
  // start 3. For a start below the point count the result is larger than the start, which lets the
  // callers' loops advance.
  const int points = GetPointCount();
  for (int j = std::max(start, 0) + 1; j < points; ++j) {
    const int channel = GetPointChannel(j);
    // Points without a channel cannot collide, so they join the current group.
    if (channel < 0) continue;
    for (int k = std::max(start, 0); k < j; ++k)
      if (GetPointChannel(k) == channel) return j;
  }
  return points;
}

// Walks the groups from point 0, since a boundary depends on where the previous group began. A
// point past the end gets the last group.
void AdvBalancerData::GetPointGroup(int point, int& first, int& end) const {
  first = 0;
  end = NextGroupStart(0);
  while (point >= end && end < GetPointCount()) {
    first = end;
    end = NextGroupStart(first);
  }
}

// The cursor holds the start of the next group between calls. With groups 0-2 and 3-4, cursor 0
// yields first 0 and cursor 3, then first 3 and cursor 5; the next call starts over at 0 and
// returns true.
bool AdvBalancerData::NextGroup(int& first, int& cursor) const {
  bool wrapped = false;
  if (cursor >= GetPointCount() || cursor < 0) {
    cursor = 0;
    wrapped = true;
  }
  first = cursor;
  cursor = NextGroupStart(cursor);
  return wrapped;
}

// ---- Validation

void AdvBalancerData::CheckRunSpeed(int run) {
  if (!InRange(runs_, run)) return;
  const double reference = GetReferenceSpeed();
  if (!IsKnown(reference)) return;
  // The lower limit is tested on the reference alone; below it the comparison with the run's
  // speeds is left out.
  if (reference < BalancerLimits::kMinSpeedHz) {
    flags_ |= kAdvSpeedError;
    return;
  }
  // The tolerance is a percentage of the reference: at 5 percent, a reference of 20 would allow 19
  // to 21.
  const double d = reference * BalancerLimits::kSpeedTolerance / 100.0;
  for (const AdvBalancerRunValue& value : runs_[static_cast<std::size_t>(run)]) {
    if (!IsKnown(value.speed)) continue;
    if (value.speed > reference + d || value.speed < reference - d) {
      flags_ |= kAdvSpeedChange;
      return;
    }
  }
}

void AdvBalancerData::CheckTrialEffect(int run) {
  if (!IsTrialRun(run)) return;
  // A mass that is no positive finite number cannot scale an influence coefficient.
  const double mass = GetTrialWeightOfRun(run).magnitude;
  if (!IsKnown(mass) || !(mass > 0.0)) flags_ |= kAdvTrialNotDefined;
  // The reference run is below this one, so this test covers both indexes used further down.
  if (!InRange(runs_, run)) return;
  // Measured against the last run whose trial weight was left on the rotor, or run 0.
  int reference = run - 1;
  while (reference > 0 && !IsTrialWeightKept(reference - 1)) --reference;
  const auto& trial = runs_[static_cast<std::size_t>(run)];
  const auto& before = runs_[static_cast<std::size_t>(reference)];
  double largest = 0.0;
  for (std::size_t j = 0; j < before.size() && j < trial.size(); ++j) {
    const AdvBalancerRunValue& v = trial[j];
    const AdvBalancerRunValue& r = before[j];
    // One unknown value ends the comparison without a verdict on the effect; missing values are
    // the business of CheckRunValues.
    if (!IsKnown(v.amplitude) || !IsKnown(v.phase) || !IsKnown(r.amplitude) || !IsKnown(r.phase)) return;
    const std::complex<double> withWeight = ComplexFromPolar(v.amplitude, v.phase);
    const std::complex<double> without = ComplexFromPolar(r.amplitude, r.phase);
    // The difference is taken between complex values, so a pure phase shift counts too: 10 turned
    // by a sixth of a circle differs by 10, a relative effect of 1. The point that reacts most
    // decides.
    largest = std::max(largest, std::abs(withWeight - without) / std::abs(without));
  }
  // The same bit goes either into the errors or into the warnings, never into both from one call.
  if (largest < BalancerLimits::kTooSmallEffect) flags_ |= kAdvTrialLowEffect;
  else if (largest < BalancerLimits::kWeakEffect) warnings_ |= kAdvTrialLowEffect;
}

void AdvBalancerData::CheckRunValues(int run, bool allowUndefined) {
  for (int j = 0; j < GetPointCount(); ++j) {
    const AdvBalancerRunValue value = GetRunValue(run, j);
    if (m7100::IsUndefined(value.amplitude)) {
      // An absent amplitude is tolerated while a run is still being measured; its phase is then
      // not examined either.
      if (!allowUndefined) flags_ |= kAdvUndefinedValues;
      continue;
    }
    if (!IsKnown(value.phase)) flags_ |= kAdvPhaseUndefined;
    // NaN and infinite amplitudes fail here too.
    if (!(value.amplitude > 0.0) || !std::isfinite(value.amplitude)) flags_ |= kAdvAmplitudeError;
  }
}

void AdvBalancerData::CheckRun(int run, bool allowUndefined) {
  CheckRunSpeed(run);
  CheckRunValues(run, allowUndefined);
  CheckTrialEffect(run);
}

void AdvBalancerData::CheckRuns(int run) {
  // Runs 0 to P are checked each time because the influence coefficients come from them. Of the
  // later runs only the requested one matters: with 2 planes and run 5, runs 0, 1, 2 and 5 are
  // checked.
  for (int i = 0; i <= GetPlaneCount(); ++i) CheckRun(i, false);
  if (run > GetPlaneCount()) CheckRun(run, false);
}

// ---- Changing runs

void AdvBalancerData::TruncateRuns(int first) {
  first = std::max(first, 0);
  const auto cut = static_cast<std::size_t>(first);
  if (cut < runs_.size()) {
    // The bits do not tell which run raised them, so they are dropped with the runs; when no run
    // goes, they stay.
    ClearFlags();
    runs_.resize(cut);
  }
  if (masses_.size() > cut) masses_.resize(cut);
  if (residuals_.size() > cut) residuals_.resize(cut);
  if (tolerances_.size() > cut) tolerances_.resize(cut);
  // The weight of run k sits at k - 1: cutting from run 2 keeps run 1 and the weight of plane 0.
  // Cutting from run 0 or run 1 leaves no weight.
  const auto firstPlane = static_cast<std::size_t>(std::max(first - 1, 0));
  if (trialWeights_.size() > firstPlane) trialWeights_.resize(firstPlane);
}

void AdvBalancerData::ClearRuns() {
  runs_.clear();
  trialWeights_.clear();
  masses_.clear();
  residuals_.clear();
  tolerances_.clear();
  ClearFlags();
}

// Empties the entries but keeps their places, so that the results of later runs do not move to
// another index.
void AdvBalancerData::ClearResults(int run) {
  if (InRange(masses_, run)) masses_[static_cast<std::size_t>(run)].clear();
  if (InRange(residuals_, run)) residuals_[static_cast<std::size_t>(run)].clear();
  if (InRange(tolerances_, run)) tolerances_[static_cast<std::size_t>(run)].clear();
}

// ---- Settings changes

void AdvBalancerData::ApplySettings(const AdvBalancerSettings& edited, bool& vibrationUnitTaken, bool& speedUnitTaken,
                                    bool& massUnitTaken, bool& valuesConverted) {
  // Works on a copy and leaves settings_ as it was until the end, because the comparisons and unit
  // conversions below need the old values.
  AdvBalancerSettings s = edited;
  s.NormalizeSizes();
  s.angleCounting = settings_.angleCounting;  // a settings change never changes it

  if (HasItems() && (s.planes != settings_.planes || s.points != settings_.points)) {
    runs_.clear();
    masses_.clear();
    residuals_.clear();
    tolerances_.clear();
    ClearFlags();
  } else {
    for (int i = 0; i < GetPlaneCount(); ++i) {
      if (KeptIn(s, i) != KeptIn(settings_, i) || KeptForNextIn(s, i) != KeptForNextIn(settings_, i)) {
        // Plane i was tested in run i + 1, which the change does not affect; later runs were
        // measured with the old weight handling. A change at plane 0 keeps runs 0 and 1 and cuts
        // from run 2.
        TruncateRuns(i + 2);
        break;
      }
    }
  }

  // Speeds: every defined speed takes the new unit's factor.
  speedUnitTaken = true;
  if (s.speedUnit != settings_.speedUnit) {
    double factor = 1.0;
    if (!m7100::GetUnitFactor(settings_.speedUnit, s.speedUnit, factor)) {
      speedUnitTaken = false;
      // Without a conversion the old unit is put back, so that the stored numbers and their unit
      // still belong together.
      s.speedUnit = settings_.speedUnit;
    } else {
      for (auto& values : runs_)
        for (AdvBalancerRunValue& value : values) value.speed = ScaleIfDefined(value.speed, factor);
    }
  }

  massUnitTaken = true;
  if (s.massUnit != settings_.massUnit) {
    double factor = 1.0;
    if (!m7100::GetUnitFactor(settings_.massUnit, s.massUnit, factor)) {
      massUnitTaken = false;
      s.massUnit = settings_.massUnit;
    } else {
      // Trial weights and solved masses share the mass unit and must be scaled together.
      for (AdvBalancerMass& weight : trialWeights_) weight.magnitude = ScaleIfDefined(weight.magnitude, factor);
      for (auto& solutions : masses_)
        for (auto& masses : solutions)
          for (AdvBalancerMass& mass : masses) mass.magnitude = ScaleIfDefined(mass.magnitude, factor);
    }
  }

  vibrationUnitTaken = true;
  valuesConverted = true;
  if (s.vibrationUnit != settings_.vibrationUnit) {
    double factor = 1.0;
    double offset = 0.0;
    int order = 0;
    if (!m7100::GetUnitConversion(settings_.vibrationUnit, s.vibrationUnit, factor, offset, order)) {
      vibrationUnitTaken = false;
      s.vibrationUnit = settings_.vibrationUnit;
    } else if (!ConvertVibrationValues(s, factor, order)) {
      // The unit itself was convertible but some value was not. vibrationUnitTaken stays true
      // here, so only valuesConverted tells the caller that the old unit was kept.
      valuesConverted = false;
      s.vibrationUnit = settings_.vibrationUnit;
    }
  }
  settings_ = s;
}

// Converts runs, residuals and tolerances into the new vibration unit, all or nothing.
bool AdvBalancerData::ConvertVibrationValues(const AdvBalancerSettings& s, double factor, int order) {
  double hz = 1.0;
  // Uses the new speed unit because ApplySettings has already converted the speeds in runs_; this
  // call must stay after that step.
  if (!m7100::GetUnitFactor(s.speedUnit, m7100::kUnitHz, hz)) hz = 1.0;
  // Angular frequency from the speed: 3000 in a unit with factor 1/60 to Hz is 50 Hz, about 314.16
  // rad/s.
  const auto omegaOf = [&](double speed) { return speed * 2.0 * std::numbers::pi * hz; };
  const bool sense = settings_.angleCounting != 0;

  // Conversion runs on copies, so a failure at any value returns with the job unchanged.
  auto runs = runs_;
  for (auto& values : runs)
    for (AdvBalancerRunValue& v : values) {
      if (!IntegrateAmplPhase(v.amplitude, v.phase, omegaOf(v.speed), order, sense)) return false;
      v.amplitude = ScaleIfDefined(v.amplitude, factor);
    }
  auto residuals = residuals_;
  for (std::size_t r = 0; r < residuals.size(); ++r)
    for (auto& solution : residuals[r])
      for (std::size_t j = 0; j < solution.size(); ++j) {
        AdvBalancerVibration& v = solution[j];
        // A residual has no speed of its own and takes that of the same run and point. Reading the
        // unconverted runs_ is fine, since only amplitude and phase differ in the copy.
        const double speed = GetRunValue(static_cast<int>(r), static_cast<int>(j)).speed;
        if (!IntegrateAmplPhase(v.magnitude, v.angle, omegaOf(speed), order, sense)) return false;
        v.magnitude = ScaleIfDefined(v.magnitude, factor);
      }
  auto tolerances = tolerances_;
  for (std::size_t r = 0; r < tolerances.size(); ++r)
    for (auto& tolerance : tolerances[r])
      for (auto& entry : tolerance.entries)
        for (std::size_t j = 0; j < entry.values.size(); ++j) {
          // Tolerance estimates are magnitudes without a phase, so an undefined one is passed and
          // its outcome dropped.
          double phase = m7100::UndefinedValue();
          const double speed = GetRunValue(static_cast<int>(r), static_cast<int>(j)).speed;
          if (!IntegrateAmplPhase(entry.values[j], phase, omegaOf(speed), order, false)) return false;
          entry.values[j] = ScaleIfDefined(entry.values[j], factor);
        }
  // Reached only when all three copies were converted, so the tables change unit together.
  runs_ = std::move(runs);
  residuals_ = std::move(residuals);
  tolerances_ = std::move(tolerances);
  return true;
}
