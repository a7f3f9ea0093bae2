#pragma once
// One job of the advanced (influence-coefficient) balancer: its settings, the values
// measured at every point in every run, the trial weight of every plane, the solver's
// masses, residuals and tolerance estimates per run and solution, and the error and
// warning words of the last validation.
//
// Run 0 is the initial run, run k (1 <= k <= P) the trial run of plane k - 1, later runs
// correction and check runs. Solution 0 of a run is the least-squares solution,
// solution 1 (only with more points than planes) the refined one.
//
// The job lives in the file "script" of its project folder, saved whole and safely
// (".tmp", ".backup"); a file that cannot be read is set aside as ".damaged" and its
// ".backup" opened instead.

#include <cstdint>
#include <string>
#include <vector>

#include "balancing/AdvBalancerSettings.h"
#include "balancing/AdvBalancerValues.h"
#include "core/log/Ret.h"

namespace m7100 {
class Stream;
}

// Bits of the error word (the warning word uses kTrialLowEffect only).
enum AdvBalancerFlag : std::uint32_t {
  kAdvUndefinedValues = 0x01,
  kAdvSpeedChange = 0x02,
  kAdvTrialNotDefined = 0x04,
  kAdvTrialLowEffect = 0x08,
  kAdvSpeedError = 0x10,
  kAdvPhaseUndefined = 0x40,
  kAdvAmplitudeError = 0x80,
  // The influence coefficients are too near to dependent for the masses to mean anything.
  kAdvPlanesNotSeparated = 0x100,
  kAdvSolverFailed = 0x80000000u,
};

class AdvBalancerData {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr const wchar_t* kJobFileName = L"script";

  AdvBalancerData();

  void InitFromSettings(const AdvBalancerSettings& settings);
  void Assign(const AdvBalancerData& other);

  // ---- The file

  // 0; 3 for another version (the file untouched); 30 for plane or point counts outside
  // the job's bounds; a stream code when the file is missing or its head is damaged
  // (then set aside as ".damaged" and its ".backup" tried). A file cut after the
  // settings loads what it holds (0), logged, and a copy "script.damaged" is kept.
  m7100::Ret Load(const std::wstring& folder);
  // 18 without a path; 24 (23 for a full disc) when the safe save fails.
  m7100::Ret Save() const;
  // Saves into the folder; a new folder is made whole (under a temporary name until its
  // "script" is in it), an existing one is saved into.
  m7100::Ret SaveAs(const std::wstring& folder);
  void ClearPath() { path_.clear(); }
  const std::wstring& GetPath() const { return path_; }
  static std::wstring GetJobFilePath(const std::wstring& folder);

  // The file's bytes, as Save writes them.
  bool WriteTo(m7100::Stream& stream) const;
  // Reads the file's bytes into this (reset) job; the result as Load's, and cut set when
  // a section after the settings ended early.
  m7100::Ret ReadFrom(std::string& bytes, bool& cut);

  // ---- Settings

  AdvBalancerSettings& GetSettings() { return settings_; }
  const AdvBalancerSettings& GetSettings() const { return settings_; }
  int GetPlaneCount() const { return static_cast<int>(settings_.planes); }
  int GetPointCount() const { return static_cast<int>(settings_.points); }
  int GetPointChannel(int point) const;
  void SetPointChannel(int point, std::int32_t channel);
  void SetRemoveTrialWeight(int run, std::uint8_t flag);
  void SetKeepTemporarily(int plane, std::uint8_t flag);
  void SetAngleCountingIfEmpty(std::uint8_t flag);
  bool SettingsDiscardRuns(const AdvBalancerSettings& newSettings) const;
  int FirstDifferingRun(const AdvBalancerSettings& newSettings) const;

  // Takes edited settings, keeping what still fits (see the .cpp); the flags tell which
  // units were taken and whether the vibration values were converted.
  void ApplySettings(const AdvBalancerSettings& newSettings, bool& vibrationUnitTaken, bool& speedUnitTaken,
                     bool& massUnitTaken, bool& valuesConverted);

  // ---- Runs and values

  int GetRunCount() const { return static_cast<int>(runs_.size()); }
  bool HasItems() const { return !runs_.empty(); }
  int GetLastRunIndex() const { return runs_.empty() ? 0 : GetRunCount() - 1; }
  AdvBalancerRunValue GetRunValue(int run, int point) const;
  // The amplitude in the job's amplitude mode, or defaultMode when the job's is 0.
  AdvBalancerRunValue GetRunValueInMode(int run, int point, int defaultMode) const;
  void SetRunValue(int run, int point, const AdvBalancerRunValue& value);
  const std::vector<std::vector<AdvBalancerRunValue>>& GetRuns() const { return runs_; }

  // ---- Trial weights (plane = run - 1)

  AdvBalancerMass GetTrialWeight(int plane) const;
  AdvBalancerMass GetTrialWeightOfRun(int run) const;
  void SetTrialWeight(int run, double mass, double angle);
  void SetTrialWeight(int run, const AdvBalancerMass& weight);
  int GetTrialWeightCount() const { return static_cast<int>(trialWeights_.size()); }

  // ---- Results

  AdvBalancerMass GetMass(int run, int solution, int plane) const;
  // The weight to mount: the solver stores x with A x = b, the mass whose effect equals the
  // measured vibration, so the weight that cancels it is -x: x's magnitude at angle(x) + 180
  // brought into (-180, 180]. An undefined mass stays undefined.
  AdvBalancerMass GetCorrectionMass(int run, int solution, int plane) const;
  std::vector<AdvBalancerMass> GetMasses(int run, int solution) const;
  AdvBalancerVibration GetResidual(int run, int solution, int point, int defaultMode) const;
  std::vector<AdvBalancerVibration> GetResiduals(int run, int solution) const;
  AdvBalancerTolerance GetTolerance(int run, int solution, int defaultMode) const;
  int GetSolutionCount(int run) const;
  const AdvBalancerMassTable& GetMassTable() const { return masses_; }
  const AdvBalancerResidualTable& GetResidualTable() const { return residuals_; }
  const AdvBalancerToleranceTable& GetToleranceTable() const { return tolerances_; }
  // Grows the three tables to run + 1 entries and replaces entry run of each.
  void StoreRunResults(int run, std::vector<std::vector<AdvBalancerMass>> masses,
                       std::vector<std::vector<AdvBalancerVibration>> residuals,
                       std::vector<AdvBalancerTolerance> tolerances);

  // ---- Tests

  double GetReferenceSpeed() const;
  bool IsRunComplete(int run) const;
  bool IsRunAmplitudeComplete(int run) const;
  bool IsGroupComplete(int run, int first, int end) const;
  bool HasRunValues(int run) const;
  bool HasResult(int run) const;
  bool IsRunDone(int run) const;
  bool IsTrialRun(int run) const { return run >= 1 && run <= GetPlaneCount(); }
  bool IsLastTrialRun(int run) const { return run == GetPlaneCount(); }
  bool IsOverdetermined() const { return settings_.planes < settings_.points; }
  bool IsTrialWeightKept(int plane) const;
  bool IsTrialWeightKeptForNext(int plane) const;
  bool IsTrialWeightRemovedBefore(int run) const;

  // ---- Point groups

  int NextGroupStart(int start) const;
  void GetPointGroup(int point, int& first, int& end) const;
  bool NextGroup(int& first, int& cursor) const;
  bool HasSeveralGroups() const { return NextGroupStart(0) < GetPointCount(); }

  // ---- Validation (only adds bits; ClearFlags first)

  std::int32_t GetFlags() const { return flags_; }
  std::int32_t GetWarnings() const { return warnings_; }
  bool HasErrors() const { return flags_ != 0; }
  void ClearFlags() { flags_ = warnings_ = 0; }
  void SetFlags(std::int32_t word) { flags_ = word; }
  void CheckRunSpeed(int run);
  void CheckTrialEffect(int run);
  void CheckRun(int run, bool allowUndefined);
  void CheckRuns(int run);

  // ---- Changing runs

  void TruncateRuns(int first);
  void ClearRuns();
  void ClearResults(int run);

 private:
  void CheckRunValues(int run, bool allowUndefined);
  int ResultMode(int defaultMode) const;
  bool ConvertVibrationValues(const AdvBalancerSettings& newSettings, double factor, int order);

  std::wstring path_;
  AdvBalancerSettings settings_;
  std::int32_t flags_ = 0;
  std::int32_t warnings_ = 0;
  std::vector<std::vector<AdvBalancerRunValue>> runs_;
  std::vector<AdvBalancerMass> trialWeights_;
  AdvBalancerMassTable masses_;
  AdvBalancerResidualTable residuals_;
  AdvBalancerToleranceTable tolerances_;
};
