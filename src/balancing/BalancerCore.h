#pragma once
// The working state of the classic balancer (one or two planes): one open balancer
// project, the run being shown or measured, and the measurement items and data buffers
// with which the balancer page measures that run. Every edit goes to the project and
// the project file is saved after it.
//
// Run 0 is the initial run, runs 1 .. P the trial runs of planes 1 .. P, later runs the
// correction runs. Items and buffers exist from PrepareRun until StoreMeasuredValues or
// CloseBuffers; the page stops and deletes its measurement engine before it calls
// either, as the engine writes into the buffers.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/ProjectItem.h"
#include "platform/base/CString.h"
#include "projects/ProjectBalancer.h"

class MeasStatusCollector;
namespace m7100 {
class DataBuffer;
}

// Deletes every object of the vector (null entries skipped) and empties it.
template <class T>
void DeletePointerVector(std::vector<T*>& objects) {
  for (T* object : objects) delete object;
  objects.clear();
}

// Value checks of the balancer's entries that accept every value.
bool AlwaysAccept(double value);
// The larger of the two; and the largest defined value of the list, starting from start.
double LargerOf(double a, double b);
double LargestDefined(const std::vector<double>& values, double start);

// Values typed for one plane's sensor: a vector (amplitude, phase, speed) or a dynamic
// factor (value, angle; no speed).
struct BalancerTypedValues {
  int sensor = 0;
  double value = 0.0;
  double angle = 0.0;
  double speed = 0.0;
};

class BalancerCore {
 public:
  BalancerCore();
  ~BalancerCore();
  BalancerCore(const BalancerCore&) = delete;
  BalancerCore& operator=(const BalancerCore&) = delete;

  // ---- Project and lifetime

  // False when the project cannot be opened; convertible tells a file of an old version
  // that the converter can bring up to date; the code's text goes to errors when given.
  bool OpenProject(const std::wstring& folder, const std::wstring& name, bool& convertible,
                   std::vector<CString>* errors);
  void CloseProject();
  void CloseBuffers();
  // New settings and, when given, a new channel table of P entries. True without a change
  // when both are as they are; else the project's answer (saved, trends reconverted).
  bool ApplySettings(const BalancerSettings& newSettings, const BalancerChannelEntry* table);
  void SetAngleCountingOption(std::uint8_t option);
  void SetKeepResult(std::uint8_t flag);

  // ---- Measuring the current run

  // One amplitude-phase buffer per distinct channel of the planes, appended to buffers
  // (owned here).
  void PrepareRun(std::vector<m7100::DataBuffer*>& buffers);
  // The live values of one plane's buffer (no values while its status is not 0) and its
  // trend copied into the current run. False without such a buffer or data.
  bool CollectMeasurements(int plane, double& amplitude, double& phase, double& speed, MeasStatusCollector& status,
                           int& averagesDone, int& averagesWanted);
  bool HasMeasurementStatus() const;
  CString GetFirstStatusText() const;
  // Each buffer's end result as the current run's vector of its item; then saves and
  // closes the buffers. The save's result.
  bool StoreMeasuredValues();

  // ---- Editing (the current run; saved, the save's result)

  bool StoreRunVector(int sensor, const FILETIME& time, std::uint8_t entered, double amplitude, double phase,
                      double speed);
  // The vectors of several sensors of the current run, saved once.
  bool StoreRunVectors(const std::vector<BalancerTypedValues>& vectors, const FILETIME& time, std::uint8_t entered);
  // Dynamic factors typed for the trial run before the current one, one per sensor, as
  // the user reads them (GetPreviousTrialWeight); saved once. False when one cannot be
  // taken; the others are kept.
  bool StoreTrialWeights(const std::vector<BalancerTypedValues>& factors, const FILETIME& time);
  bool SetInitialValue(int plane, double mass, double angle);
  bool SetRunRange(int sensor, double low, double high);
  bool SetRunPositions(int sensor, std::uint8_t first, std::uint8_t second);
  bool ResetCurrentRun();
  // Not saved.
  void InvalidateAllRuns();
  void TruncateRuns();

  // ---- Moving between runs

  void Restart();
  bool NextRun();
  bool PrevRun();
  void GoToFirstIncompleteRun();
  void GoToLastRun();
  bool GoToResultRun();
  void UpdateSharedChannelPlane();
  // Which of two planes on one channel is measured (only while they share one).
  void SetSharedChannelPlane(int plane) {
    if (sharedChannelPlane_ >= 0) sharedChannelPlane_ = plane;
  }

  // ---- Reading

  bool GetRunValues(int run, int sensor, double& amplitude, double& phase, double& speed) const;
  bool GetCurrentRunValues(int sensor, double& amplitude, double& phase, double& speed) const;
  // The dynamic factor of the previous trial run's plane on this plane's sensor, in the
  // job's units (ProjectBalancer::GetFactorDisplay).
  bool GetPreviousTrialWeight(int plane, int& run, int& planeOut, double& value, double& angle) const;
  double GetTrialPlanePermissibleMass() const;
  bool GetSplitCorrection(int plane, BalancerSplitCorrection& split, std::uint32_t& direction) const;
  BalancerRunTrend* GetCurrentRunTrend(int sensor);
  bool GetInitialWeight(int plane, double& mass, double& angle) const;
  double GetInitialWeightAngle(int plane) const;
  double GetMaxTrendAmplitude() const;

  // The trend's display fields from its own: into the target unit and amplitude mode
  // (the instrument's when invalid, else RMS). A frequency that is undefined or not above
  // the smallest normal double leaves that point without display values.
  static void ConvertVector(BalancerRunTrend* trend, const m7100::Unit& target, int mode);
  static void FillRunTrend(BalancerRunTrend* trend, const double* amplitudes, const double* phases,
                           const double* frequencies, int count, const m7100::Unit& source,
                           const m7100::Unit& target, int mode);

  m7100::ProjectBalancer& GetProject() { return *project_; }
  const m7100::ProjectBalancer& GetProject() const { return *project_; }
  int GetCurrentRun() const { return currentRun_; }
  int GetSharedChannelPlane() const { return sharedChannelPlane_; }
  bool IsModified() const { return modified_ != 0; }
  const std::vector<std::unique_ptr<m7100::DataBuffer>>& GetBuffers() const { return buffers_; }

 private:
  bool SaveChanged();
  // The buffer of a plane, null when there is none.
  m7100::DataBuffer* PlaneBuffer(int plane) const;
  static bool HasValidValues(const m7100::DataBuffer& buffer);
  // Amplitude in the display mode, phase, speed in the settings' unit; no values unless valid.
  void ReadValues(const m7100::DataBuffer& buffer, double& amplitude, double& phase, double& speed) const;

  std::uint8_t modified_ = 0;
  std::unique_ptr<m7100::ProjectBalancer> project_;
  int currentRun_ = 0;
  int sharedChannelPlane_ = -1;
  std::vector<std::unique_ptr<ProjectItem>> items_;
  std::vector<std::unique_ptr<m7100::DataBuffer>> buffers_;
  // The run's records as they were before the measurement: a plane whose buffer gets no
  // data (a board that could not start, a stop before the first average) keeps them.
  std::vector<std::pair<int, BalancerRunRecord>> recordsBefore_;
};
