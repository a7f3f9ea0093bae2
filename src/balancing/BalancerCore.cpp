/*
 * Drives a balancing job run by run: the project holds the runs and currentRun_ selects the one
 * being measured or edited. PrepareRun creates an item and a buffer per distinct channel,
 * CollectMeasurements copies live values and trends out under the buffer's lock, and
 * StoreMeasuredValues writes the end results into the run and releases the buffers.
 * sharedChannelPlane_ ties the single item to a plane while planes share a channel, so it has to
 * be up to date before PrepareRun. Trends keep their measured values, and the display values are
 * derived from these again when the unit or amplitude mode changes.
 */
#include "balancing/BalancerCore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "balancing/MeasStatusCollector.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferAps.h"
#include "core/values/AngleAmplitude.h"
#include "core/values/FileTimes.h"
#include "datamodel/measdef/SampleRates.h"
#include "datamodel/records/TrendRing.h"
#include "settings/SpecSettings.h"
#include "texts/SettingStatusTexts.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kTwoPiSquared = 39.47841760435743;
// The live trend of a balancing buffer: points kept when it wraps, and its length.
constexpr int kTrendKeep = 256;
constexpr int kTrendCapacity = 512;

double NoValue() { return m7100::UndefinedValue(); }

}  // namespace

bool AlwaysAccept(double) { return true; }

double LargerOf(double a, double b) { return a > b ? a : b; }

// Undefined entries are skipped, and an empty list gives back start. ConvertVector starts from
// 0.0, so a trend without defined values has a maximum of 0.
double LargestDefined(const std::vector<double>& values, double start) {
  double largest = start;
  for (double v : values)
    if (m7100::IsDefined(v) && v > largest) largest = v;
  return largest;
}

BalancerCore::BalancerCore() : project_(std::make_unique<m7100::ProjectBalancer>(&GetSpecSettings())) {}

BalancerCore::~BalancerCore() {
  CloseBuffers();
  project_->ClearRuns();
}

// ---- Project and lifetime

bool BalancerCore::OpenProject(const std::wstring& folder, const std::wstring& name, bool& convertible,
                               std::vector<CString>* errors) {
  // The former buffers and runs are dropped before the new file is read, so this happens even when
  // opening then fails. currentRun_ and sharedChannelPlane_ keep their values: Restart or another
  // move, and UpdateSharedChannelPlane, have to set them for the new project.
  CloseBuffers();
  project_->ClearRuns();
  modified_ = 0;
  convertible = false;
  const m7100::Ret code = project_->Open(folder, name);
  if (code == m7100::NoError) return true;
  convertible = code == m7100::BadVersionConvertable;
  if (errors) errors->push_back(GetRetText(code));
  return false;
}

void BalancerCore::CloseProject() {
  CloseBuffers();
  project_->ClearRuns();
}

// Buffers go before the items they were created from. The member order gives the same sequence on
// destruction, as buffers_ is declared after items_.
void BalancerCore::CloseBuffers() {
  buffers_.clear();
  items_.clear();
}

// The flag is set whether or not the save succeeds, and OpenProject is what clears it. IsModified
// therefore tells of a change since opening, not of unsaved data.
bool BalancerCore::SaveChanged() {
  const bool saved = project_->Save() == m7100::NoError;
  modified_ = 1;
  return saved;
}

bool BalancerCore::ApplySettings(const BalancerSettings& next, const BalancerChannelEntry* table) {
  bool channelsChanged = false;
  const int planes = project_->PlaneCount();
  // The table is read up to the plane count, so it must hold that many entries. A plane without an
  // entry in the project ends the call before anything is changed.
  if (table && planes > 0) {
    for (int i = 0; i < planes; ++i) {
      const BalancerChannelEntry* entry = project_->GetChannelEntry(i);
      if (!entry) return false;
      if (entry->channel != table[i].channel) channelsChanged = true;
    }
  }
  if (next == project_->settings && !channelsChanged) return true;
  // A scratch project holding the new settings tells which amplitude mode they lead to. The
  // comparison has to come before ApplySettings, which replaces the old settings it needs.
  m7100::ProjectBalancer probe;
  probe.settings = next;
  const bool reconvert = probe.DisplayDetector() != project_->DisplayDetector() ||
                         next.amplitudeUnit != project_->settings.amplitudeUnit;
  const bool applied = project_->ApplySettings(&next);
  if (table) project_->SetChannelTable(table);
  SaveChanged();
  // Unit and mode affect only a trend's display fields, so these are derived again for all runs
  // and planes. GetMaxTrendAmplitude compares the maxima across runs and needs them in one unit.
  if (reconvert) {
    const int mode = project_->DisplayDetector();
    for (int run = 0; run < project_->RunCount(); ++run)
      for (int plane = 0; plane < project_->PlaneCount(); ++plane)
        ConvertVector(project_->GetRunExtraValues(run, plane), next.amplitudeUnit, mode);
  }
  return applied;
}

void BalancerCore::SetAngleCountingOption(std::uint8_t option) { project_->SetAnglesCounting(option); }

void BalancerCore::SetKeepResult(std::uint8_t flag) { project_->SetKeepResult(flag); }

// ---- Measuring

void BalancerCore::PrepareRun(std::vector<m7100::DataBuffer*>& buffers) {
  CloseBuffers();
  const int planes = project_->PlaneCount();
  // The records are copied before the invalidation below, so that StoreMeasuredValues can put one
  // back when its sensor gets no data.
  recordsBefore_.clear();
  for (int i = 0; i < planes; ++i)
    if (const BalancerRunRecord* record = project_->GetRunRecord(currentRun_, i)) recordsBefore_.emplace_back(i, *record);
  for (int i = 0; i < planes; ++i)
    if (project_->IsRunRecordFlagged(currentRun_, i)) project_->InvalidateRun(currentRun_, i);
  const BalancerSettings& s = project_->settings;
  for (int i = 0; i < project_->DistinctChannelCount(); ++i) {
    auto item = std::make_unique<ProjectItem>();
    item->MakeMeasurement();
    // The id is the plane that receives the result. With two planes on separate channels the ids
    // are 0 and 1; with both on one channel the loop runs once and the id is the chosen plane, for
    // example 1.
    item->id = static_cast<std::uint32_t>(sharedChannelPlane_ >= 0 ? sharedChannelPlane_ : i);
    MeasDef& def = item->node.measurement.definition;
    def.SetType(kMeasAps);
    ApsSettings& aps = def.settings.aps;
    aps.channel = project_->GetPlaneChannel(i);
    aps.unit = s.amplitudeUnit;
    aps.averages = s.averageCount;
    aps.order = 1.0f;
    aps.revolutions = LineCountFromCode(s.measurementByte);
    aps.fixedFrequency = 0.0;
    aps.averagingType = 0;  // linear
    std::unique_ptr<m7100::DataBuffer> buffer = m7100::CreateDataBufferForItem(item.get(), nullptr);
    if (!buffer) continue;
    buffer->ResetTrendRing(kTrendKeep, kTrendCapacity, 0);
    // The caller's pointer stays good when the unique_ptr is moved below, as the buffer itself
    // does not move. It ends with CloseBuffers.
    buffers.push_back(buffer.get());
    project_->InvalidateRun(currentRun_, static_cast<int>(item->id));
    // Item and buffer are appended together, because StoreMeasuredValues finds the sensor of
    // buffers_[k] in items_[k].
    items_.push_back(std::move(item));
    buffers_.push_back(std::move(buffer));
  }
}

// On a shared channel only the chosen plane has a buffer, at index 0: with sharedChannelPlane_ 1,
// plane 1 gives buffers_[0] and plane 0 gives null. Otherwise the plane is the index, and one past
// the end gives null.
m7100::DataBuffer* BalancerCore::PlaneBuffer(int plane) const {
  std::size_t index = 0;
  if (sharedChannelPlane_ >= 0) {
    if (plane != sharedChannelPlane_) return nullptr;
  } else {
    if (plane < 0) return nullptr;
    index = static_cast<std::size_t>(plane);
  }
  return index < buffers_.size() ? buffers_[index].get() : nullptr;
}

// A single status bit is enough to reject the values, even when the buffer holds data.
bool BalancerCore::HasValidValues(const m7100::DataBuffer& buffer) {
  return buffer.HasData() && buffer.GetHeader().status == 0;
}

void BalancerCore::ReadValues(const m7100::DataBuffer& buffer, double& amplitude, double& phase,
                              double& speed) const {
  // All three start undefined, so an early return never leaves the caller with values of an
  // earlier poll.
  amplitude = phase = speed = NoValue();
  if (!HasValidValues(buffer)) return;
  // The cast relies on PrepareRun giving each item the type kMeasAps; another measurement type in
  // buffers_ would make it invalid.
  const auto& aps = static_cast<const m7100::DataBufferAps&>(buffer);
  const double rms = aps.GetAmplitude();
  amplitude = m7100::IsDefined(rms) ? rms * AmplitudeModeFactor(3, project_->DisplayDetector()) : NoValue();
  phase = aps.GetPhase();
  double converted = NoValue();
  // The engine gives the rotation speed in Hz.
  m7100::ConvertAmplitude(buffer.GetHeader().speed, converted, &m7100::kUnitHz, &project_->settings.speedUnit,
                          nullptr, nullptr);
  speed = converted;
}

bool BalancerCore::CollectMeasurements(int plane, double& amplitude, double& phase, double& speed,
                                       MeasStatusCollector& status, int& averagesDone, int& averagesWanted) {
  m7100::DataBuffer* buffer = PlaneBuffer(plane);
  if (!buffer) return false;
  // The engine's thread writes the buffer while this runs on the page's poll.
  buffer->Lock();
  // Releases the lock on every way out, including the early return for a buffer without data.
  struct Unlock {
    m7100::DataBuffer* b;
    ~Unlock() { b->Unlock(); }
  } unlock{buffer};
  // Cleared under the lock and before reading, so that data arriving after this poll is not marked
  // as already seen.
  buffer->SetNewData(false);
  if (!buffer->HasData()) return false;
  const MeasHeader& header = buffer->GetHeader();
  // The status is added before the values are read, so it reaches the message even though a
  // nonzero one leaves the values undefined and both average counts at 0.
  status.Add(static_cast<std::int32_t>(header.status), buffer->GetMeasDef().settings.aps.channel);
  averagesDone = averagesWanted = 0;
  ReadValues(*buffer, amplitude, phase, speed);
  if (HasValidValues(*buffer)) {
    averagesDone = static_cast<int>(header.averages);
    averagesWanted = static_cast<int>(buffer->GetMeasDef().settings.aps.averages);
  }
  BalancerRunTrend* trend = project_->GetRunExtraValues(currentRun_, plane);
  const TrendRing* ring = buffer->GetLiveTrend();
  if (trend && ring) {
    const int count = static_cast<int>(ring->GetCount());
    // If the ring has no speed list the frequencies stay 0, which ConvertVector treats as unusable
    // when the units differ by an integration or differentiation.
    std::vector<double> frequencies(static_cast<std::size_t>(count));
    // The trend's speeds are the measurement's, in Hz like the header's.
    const double* hz = ring->GetValues();
    for (int k = 0; k < count && hz; ++k)
      frequencies[static_cast<std::size_t>(k)] = m7100::IsDefined(hz[k]) ? hz[k] : NoValue();
    // Room for the full ring is taken at once, so the measured amplitudes need not be reallocated
    // as the trend grows from poll to poll.
    trend->amplitudes.reserve(ring->GetCapacity());
    FillRunTrend(trend, ring->GetRow(0), ring->GetRow(1), frequencies.data(), count,
                 buffer->GetMeasDef().settings.aps.unit, project_->settings.amplitudeUnit, project_->DisplayDetector());
  }
  return true;
}

bool BalancerCore::HasMeasurementStatus() const {
  for (const auto& buffer : buffers_)
    if (buffer->GetHeader().status != 0) return true;
  return false;
}

CString BalancerCore::GetFirstStatusText() const {
  for (const auto& buffer : buffers_) {
    const MeasHeader& header = buffer->GetHeader();
    if (header.status != 0) return FormatRunStatus(header.status, header.speed);
  }
  return CString();
}

bool BalancerCore::StoreMeasuredValues() {
  const FILETIME now = GetLocalFileTime();
  for (std::size_t k = 0; k < buffers_.size(); ++k) {
    const int sensor = static_cast<int>(items_[k]->id);
    // Without data the copy made by PrepareRun replaces the invalidated record of this sensor. The
    // remaining buffers are still handled.
    if (!buffers_[k]->HasData()) {
      for (const auto& [plane, record] : recordsBefore_) {
        BalancerRunRecord* current = project_->RunRecordAt(currentRun_, plane);
        if (plane == sensor && current != nullptr) *current = record;
      }
      continue;
    }
    double amplitude, phase, speed;
    ReadValues(*buffers_[k], amplitude, phase, speed);
    // A buffer with data but a nonzero status is stored as well. Its values are then undefined,
    // and the earlier record is not brought back.
    project_->StoreRunVector(currentRun_, sensor, now, 0, amplitude, phase, speed);
  }
  recordsBefore_.clear();
  const bool saved = SaveChanged();
  CloseBuffers();
  return saved;
}

// ---- Editing

bool BalancerCore::StoreRunVector(int sensor, const FILETIME& time, std::uint8_t entered, double amplitude,
                                  double phase, double speed) {
  return StoreRunVectors({BalancerTypedValues{sensor, amplitude, phase, speed}}, time, entered);
}

bool BalancerCore::StoreRunVectors(const std::vector<BalancerTypedValues>& vectors, const FILETIME& time,
                                   std::uint8_t entered) {
  bool stored = true;
  for (const BalancerTypedValues& v : vectors) {
    // The call stands before "&& stored" so that one failure does not keep the later vectors from
    // being stored.
    stored = project_->StoreRunVector(currentRun_, v.sensor, time, entered, v.value, v.angle, v.speed) && stored;
  }
  return SaveChanged() && stored;
}

bool BalancerCore::StoreTrialWeights(const std::vector<BalancerTypedValues>& factors, const FILETIME& time) {
  bool stored = true;
  for (const BalancerTypedValues& f : factors) {
    double magnitude = 0.0, angle = 0.0;
    // The factors belong to the run before: with run 2 current they go to run 1. A factor is
    // stored only after its conversion succeeded, and an earlier failure does not stop the later
    // ones.
    stored = project_->FactorFromDisplay(f.value, f.angle, magnitude, angle) &&
             project_->StoreEnteredCoefficient(currentRun_ - 1, f.sensor, time, magnitude, angle) && stored;
  }
  return SaveChanged() && stored;
}

bool BalancerCore::SetInitialValue(int plane, double mass, double angle) {
  project_->SetTrialWeight(plane, mass, angle);
  return SaveChanged();
}

bool BalancerCore::SetRunRange(int sensor, double low, double high) {
  project_->SetRunRange(currentRun_, sensor, low, high);
  return SaveChanged();
}

bool BalancerCore::SetRunPositions(int sensor, std::uint8_t first, std::uint8_t second) {
  project_->SetRunPositions(currentRun_, sensor, first, second);
  return SaveChanged();
}

bool BalancerCore::ResetCurrentRun() {
  project_->InvalidateRunAll(currentRun_);
  return SaveChanged();
}

// Invalidates the current run alone, with the same call as ResetCurrentRun, but leaves the project
// file untouched.
void BalancerCore::InvalidateAllRuns() {
  project_->InvalidateRunAll(currentRun_);
  modified_ = 1;
}

void BalancerCore::TruncateRuns() {
  // The argument is the number of runs up to and including the current one: 3 while run 2 is
  // current.
  project_->TruncateRuns(currentRun_ + 1);
  modified_ = 1;
}

// ---- Moving

void BalancerCore::Restart() {
  // An empty project gets its first run here, so that index 0 refers to an existing run.
  currentRun_ = 0;
  if (project_->RunCount() == 0) project_->AppendRun();
}

bool BalancerCore::NextRun() {
  if (currentRun_ < project_->LastRunIndex()) {
    ++currentRun_;
    return true;
  }
  // At the last run a new one is appended and saved. currentRun_ moves only after the append
  // succeeded, so a failure leaves the position as it was.
  if (!project_->AppendRun()) return false;
  SaveChanged();
  ++currentRun_;
  return true;
}

bool BalancerCore::PrevRun() {
  if (currentRun_ <= 0) return false;
  --currentRun_;
  return true;
}

// Walks forward from run 0 past complete runs. When all are complete it stops at the last one and
// appends nothing.
void BalancerCore::GoToFirstIncompleteRun() {
  Restart();
  while (project_->RunComplete(currentRun_) && currentRun_ < project_->LastRunIndex()) ++currentRun_;
}

// The lower bound keeps the index at 0 should the project report a negative last index.
void BalancerCore::GoToLastRun() { currentRun_ = std::max(project_->LastRunIndex(), 0); }

// The result run is the one after which all trial runs are done. With two planes it is run 2, so
// runs 0 to 2 must exist; otherwise the position stays unchanged.
bool BalancerCore::GoToResultRun() {
  if (project_->LastRunIndex() < project_->PlaneCount()) return false;
  currentRun_ = project_->PlaneCount();
  return true;
}

// Fewer distinct channels than planes means a shared channel. A valid choice made earlier is kept,
// a missing or outdated one becomes plane 0, and -1 stands for separate channels. The class does
// not call this itself, so it has to follow a change of the channel table.
void BalancerCore::UpdateSharedChannelPlane() {
  const int planes = project_->PlaneCount();
  if (project_->DistinctChannelCount() < planes) {
    if (sharedChannelPlane_ < 0 || sharedChannelPlane_ >= planes) sharedChannelPlane_ = 0;
  } else {
    sharedChannelPlane_ = -1;
  }
}

// ---- Reading

bool BalancerCore::GetRunValues(int run, int sensor, double& amplitude, double& phase, double& speed) const {
  return project_->GetRunValues(run, sensor, amplitude, phase, speed);
}

bool BalancerCore::GetCurrentRunValues(int sensor, double& amplitude, double& phase, double& speed) const {
  return GetRunValues(currentRun_, sensor, amplitude, phase, speed);
}

// run and planeOut are set even when the result is false. At run 0 the run passed on is -1.
bool BalancerCore::GetPreviousTrialWeight(int plane, int& run, int& planeOut, double& value, double& angle) const {
  run = currentRun_ - 1;
  planeOut = plane;
  return project_->GetFactorDisplay(run, plane, value, angle);
}

double BalancerCore::GetTrialPlanePermissibleMass() const {
  // Trial run r belongs to plane r - 1. With two planes, run 2 asks for plane 1, while run 0 and
  // run 3 lie outside the trial runs and pass -1.
  const int plane = currentRun_ >= 1 && currentRun_ <= project_->PlaneCount() ? currentRun_ - 1 : -1;
  double mass = NoValue();
  if (!project_->GetPermissibleMass(plane, mass)) return NoValue();
  return mass;
}

bool BalancerCore::GetSplitCorrection(int plane, BalancerSplitCorrection& split, std::uint32_t& direction) const {
  direction = project_->RunAngleMode(plane);
  return project_->GetSplitCorrection(currentRun_, plane, split);
}

BalancerRunTrend* BalancerCore::GetCurrentRunTrend(int sensor) { return project_->GetRunExtraValues(currentRun_, sensor); }

bool BalancerCore::GetInitialWeight(int plane, double& mass, double& angle) const {
  return project_->GetTrialWeight(plane, mass, angle);
}

double BalancerCore::GetInitialWeightAngle(int plane) const { return project_->GetTrialWeightAngle(plane); }

// Uses the maxima that ConvertVector left in the trends, and gives 0 when there is no trend.
double BalancerCore::GetMaxTrendAmplitude() const {
  double largest = 0.0;
  for (int run = 0; run < project_->RunCount(); ++run)
    for (int sensor = 0; sensor < project_->PlaneCount(); ++sensor) {
      const BalancerRunTrend* trend = project_->GetRunExtraValuesConst(run, sensor);
      if (trend) largest = LargerOf(largest, trend->displayMaximum);
    }
  return largest;
}

// ---- Trends

void BalancerCore::FillRunTrend(BalancerRunTrend* trend, const double* amplitudes, const double* phases,
                                const double* frequencies, int count, const m7100::Unit& source,
                                const m7100::Unit& target, int mode) {
  if (!trend) return;
  // A missing source list becomes count undefined points, so the three lists keep equal lengths. A
  // negative count gives empty lists.
  const auto copy = [count](std::vector<double>& to, const double* from) {
    if (from && count > 0) to.assign(from, from + count);
    else to.assign(static_cast<std::size_t>(std::max(count, 0)), NoValue());
  };
  copy(trend->amplitudes, amplitudes);
  copy(trend->phases, phases);
  copy(trend->frequencies, frequencies);
  trend->unit = source;
  ConvertVector(trend, target, mode);
}

void BalancerCore::ConvertVector(BalancerRunTrend* trend, const m7100::Unit& target, int mode) {
  if (!trend) return;
  // Each conversion starts from the measured values, not from the last display values, so repeated
  // unit changes do not add up.
  trend->displayAmplitudes = trend->amplitudes;
  trend->displayPhases = trend->phases;
  trend->displayMaximum = 0.0;
  if (trend->amplitudes.empty()) return;
  double factor = 1.0;
  double offset = 0.0;
  int order = 0;
  // Without a conversion between the units the values stay in the source unit, and only the
  // amplitude mode is applied.
  if (!m7100::GetUnitConversion(trend->unit, target, factor, offset, order)) {
    factor = 1.0;
    offset = 0.0;
    order = 0;
  }
  factor *= AmplitudeModeFactor(3, PickValidMode(GetSpecSettings().detect, mode));
  if (factor != 1.0 || offset != 0.0 || order != 0) {
    std::vector<double>& a = trend->displayAmplitudes;
    std::vector<double>& p = trend->displayPhases;
    for (std::size_t k = 0; k < a.size(); ++k) {
      // Undefined points are left alone, so that the marker is not scaled into an ordinary number.
      if (!m7100::IsDefined(a[k])) continue;
      if (factor != 1.0) a[k] *= factor;
      if (offset != 0.0) a[k] += offset;
    }
    if (order != 0) {
      // Indexed by order + 2. A negative order differentiates, multiplying by 2 pi f and adding 90
      // degrees per step; a positive one integrates. At 50 Hz and order 1, amplitude 628.3 becomes
      // 628.3 / 6.283 / 50 = 2 and phase 120 becomes 30.
      static constexpr double kGain[5] = {kTwoPiSquared, kTwoPi, 1.0, 1.0 / kTwoPi, 1.0 / kTwoPiSquared};
      static constexpr double kShift[5] = {180.0, 90.0, 0.0, -90.0, -180.0};
      // Keeps the table index between 0 and 4.
      const int n = std::clamp(order, -2, 2);
      for (std::size_t k = 0; k < a.size(); ++k) {
        const double f = k < trend->frequencies.size() ? trend->frequencies[k] : NoValue();
        // Integrating divides by the frequency: without a usable one the point has no value.
        if (!m7100::IsDefined(f) || !(f > std::numeric_limits<double>::min())) {
          a[k] = NoValue();
          if (k < p.size()) p[k] = NoValue();
          continue;
        }
        if (m7100::IsDefined(a[k])) {
          a[k] *= kGain[n + 2];
          // The table holds the powers of 2 pi alone, so the frequency is applied here once per
          // order.
          for (int step = 0; step < std::abs(n); ++step) a[k] = n < 0 ? a[k] * f : a[k] / f;
        }
        if (k < p.size() && m7100::IsDefined(p[k])) p[k] = WrapAngle180(p[k] + kShift[n + 2]);
      }
    }
  }
  trend->displayMaximum = LargestDefined(trend->displayAmplitudes, 0.0);
}
