/*
 * Moves a frequency response between record payloads, old holders and signal sets, and gives the
 * display code its abscissas, units and settings. A payload stores the real, imaginary and
 * coherence values as three consecutive blocks, while an old holder interleaves them as triples. A
 * record carries neither time signals nor input spectra, so reading one resizes those sets to
 * match and zeroes them. The derived classes supply the transform outputs and the input spectra
 * that the shared methods ask for.
 */
#include "buffers/signals/DataBufferFresp.h"

#include <memory>
#include <exception>

#include <algorithm>
#include <limits>

#include "buffers/DataBufferOld.h"
#include "buffers/PayloadIo.h"
#include "core/io/Stream.h"
#include "core/log/Logger.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/SampleRates.h"
#include "datamodel/signals/SignalCharacteristics.h"
#include "files/MeasurementSetup.h"

namespace m7100 {

// The evaluation settings block keeps the graph's fields in the order of the graph
// properties: the FRF view first, the two axis types (the second one's "dB" is the
// display mode word) and, behind the graph unit, the FRF format.
std::uint32_t GetFrfDisplayCode(const MeasEvalSettings& settings) { return settings.GetFrfView(); }
std::uint32_t GetFrfModeWord(const MeasEvalSettings& settings) { return settings.GetAxisKindY(); }
std::uint32_t GetFrfUnitSetting(const MeasEvalSettings& settings) { return settings.GetFrfFormat(); }

namespace {

constexpr std::uint32_t kDisplayTime = 6;
constexpr std::uint32_t kDisplaySpectra = 7;

// Each call makes a new object, so the sets do not share their characteristics with one another.
std::shared_ptr<SignalCharacteristics> Common() { return std::make_shared<SignalCharacteristicsCommon>(); }
std::shared_ptr<SignalCharacteristics> Time() { return std::make_shared<SignalCharacteristicsTime>(); }
std::shared_ptr<SignalCharacteristics> Ampl() { return std::make_shared<SignalCharacteristicsAmpl>(); }

constexpr std::uint64_t kBytesPerValue = 24;  // one double of each result set

// n values of the array, padded with zeros where it holds fewer.
bool WritePadded(Stream& stream, const std::vector<double>& values, std::uint32_t n) {
  // A set of 3 values written with n = 5 gives its 3 values and two zeros; a longer set is cut at
  // n.
  const std::uint32_t held = static_cast<std::uint32_t>(std::min<std::size_t>(values.size(), n));
  if (!WriteDoubleArray(stream, values.data(), held)) return false;
  for (std::uint32_t i = held; i < n; ++i)
    if (!stream.WriteDouble(0.0)) return false;
  return true;
}

}  // namespace

// The transform takes real_ and imaginary_ as its inputs, so both must stay declared before it in
// the class.
DataBufferFresp::DataBufferFresp()
    : real_(L"Re", Common()),
      imaginary_(L"Im", Common()),
      coherence_(L"Coh", Common()),
      timeA_(L"", Time()),
      timeB_(L"", Time()),
      spectrumA_(L"", Ampl()),
      amplPhase_(real_, imaginary_) {}

DataBufferFresp::~DataBufferFresp() = default;

std::vector<SignalSet*> DataBufferFresp::GetSignalSets() {
  return {&real_, &imaginary_, &amplPhase_.GetFirstOutput(), &amplPhase_.GetSecondOutput(), &coherence_};
}

std::vector<SignalSet*> DataBufferFresp::GetResultSignalSets() {
  switch (GetFrfDisplayCode(item_.node.measurement.evalSettings)) {
    case kDisplayTime:
      return {GetResultSetA(), GetResultSetB()};
    case kDisplaySpectra:
      return {GetFrfViewOutput(), GetFrfViewOutputB()};
    default:
      return {GetRealImagOutputA(), GetRealImagOutputB(), GetViewOutput(), GetPhaseViewOutput(), &coherence_};
  }
}

void DataBufferFresp::CopyViewFrom(const DataBuffer* other) {
  // A view is taken over only between measurements of the same type; otherwise this buffer's own
  // view, the base's part included, stays as it was.
  if (!other || other->GetCurrentMeasDef().type != GetCurrentMeasDef().type) return;
  DataBuffer::CopyViewFrom(other);
  if (const auto* fresp = dynamic_cast<const DataBufferFresp*>(other)) {
    timeView_ = fresp->timeView_;
    timeTrigger_ = fresp->timeTrigger_;
  }
}

double DataBufferFresp::ToDisplayAmplitude(double value) {
  if (IsUndefined(value)) return value;
  // The transform is set up again on each call, so the result follows the present settings. When
  // it is not an amplitude display unit, the value comes back unconverted.
  const auto* display = dynamic_cast<const TransformAmplDisplayUnit*>(UpdateViewTransform());
  return display != nullptr ? display->Apply(value) : value;
}

double* DataBufferFresp::ResizeChannel(SignalSet& set, int n) {
  // Null stands for a negative count or failed memory. With n = 0 the pointer of an empty vector
  // may be null as well, so it tells nothing about success.
  if (n < 0) return nullptr;
  try {
    return set.ResizeValues(kChannel, static_cast<std::size_t>(n)).data();
  } catch (const std::exception&) {  // no memory for n values
    return nullptr;
  }
}

void DataBufferFresp::ResizeSignalSets() {
  const std::size_t n = real_.GetValueVector(kChannel).size();
  int range = 0;
  int blockLength = 0;
  RoundUpFmax(static_cast<int>(n) - 1, range, blockLength);
  timeA_.ResizeValuesZeroed(kChannel, static_cast<std::size_t>(blockLength));
  timeB_.ResizeValuesZeroed(kChannel, static_cast<std::size_t>(blockLength));
  for (SignalSet* spectrum : GetInputSpectrumSets()) spectrum->ResizeValuesZeroed(kChannel, n);
}

std::shared_ptr<const SignalAbscissa> DataBufferFresp::MakeFrequencyAbscissa() const {
  const MeasDef& def = GetCurrentMeasDef();
  return std::make_shared<const SignalAbscissa>(
      SignalAbscissa{def.GetStartFrequency(), def.GetAbscissaStep(), L"f", kUnitHz});
}

std::shared_ptr<const SignalAbscissa> DataBufferFresp::MakeTimeAbscissa() const {
  // The factor 1000 turns the sample period into the milliseconds of the axis: 0.0005 s gives a
  // step of 0.5 ms.
  return std::make_shared<const SignalAbscissa>(
      SignalAbscissa{0.0, GetCurrentMeasDef().GetSamplePeriod() * 1000.0, L"t", kUnitMillisecond});
}

Unit DataBufferFresp::GetSensorUnitOrNone(int i) const {
  const std::vector<AcSensor>& sensors = GetAcChannelDescriptors();
  // With two sensors, indexes 0 and 1 give their units, while -1 and 2 give the default one. The
  // sign is tested first because the cast would make a negative index huge.
  return i >= 0 && static_cast<std::size_t>(i) < sensors.size() ? sensors[static_cast<std::size_t>(i)].unit : Unit();
}

int DataBufferFresp::GetAmplitudeMode() const {
  return static_cast<int>(item_.node.measurement.evalSettings.AmplitudeMode(defaultAmplitudeMode_));
}

void DataBufferFresp::SetDisplayOptions(bool phaseRange360, std::uint32_t defaultAmplitudeMode) {
  phaseRange360_ = phaseRange360;
  defaultAmplitudeMode_ = defaultAmplitudeMode;
}

// ---- Records and payloads

std::uint64_t DataBufferFresp::GetDataSize(std::uint32_t count) const { return kBytesPerValue * count; }

// The same as the full size, since every value needs all three of its parts: 401 values take 401 *
// 24 = 9624 bytes.
std::uint64_t DataBufferFresp::GetMinimumDataSize(std::uint32_t count) const { return kBytesPerValue * count; }

std::uint64_t DataBufferFresp::WriteData(Stream& stream) {
  // The header's count decides the length, not the sets, so the payload always fits its header.
  // The answer is 0 after a failed write and also for a count of 0.
  const std::uint32_t n = currentHeader_->valueCount;
  // This order is the payload's layout and must match the order in ReadRecord.
  for (SignalSet* set : {&real_, &imaginary_, &coherence_})
    if (!WritePadded(stream, set->GetValueVector(kChannel), n)) return 0;
  return GetDataSize(n);
}

bool DataBufferFresp::ReadRecord(int index) {
  const DataFileIndexEntry& entry = index_.Entry(index);
  if (!dataStream_.SeekBegin(entry.payloadOffset)) return true;
  // The angle counting comes from the entry being read, not from the live header.
  UpdateSignalUnits(entry.header.GetAnglesCounting());
  // The count was checked against the payload and the file before the record was chosen;
  // a payload that still holds fewer values leaves the rest of them 0.
  const std::uint32_t n = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(entry.header.valueCount, entry.header.payloadSize / kBytesPerValue));
  // After a failed read the loop still sizes the remaining sets, so all three keep the same
  // length. The set that failed holds what arrived before the failure, and the later ones stay 0.
  bool readable = true;
  for (SignalSet* set : {&real_, &imaginary_, &coherence_}) {
    std::vector<double>& values = set->ResizeValuesZeroed(kChannel, n);
    if (readable) readable = ReadDoubleArray(dataStream_, values.data(), n);
  }
  // Has to follow the loop, because it takes its sizes from the real set just filled.
  ResizeSignalSets();
  return true;
}

bool DataBufferFresp::ExportToOld(DataBufferOld& old) {
  auto* holder = dynamic_cast<DataBufferOldFresp*>(&old);
  if (!holder) {
    MainLog.WriteLog(1, L"%s: old record of another kind ignored", L"DataBufferFresp::ExportToOld");
    return false;
  }
  const std::uint32_t n = liveHeader_.valueCount;
  holder->Allocate(n);
  // Allocate's outcome is judged by the holder itself: a count other than n, or no data for a
  // positive count, ends the export before anything is written.
  if (holder->GetCount() != n || (n > 0 && holder->GetData() == nullptr)) return false;
  const std::vector<double>* sets[] = {&real_.GetValueVector(kChannel), &imaginary_.GetValueVector(kChannel),
                                       &coherence_.GetValueVector(kChannel)};
  // A set without values makes every triple zero.
  const bool complete = std::none_of(std::begin(sets), std::end(sets), [](const auto* v) { return v->empty(); });
  for (std::uint32_t i = 0; i < n; ++i)
    for (std::size_t k = 0; k < 3; ++k) {
      const std::vector<double>& values = *sets[k];
      const double value = complete && i < values.size() ? values[i] : 0.0;
      // Value i of set k lies at byte 24 * i + 8 * k, so the coherence (k = 2) of value 3 goes to
      // 72 + 16 = 88.
      holder->SetDouble(kBytesPerValue * i + 8 * k, value);
    }
  return true;
}

bool DataBufferFresp::ImportFromOld(DataBufferOld& old) {
  auto* holder = dynamic_cast<DataBufferOldFresp*>(&old);
  if (!holder) {
    MainLog.WriteLog(1, L"%s: old record of another kind ignored", L"DataBufferFresp::ImportFromOld");
    return false;
  }
  const std::uint32_t n = holder->GetCount();
  // The count is checked before the header changes, because Allocate takes an int and a larger
  // count would not fit.
  if (n > static_cast<std::uint32_t>(std::numeric_limits<int>::max()) || (n > 0 && holder->GetData() == nullptr))
    return false;
  liveHeader_.valueCount = n;
  Allocate(static_cast<int>(n));
  SignalSet* sets[] = {&real_, &imaginary_, &coherence_};
  for (std::size_t k = 0; k < 3; ++k) {
    // Zeroing is not needed here, as the loop overwrites all n values.
    std::vector<double>& values = sets[k]->ResizeValues(kChannel, n);
    for (std::uint32_t i = 0; i < n; ++i) values[i] = holder->GetDouble(kBytesPerValue * i + 8 * k);
  }
  return true;
}

// ---- Values and references

int DataBufferFresp::GetArrayLength() const {
  const std::uint32_t n = currentHeader_->valueCount;
  // A count beyond the int range answers 0 instead of turning into a negative length.
  return n > static_cast<std::uint32_t>(std::numeric_limits<int>::max()) ? 0 : static_cast<int>(n);
}

bool DataBufferFresp::LoadReference(const std::wstring& folder) {
  (void)folder;
  return true;
}

}  // namespace m7100
