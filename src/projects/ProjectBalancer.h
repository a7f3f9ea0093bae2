#pragma once
// A classic field-balancing job in one file: its settings, the measuring channel of each
// plane and every run measured so far (the initial run, one trial run per plane, then
// correction runs), one record per sensor and run. From the initial and trial runs it
// computes the influence coefficients and the correction weights of one or two planes,
// checks every record, and derives what the screens and the report show.
//
// Records are addressed by (run, sensor): index = run * planes + sensor. Run 0 is the
// initial run, runs 1 .. P the trial runs of planes 1 .. P (P the plane count), run
// P + 1 and later correction runs. The runs only grow at the end and shrink from the
// end: changing run r drops every run after it, as their results depend on it. Every
// operation that changes data recalculates; the caller saves afterwards.
//
// The file is saved whole and safely (".tmp", ".backup"); a file that cannot be read is
// set aside as ".damaged" and its ".backup" is opened instead.

#include <complex>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/log/Ret.h"
#include "datamodel/measdef/LimitValue.h"
#include "files/BalancerRunRecord.h"
#include "files/BalancerSettings.h"
#include "files/Project.h"

namespace m7100 {
class Stream;
}

using BalancerComplex = std::complex<double>;

// A complex vector as the balancer stores it: magnitude, and angle in degrees in
// (-180, 180].
void BalancerPolar(const BalancerComplex& z, double& magnitude, double& angle);

// The measuring channel of one plane's sensor; chunk: length 5, the channel byte.
struct BalancerChannelEntry {
  std::uint32_t word = 0;  // not stored
  std::uint8_t channel = 0;

  static constexpr std::uint32_t kChunkSize = 5;
  bool Write(m7100::Stream& stream) const;
  bool Read(m7100::Stream& stream);
};

// A correction weight as the screens show it: plain, or split onto two angles or onto
// two fixed weight positions.
struct BalancerSplitCorrection {
  enum Kind : std::int32_t { Plain = 0, Angles = 1, Positions = 2 };
  std::int32_t kind = Plain;
  double mass;   // settings' mass unit
  double angle;  // degrees
  double angle1;
  double angle2;
  std::int32_t position1 = 0;  // one-based
  std::int32_t position2 = 0;
  double mass1;
  double mass2;

  BalancerSplitCorrection();
  // Whether both halves of a split take the side of the correction (a half of 0 included;
  // a correction by removal is a negative mass: its halves are negative too); a plain
  // weight always does.
  // Two places that do not enclose the correction give one half the opposite sign: a mass
  // on the opposite side.
  bool EnclosesCorrection() const;
};

// The polar plot's series of run vectors; it belongs to the balancing screens.
class BalancerVectorSeries {
 public:
  virtual ~BalancerVectorSeries() = default;
  virtual void Init(int curves, const m7100::Unit& unit, int detector) = 0;
  virtual void Append(int curve, double re, double im) = 0;
};

namespace m7100 {

class ProjectBalancer : public Project {
 public:
  explicit ProjectBalancer(void* owner = nullptr);
  ~ProjectBalancer() override;
  ProjectBalancer(const ProjectBalancer&) = delete;
  ProjectBalancer& operator=(const ProjectBalancer&) = delete;

  static constexpr std::uint32_t kVersion = 4;

  BalancerSettings settings;

  // ---- The file

  // Runs, channel table, loaded flag, folder and name.
  void ClearRuns();
  void ClearRunRecords() { runs_.clear(); }
  // A new table of count entries, entry i on channel i, unless one of that count exists.
  void ResizeChannelTable(int count);

  // Opens folder/name: 12 for a name that is no plain file name, 4 for a file of version
  // 0 to 2 (for the converter), 3 for a newer one, 26 when neither the file nor its
  // ".backup" exists, the reading's code for a damaged file whose ".backup" fails too
  // (20 for a chunk cut inside its fields or reaching beyond the file). Any failure
  // leaves the project cleared, folder and name included, so that no later Save writes
  // over a file it could not read.
  Ret Open(const std::wstring& folder, const std::wstring& name);
  // 18 without folder or name, 12 for a name that is no plain file name, 24 (23 for a
  // full disc) when the safe save fails; the old file then stays.
  Ret Save();
  // The file's content from the version word on, into a cleared project / as written.
  Ret ReadFrom(Stream& stream);
  bool WriteTo(Stream& stream);
  bool IsLoaded() const { return ((state >> 16) & 0xFFu) != 0; }

  // P entries copied; false without a table or without entries.
  bool SetChannelTable(const BalancerChannelEntry* entries);
  const std::vector<BalancerChannelEntry>& GetChannelTable() const { return channels_; }
  const BalancerChannelEntry* GetChannelEntry(int plane) const;
  std::uint8_t GetPlaneChannel(int plane) const;
  int DistinctChannelCount() const;

  // Settings, record count and records equal.
  bool operator==(const ProjectBalancer& other) const;
  bool operator!=(const ProjectBalancer& other) const { return !(*this == other); }

  // ---- Addressing

  int PlaneCount() const { return settings.PlaneCount(); }
  int RunCount() const;
  int LastRunIndex() const { return RunCount() - 1; }
  int LastCompleteRun() const;
  int PlaneIndex(int planeNumber) const;  // one-based to zero-based, -1 outside
  static int PlaneNumber(int planeIndex) { return planeIndex + 1; }
  bool IsResultRun(int run) const { return run >= PlaneCount(); }
  // runKind and laterCorrection of the run at that index.
  static void RunKindOf(int run, int planes, std::uint32_t& runKind, std::uint32_t& laterCorrection);
  // Null outside the runs.
  const BalancerRunRecord* GetRunRecord(int run, int sensor) const;
  BalancerRunRecord* RunRecordAt(int run, int sensor);
  const std::vector<BalancerRunRecord>& GetRunRecords() const { return runs_; }
  // The settings' rotation direction, clockwise and counter-clockwise swapped for odd runs.
  std::uint32_t RunAngleMode(int run) const;
  // Status (warnings), or 255 and false for a missing record.
  bool GetRunRecordFlags(int run, int sensor, std::uint8_t& flags) const;
  bool GetRunRecordWarnings(int run, int sensor, std::uint8_t& warnings) const;
  bool IsRunRecordFlagged(int run, int sensor) const;
  BalancerRunTrend* GetRunExtraValues(int run, int sensor);
  const BalancerRunTrend* GetRunExtraValuesConst(int run, int sensor) const;
  // Which shown values are invalid: amplitude, phase, speed, weight.
  void GetRunRecordFlagBits(int run, int sensor, bool& amplitude, bool& phase, bool& speed, bool& weight) const;

  // ---- Values in display units (settings' units, display detector, angle counting)

  // The settings' detector, or the instrument's global one when it is 0, or 3.
  int DisplayDetector() const;
  bool GetRunValues(int run, int sensor, double& amplitude, double& phase, double& speed) const;
  // False also when the record holds no vector.
  bool GetRunValuesChecked(int run, int sensor, double& amplitude, double& phase, double& speed) const;
  bool GetRunVector(int run, int sensor, BalancerComplex& vector) const;
  bool GetRunVectorWithSpeed(int run, int sensor, BalancerComplex& vector, double& speed) const;
  void GetRunVectorDisplay(BalancerVectorSeries& series) const;
  double GetMaxRunAmplitude() const;
  bool GetRunMaxAmplitude(int run, double& maximum) const;

  // ---- Tests

  bool IsRunComplete(int run) const;
  bool RunComplete(int run) const;  // the same test, for callers that take it by name
  bool IsRecordComplete(int run, int sensor) const;
  bool RunHasAnyData(int run) const;
  bool AnyRunHasData() const;
  bool RunHasAllVectors(int run) const;
  bool RecordHasVector(int run, int sensor) const;
  bool TrialRunsHaveVectors() const;
  bool RecordHasAnyData(int run, int sensor) const;
  bool RunHasFlaggedRecord(int run) const;
  bool RunHasCoefficient(int run) const;
  bool RunHasCorrection(int run) const;
  // Every trial weight entered and every trial-run record an unflagged vector.
  bool AllTrialRunsComplete() const;
  bool TrialRunsComplete() const;
  bool AllCoefficientsStored() const;
  // The trial run's coefficients were entered by hand.
  bool RunHasOnlyCoefficients(int run) const;
  bool TrialWeightEntered(int plane) const;       // zero-based
  bool PlaneHasTrialWeight(int planeNumber) const;  // one-based
  bool PlaneLacksTrialWeight(int planeNumber) const;
  bool HasCoefficient(int plane, int sensor) const;
  bool RunRecordHasRange(int run, int sensor) const;
  bool RunRecordPositionsDiffer(int run, int sensor) const;
  bool TrialWeightStays(int plane) const;
  // For plane 0 with its keep bit clear: the second keep option.
  bool TrialWeightStaysOrKept(int plane) const;
  // Fixed weight positions of plane 2 when asked (else plane 1).
  bool UsesFixedPositions(bool plane2) const;
  bool AnyPlaneUsesFixedPositions() const;
  bool AllPlanesUseFixedPositions() const;
  // Plane 2's count: 0 as plane 1, 1 none.
  int PositionCount(int plane) const;

  // ---- Changing runs

  // Appends one record per sensor unless the last run is incomplete.
  bool AppendRun();
  void TruncateRuns(int count);
  void InvalidateRun(int run, int sensor);
  void InvalidateRunAll(int run);
  void PromoteRunWarnings(int run);
  bool PromoteRecordWarnings(int run, int sensor);
  // Values in the settings' units and the display detector.
  bool StoreRunVector(int run, int sensor, const FILETIME& time, std::uint8_t entered, double amplitude, double phase,
                      double speed);
  // A coefficient typed in, mm/s RMS per kg, replacing plane p's trial run.
  bool StoreEnteredCoefficient(int plane, int sensor, const FILETIME& time, double magnitude, double angle);
  // Mass in the settings' mass unit.
  void SetTrialWeight(int plane, double mass, double angle);
  bool GetTrialWeight(int plane, double& mass, double& angle) const;
  double GetTrialWeightAngle(int plane) const;
  bool GetCoefficientValues(int plane, int sensor, double& magnitude, double& angle) const;
  bool GetCoefficientDisplay(int plane, int sensor, double speed, double& magnitude, double& angle) const;
  // The dynamic factor as the user reads and types it: the coefficient in the settings'
  // amplitude unit and display detector per settings' mass unit, with the phase of that
  // quantity. A measured factor is shown at its trial run's speed; a typed one is taken
  // and shown at the nominal speed (the initial run's), at which the correction uses it.
  bool GetFactorDisplay(int plane, int sensor, double& value, double& angle) const;
  // A factor typed in those units as the stored coefficient (mm/s RMS per kg); false
  // when it cannot be converted (no nominal speed for a unit that needs one).
  bool FactorFromDisplay(double value, double angle, double& magnitude, double& storedAngle) const;
  void SetRunRange(int run, int sensor, double angle1, double angle2);
  void SetRunPositions(int run, int sensor, std::uint8_t position1, std::uint8_t position2);
  // Refused (1) while any run holds data; else the value set.
  std::uint8_t SetAnglesCounting(std::uint8_t value);
  void SetKeepResult(std::uint8_t value);
  bool SettingsDiscardRuns(const BalancerSettings& newSettings) const;
  int FirstChangedKeepPlane(const BalancerSettings& newSettings) const;
  bool ApplySettings(const BalancerSettings* newSettings);
  void UpdateRunKinds(bool recalculate);

  // ---- Calculation

  bool Calculate(int run, bool fromInitial);
  bool GetMeasuredVector(int run, int sensor, BalancerComplex& vector) const;
  bool GetTrialWeightVector(int plane, BalancerComplex& weight) const;
  bool StoreCoefficient(int plane, int sensor, const BalancerComplex& coefficient);
  // A coefficient in display units (per kg) at the speed as stored: mm/s RMS per kg.
  bool ToStoredCoefficient(double magnitude, double angle, double speed, const Unit& speedUnit, double& stored,
                           double& storedAngle) const;
  bool GetStoredCoefficient(int plane, int sensor, double speed, BalancerComplex& coefficient) const;
  bool SetCoefficient(int plane, int sensor, double magnitude, double angle);
  bool GetTrialWeightEffect(int run, int sensor, double& percent) const;
  void CheckAmplitude(BalancerRunRecord& record) const;
  void CheckPhase(BalancerRunRecord& record) const;
  void CheckSpeed(BalancerRunRecord& record) const;
  void CheckTrialWeight(BalancerRunRecord& record, int plane) const;
  void CheckTrialWeightEffect(BalancerRunRecord& record, int run, int sensor) const;
  static bool SolveOnePlane(BalancerRunRecord& record, const BalancerComplex& v, const BalancerComplex& a);
  static bool SolveTwoPlanes(BalancerRunRecord& record1, BalancerRunRecord& record2, const BalancerComplex& v1,
                             const BalancerComplex& v2, const BalancerComplex& a11, const BalancerComplex& a12,
                             const BalancerComplex& a21, const BalancerComplex& a22);

  // ---- Results

  bool GetCorrectionWeight(int run, int plane, double& mass, double& angle) const;
  bool GetCorrectionMass(int run, int plane, double& kg) const;
  bool GetSplitCorrection(int run, int plane, BalancerSplitCorrection& correction) const;
  bool GetTotalCorrection(int plane, BalancerSplitCorrection& correction) const;
  double GetBalanceGrade() const;
  double PlaneRadius(int plane) const;
  bool GetRotationSpeed(int run, int sensor, const BalancerSettings& with, double& hz) const;
  // g*m.
  bool GetPermissibleUnbalance(int run, int sensor, const BalancerSettings& with, double& unbalance) const;
  double GetPermissibleUnbalanceInUnit(int run, int sensor) const;
  double GetPermissibleUnbalanceFor(int run, int sensor, const BalancerSettings& with) const;
  bool GetPermissibleMass(int plane, double& mass) const;
  bool GetPlaneResidualUnbalance(int run, int plane, double& unbalance, double& grade) const;
  bool GetResidualUnbalance(int run, double& unbalance, double& grade) const;
  bool GetVibrationReduction(int run, int sensor, double& initialAmplitude, double& reduction) const;
  // 1 leave the trial weight mounted, 2 and 3 take it off; 0 nothing to do.
  std::vector<int> GetPlaneWeightStates(int run) const;
  IntConstraintList MakePositionChecker(bool plane2) const;

 private:
  void SetLoaded(bool loaded);
  // Every stored part of the other project taken over; the owner link stays.
  void TakeContentOf(ProjectBalancer& other);
  std::size_t RecordIndex(int run, int sensor) const;
  bool CalculateOnePlane(int run, bool fromInitial);
  bool CalculateTwoPlanes(int run, bool fromInitial);
  // Correction weights from the stored (possibly entered) coefficients.
  bool SolveTwoPlanesFromStored(int run, BalancerRunRecord& r1, BalancerRunRecord& r2);
  // Amplitude, phase, speed, the trial weight of trialPlane (none when negative) and the
  // trial weight's effect.
  void CheckVectorRecord(BalancerRunRecord& record, int run, int sensor, int trialPlane) const;
  // The speeds of the dynamic factors (settings' speed unit) and the mass unit's size.
  double EnteredFactorSpeed() const;
  double FactorSpeed(int plane, int sensor) const;
  // The trial run that holds a plane's dynamic factors; -1 for no plane of the job, so that
  // an index from outside (a report template's) never reaches an addition.
  int FactorRun(int plane) const { return plane >= 0 && plane < PlaneCount() ? plane + 1 : -1; }
  double KilogramsPerMassUnit() const;

  std::vector<BalancerChannelEntry> channels_;  // empty: no table
  std::vector<BalancerRunRecord> runs_;
};

}  // namespace m7100

// The balancer's names for the entries of the one limit table (`::BalancerLimits`, the
// table object, of datamodel/measdef/LimitValue.h) and the value-range checkers of its
// entries, built by the shared constraint builders.
struct BalancerLimits {
  static constexpr double kSpeedTolerance = ::BalancerLimits.value0;  // percent of the nominal speed
  static constexpr double kWeakEffect = ::BalancerLimits.value1;      // below: a warning
  static constexpr double kTooSmallEffect = ::BalancerLimits.value2;  // below: an error
  static constexpr double kAngleMin = ::BalancerLimits.minAngle;
  static constexpr double kAngleMax = ::BalancerLimits.maxAngle;
  static constexpr double kMinSpeedHz = ::BalancerLimits.value9;
  static constexpr double kMaxSpeedHz = ::BalancerLimits.maxFrequency;
  static constexpr double kMaxMassGram = ::BalancerLimits.maxMass;

  static m7100::ConstraintList PositiveBounds();
  static m7100::ConstraintList AngleBounds();
  // Speeds in the settings' speed unit, masses in its mass unit.
  static m7100::ConstraintList BoundsInUnit1(const BalancerSettings& settings);
  static m7100::ConstraintList BoundsInUnit2(const BalancerSettings& settings);
};

// Mass m at angle theta split onto angles a1 and a2 (degrees). False, with nothing
// set, when the two angles lie on one line (|sin(a1 - a2)| < 1e-9): no finite split.
bool SplitWeight(double theta, double m, double a1, double a2, double& m1, double& m2);
// Onto the two neighbouring of n fixed positions; the positions come back one-based.
bool SplitOntoPositions(double theta, double m, int n, int& position1, int& position2, double& m1, double& m2);
// Onto the zero-based positions k1 and k2 of n.
bool SplitOntoGivenPositions(double theta, double m, int n, int k1, int k2, int& position1, int& position2, double& m1,
                             double& m2);

// Opens, changes and saves job files; each returns the first failing code.
m7100::Ret CreateBalancerProject(const std::wstring& folder, const std::wstring& name,
                                 const BalancerSettings& settings);
m7100::Ret CreateBalancerProjectFrom(const std::wstring& folder, const std::wstring& newName,
                                     const std::wstring& sourceName);
m7100::Ret ClearBalancerProjectRuns(const std::wstring& folder, const std::wstring& name);
// The file and its ".backup", which would otherwise bring a deleted job back; 0 or 24.
m7100::Ret DeleteBalancerProject(const std::wstring& folder, const std::wstring& name);
bool BalancerProjectHasData(const std::wstring& folder, const std::wstring& name);
