/*
 * Exports a measurement buffer as dataset 58 text files, one dataset per file. Run takes either
 * the current record or each stored one, and both paths end in WriteDatasets, which writes a
 * header, a body chosen by the measurement type and the closing delimiter, then finishes the file.
 * The writer and the export file are shared state: each new file replaces file_, clears the writer
 * and is then created on the writer's stream, in that order. Failures are kept in createFailed_,
 * finishFailed_ and the writer's own error until CheckStream reads and reports them.
 */
#include "records/UffConvertor.h"

#include <cstdio>
#include <vector>

#include "buffers/DataBuffer.h"
#include "buffers/signals/DataBufferFresp.h"
#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "datamodel/signals/SignalSet.h"
#include "datamodel/units/Unit.h"
#include "platform/base/WinTime.h"
#include "texts/DateTexts.h"

namespace {

// Run waits this long before it clears the running state, so even a tiny export counts as running
// for at least half a second.
constexpr DWORD kEndPauseMs = 500;
constexpr int kDataset = 58;
// Function types, ordinate data types and specific data types of the format.
constexpr int kTimeResponse = 1, kFrequencyResponse = 4, kCoherence = 6, kSpectrum = 12;
constexpr int kReal = 2, kComplex = 5;
constexpr int kGeneral = 1, kTimeAxis = 17, kFrequencyAxis = 18;

// A setting the definition does not have appears as 0 in the title instead of stopping the export.
double Setting(const float* value) { return value != nullptr ? static_cast<double>(*value) : 0.0; }
// Stored channels count from 0 and titles from 1: a stored 3 gives 4. The result 0 therefore means
// that the definition has no channel at this index.
int ChannelNumber(const MeasDef& def, unsigned index) {
  const std::uint8_t* channel = def.GetChannelPtrByIndexConst(index);
  return channel != nullptr ? *channel + 1 : 0;
}

// The format must take one int and then two doubles, in this order. Longer text is cut at 159
// characters. %g drops trailing zeros, so 0.5 and 1000 appear as "B:0.5-1000Hz".
std::string Format(const char* format, int a, double b, double c) {
  char text[160];
  std::snprintf(text, sizeof(text), format, a, b, c);
  return text;
}

// Maps a unit's quantity to the code in the axis record. The side matters for force alone: 9 when
// measured as a response, 13 as an excitation. A missing unit or an unlisted quantity becomes the
// general type, so the axis record can still be written.
int SpecificType(const m7100::Unit* unit, UffConvertor::Side side) {
  if (unit == nullptr) return kGeneral;
  switch (unit->GetQuantity()) {
    case m7100::QuantityLength: return 8;
    case m7100::QuantityVelocity: return 11;
    case m7100::QuantityAcceleration: return 12;
    case m7100::QuantityTemperature: return 5;
    case m7100::QuantityFrequency: return 19;
    case m7100::QuantityMass: return 16;
    case m7100::QuantityTime: return 17;
    case m7100::QuantityPressure: return 15;
    case m7100::QuantityForce: return side == UffConvertor::Side::Response ? 9 : 13;
    default: return kGeneral;
  }
}

const std::vector<double>& FirstChannel(m7100::SignalSet* set) { return set->GetValueVector(0); }

}  // namespace

UffConvertor::UffConvertor() = default;

// EndJob must come first: Run works with the writer and the file, and these members are destroyed
// before the base class is.
UffConvertor::~UffConvertor() {
  EndJob();
  writer_.Finish();
}

// The dataset count is fixed here from the buffer's present type: 2 for a frequency response,
// otherwise 1. It sets both the loops and the progress total, so SetJob has to be called again if
// the buffer changes its measurement type. The buffer is kept as a plain pointer and must outlive
// the job; with null, Run writes nothing.
bool UffConvertor::SetJob(m7100::DataBuffer* buffer, const std::wstring& target) {
  buffer_ = buffer;
  target_ = target;
  datasetCount_ = buffer != nullptr && buffer->GetCurrentMeasDef().type == kMeasFrf ? 2 : 1;
  return true;
}

// Data in memory or at least one stored record is enough. The accepted types are those for which
// WriteDatasets has a body; a type added here needs a case there and a title in GetDatasetTitle,
// or its file would have a header without values.
bool UffConvertor::CanConvert(const m7100::DataBuffer* buffer) {
  if (buffer == nullptr || !(buffer->HasData() || buffer->GetIndex().Count() > 0)) return false;
  switch (buffer->GetCurrentMeasDef().type) {
    case kMeasTime:
    case kMeasSpectrum:
    case kMeasFrf:
    case kMeasEnvSpectrum:
    case kMeasEnvTime: return true;
    default: return false;
  }
}

void UffConvertor::Run() {
  if (buffer_ != nullptr) {
    if (allRecords)
      RunAllRecords();
    else
      RunCurrentRecord();
  }
  // Reached after an early return from either run as well, so the stream is closed before the job
  // stops counting as running.
  writer_.Finish();
  Sleep(kEndPauseMs);
  ClearRunning();
}

void UffConvertor::RunCurrentRecord() {
  SetDone(0);
  SetTotal(datasetCount_);
  for (unsigned i = 0; i < datasetCount_; ++i) {
    // Index 0 goes to the target itself, index 1 beside it: "a.uff" is followed by "a_coh.uff". A
    // failure at index 0 returns before the coherence is tried.
    const std::wstring path = i == 0 ? target_ : InsertBeforeExtension(target_, L"_coh");
    if (!WriteDatasets(*buffer_, i, path)) return;
    SetDone(i + 1);
  }
}

// The target is a folder here, not a file. An existing one is deleted before any record is loaded,
// so the caller must have settled the question of overwriting beforehand. A failed delete, create,
// clone or record selection is told and ends the run.
void UffConvertor::RunAllRecords() {
  const int records = buffer_->GetIndex().Count();
  SetDone(0);
  // The cast widens the product before multiplying. Progress counts datasets, so 10 frequency
  // responses give a total of 20.
  SetTotal(static_cast<std::int64_t>(datasetCount_) * records);
  if (m7100::is_dir(target_)) {
    const m7100::Ret deleted = DeleteDir(target_);
    if (deleted != m7100::NoError) return Tell(GetRetText(deleted));
  }
  const m7100::Ret created = CreateDirTree(target_);
  if (created != m7100::NoError) return Tell(GetRetText(created));
  // Records are selected on a clone, so SelectRecord is not called on the buffer handed to SetJob.
  std::unique_ptr<m7100::DataBuffer> clone = buffer_->Clone();
  if (!clone) return Tell(L"Data not loaded");
  stampsWritten_.clear();
  for (int m = 0; m < records; ++m) {
    if (!clone->SelectRecord(m)) {
      MainLog.WriteLog(0, L"Uff export: record %d of %s not loaded", m, target_);
      return Tell(L"Data not loaded");
    }
    lastStamp_.clear();
    for (unsigned i = 0; i < datasetCount_; ++i) {
      if (!WriteDatasets(*clone, i, JoinPath(target_, RecordFileName(clone->GetHeader().time, i)))) break;
      // Counts the datasets of the earlier records plus those of this one: with two per record, m
      // = 3 and i = 1 give 3 * 2 + 1 + 1 = 8.
      SetDone(static_cast<std::int64_t>(m) * datasetCount_ + i + 1);
    }
  }
}

// Must be called with index 0 before index 1. If stamp S is already taken, index 0 chooses S_2 and
// returns "S_2.uff"; index 1 then reuses lastStamp_ and returns "S_2_coh.uff", so the pair stays
// recognisable. Looking in stampsWritten_ is enough, without asking the disc, because
// RunAllRecords starts with a fresh folder.
std::wstring UffConvertor::RecordFileName(const FILETIME& time, unsigned index) {
  // The datasets of one record share its stamp; records of the same millisecond get
  // "_2", "_3" ... so that none replaces another.
  if (index == 0 || lastStamp_.empty()) {
    CString stamp;
    FormatFileStampTo(stamp, time);
    std::wstring name = stamp.GetString();
    // Each try starts again from the plain stamp, so the third record of one stamp gets "_3" and
    // not "_2_3".
    for (int n = 2; stampsWritten_.count(name) != 0; ++n) name = std::wstring(stamp.GetString()) + L"_" + std::to_wstring(n);
    stampsWritten_.insert(name);
    lastStamp_ = name;
  }
  return lastStamp_ + (index == 1 ? L"_coh" : L"") + L".uff";
}

// Writes one complete file and reports the outcome through CheckStream. When the header fails
// there is no open file, so the body and the finish are skipped and only the report remains.
bool UffConvertor::WriteDatasets(m7100::DataBuffer& buffer, unsigned index, const std::wstring& path) {
  const MeasDef& def = buffer.GetCurrentMeasDef();
  if (WriteHeader(path, def, buffer.GetHeader().time, index)) {
    switch (def.type) {
      case kMeasTime:
      case kMeasEnvTime: WriteTimeDataset(buffer); break;
      case kMeasSpectrum:
      case kMeasEnvSpectrum: WriteSpectrumDataset(buffer); break;
      case kMeasFrf: index == 0 ? WriteFrfDataset(buffer) : WriteCoherenceDataset(buffer); break;
      default: break;
    }
    // Besides the delimiter this flushes the lines still held in memory; they must reach the
    // stream before the file is finished on the next line.
    writer_.EndDataset();
    finishFailed_ = file_->Finish() != m7100::NoError;
    if (writer_.GetReplacedCount() > 0)
      MainLog.WriteLog(0, L"Uff export: %lld values without a number written as 0 in %s", writer_.GetReplacedCount(),
                       path);
  }
  return CheckStream();
}

bool UffConvertor::WriteHeader(const std::wstring& path, const MeasDef& def, const FILETIME& time, unsigned index) {
  // A file the last dataset left unfinished goes; the new one is written under ".tmp".
  file_ = std::make_unique<ExportFile>(path, writer_);
  // Clear closes the stream, so it has to stand before Create. It also drops the error of the
  // previous file, which would otherwise suppress all output to this one.
  writer_.Clear();
  finishFailed_ = false;
  createFailed_ = !file_->Create();
  if (createFailed_) {
    MainLog.WriteLog(0, L"Uff export: cannot create %s", path);
    return false;
  }
  writer_.BeginDataset(kDataset);
  // The format expects five identification lines, so unused ones hold NONE. Leaving one out would
  // shift each record after it.
  writer_.WriteIdLine(GetDatasetTitle(def, index));
  writer_.WriteNoneIdLine();
  writer_.WriteDate(time);
  writer_.WriteNoneIdLine();
  writer_.WriteNoneIdLine();
  return true;
}

void UffConvertor::WriteTimeDataset(m7100::DataBuffer& buffer) {
  const MeasDef& def = buffer.GetCurrentMeasDef();
  const std::uint32_t n = buffer.GetHeader().valueCount;
  writer_.WriteDofRecord(kTimeResponse);
  writer_.WriteDataFormRecord(kReal, n, 1, 0.0, def.GetAbscissaStep(), 0.0);
  writer_.WriteAxisRecord(kTimeAxis, "Time", "Seconds");
  WriteOrdinateRecord("Y", def.GetUnitConst(), false, Side::Excitation);
  // The body has four axis records in fixed order: abscissa, ordinate numerator, ordinate
  // denominator and z axis. The unused ones are still written, to keep the values at their place.
  writer_.WriteNoneAxisRecord();
  writer_.WriteNoneAxisRecord();
  writer_.WriteRealValues(buffer.GetValues(), buffer.GetValues() != nullptr ? n : 0, 1.0);
}

void UffConvertor::WriteSpectrumDataset(m7100::DataBuffer& buffer) {
  const MeasDef& def = buffer.GetCurrentMeasDef();
  const MeasHeader& header = buffer.GetHeader();
  writer_.WriteDofRecord(kSpectrum);
  // The abscissa begins at the record's own start, unlike the other bodies, which begin at 0: a
  // zoomed spectrum need not start at 0 Hz.
  writer_.WriteDataFormRecord(kReal, header.valueCount, 1, header.abscissaStart, def.GetAbscissaStep(), 0.0);
  writer_.WriteAxisRecord(kFrequencyAxis, "Frequency", "Hz");
  WriteOrdinateRecord("Amplitude", def.GetUnitConst(), true, Side::Excitation);
  writer_.WriteNoneAxisRecord();
  writer_.WriteNoneAxisRecord();
  writer_.WriteRealValues(buffer.GetValues(), buffer.GetValues() != nullptr ? header.valueCount : 0, 1.0);
}

void UffConvertor::WriteFrfDataset(m7100::DataBuffer& buffer) {
  auto* fresp = dynamic_cast<m7100::DataBufferFresp*>(&buffer);
  const MeasDef& def = buffer.GetCurrentMeasDef();
  const std::vector<double>& re = FirstChannel(fresp->GetInputASet());
  const std::vector<double>& im = FirstChannel(fresp->GetInputBSet());
  // The smallest of the three counts is used, so no vector is read past its end: 1601 values in
  // the header and 1600 in the vectors give 1600. It counts complex pairs, not single numbers.
  const std::uint32_t n = std::min<std::uint32_t>(buffer.GetHeader().valueCount,
                                                  static_cast<std::uint32_t>(std::min(re.size(), im.size())));
  writer_.WriteDofRecord(kFrequencyResponse);
  writer_.WriteDataFormRecord(kComplex, n, 1, 0.0, def.GetAbscissaStep(), 0.0);
  writer_.WriteAxisRecord(kFrequencyAxis, "Frequency", "Hz");
  // The response is output over input, so channel 1 is the numerator and must come before channel
  // 0, the denominator. The sides give a force code 9 on the output and 13 on the input.
  WriteOrdinateRecord("Out", &buffer.GetAcChannelDescriptor(1).unit, false, Side::Response);
  WriteOrdinateRecord("In", &buffer.GetAcChannelDescriptor(0).unit, false, Side::Excitation);
  writer_.WriteNoneAxisRecord();
  writer_.WriteComplexValues(re.data(), im.data(), n);
}

void UffConvertor::WriteCoherenceDataset(m7100::DataBuffer& buffer) {
  auto* fresp = dynamic_cast<m7100::DataBufferFresp*>(&buffer);
  const std::vector<double>& coherence = FirstChannel(fresp->GetInputCSet());
  const std::uint32_t n =
      std::min<std::uint32_t>(buffer.GetHeader().valueCount, static_cast<std::uint32_t>(coherence.size()));
  writer_.WriteDofRecord(kCoherence);
  writer_.WriteDataFormRecord(kReal, n, 1, 0.0, buffer.GetCurrentMeasDef().GetAbscissaStep(), 0.0);
  writer_.WriteAxisRecord(kFrequencyAxis, "Frequency", "Hz");
  writer_.WriteAxisRecord(1, "Coherence", "/");
  writer_.WriteNoneAxisRecord();
  writer_.WriteNoneAxisRecord();
  writer_.WriteRealValues(coherence.data(), n, 1.0);
}

void UffConvertor::WriteOrdinateRecord(const char* label, const m7100::Unit* unit, bool rms, Side side) {
  writer_.WriteAxisRecord(SpecificType(unit, side), label, GetUnitText(unit, rms));
}

// The result lands in a field of 20 characters, where WriteAxisRecord cuts anything longer, the
// RMS suffix included. A missing unit leaves the field blank.
std::string UffConvertor::GetUnitText(const m7100::Unit* unit, bool rms) {
  if (unit == nullptr) return {};
  std::string text = unit->ToString().GetString();
  if (rms) text += " RMS";
  return text;
}

// The band comes from different settings for each type: the envelope types use their own limits,
// and a frequency response shows the upper limit alone.
std::string UffConvertor::GetDatasetTitle(const MeasDef& def, unsigned index) {
  const int first = ChannelNumber(def, 0);
  const double low = Setting(def.GetLowFrequencyPtrConst());
  const double high = Setting(def.GetHighFrequencyPtrConst());
  switch (def.type) {
    case kMeasTime: return Format("TIME WAVEFORM ch:%d B:%g-%gHz", first, low, high);
    case kMeasEnvTime:
      return Format("DEMOD TIME WAVEFORM ch:%d B:%g-%gHz", first, Setting(def.GetEnvelopeLowFrequencyPtrConst()),
                    Setting(def.GetEnvelopeHighFrequencyPtrConst()));
    case kMeasSpectrum: {
      if (def.GetZoomFlag()) {
        // With zoom the upper limit serves as the width of the band: a start of 100 and a width of
        // 50 give "B:100-150Hz". Zoom is tested before the full spectrum and so decides the title
        // when both are set.
        const double start = def.GetSpectrumStartFrequency();
        return Format("SPECTRUM ch:%d B:%g-%gHz", first, start, start + high);
      }
      if (def.IsFullSpectrum()) {
        char text[160];
        std::snprintf(text, sizeof(text), "FULL SPECTRUM ch:%d, %d B:%g-%gHz", first, ChannelNumber(def, 1), low,
                      high);
        return text;
      }
      return Format("SPECTRUM ch:%d B:%g-%gHz", first, low, high);
    }
    case kMeasEnvSpectrum:
      return Format("DEMOD SPECTRUM ch:%d B:%g-%gHz", first, Setting(def.GetEnvelopeSpectrumLowFrequencyPtrConst()),
                    Setting(def.GetEnvelopeSpectrumHighFrequencyPtrConst()));
    case kMeasFrf: {
      char text[160];
      std::snprintf(text, sizeof(text), index == 0 ? "FRF ch:%d,%d B:%gHz" : "COHERENCE ch:%d,%d B:%gHz", first,
                    ChannelNumber(def, 1), high);
      return text;
    }
    default: return {};
  }
}

// A failed creation is tested first when choosing the message, because the stream was then never
// opened for this file. The answer to the question is not used.
bool UffConvertor::CheckStream() {
  if (!createFailed_ && !finishFailed_ && writer_.GetError() == 0) return true;
  Tell(GetRetText(createFailed_ ? m7100::FileDescriptor : writer_.ErrorOr(m7100::Write)));
  return false;
}

void UffConvertor::Tell(const CString& text) { Ask(text, kOk | kCancel, L""); }
