/*
 * Holds the result values of a motor-current record and turns a line frequency and a speed into
 * markers, reference levels and shown windows on its spectra. ReadRecord unpacks the stored block
 * and passes the record header's line frequency and speed to Evaluate. Evaluate computes the
 * frequencies into evaluation_, and the sub-buffer steps after it read them from there and write
 * the windows back. The order matters: the main spectrum gets its range before windows and markers
 * are derived from it. WriteData and the old-record exchange carry only the result values, so
 * markers come from an evaluation, not from storage.
 */
#include "buffers/values/DataBufferMca.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "buffers/DataBufferOld.h"
#include "buffers/PayloadIo.h"
#include "core/io/Stream.h"
#include "core/log/Logger.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "files/ProjectItem.h"

namespace m7100 {

namespace {

// Sets both the number of harmonic markers and the end of the harmonic window.
constexpr int kHarmonics = 15;

// Marker kinds of the evaluation.
constexpr int kKindHarmonic = 0;
constexpr int kKindLine = 1;
constexpr int kKindLowerSideband = 2;
constexpr int kKindUpperSideband = 3;
// Kinds 4 to 8 mirror around the bar itself at 6: 4 goes with 8 and 5 with 7 as marker pairs.
constexpr int kKindBarMinus3Line = 4;
constexpr int kKindBarMinusLine = 5;
constexpr int kKindBar = 6;
constexpr int kKindBarPlusLine = 7;
constexpr int kKindBarPlus3Line = 8;

MeasDef CurrentSpectrumDef() {
  MeasDef def;
  def.SetType(kMeasSpectrum);
  SpectrumSettings& spectrum = def.settings.spectrum;
  spectrum.lowFrequency = 0.0f;
  spectrum.highFrequency = 12800.0f;
  spectrum.lines = 25600;
  spectrum.averages = 1;
  spectrum.unit = kUnitAmpere;
  return def;
}

// The channel pair is left open here; SetSubBufferChannels fills it in for each phase.
MeasDef PhaseShiftDef() {
  MeasDef def;
  def.SetType(kMeasPhaseShift);
  PhaseShiftSettings& phaseShift = def.settings.phaseShift;
  phaseShift.averages = 1;
  phaseShift.order = 1.0f;
  phaseShift.revolutions = 16;
  return def;
}

// The record index of a frequency on the main spectrum's axis, rounded. A damaged
// record's speed can put a window edge anywhere: the index is held well inside int
// (far enough that the view's clamp still sees it outside and can subtract spans).
int FrequencyToIndex(double frequency, double start, double step) {
  // A quarter of the int range leaves room for sums and differences of two indices. With start 0
  // and step 0.5, 50.2 Hz gives 100.4 and so index 100.
  constexpr double kLimit = std::numeric_limits<int>::max() / 4;
  const double index = (frequency - start) / step;
  // Clamping does not remove a NaN, and rounding one to an integer has no defined result. It
  // arises from 0 / 0 or from a NaN frequency.
  if (std::isnan(index)) return 0;
  return static_cast<int>(std::lround(std::clamp(index, -kLimit, kLimit)));
}

// Takes the flag before the text so that the text can be left out; Marker wants them the other way
// round.
Marker MakeMarker(double position, double width, int kind, int flag, std::wstring text = {}) {
  return Marker(position, width, kind, std::move(text), flag);
}

// Back to an empty live record of the buffer's (changed) definition.
void ResetToLive(DataBuffer& buffer) {
  // A copy, so that AttachItem does not get a reference into the buffer it is changing.
  const ProjectItem item = buffer.GetItem();
  buffer.AttachItem(item, buffer.GetProject());
}

}  // namespace

DataBufferMca::DataBufferMca() {
  // The base sees the 14 floats as raw bytes in host order, whereas PackResults fixes the stored
  // order.
  extraBlocks_ = {reinterpret_cast<BYTE*>(results_.data())};
  const MeasDef spectrum = CurrentSpectrumDef();
  spectrum_.ResetFromMeasDef(spectrum, 0);
  for (DataBufferHolder& phase : phaseSpectra_) phase.ResetFromMeasDef(spectrum, 0);
  const MeasDef phaseShift = PhaseShiftDef();
  for (DataBufferHolder& shift : phaseShifts_) shift.ResetFromMeasDef(phaseShift, 0);
  // Their processor writes the speed the sub-buffers show.
  for (DataBufferHolder* sub : {&spectrum_, &phaseSpectra_[0], &phaseSpectra_[1], &phaseSpectra_[2], &phaseShifts_[0],
                                &phaseShifts_[1], &phaseShifts_[2]}) {
    if (*sub) (*sub)->SetSpeedOverride(true);
  }
}

DataBuffer* DataBufferMca::GetPhaseSpectrumBuffer(int i) {
  return i >= 0 && i < kPhases ? phaseSpectra_[static_cast<std::size_t>(i)].Get() : nullptr;
}

DataBuffer* DataBufferMca::GetPhaseShiftBuffer(int i) {
  return i >= 0 && i < kPhases ? phaseShifts_[static_cast<std::size_t>(i)].Get() : nullptr;
}

// The maximum starts at 0, so -3 and -1 give 0, while -3, 2 and a missing value give 2. The found
// flag separates a true 0 from no value at all.
double DataBufferMca::GetLargestValue7To9() const {
  double largest = 0.0;
  bool found = false;
  for (int i = 7; i <= 9; ++i) {
    const double value = results_[static_cast<std::size_t>(i)];
    if (IsUndefined(value) || std::isnan(value)) continue;
    largest = std::max(largest, value);
    found = true;
  }
  return found ? largest : UndefinedValue();
}

Unit DataBufferMca::GetResultUnit(int valueIndex) {
  if (valueIndex >= 4 && valueIndex <= 6) return kUnitAmpere;
  if (valueIndex >= 7 && valueIndex <= 9) return kUnitDegree;
  return Unit();
}

// Recomputes everything from the current definition, so it can be called repeatedly. The channels
// are set before ConfigureMainSpectrum, which re-attaches the main spectrum with its finished
// definition.
void DataBufferMca::Evaluate(double lineFrequency, double speed) {
  const McsaSettings& mcsa = GetCurrentMeasDef().settings.mcsa;
  evaluation_ = EvaluateMcsaFrequencies(lineFrequency, speed, mcsa.polePairs, mcsa.rotorBars,
                                        g_MeasDefLimits.maxLineFrequency);
  SetSubBufferChannels();
  ConfigureMainSpectrum();

  // Full ranges until the markers narrow them.
  evaluation_.mainWindowStart = 0.0;
  // Read after ConfigureMainSpectrum, which may have changed the high frequency. These full ranges
  // remain if the line frequency turns out invalid.
  evaluation_.mainWindowEnd = spectrum_ ? spectrum_->GetMeasDef().GetHighFrequency() : 0.0;
  const double phaseEnd = phaseSpectra_[0] ? phaseSpectra_[0]->GetMeasDef().GetHighFrequency() : 0.0;
  evaluation_.harmonicWindowEnd = phaseEnd;
  evaluation_.rotorBarWindowStart = 0.0;
  evaluation_.rotorBarWindowEnd = phaseEnd;

  // All three passes write the same window values, since these depend on the evaluation and not on
  // the phase.
  for (DataBufferHolder& phase : phaseSpectra_) {
    if (phase) PlacePhaseSpectrumMarkers(*phase.Get());
  }
  PlaceMainMarkers();
}

void DataBufferMca::SetSubBufferChannels() {
  const McsaSettings& mcsa = GetCurrentMeasDef().settings.mcsa;
  const std::uint8_t channels[kPhases] = {mcsa.channel, mcsa.secondChannel, mcsa.thirdChannel};
  if (spectrum_) spectrum_.GetMeasDef()->settings.spectrum.channel = channels[0];
  for (int i = 0; i < kPhases; ++i) {
    DataBufferHolder& phase = phaseSpectra_[static_cast<std::size_t>(i)];
    if (phase) phase.GetMeasDef()->settings.spectrum.channel = channels[i];
    DataBufferHolder& shift = phaseShifts_[static_cast<std::size_t>(i)];
    if (shift) {
      PhaseShiftSettings& settings = shift.GetMeasDef()->settings.phaseShift;
      settings.channel = channels[i];
      // Each phase is paired with the next and the last wraps round to the first: 0-1, 1-2, 2-0.
      settings.secondChannel = channels[(i + 1) % kPhases];
    }
  }
}

void DataBufferMca::ConfigureMainSpectrum() {
  if (!spectrum_) return;
  SpectrumSettings& settings = spectrum_.GetMeasDef()->settings.spectrum;
  ChooseMcsaHighFrequency(evaluation_.NeededRange(), settings.highFrequency);
  // The line count depends on the high frequency, so that is chosen first. ResetToLive comes last
  // because it starts an empty record from the changed definition.
  ChooseMcsaLines(settings.highFrequency, evaluation_.resolution, settings.lines);
  ResetToLive(*spectrum_.Get());
}

// Places rotor bar and harmonic markers under separate keys. Both lists are cleared before the
// validity checks, so an invalid evaluation leaves no markers of the previous one.
void DataBufferMca::PlacePhaseSpectrumMarkers(DataBuffer& phaseSpectrum) {
  const McsaEvaluation& e = evaluation_;
  const double line = e.lineFrequency;
  const int rotorBars = GetCurrentMeasDef().settings.mcsa.rotorBars;

  MarkerList& bars = phaseSpectrum.GetMarkerLists()[kRotorBarKey];
  bars.Clear();
  if (!e.lineFrequencyInvalid && e.speed > 0.0 && rotorBars > 0) {
    bars.Add(MakeMarker(e.barFrequency, 1.0, kKindBar, 1));
    bars.AddPair(MakeMarker(e.barMinus3Line, 1.0, kKindBarMinus3Line, 1),
                 MakeMarker(e.barPlus3Line, 1.0, kKindBarPlus3Line, 1));
    bars.AddPair(MakeMarker(e.barMinusLine, 1.0, kKindBarMinusLine, 1),
                 MakeMarker(e.barPlusLine, 1.0, kKindBarPlusLine, 1));
    // With the bar frequency at 700 Hz and a 50 Hz line the window is 500 to 900 Hz.
    evaluation_.rotorBarWindowStart = e.barFrequency - 4.0 * line;
    evaluation_.rotorBarWindowEnd = e.barFrequency + 4.0 * line;
  }

  MarkerList& harmonics = phaseSpectrum.GetMarkerLists()[kHarmonicKey];
  harmonics.Clear();
  // Harmonics need only a valid line frequency, not a speed. At 50 Hz the markers run from 50 to
  // 750 Hz, where the window ends.
  if (!e.lineFrequencyInvalid) {
    const double width = phaseSpectrum.GetMeasDef().GetAbscissaStep();
    for (int j = 1; j <= kHarmonics; ++j)
      harmonics.Add(MakeMarker(j * line, width, kKindHarmonic, 0, std::to_wstring(j) + L"*fL"));
    evaluation_.harmonicWindowEnd = kHarmonics * line;
  }
}

// Sets reference levels, line and sideband markers, then the shown window. With an invalid line
// frequency it stops after clearing the markers, so the full window set by Evaluate stands.
void DataBufferMca::PlaceMainMarkers() {
  if (!spectrum_) return;
  DataBuffer& spectrum = *spectrum_.Get();
  spectrum.GetReferenceLevels().clear();
  spectrum.GetReferenceLevels()[kMainKey] = {ReferenceLevel{-50.0, 1}, ReferenceLevel{-40.0, 2}};

  const McsaEvaluation& e = evaluation_;
  MarkerList& markers = spectrum.GetMarkerLists()[kMainKey];
  markers.Clear();
  if (e.lineFrequencyInvalid) return;
  const double width = e.AnyFlag() ? 1.0 : e.polePassFrequency * 0.5;
  markers.Add(MakeMarker(e.lineFrequency, width, kKindLine, 1));
  // Sidebands are placed only for an evaluation without flags; the line marker needs just a valid
  // line frequency.
  if (!e.AnyFlag())
    markers.AddPair(MakeMarker(e.lowerSideband, width, kKindLowerSideband, 1),
                    MakeMarker(e.upperSideband, width, kKindUpperSideband, 1));
  const MeasDef& def = spectrum.GetMeasDef();
  const double step = def.GetAbscissaStep();
  const double start = def.GetStartFrequency();
  // A speed above synchronous speed makes the pole-pass frequency negative; the window
  // stays the span around the line frequency rather than turning inside out. A speed at
  // or near synchronous speed leaves it narrower than the spectrum's lines: the window then
  // keeps five lines on either side, so that the supply's line stands in a plot.
  const double halfWidth = 5.0 * std::max(std::fabs(e.polePassFrequency), step);
  // At a 50 Hz line with step 0.5, a pole-pass frequency of 0.8 Hz gives 46 to 54 Hz. At 0.1 Hz
  // the step takes over and gives 47.5 to 52.5 Hz.
  evaluation_.mainWindowStart = e.lineFrequency - halfWidth;
  evaluation_.mainWindowEnd = e.lineFrequency + halfWidth;

  TrendView& view = spectrum.GetView();
  view.Reset(def.GetValueCount(), step, start);
  if (step > 0.0) {
    // e refers to evaluation_ itself, so these are the window edges just stored. With start 0 and
    // step 0.5, 46 to 54 Hz becomes indices 92 to 108.
    view.SetShown(FrequencyToIndex(e.mainWindowStart, start, step), FrequencyToIndex(e.mainWindowEnd, start, step));
    // The readout stays in the window: a cursor left outside it reads on the supply's line.
    if (view.GetCursor() < view.GetFirstShown() || view.GetCursor() > view.GetLastShown())
      view.SetCursor(FrequencyToIndex(e.lineFrequency, start, step));
  }
  // The window edges may lie outside the spectrum's values, so the clamp has to follow SetShown
  // and SetCursor.
  view.Clamp();
}

// ---- Records and payloads

void DataBufferMca::PackResults(BYTE* bytes) const {
  for (std::size_t i = 0; i < results_.size(); ++i) {
    const auto bits = std::bit_cast<std::uint32_t>(results_[i]);
    for (std::size_t b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<BYTE>(bits >> (8 * b));
  }
}

// The inverse of PackResults; it reads 56 bytes, so a shorter source has to be padded first.
void DataBufferMca::UnpackResults(const BYTE* bytes) {
  for (std::size_t i = 0; i < results_.size(); ++i) {
    std::uint32_t bits = 0;
    for (std::size_t b = 0; b < 4; ++b) bits |= static_cast<std::uint32_t>(bytes[4 * i + b]) << (8 * b);
    results_[i] = std::bit_cast<float>(bits);
  }
}

std::uint64_t DataBufferMca::GetDataSize(std::uint32_t count) const {
  (void)count;
  // A record is one fixed block, whatever the count.
  return kBlockSize;
}

std::uint64_t DataBufferMca::WriteData(Stream& stream) {
  BYTE bytes[kBlockSize];
  PackResults(bytes);
  return WriteByteArray(stream, bytes, kBlockSize) ? kBlockSize : 0;
}

bool DataBufferMca::ReadRecord(int index) {
  const DataFileIndexEntry& entry = index_.Entry(index);
  // A record that cannot be reached reads as a cleared block, never as the one before.
  BYTE bytes[kBlockSize] = {};
  if (dataStream_.SeekBegin(entry.payloadOffset)) {
    // A longer payload is cut at 56 bytes and a shorter one leaves the rest zero: 40 bytes fill
    // values 0 to 9, and 10 to 13 read as 0.
    ReadByteArray(dataStream_, bytes,
                  static_cast<std::uint32_t>(std::min<std::uint64_t>(entry.header.payloadSize, kBlockSize)));
  }
  UnpackResults(bytes);
  // Markers and windows are not stored, so they are derived again for this record.
  Evaluate(entry.header.lineFrequency, entry.header.speed);
  return true;
}

// evaluation_ is left as the last Evaluate set it.
void DataBufferMca::ClearValues() {
  ClearResultBlock();
  for (DataBufferHolder* sub : {&spectrum_, &phaseSpectra_[0], &phaseSpectra_[1], &phaseSpectra_[2], &phaseShifts_[0],
                                &phaseShifts_[1], &phaseShifts_[2]}) {
    if (DataBuffer* buffer = sub->Get()) buffer->Reset();
  }
}

Unit DataBufferMca::GetUnit(int channel) const { return GetResultUnit(channel); }

bool DataBufferMca::ExportToOld(DataBufferOld& old) {
  auto* holder = dynamic_cast<DataBufferOldMca*>(&old);
  if (!holder) {
    MainLog.WriteLog(1, L"%s: old record of another kind ignored", L"DataBufferMca::ExportToOld");
    return false;
  }
  // The old record's data has to hold the full 56 bytes.
  PackResults(holder->GetData());
  return true;
}

bool DataBufferMca::ImportFromOld(DataBufferOld& old) {
  auto* holder = dynamic_cast<DataBufferOldMca*>(&old);
  if (!holder) {
    MainLog.WriteLog(1, L"%s: old record of another kind ignored", L"DataBufferMca::ImportFromOld");
    return false;
  }
  // Only the result values change; markers and windows stay as the last Evaluate left them.
  UnpackResults(holder->GetData());
  return true;
}

}  // namespace m7100
