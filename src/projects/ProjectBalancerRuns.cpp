// The run bookkeeping of a balancing job: addressing, the completeness tests, values in
// display units, and what a stored measurement, an entered coefficient, a changed trial
// weight or new settings do to the runs.
#include <algorithm>
#include <cmath>

#include "analysis/PolarComplex.h"
#include "core/values/AngleAmplitude.h"
#include "core/values/FileTimes.h"
#include "core/values/ValueFunctions.h"
#include "projects/ProjectBalancer.h"
#include "settings/SpecSettings.h"

namespace {

using Record = BalancerRunRecord;

// Codes outside 1 to 3 mean that no detector is chosen, and DisplayDetector then looks further.
bool IsDetector(int code) { return code >= 1 && code <= 3; }

}  // namespace

namespace m7100 {

// ---- Addressing

int ProjectBalancer::RunCount() const { return static_cast<int>(runs_.size()) / PlaneCount(); }

// Records lie run by run, one per sensor: with two planes, run 3 and sensor 1 give 3 * 2 + 1 = 7.
// Nothing is checked here; GetRunRecord does that.
std::size_t ProjectBalancer::RecordIndex(int run, int sensor) const {
  return static_cast<std::size_t>(run) * static_cast<std::size_t>(PlaneCount()) + static_cast<std::size_t>(sensor);
}

// The one bounds check for record access; callers rely on null for a missing run or sensor. The
// pointer leads into runs_, so it must not be used after AppendRun has added records or
// TruncateRuns has removed it.
const Record* ProjectBalancer::GetRunRecord(int run, int sensor) const {
  if (run < 0 || sensor < 0 || sensor >= PlaneCount() || run >= RunCount()) return nullptr;
  return &runs_[RecordIndex(run, sensor)];
}

// Shares the bounds check of the const version. The cast is legal because this method is called on
// a non-const object.
Record* ProjectBalancer::RunRecordAt(int run, int sensor) {
  return const_cast<Record*>(static_cast<const ProjectBalancer*>(this)->GetRunRecord(run, sensor));
}

// Searches from the end, so an unfinished last run is passed over. -1 means that not even the
// initial run is complete.
int ProjectBalancer::LastCompleteRun() const {
  for (int run = LastRunIndex(); run >= 0; --run)
    if (IsRunComplete(run)) return run;
  return -1;
}

// Turns a plane number counted from 1 into an index counted from 0, or -1 outside the range.
int ProjectBalancer::PlaneIndex(int planeNumber) const {
  return planeNumber >= 1 && planeNumber <= PlaneCount() ? planeNumber - 1 : -1;
}

// The kind has to be read together with laterCorrection. With two planes, run 0 gives 1, runs 1
// and 2 give 2, run 3 gives 3; run 4 starts again at 1 but with laterCorrection set, run 5 gives
// 2.
void ProjectBalancer::RunKindOf(int run, int planes, std::uint32_t& runKind, std::uint32_t& laterCorrection) {
  laterCorrection = 0;
  if (run <= 0) runKind = 1;
  else if (run <= planes) runKind = 2;
  else if (run == planes + 1) runKind = 3;
  else {
    runKind = static_cast<std::uint32_t>(run - planes - 1);
    laterCorrection = 1;
  }
}

// Odd runs swap directions 0 and 1, even runs keep the setting. Mode 2 is the same for each run.
std::uint32_t ProjectBalancer::RunAngleMode(int run) const {
  const std::uint32_t mode = settings.rotationDirection;
  if (run % 2 == 0 || mode == 2) return mode;
  return mode == 0 ? 1 : mode == 1 ? 0 : mode;
}

// A missing record reads as 255, every bit set, so a caller that ignores the return value sees
// trouble rather than a good record.
bool ProjectBalancer::GetRunRecordFlags(int run, int sensor, std::uint8_t& flags) const {
  const Record* record = GetRunRecord(run, sensor);
  flags = record ? record->status : 255;
  return record != nullptr;
}

bool ProjectBalancer::GetRunRecordWarnings(int run, int sensor, std::uint8_t& warnings) const {
  const Record* record = GetRunRecord(run, sensor);
  warnings = record ? record->warnings : 255;
  return record != nullptr;
}

// A missing record counts as not flagged here, whereas GetRunRecordFlagBits marks everything for
// it.
bool ProjectBalancer::IsRunRecordFlagged(int run, int sensor) const {
  const Record* record = GetRunRecord(run, sensor);
  return record && record->IsFlagged();
}

BalancerRunTrend* ProjectBalancer::GetRunExtraValues(int run, int sensor) {
  Record* record = RunRecordAt(run, sensor);
  return record ? &record->extras : nullptr;
}

const BalancerRunTrend* ProjectBalancer::GetRunExtraValuesConst(int run, int sensor) const {
  const Record* record = GetRunRecord(run, sensor);
  return record ? &record->extras : nullptr;
}

// Spreads the status bits over the four displayed values. Missing input or no trial weight marks
// all four, a weak effect marks amplitude, phase and speed, and a singular result marks only the
// weight.
void ProjectBalancer::GetRunRecordFlagBits(int run, int sensor, bool& amplitude, bool& phase, bool& speed,
                                           bool& weight) const {
  const Record* record = GetRunRecord(run, sensor);
  const std::uint8_t s = record ? record->status : 0xFF;
  const bool all = !record || (s & (Record::kMissingInput | Record::kNoTrialWeight)) != 0;
  const bool vector = all || (s & Record::kWeakEffect) != 0;
  amplitude = vector || (s & Record::kNoAmplitude) != 0;
  phase = vector || (s & Record::kNoPhase) != 0;
  speed = vector || (s & (Record::kSpeedOffNominal | Record::kNoSpeed)) != 0;
  weight = all || (s & Record::kSingular) != 0;
}

// ---- Values in display units

int ProjectBalancer::DisplayDetector() const {
  // The job's own choice wins, then the global setting, then detector 3, so the result is a valid
  // code in each case.
  if (IsDetector(settings.amplitudeMode)) return settings.amplitudeMode;
  const int global = GetSpecSettings().detect;
  return IsDetector(global) ? global : 3;
}

// A record keeps the units and detector it was stored with; conversion to the current display
// happens on each read, so changing a display unit never touches the stored values. Several
// callers still test the results with IsBalancerValue, because true speaks only for the
// conversion.
bool ProjectBalancer::GetRunValues(int run, int sensor, double& amplitude, double& phase, double& speed) const {
  const Record* record = GetRunRecord(run, sensor);
  if (!record) {
    amplitude = phase = speed = UndefinedValue();
    return false;
  }
  const int from = static_cast<int>(record->detector);
  const int to = DisplayDetector();
  return ConvertAmplitudePhase(record->amplitude, record->phase, record->speed, amplitude, phase, speed,
                               &record->amplitudeUnit, &settings.amplitudeUnit, &record->speedUnit, &settings.speedUnit,
                               &from, &to, settings.angleCounting != 0);
}

// The outputs are filled before the vector test, so they can hold values even when the result is
// false.
bool ProjectBalancer::GetRunValuesChecked(int run, int sensor, double& amplitude, double& phase, double& speed) const {
  return GetRunValues(run, sensor, amplitude, phase, speed) && RecordHasVector(run, sensor);
}

bool ProjectBalancer::GetRunVector(int run, int sensor, BalancerComplex& vector) const {
  double speed = 0.0;
  return GetRunVectorWithSpeed(run, sensor, vector, speed);
}

// The vector is built even if the conversion failed; it means something only when the return value
// is true.
bool ProjectBalancer::GetRunVectorWithSpeed(int run, int sensor, BalancerComplex& vector, double& speed) const {
  double amplitude = 0.0;
  double phase = 0.0;
  const bool ok = GetRunValues(run, sensor, amplitude, phase, speed);
  vector = MakeComplexFromPolar(amplitude, phase);
  return ok;
}

// Builds one track per sensor, in display units, starting at the initial run.
void ProjectBalancer::GetRunVectorDisplay(BalancerVectorSeries& series) const {
  const int planes = PlaneCount();
  series.Init(planes, settings.amplitudeUnit, DisplayDetector());
  for (int sensor = 0; sensor < planes; ++sensor) {
    for (int run = 0; run < RunCount(); ++run) {
      double amplitude = 0.0;
      double phase = 0.0;
      double speed = 0.0;
      if (!GetRunValues(run, sensor, amplitude, phase, speed) || !IsBalancerValue(amplitude) ||
          !IsBalancerValue(phase) || !IsBalancerValue(speed))
        break;
      const BalancerComplex v = MakeComplexFromPolar(amplitude, phase);
      series.Append(sensor, v.real(), v.imag());
    }
  }
}

// Zero when no run has a usable amplitude. Unreadable records are skipped here, while
// GetRunMaxAmplitude gives up on the first one.
double ProjectBalancer::GetMaxRunAmplitude() const {
  double largest = 0.0;
  for (int run = 0; run < RunCount(); ++run) {
    for (int sensor = 0; sensor < PlaneCount(); ++sensor) {
      double amplitude = 0.0;
      double phase = 0.0;
      double speed = 0.0;
      if (GetRunValues(run, sensor, amplitude, phase, speed) && IsBalancerValue(amplitude))
        largest = std::max(largest, amplitude);
    }
  }
  return largest;
}

// A record that exists but has no amplitude is passed over, so true with a maximum of 0 is
// possible.
bool ProjectBalancer::GetRunMaxAmplitude(int run, double& maximum) const {
  maximum = 0.0;
  for (int sensor = 0; sensor < PlaneCount(); ++sensor) {
    double amplitude = 0.0;
    double phase = 0.0;
    double speed = 0.0;
    if (!GetRunValues(run, sensor, amplitude, phase, speed)) return false;
    if (IsBalancerValue(amplitude)) maximum = std::max(maximum, amplitude);
  }
  return true;
}

// ---- Tests

bool ProjectBalancer::IsRecordComplete(int run, int sensor) const {
  const Record* r = GetRunRecord(run, sensor);
  if (!r) return false;
  const int planes = PlaneCount();
  // What completes a record depends on the run. With two planes, run 0 needs a measured vector,
  // run 1 a coefficient, run 2 a coefficient and a weight, and run 3 onward a weight. A flagged
  // record is incomplete in each of them.
  if (run == 0) return !r->IsFlagged() && r->HasVector();
  if (r->IsFlagged()) return false;
  if (run < planes) return r->HasCoefficient();
  // The last trial run is also the first to carry a correction, since all coefficients are known
  // by then.
  if (run == planes) return r->HasCoefficient() && r->HasWeight();
  return r->HasWeight();
}

// A run is complete only with all its sensors. AppendRun refuses to go on without this, and
// UpdateRunKinds cuts the list by it.
bool ProjectBalancer::IsRunComplete(int run) const {
  if (run < 0 || run >= RunCount()) return false;
  for (int sensor = 0; sensor < PlaneCount(); ++sensor)
    if (!IsRecordComplete(run, sensor)) return false;
  return true;
}

bool ProjectBalancer::RunComplete(int run) const { return IsRunComplete(run); }

bool ProjectBalancer::RecordHasAnyData(int run, int sensor) const {
  const Record* r = GetRunRecord(run, sensor);
  // Measured values count even on a flagged record, but calculated results only on an unflagged
  // one.
  return r && (r->HasAnyVectorValue() || (!r->IsFlagged() && (r->HasCoefficient() || r->HasWeight())));
}

// A run beyond the end has no records and gives false, so callers may ask about the next run
// without checking that it exists.
bool ProjectBalancer::RunHasAnyData(int run) const {
  for (int sensor = 0; sensor < PlaneCount(); ++sensor)
    if (RecordHasAnyData(run, sensor)) return true;
  return false;
}

bool ProjectBalancer::AnyRunHasData() const {
  for (int run = 0; run < RunCount(); ++run)
    if (RunHasAnyData(run)) return true;
  return false;
}

bool ProjectBalancer::RecordHasVector(int run, int sensor) const {
  const Record* r = GetRunRecord(run, sensor);
  return r && r->HasVector();
}

bool ProjectBalancer::RunHasAllVectors(int run) const {
  if (run < 0 || run >= RunCount()) return false;
  for (int sensor = 0; sensor < PlaneCount(); ++sensor)
    if (!RecordHasVector(run, sensor)) return false;
  return true;
}

// Ignores flags and trial weights; AllTrialRunsComplete is the stricter test.
bool ProjectBalancer::TrialRunsHaveVectors() const {
  for (int run = 1; run <= PlaneCount(); ++run)
    if (!RunHasAllVectors(run)) return false;
  return true;
}

bool ProjectBalancer::RunHasFlaggedRecord(int run) const {
  for (int sensor = 0; sensor < PlaneCount(); ++sensor)
    if (IsRunRecordFlagged(run, sensor)) return true;
  return false;
}

// One sensor with a usable coefficient is enough; AllCoefficientsStored asks for all of them.
bool ProjectBalancer::RunHasCoefficient(int run) const {
  if (run < 1 || run > PlaneCount()) return false;
  for (int sensor = 0; sensor < PlaneCount(); ++sensor) {
    const Record* r = GetRunRecord(run, sensor);
    if (r && !r->IsFlagged() && r->HasCoefficient()) return true;
  }
  return false;
}

// Looks at the first sensor only and ignores flags. Runs before the last trial run give false,
// because run 0 uses the same field for a trial weight.
bool ProjectBalancer::RunHasCorrection(int run) const {
  const Record* r = GetRunRecord(run, 0);
  return run >= PlaneCount() && r && IsBalancerValue(r->weightMass);
}

// Tests the inputs: an entered trial weight for each plane and unflagged vectors in each trial
// run. TrialRunsComplete tests what was calculated from them.
bool ProjectBalancer::AllTrialRunsComplete() const {
  const int planes = PlaneCount();
  for (int plane = 0; plane < planes; ++plane)
    if (!TrialWeightEntered(plane)) return false;
  for (int run = 1; run <= planes; ++run) {
    for (int sensor = 0; sensor < planes; ++sensor) {
      const Record* r = GetRunRecord(run, sensor);
      if (!r || r->IsFlagged() || !r->HasVector()) return false;
    }
  }
  return true;
}

bool ProjectBalancer::TrialRunsComplete() const {
  for (int run = 1; run <= PlaneCount(); ++run)
    if (!IsRunComplete(run)) return false;
  return true;
}

bool ProjectBalancer::AllCoefficientsStored() const {
  const int planes = PlaneCount();
  for (int run = 1; run <= planes; ++run) {
    for (int sensor = 0; sensor < planes; ++sensor) {
      const Record* r = GetRunRecord(run, sensor);
      if (!r || r->IsFlagged() || !r->HasCoefficient()) return false;
    }
  }
  return true;
}

// Tells entered coefficients from measured ones. A measured trial run has a vector and a trial
// weight for its plane; lacking either, the coefficients stand alone. The plane of trial run 1 is
// index 0, hence run - 1.
bool ProjectBalancer::RunHasOnlyCoefficients(int run) const {
  if (run < 1 || run > PlaneCount() || run >= RunCount()) return false;
  bool anyVector = false;
  for (int sensor = 0; sensor < PlaneCount(); ++sensor) {
    const Record* r = GetRunRecord(run, sensor);
    if (!r || r->IsFlagged() || !r->HasCoefficient()) return false;
    anyVector = anyVector || r->HasVector();
  }
  return !(anyVector && TrialWeightEntered(run - 1));
}

// The trial weight of a plane is kept in run 0, in the record whose sensor index equals the plane.
// Zero counts as not entered.
bool ProjectBalancer::TrialWeightEntered(int plane) const {
  const Record* r = GetRunRecord(0, plane);
  return r && IsBalancerValue(r->weightMass) && r->weightMass != 0.0;
}

bool ProjectBalancer::PlaneHasTrialWeight(int planeNumber) const { return TrialWeightEntered(planeNumber - 1); }

// Not the plain opposite of PlaneHasTrialWeight: a plane number out of range gives false in both.
bool ProjectBalancer::PlaneLacksTrialWeight(int planeNumber) const {
  return PlaneIndex(planeNumber) >= 0 && !PlaneHasTrialWeight(planeNumber);
}

bool ProjectBalancer::HasCoefficient(int plane, int sensor) const {
  const Record* r = GetRunRecord(FactorRun(plane), sensor);
  return r && !r->IsFlagged() && r->HasCoefficient();
}

// Two equal angles count as no range, because SplitWeight can't split onto a single direction.
bool ProjectBalancer::RunRecordHasRange(int run, int sensor) const {
  const Record* r = GetRunRecord(run, sensor);
  return r && IsBalancerValue(r->splitAngle1) && IsBalancerValue(r->splitAngle2) && r->splitAngle1 != r->splitAngle2;
}

bool ProjectBalancer::RunRecordPositionsDiffer(int run, int sensor) const {
  const Record* r = GetRunRecord(run, sensor);
  return r && r->position1 != r->position2;
}

// One bit per plane: keepFlags 2 means that only plane index 1 keeps its weight. The range test
// comes first because a shift by a negative count is undefined.
bool ProjectBalancer::TrialWeightStays(int plane) const {
  return plane >= 0 && plane < 8 && (settings.keepFlags & (1u << plane)) != 0;
}

bool ProjectBalancer::TrialWeightStaysOrKept(int plane) const {
  if (TrialWeightStays(plane)) return true;
  return plane == 0 && settings.keepOption2 != 0;
}

// The second setting has two special values: 0 copies the first plane's count and 1 means no fixed
// positions. With 12 and 1 the planes get 12 and 0, with 12 and 0 both get 12.
int ProjectBalancer::PositionCount(int plane) const {
  if (plane == 0) return settings.fixedPositions1;
  if (settings.fixedPositions2 == 0) return settings.fixedPositions1;
  return settings.fixedPositions2 == 1 ? 0 : settings.fixedPositions2;
}

// Two positions face each other and can't form a split, so fixed positions start at three.
bool ProjectBalancer::UsesFixedPositions(bool plane2) const { return PositionCount(plane2 ? 1 : 0) > 2; }

bool ProjectBalancer::AnyPlaneUsesFixedPositions() const {
  for (int plane = 0; plane < PlaneCount(); ++plane)
    if (PositionCount(plane) > 2) return true;
  return false;
}

bool ProjectBalancer::AllPlanesUseFixedPositions() const {
  for (int plane = 0; plane < PlaneCount(); ++plane)
    if (PositionCount(plane) <= 2) return false;
  return true;
}

// ---- Changing runs

bool ProjectBalancer::AppendRun() {
  // Cuts everything behind the first incomplete run, so the test below looks at the run where work
  // really stopped.
  UpdateRunKinds(false);
  // A new run opens only on a complete one; an empty job gets its initial run without this
  // condition.
  if (RunCount() > 0 && !IsRunComplete(LastRunIndex())) return false;
  const int run = RunCount();
  const FILETIME now = GetLocalFileTime();
  for (int sensor = 0; sensor < PlaneCount(); ++sensor) {
    Record record;
    record.time = now;
    // Starting units for an empty record. StoreRunVector replaces the amplitude and speed units,
    // while SetTrialWeight converts into the mass unit found here.
    record.amplitudeUnit = kUnitMmPerS;
    record.speedUnit = kUnitHz;
    record.massUnit = kUnitGram;
    RunKindOf(run, PlaneCount(), record.runKind, record.laterCorrection);
    record.sensorIndex = static_cast<std::uint8_t>(sensor);
    if (!channels_.empty()) record.channel = GetPlaneChannel(sensor);
    runs_.push_back(std::move(record));
  }
  return true;
}

// Takes a number of runs, not an index: count 2 keeps runs 0 and 1. The size test matters because
// resize would otherwise add blank records.
void ProjectBalancer::TruncateRuns(int count) {
  if (count < 0) count = 0;
  const std::size_t keep = static_cast<std::size_t>(count) * static_cast<std::size_t>(PlaneCount());
  if (runs_.size() > keep) runs_.resize(keep);
}

// Resets one record but keeps its run in the list. Later runs go, as their results rest on this
// one.
void ProjectBalancer::InvalidateRun(int run, int sensor) {
  Record* r = RunRecordAt(run, sensor);
  if (!r) return;
  r->Reset(true);
  TruncateRuns(run + 1);
}

void ProjectBalancer::InvalidateRunAll(int run) {
  if (run < 0 || run >= RunCount()) return;
  for (int sensor = 0; sensor < PlaneCount(); ++sensor) RunRecordAt(run, sensor)->Reset(true);
  TruncateRuns(run + 1);
}

// Promotion can leave the run incomplete; only then are the runs behind it dropped.
void ProjectBalancer::PromoteRunWarnings(int run) {
  if (run < 0 || run >= RunCount()) return;
  for (int sensor = 0; sensor < PlaneCount(); ++sensor) RunRecordAt(run, sensor)->PromoteWarnings();
  if (!IsRunComplete(run)) TruncateRuns(run + 1);
}

// True means that the whole run, not just this record, is still complete and the later runs were
// kept.
bool ProjectBalancer::PromoteRecordWarnings(int run, int sensor) {
  Record* r = RunRecordAt(run, sensor);
  if (!r) return false;
  r->PromoteWarnings();
  if (IsRunComplete(run)) return true;
  TruncateRuns(run + 1);
  return false;
}

// Stores a measurement and carries it through: cut the later runs, fill the record, calculate,
// then open the next run. Storing into run 1 of a finished job therefore discards runs 2 onward.
// False means that no such record exists.
bool ProjectBalancer::StoreRunVector(int run, int sensor, const FILETIME& time, std::uint8_t entered, double amplitude,
                                     double phase, double speed) {
  TruncateRuns(run + 1);
  Record* r = RunRecordAt(run, sensor);
  if (!r) return false;
  // The initial run sets the nominal speed for the job, in Hz. If the conversion fails, 0 stands
  // for no nominal speed.
  if (run == 0 && IsBalancerValue(speed)) {
    double hz = UndefinedValue();
    ConvertAmplitude(speed, hz, &settings.speedUnit, &kUnitHz, nullptr, nullptr);
    settings.nominalSpeedHz = IsBalancerValue(hz) ? hz : 0.0;
  }
  r->Reset(entered != 0);
  r->entered = entered;
  r->time = time;
  // The units are saved with the numbers, so GetRunValues can still convert them after the display
  // settings have changed.
  r->amplitudeUnit = settings.amplitudeUnit;
  r->speedUnit = settings.speedUnit;
  r->detector = static_cast<std::uint32_t>(DisplayDetector());
  r->channel = GetPlaneChannel(sensor);
  r->amplitude = amplitude;
  r->phase = phase;
  r->speed = speed;
  // Calculate must come before AppendRun, which adds a run only if this one is complete, and
  // completeness depends on the calculated results. r must not be used after AppendRun, as growing
  // runs_ can move the records.
  Calculate(run, false);
  AppendRun();
  return true;
}

// Takes a coefficient typed in instead of measured. It belongs to the trial run of its plane, run
// plane + 1, and plane + 2 runs are kept so that this run is the last.
bool ProjectBalancer::StoreEnteredCoefficient(int plane, int sensor, const FILETIME& time, double magnitude,
                                              double angle) {
  if (FactorRun(plane) < 0) return false;
  TruncateRuns(plane + 2);
  Record* r = RunRecordAt(plane + 1, sensor);
  if (!r) return false;
  r->Reset(true);
  r->entered = 1;
  r->time = time;
  r->channel = GetPlaneChannel(sensor);
  r->SetStoredCoefficient(magnitude, angle);
  // A coefficient typed in was not found with this trial weight. Clearing the weight also makes
  // RunHasOnlyCoefficients recognise the run as entered.
  if (Record* initial = RunRecordAt(0, plane)) initial->weightMass = UndefinedValue();
  Calculate(plane + 1, false);
  AppendRun();
  return true;
}

// A new trial weight voids what was measured with the old one. For plane 0, run 1 is reset and
// runs 2 onward are dropped; the initial run stays.
void ProjectBalancer::SetTrialWeight(int plane, double mass, double angle) {
  Record* r = RunRecordAt(0, plane);
  if (!r) return;
  double converted = UndefinedValue();
  // The mass is converted into the unit the record already has, and GetTrialWeight converts it
  // back for display.
  ConvertAmplitude(mass, converted, &settings.massUnit, &r->massUnit, nullptr, nullptr);
  r->weightMass = converted;
  r->weightAngle = angle;
  // Run plane + 1 may not exist yet, and RunRecordAt would then give null.
  if (plane + 1 < RunCount())
    for (int sensor = 0; sensor < PlaneCount(); ++sensor) RunRecordAt(plane + 1, sensor)->Reset(true);
  TruncateRuns(plane + 2);
}

// True says only that the record exists; the mass can still be undefined. A missing angle is
// reported as 0.
bool ProjectBalancer::GetTrialWeight(int plane, double& mass, double& angle) const {
  const Record* r = GetRunRecord(0, plane);
  if (!r) return false;
  ConvertAmplitude(r->weightMass, mass, &r->massUnit, &settings.massUnit, nullptr, nullptr);
  angle = IsBalancerValue(r->weightAngle) ? r->weightAngle : 0.0;
  return true;
}

double ProjectBalancer::GetTrialWeightAngle(int plane) const {
  const Record* r = GetRunRecord(0, plane);
  return r && IsBalancerValue(r->weightAngle) ? r->weightAngle : 0.0;
}

bool ProjectBalancer::GetCoefficientValues(int plane, int sensor, double& magnitude, double& angle) const {
  if (!HasCoefficient(plane, sensor)) return false;
  // HasCoefficient has already found this record, so the pointer can't be null here.
  GetRunRecord(FactorRun(plane), sensor)->GetStoredCoefficient(magnitude, angle);
  return true;
}

// Recalculates the stored coefficient for the given speed, where GetCoefficientValues returns the
// stored pair as it is.
bool ProjectBalancer::GetCoefficientDisplay(int plane, int sensor, double speed, double& magnitude,
                                            double& angle) const {
  BalancerComplex coefficient;
  if (!GetStoredCoefficient(plane, sensor, speed, coefficient)) return false;
  BalancerPolar(coefficient, magnitude, angle);
  return true;
}

// Undefined if no positive nominal speed is known, since 0 stands for none.
double ProjectBalancer::EnteredFactorSpeed() const {
  double speed = UndefinedValue();
  if (settings.nominalSpeedHz > 0.0) ConvertAmplitude(settings.nominalSpeedHz, speed, &kUnitHz, &settings.speedUnit, nullptr, nullptr);
  return speed;
}

// Prefers the speed at which the factor was measured and falls back on the nominal speed, in the
// user's unit in both cases.
double ProjectBalancer::FactorSpeed(int plane, int sensor) const {
  double amplitude = 0.0, phase = 0.0, speed = 0.0;
  if (GetRunValues(FactorRun(plane), sensor, amplitude, phase, speed) && IsBalancerValue(speed) && speed > 0.0) {
    return speed;
  }
  return EnteredFactorSpeed();
}

// 0.001 for grams. The fallback of 1 keeps the result positive, so FactorFromDisplay can divide by
// it.
double ProjectBalancer::KilogramsPerMassUnit() const {
  double kg = UndefinedValue();
  return ConvertAmplitude(1.0, kg, &settings.massUnit, &kUnitKilogram, nullptr, nullptr) == 1 && IsBalancerValue(kg) &&
                 kg > 0.0
             ? kg
             : 1.0;
}

bool ProjectBalancer::GetFactorDisplay(int plane, int sensor, double& value, double& angle) const {
  if (!GetCoefficientDisplay(plane, sensor, FactorSpeed(plane, sensor), value, angle)) return false;
  // A factor of 200 per kilogram is shown as 0.2 per gram.
  value *= KilogramsPerMassUnit();
  return true;
}

// Reverses GetFactorDisplay for an entry, using the nominal speed. FactorSpeed picks the same
// speed when the run holds no measured one, so the value then reads back as typed.
bool ProjectBalancer::FactorFromDisplay(double value, double angle, double& magnitude, double& storedAngle) const {
  return ToStoredCoefficient(value / KilogramsPerMassUnit(), angle, EnteredFactorSpeed(), settings.speedUnit,
                             magnitude, storedAngle);
}

// Nothing needs recalculating: GetSplitCorrection works out the split each time it is asked.
void ProjectBalancer::SetRunRange(int run, int sensor, double angle1, double angle2) {
  if (Record* r = RunRecordAt(run, sensor)) {
    r->splitAngle1 = angle1;
    r->splitAngle2 = angle2;
  }
}

// Setting both positions equal returns the choice to the automatic neighbours.
void ProjectBalancer::SetRunPositions(int run, int sensor, std::uint8_t position1, std::uint8_t position2) {
  if (Record* r = RunRecordAt(run, sensor)) {
    r->position1 = position1;
    r->position2 = position2;
  }
}

std::uint8_t ProjectBalancer::SetAnglesCounting(std::uint8_t value) {
  // Stored phases were counted one way; they cannot change their meaning afterwards.
  if (AnyRunHasData()) return 1;
  settings.angleCounting = value;
  return value;
}

// The option affects the correction of the last trial run, so that run is calculated again if it
// has one. Runs measured after it were made with the old correction and are dropped.
void ProjectBalancer::SetKeepResult(std::uint8_t value) {
  if (settings.keepOption2 == value) return;
  settings.keepOption2 = value;
  const int planes = PlaneCount();
  const Record* r = GetRunRecord(planes, 0);
  if (r && IsBalancerValue(r->weightMass)) Calculate(planes, false);
  // An empty next run is left in place, so the job can go on without opening a new one.
  if (RunHasAnyData(planes + 1)) TruncateRuns(planes + 1);
}

// Another plane count changes the layout of runs_, so old indices would hit wrong records. Two
// undefined nominal speeds count as equal, otherwise NaN would discard the runs on each call.
bool ProjectBalancer::SettingsDiscardRuns(const BalancerSettings& next) const {
  return !runs_.empty() &&
         (next.PlaneCount() != PlaneCount() || !EqualOrBothNaN(next.nominalSpeedHz, settings.nominalSpeedHz));
}

// Returns the plane number counted from 1, which is also the number of its trial run, or -1 for no
// change. With two planes, keepFlags going from 1 to 3 gives 2.
int ProjectBalancer::FirstChangedKeepPlane(const BalancerSettings& next) const {
  const int planes = PlaneCount();
  for (int plane = 0; plane < planes; ++plane) {
    const unsigned bit = 1u << plane;
    const bool before = (settings.keepFlags & bit) != 0;
    const bool after = (next.keepFlags & bit) != 0;
    if (before != after) return plane + 1;
    // The second keep option is compared only while the first plane's trial weight does not stay;
    // otherwise it has no effect.
    if (plane == 0 && !before && settings.keepOption2 != next.keepOption2) return 1;
  }
  return -1;
}

bool ProjectBalancer::ApplySettings(const BalancerSettings* next) {
  if (!next) return false;
  const bool positionsChange =
      next->fixedPositions1 != settings.fixedPositions1 || next->fixedPositions2 != settings.fixedPositions2;
  // The comparisons need the old settings, so they must be done before the assignment below.
  const bool discard = SettingsDiscardRuns(*next);
  const int changedPlane = FirstChangedKeepPlane(*next);
  ResizeChannelTable(next->PlaneCount());
  // The owner belongs to this job and not to the settings copied in, so it is carried across the
  // assignment.
  void* owner = settings.owner;
  settings = *next;
  settings.owner = owner;
  if (discard) {
    ClearRunRecords();
  } else if (positionsChange) {
    // Stored positions are indices into the old division of the circle and mean other angles in a
    // new one. Zero in both restores the automatic choice.
    for (Record& r : runs_) {
      r.position1 = r.position2 = 0;
      r.splitAngle1 = r.splitAngle2 = UndefinedValue();
    }
  }
  // After a discard there are no records left, and both steps below do nothing.
  if (changedPlane > 0) {
    const Record* r = GetRunRecord(changedPlane, 0);
    // Only the last trial run holds a correction that depends on the keep settings; for an earlier
    // plane, dropping the runs behind it is enough.
    if (changedPlane >= PlaneCount() && r && IsBalancerValue(r->weightMass)) Calculate(changedPlane, false);
    if (RunHasAnyData(changedPlane + 1)) TruncateRuns(changedPlane + 1);
  }
  return true;
}

// Renews the labels of the records and restores the rule that only the last run may be incomplete.
void ProjectBalancer::UpdateRunKinds(bool recalculate) {
  const int planes = PlaneCount();
  for (int run = 0; run < RunCount(); ++run) {
    for (int sensor = 0; sensor < planes; ++sensor) {
      Record* r = RunRecordAt(run, sensor);
      RunKindOf(run, planes, r->runKind, r->laterCorrection);
      r->sensorIndex = static_cast<std::uint8_t>(sensor);
    }
    // A flagged run has already failed in calculation or input, so it is not tried again. Others
    // get one chance to become complete before the cut.
    if (recalculate && !RunHasFlaggedRecord(run) && !IsRunComplete(run)) Calculate(run, false);
    if (!IsRunComplete(run)) {
      // The incomplete run itself stays, as the place where work goes on. The loop must end here
      // because the runs behind it are gone.
      TruncateRuns(run + 1);
      break;
    }
  }
}

}  // namespace m7100
