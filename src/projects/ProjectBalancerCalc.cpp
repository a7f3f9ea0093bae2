// The balancing calculation: influence coefficients from the initial and trial runs,
// correction weights of one or two planes, and the checks that flag a record.
#include <cmath>

#include "analysis/ComplexDivision.h"
#include "analysis/PolarComplex.h"
#include "core/values/AngleAmplitude.h"
#include "core/values/ValueFunctions.h"
#include "projects/ProjectBalancer.h"

namespace {

using Record = BalancerRunRecord;

// The solvers refuse a divisor of a smaller magnitude.
constexpr double kSmallestDivisor = 1e-40;
// 180 / pi: std::atan2 answers in radians, while the records hold degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;


// A value to divide by: of a usable size and finite (a NaN from a failed division
// counts as impossible too).
bool IsUsableDivisor(const BalancerComplex& z) {
  const double magnitude = ComplexAbs(z);
  return std::isfinite(magnitude) && magnitude >= kSmallestDivisor;
}

// A determinant below this share of the product of the column lengths (its largest
// possible size) leaves the planes' influences apart only by rounding.
constexpr double kSmallestRelativeDeterminant = 1e-12;

// The columns are (a11, a21) and (a12, a22), one plane's influence on both sensors. Testing the
// determinant against their lengths makes the verdict independent of the units: columns (2, 0) and
// (0, 3) give 6 of a possible 6, columns (1, 1) and (1, 1) give 0 of 2 and fail. The strict
// comparison also refuses an all-zero matrix, where both sides are 0.
bool IsWellConditioned(const BalancerComplex& det, const BalancerComplex& a11, const BalancerComplex& a12,
                       const BalancerComplex& a21, const BalancerComplex& a22) {
  const double size = std::hypot(ComplexAbs(a11), ComplexAbs(a21)) * std::hypot(ComplexAbs(a12), ComplexAbs(a22));
  const double magnitude = ComplexAbs(det);
  return std::isfinite(magnitude) && std::isfinite(size) && magnitude > kSmallestRelativeDeterminant * size;
}

// The solvers' weights are in kilograms because GetTrialWeightVector supplies kilograms, so the
// unit is written together with the mass. Not for a record of run 0: its weight fields hold the
// trial weight.
void StoreWeight(Record& record, const BalancerComplex& weight) {
  record.massUnit = m7100::kUnitKilogram;
  BalancerPolar(weight, record.weightMass, record.weightAngle);
}

}  // namespace

void BalancerPolar(const BalancerComplex& z, double& magnitude, double& angle) {
  magnitude = ComplexAbs(z);
  angle = WrapAngle180(std::atan2(z.imag(), z.real()) * kDegreesPerRadian);
}

namespace m7100 {

// ---- Vectors

bool ProjectBalancer::GetMeasuredVector(int run, int sensor, BalancerComplex& vector) const {
  const Record* record = GetRunRecord(run, sensor);
  // Flagged records are refused, so a run's checks must have been brought up to date before its
  // vector is read here.
  if (!record || record->IsFlagged() || !record->HasVector()) return false;
  double amplitude = 0.0;
  double phase = 0.0;
  double speed = 0.0;
  if (!GetRunValues(run, sensor, amplitude, phase, speed) || !IsBalancerValue(amplitude) || !IsBalancerValue(phase))
    return false;
  // The vector is in display units, as are the coefficients that the solvers combine it with.
  vector = MakeComplexFromPolar(amplitude, phase);
  return true;
}

// The trial weight of plane p is kept in the weight fields of record (run 0, sensor p), not in the
// trial run's own record. A mass of 0 is refused before and after the conversion, as the result
// serves as a divisor; a missing angle counts as 0 degrees.
bool ProjectBalancer::GetTrialWeightVector(int plane, BalancerComplex& weight) const {
  const Record* record = GetRunRecord(0, plane);
  if (!record || !IsBalancerValue(record->weightMass) || record->weightMass == 0.0) return false;
  double kg = 0.0;
  if (ConvertAmplitude(record->weightMass, kg, &record->massUnit, &kUnitKilogram, nullptr, nullptr) != 1 ||
      !IsBalancerValue(kg) || kg == 0.0)
    return false;
  const double angle = IsBalancerValue(record->weightAngle) ? record->weightAngle : 0.0;
  weight = MakeComplexFromPolar(kg, angle);
  return true;
}

// ---- Coefficients

bool ProjectBalancer::ToStoredCoefficient(double magnitude, double angle, double speed, const Unit& speedUnit,
                                          double& stored, double& storedAngle) const {
  const int from = DisplayDetector();
  const int rms = 3;
  double outSpeed = 0.0;
  // Just the vibration part of the coefficient is converted; "per kg" stays. The speed goes along
  // because turning a displacement or an acceleration into a velocity depends on the frequency and
  // shifts the phase too.
  if (!ConvertAmplitudePhase(magnitude, angle, speed, stored, storedAngle, outSpeed, &settings.amplitudeUnit,
                             &kUnitMmPerS, &speedUnit, &speedUnit, &from, &rms, settings.angleCounting != 0) ||
      !IsBalancerValue(stored) || !IsBalancerValue(storedAngle))
    return false;
  storedAngle = WrapAngle180(storedAngle);
  return true;
}

// Takes the coefficient in display units and files it under the plane's trial run: plane 1, sensor
// 0 (zero-based) lands in record (run 2, sensor 0). The conversion uses that record's own speed,
// the one at which the trial weight acted.
bool ProjectBalancer::StoreCoefficient(int plane, int sensor, const BalancerComplex& coefficient) {
  Record* record = RunRecordAt(FactorRun(plane), sensor);
  if (!record) return false;
  double magnitude = 0.0;
  double angle = 0.0;
  double displayMagnitude = 0.0;
  double displayAngle = 0.0;
  BalancerPolar(coefficient, displayMagnitude, displayAngle);
  if (ToStoredCoefficient(displayMagnitude, displayAngle, record->speed, record->speedUnit, magnitude, angle)) {
    record->SetStoredCoefficient(magnitude, angle);
  }
  return true;
}

// The way back from StoreCoefficient: mm/s RMS per kg into display units. The speed, in the
// settings' speed unit, must be that of the vector to be corrected, or vector and coefficient
// would not match in a unit that depends on frequency.
bool ProjectBalancer::GetStoredCoefficient(int plane, int sensor, double speed, BalancerComplex& coefficient) const {
  const Record* record = GetRunRecord(FactorRun(plane), sensor);
  if (!record || record->IsFlagged() || !record->HasCoefficient()) return false;
  const int rms = 3;
  const int to = DisplayDetector();
  double magnitude = 0.0;
  double angle = 0.0;
  double outSpeed = 0.0;
  if (!ConvertAmplitudePhase(record->coefficientMagnitude, record->coefficientAngle, speed, magnitude, angle, outSpeed,
                             &kUnitMmPerS, &settings.amplitudeUnit, &settings.speedUnit, &settings.speedUnit, &rms,
                             &to, settings.angleCounting != 0) ||
      !IsBalancerValue(magnitude) || !IsBalancerValue(angle))
    return false;
  coefficient = MakeComplexFromPolar(magnitude, angle);
  return true;
}

bool ProjectBalancer::SetCoefficient(int plane, int sensor, double magnitude, double angle) {
  if (!IsBalancerValue(magnitude) || !IsBalancerValue(angle)) return false;
  return StoreCoefficient(plane, sensor, MakeComplexFromPolar(magnitude, angle));
}

// ---- Checks

void ProjectBalancer::CheckAmplitude(Record& record) const {
  // Written as !(x > 0) so that a NaN fails as well; a zero amplitude has no usable direction.
  if (!IsBalancerValue(record.amplitude) || !(record.amplitude > 0.0)) record.status |= Record::kNoAmplitude;
}

void ProjectBalancer::CheckPhase(Record& record) const {
  if (!IsBalancerValue(record.phase)) record.status |= Record::kNoPhase;
}

void ProjectBalancer::CheckSpeed(Record& record) const {
  // Starts undefined, so that a record without a speed, for which the conversion is skipped, ends
  // in kNoSpeed below.
  double hz = UndefinedValue();
  if (IsBalancerValue(record.speed)) ConvertAmplitude(record.speed, hz, &record.speedUnit, &kUnitHz, nullptr, nullptr);
  if (!IsBalancerValue(hz) || hz < BalancerLimits::kMinSpeedHz) {
    record.status |= Record::kNoSpeed;
    return;
  }
  const double nominal = settings.nominalSpeedHz;
  const double tolerance = BalancerLimits::kSpeedTolerance / 100.0;
  // Both limits themselves still pass: with a tolerance of 5 percent and 50 Hz nominal, say, 47.5
  // and 52.5 Hz would be accepted.
  if (hz > nominal * (1.0 + tolerance) || hz < nominal * (1.0 - tolerance)) record.status |= Record::kSpeedOffNominal;
}

void ProjectBalancer::CheckTrialWeight(Record& record, int plane) const {
  if (!TrialWeightEntered(plane)) record.status |= Record::kNoTrialWeight;
}

void ProjectBalancer::CheckTrialWeightEffect(Record& record, int run, int sensor) const {
  double percent = 0.0;
  // An effect that cannot be determined raises no flag here, which includes correction runs.
  if (!GetTrialWeightEffect(run, sensor, percent)) return;
  // The limits are fractions, the effect is in percent. The same bit goes into status, where it
  // stops the calculation, or into warnings, where the calculation goes on; the stricter limit
  // must be tested first.
  if (percent < BalancerLimits::kTooSmallEffect * 100.0) record.status |= Record::kWeakEffect;
  else if (percent < BalancerLimits::kWeakEffect * 100.0) record.warnings |= Record::kWeakEffect;
}

bool ProjectBalancer::GetTrialWeightEffect(int run, int sensor, double& percent) const {
  const int planes = PlaneCount();
  if (run < 1 || run > planes || !TrialWeightEntered(run - 1)) return false;
  double amplitude = 0.0;
  double phase = 0.0;
  double speed = 0.0;
  if (!GetRunValues(run, sensor, amplitude, phase, speed) || !IsBalancerValue(amplitude) || !IsBalancerValue(phase))
    return false;
  const BalancerComplex trial = MakeComplexFromPolar(amplitude, phase);
  // The vibration the trial weight changed: that of the last trial run before whose
  // weight stays mounted, else the initial run's.
  int reference = 0;
  // For run 1 the loop does not execute and the initial run is the reference. For run 2 it looks
  // at plane 1's weight alone and picks run 1 if that weight was still mounted.
  for (int c = run - 1; c >= 1; --c) {
    if (TrialWeightStaysOrKept(c - 1)) {
      reference = c;
      break;
    }
  }
  if (!GetRunValues(reference, sensor, amplitude, phase, speed) || !IsBalancerValue(amplitude) ||
      !IsBalancerValue(phase))
    return false;
  const BalancerComplex before = MakeComplexFromPolar(amplitude, phase);
  // Only measured amplitudes count: an unmeasured sensor's marker would swamp the rest.
  double largest = 0.0;
  for (int s = 0; s < planes; ++s) {
    double a = 0.0;
    double p = 0.0;
    double v = 0.0;
    if (GetRunValues(reference, s, a, p, v) && IsBalancerValue(a) && a > largest) largest = a;
  }
  if (!(largest > 0.0)) return false;
  // Both sensors of a job share one divisor, so a sensor that hardly vibrates does not report a
  // huge effect. Before 10 at 0 degrees, after 10 at 90 degrees, largest amplitude 20: the change
  // is 14.14, or about 70.7 percent.
  percent = ComplexAbs(trial - before) / largest * 100.0;
  return std::isfinite(percent);
}

void ProjectBalancer::CheckVectorRecord(Record& record, int run, int sensor, int trialPlane) const {
  CheckAmplitude(record);
  CheckPhase(record);
  CheckSpeed(record);
  if (trialPlane >= 0) CheckTrialWeight(record, trialPlane);
  CheckTrialWeightEffect(record, run, sensor);
}

// ---- Solvers

bool ProjectBalancer::SolveOnePlane(Record& record, const BalancerComplex& v, const BalancerComplex& a) {
  // Solves a * w = -v, the weight whose effect cancels the vibration. With v = 6 at 0 degrees and
  // a = 3 per kg at 90 degrees, w is 2 kg at 90 degrees: its effect is 6 at 180 degrees.
  if (!IsUsableDivisor(a)) {
    record.status |= Record::kSingular;
    return false;
  }
  StoreWeight(record, -DivideComplexScaled(v, a));
  return true;
}

bool ProjectBalancer::SolveTwoPlanes(Record& record1, Record& record2, const BalancerComplex& v1,
                                     const BalancerComplex& v2, const BalancerComplex& a11,
                                     const BalancerComplex& a12, const BalancerComplex& a21,
                                     const BalancerComplex& a22) {
  // Cramer's rule for a11 * w1 + a12 * w2 = -v1 and a21 * w1 + a22 * w2 = -v2; the first index is
  // the sensor, the second the plane. With a11 = a22 = 2, a12 = a21 = 1, v1 = 4 and v2 = 5, det is
  // 3, w1 = -1 and w2 = -2, stored as 1 kg and 2 kg at 180 degrees.
  const BalancerComplex det = a11 * a22 - a12 * a21;
  if (!IsWellConditioned(det, a11, a12, a21, a22)) {
    record1.status |= Record::kSingular;
    record2.status |= Record::kSingular;
    return false;
  }
  StoreWeight(record1, -DivideComplexScaled(a22 * v1 - a12 * v2, det));
  StoreWeight(record2, -DivideComplexScaled(a11 * v2 - a21 * v1, det));
  return true;
}

// ---- Calculate

bool ProjectBalancer::Calculate(int run, bool fromInitial) {
  return PlaneCount() == 1 ? CalculateOnePlane(run, fromInitial) : CalculateTwoPlanes(run, fromInitial);
}

bool ProjectBalancer::CalculateOnePlane(int a, bool fromInitial) {
  Record* r = RunRecordAt(a, 0);
  if (!r) return false;
  // Must come first: GetMeasuredVector refuses flagged records, so a flag left from an earlier
  // calculation would block this one.
  r->status = 0;
  r->warnings = 0;
  if (a == 0) {
    // An initial run without values stays unflagged: not yet measured is no error.
    if (r->HasAnyVectorValue()) {
      CheckAmplitude(*r);
      CheckPhase(*r);
      CheckSpeed(*r);
    }
    return true;
  }
  // Only after run 0 has returned, whose weight is the trial weight. Clearing here keeps an old
  // correction from surviving a calculation that fails below.
  r->ClearWeight();
  // Run 1 is itself the trial run being checked, so completeness is demanded of later runs only.
  // Without measured trial data the calculation falls through to the stored coefficients.
  if (r->HasAnyVectorValue() && (a == 1 || AllTrialRunsComplete())) {
    r->ClearCoefficient();
    CheckVectorRecord(*r, a, 0, 0);
    if (r->IsFlagged()) return false;
    BalancerComplex v0;
    BalancerComplex v1;
    BalancerComplex t;
    if (!GetMeasuredVector(0, 0, v0) || !GetMeasuredVector(1, 0, v1)) {
      r->status |= Record::kMissingInput;
      return false;
    }
    if (!GetTrialWeightVector(0, t)) {
      r->status |= Record::kNoTrialWeight;
      return false;
    }
    const BalancerComplex coefficient = DivideComplexScaled(v1 - v0, t);
    BalancerComplex v;
    if (a == 1) {
      // A trial weight taken off leaves the initial vibration to correct, a mounted one that of
      // run 1. With v0 = 4, v1 = 6 and 0.01 kg at 0 degrees the coefficient is 200 per kg: 0.02 kg
      // at 180 degrees without the trial weight, 0.03 kg beside it, the same net weight.
      v = (!TrialWeightStays(0) || fromInitial) ? v0 : v1;
    } else if (!GetMeasuredVector(a, 0, v)) {
      r->status |= Record::kMissingInput;
      return false;
    }
    if (!SolveOnePlane(*r, v, coefficient)) return false;
    // Stored after the solver has accepted it, so a singular coefficient is not kept. Later runs
    // write it to run 1's record again.
    StoreCoefficient(0, 0, coefficient);
    return true;
  }
  if (!AllCoefficientsStored()) return false;
  // With entered coefficients run 1 has no measurement of its own, so its correction is worked out
  // from the initial run.
  const int vectorRun = a == 1 ? 0 : a;
  if (a > 1) {
    if (!r->HasAnyVectorValue()) return false;
    CheckAmplitude(*r);
    CheckPhase(*r);
    CheckSpeed(*r);
    if (r->IsFlagged()) return false;
  }
  BalancerComplex v;
  BalancerComplex coefficient;
  double amplitude = 0.0;
  double phase = 0.0;
  double speed = 0.0;
  if (!GetMeasuredVector(vectorRun, 0, v) || !GetRunValues(vectorRun, 0, amplitude, phase, speed) ||
      !GetStoredCoefficient(0, 0, speed, coefficient)) {
    r->status |= Record::kMissingInput;
    return false;
  }
  return SolveOnePlane(*r, v, coefficient);
}

bool ProjectBalancer::CalculateTwoPlanes(int a, bool fromInitial) {
  Record* r1 = RunRecordAt(a, 0);
  Record* r2 = RunRecordAt(a, 1);
  if (!r1 || !r2) return false;
  r1->status = r1->warnings = 0;
  r2->status = r2->warnings = 0;
  Record* records[2] = {r1, r2};
  if (a == 0) {
    for (Record* r : records) {
      if (!r->HasAnyVectorValue()) continue;
      CheckAmplitude(*r);
      CheckPhase(*r);
      CheckSpeed(*r);
    }
    return true;
  }
  r1->ClearWeight();
  r2->ClearWeight();
  // V(run, sensor); a missing one marks the record of its sensor.
  auto vector = [&](int run, int sensor, BalancerComplex& v) {
    if (GetMeasuredVector(run, sensor, v)) return true;
    // The mark goes on the record of the run being calculated, even if the missing vector belongs
    // to an earlier run.
    records[sensor]->status |= Record::kMissingInput;
    return false;
  };
  auto trialWeight = [&](int plane, BalancerComplex& t) {
    if (GetTrialWeightVector(plane, t)) return true;
    records[plane]->status |= Record::kNoTrialWeight;
    return false;
  };
  const bool bothHaveValues = r1->HasAnyVectorValue() && r2->HasAnyVectorValue();
  if (a == 1) {
    if (!bothHaveValues) {
      // A half-measured first trial run is checked as far as it goes and is not a failure. Sensor
      // 2 passes -1, since plane 2's trial weight is not needed yet.
      if (r1->HasAnyVectorValue()) CheckVectorRecord(*r1, 1, 0, 0);
      if (r2->HasAnyVectorValue()) CheckVectorRecord(*r2, 1, 1, -1);
      return true;
    }
    r1->ClearCoefficient();
    r2->ClearCoefficient();
    CheckVectorRecord(*r1, 1, 0, 0);
    CheckVectorRecord(*r2, 1, 1, -1);
    if (r1->IsFlagged() || r2->IsFlagged()) return false;
    BalancerComplex v00, v01, v10, v11, t1;
    if (!vector(0, 0, v00) || !vector(0, 1, v01) || !vector(1, 0, v10) || !vector(1, 1, v11)) return false;
    if (!trialWeight(0, t1)) return false;
    // One trial run yields the influence of plane 1 on both sensors. No weight is solved, because
    // plane 2's influence is still unknown.
    StoreCoefficient(0, 0, DivideComplexScaled(v10 - v00, t1));
    StoreCoefficient(0, 1, DivideComplexScaled(v11 - v01, t1));
    return true;
  }
  if (bothHaveValues && (a == 2 || AllTrialRunsComplete())) {
    r1->ClearCoefficient();
    r2->ClearCoefficient();
    CheckVectorRecord(*r1, a, 0, 0);
    CheckVectorRecord(*r2, a, 1, 1);
    if (r1->IsFlagged() || r2->IsFlagged()) return false;
    BalancerComplex v00, v01, v10, v11, v20, v21, t1, t2;
    if (!vector(0, 0, v00) || !vector(0, 1, v01) || !vector(1, 0, v10) || !vector(1, 1, v11) ||
        !vector(2, 0, v20) || !vector(2, 1, v21))
      return false;
    if (!trialWeight(0, t1) || !trialWeight(1, t2)) return false;
    const BalancerComplex a11 = DivideComplexScaled(v10 - v00, t1);
    const BalancerComplex a21 = DivideComplexScaled(v11 - v01, t1);
    // Plane 2's trial weight went on beside plane 1's when that one stayed mounted.
    const bool firstStays = TrialWeightStaysOrKept(0);
    // Only the change made by plane 2's weight may count. With v00 = 4, v10 = 6 and v20 = 7, the
    // difference is 1 if plane 1's weight was still mounted, 3 if it was off.
    const BalancerComplex a12 = DivideComplexScaled(v20 - (firstStays ? v10 : v00), t2);
    const BalancerComplex a22 = DivideComplexScaled(v21 - (firstStays ? v11 : v01), t2);
    BalancerComplex c0, c1;
    if (a == 2) {
      // Picks the vibration that belongs to the trial weights left in place: run 2's if plane 2's
      // stays, run 1's if only plane 1's stays, the initial run's if neither does or the caller
      // asks for it.
      if (fromInitial) {
        c0 = v00, c1 = v01;
      } else if (TrialWeightStays(1)) {
        c0 = v20, c1 = v21;
      } else if (!TrialWeightStays(0)) {
        c0 = v00, c1 = v01;
      } else {
        c0 = v10, c1 = v11;
      }
    } else {
      // Both sensors are read before the test, so that each missing vector is marked on its own
      // record.
      const bool have0 = vector(a, 0, c0);
      const bool have1 = vector(a, 1, c1);
      if (!have0 || !have1) return false;
    }
    if (!SolveTwoPlanes(*r1, *r2, c0, c1, a11, a12, a21, a22)) return false;
    StoreCoefficient(0, 0, a11);
    StoreCoefficient(0, 1, a21);
    // StoreCoefficient takes plane before sensor, the reverse of the matrix indices: a12, plane
    // 2's effect at sensor 1, goes to (1, 0).
    StoreCoefficient(1, 0, a12);
    StoreCoefficient(1, 1, a22);
    return true;
  }
  // Run 2 needs no vectors when the coefficients are already stored, since the initial run is then
  // corrected; a later run needs both of its own.
  if (AllCoefficientsStored() && (a == 2 || bothHaveValues)) return SolveTwoPlanesFromStored(a, *r1, *r2);
  if (r1->HasAnyVectorValue()) CheckVectorRecord(*r1, a, 0, 0);
  if (r2->HasAnyVectorValue()) CheckVectorRecord(*r2, a, 1, 1);
  return false;
}

bool ProjectBalancer::SolveTwoPlanesFromStored(int a, Record& r1, Record& r2) {
  Record* records[2] = {&r1, &r2};
  if (a > 2) {
    // No stop here: a record the checks flag has no vector, which the reading below marks on it.
    for (Record* r : records) {
      CheckAmplitude(*r);
      CheckPhase(*r);
      CheckSpeed(*r);
    }
  }
  const int vectorRun = a == 2 ? 0 : a;
  BalancerComplex v[2];
  double speed = 0.0;
  for (int sensor = 0; sensor < 2; ++sensor) {
    double amplitude = 0.0;
    double phase = 0.0;
    if (!GetMeasuredVector(vectorRun, sensor, v[sensor]) || !GetRunValues(vectorRun, sensor, amplitude, phase, speed)) {
      records[sensor]->status |= Record::kMissingInput;
      return false;
    }
  }
  // Coefficient (plane, sensor) at the speed of the sensor-2 vector, read last.
  BalancerComplex c[2][2];
  for (int plane = 0; plane < 2; ++plane) {
    for (int sensor = 0; sensor < 2; ++sensor) {
      if (!GetStoredCoefficient(plane, sensor, speed, c[plane][sensor])) {
        records[sensor]->status |= Record::kMissingInput;
        return false;
      }
    }
  }
  // c is indexed by plane, then sensor, the solver's matrix by sensor, then plane; hence c[1][0]
  // stands in the place of a12. Passing them in plain order would exchange the cross influences.
  return SolveTwoPlanes(r1, r2, v[0], v[1], c[0][0], c[1][0], c[0][1], c[1][1]);
}

}  // namespace m7100
