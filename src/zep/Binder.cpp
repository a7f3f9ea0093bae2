/*
 * Gives uniform access to the header, definition, channels and value arrays in the live data
 * buffer of a project item. The base class obtains the buffer through its holder and handles what
 * the kinds share; the derived classes allocate it and map array indices to their own storage. The
 * arrays belong to the buffer, so writing through a returned pointer changes the live data.
 * Constructors accept an item without a buffer, but the other methods require one.
 */
#include "zep/Binder.h"

#include <algorithm>

#include "buffers/DataBuffer.h"
#include "buffers/signals/DataBufferAps.h"
#include "buffers/signals/DataBufferFresp.h"
#include "buffers/signals/DataBufferOrda.h"
#include "datamodel/signals/SignalSet.h"
#include "files/ProjectItem.h"

namespace zep {

// Turns each phase by half a circle and keeps it within -180 to 180 if it started there: 30
// becomes -150, -90 becomes 90, and 0 becomes 180. The end pointer is exclusive.
void ShiftPhases180(double* first, double* last) {
  for (double* v = first; v != last; ++v) *v = *v > 0 ? *v - 180.0 : *v + 180.0;
}

void NegateValues(double* first, double* last) {
  for (double* v = first; v != last; ++v) *v = -*v;
}

// ---- Binder

Binder::Binder(std::uint32_t channelCount, std::uint32_t arrayCount, const ProjectItem& item)
    : channelCount_(channelCount), arrayCount_(arrayCount), holder_(&item) {
  m7100::DataBuffer* buffer = holder_.Get();
  if (buffer == nullptr) return;
  buffer->UseItemRecordState();
  std::vector<AcSensor>& channels = buffer->GetLiveAcDescriptors();
  // Only grows the list, so existing channel descriptions survive and surplus ones are kept.
  if (channels.size() < channelCount_) channels.resize(channelCount_);
}

Binder::~Binder() = default;

const MeasHeader& Binder::GetHeaderConst() const { return holder_->GetLiveHeader(); }

MeasHeader& Binder::GetHeader() { return holder_->GetLiveHeader(); }

const MeasDef& Binder::GetMeasDefConst() const { return *holder_.GetMeasDefConst(); }

MeasDef& Binder::GetMeasDef() { return *holder_.GetMeasDef(); }

const AcSensor& Binder::GetChannelConst(std::uint32_t index) const {
  const std::vector<AcSensor>& channels = const_cast<DataBufferHolder&>(holder_)->GetLiveAcDescriptors();
  // An index beyond the binder's channel count reads channel 0, even if the buffer holds more
  // channels.
  return channels.at(index < channelCount_ ? index : 0);
}

// Unlike the const version there is no fallback: an index beyond the buffer's list throws
// std::out_of_range, so a write cannot land in channel 0 by mistake.
AcSensor& Binder::GetChannel(std::uint32_t index) { return holder_->GetLiveAcDescriptors().at(index); }

std::uint32_t Binder::GetArrayLength() const {
  // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
  // length.
  return static_cast<std::uint32_t>(std::max(GetMeasDefConst().GetValueCount(), 0));
}

void Binder::SetUnits(bool anglesCounting) {
  holder_->UpdateSignalUnits(anglesCounting);
  holder_->UpdateTransforms();
}

m7100::Unit Binder::GetCommonUnit() const {
  // The definition's unit takes precedence. Without one the channels must all agree; a single
  // different unit makes the common unit undefined.
  if (const m7100::Unit* unit = GetMeasDefConst().GetUnitConst()) return *unit;
  const m7100::Unit first = GetChannelConst(0).unit;
  for (std::uint32_t i = 1; i < channelCount_; ++i)
    if (!(GetChannelConst(i).unit == first)) return m7100::kUnitUndefined;
  return first;
}

std::uint32_t Binder::GetAmplitudeMode(std::uint32_t globalDefault) const {
  return holder_.GetMeasurementSetup()->evalSettings.AmplitudeMode(globalDefault);
}

// ---- Frequency response

BinderFresp::BinderFresp(const ProjectItem& item) : Binder(2, 3, item) {
  if (!holder_) return;
  const int n = static_cast<int>(GetArrayLength());
  holder_->Allocate(n);
  m7100::DataBufferFresp& buffer = Buffer();
  // The returned pointers are dropped; the calls are made for their effect on the buffer at length
  // n. GetArrayConst and GetFirstCharacteristic later read the sets without passing a length.
  buffer.GetInputAValues(n);
  buffer.GetInputBValues(n);
  buffer.GetInputCValues(n);
  buffer.GetResultCValues(n);
}

m7100::DataBufferFresp& BinderFresp::Buffer() const {
  // The cast is unchecked, so this binder may only be built for an item whose buffer really is of
  // this type. The other two binders have the same precondition.
  return static_cast<m7100::DataBufferFresp&>(*const_cast<DataBufferHolder&>(holder_).Get());
}

namespace {

// Only the three inputs have an index. The result set is reached through GetFirstCharacteristic
// and GetDerivedValue.
m7100::SignalSet* FrespArraySet(m7100::DataBufferFresp& buffer, std::uint32_t index) {
  switch (index) {
    case 0: return buffer.GetInputASet();
    case 1: return buffer.GetInputBSet();
    case 2: return buffer.GetInputCSet();
    default: return nullptr;
  }
}

}  // namespace

const double* BinderFresp::GetArrayConst(std::uint32_t index) const {
  m7100::SignalSet* set = FrespArraySet(Buffer(), index);
  return set != nullptr ? set->GetValues(0) : nullptr;
}

double* BinderFresp::GetArray(std::uint32_t index) {
  m7100::SignalSet* set = FrespArraySet(Buffer(), index);
  // Resizes to the current length on each call, so the pointer covers GetArrayLength() values.
  // Fetch it again after the length changes, since resizing may move the storage.
  return set != nullptr ? set->ResizeValues(0, GetArrayLength()).data() : nullptr;
}

void BinderFresp::SetUnits(bool anglesCounting) {
  // The base updates units and transforms first; the signal sets are resized after that.
  Binder::SetUnits(anglesCounting);
  Buffer().ResizeSignalSets();
}

void BinderFresp::ZeroArrays() {
  for (std::uint32_t i = 0; i < 3; ++i) {
    double* values = GetArray(i);
    std::fill(values, values + GetArrayLength(), 0.0);
  }
}

void BinderFresp::NegateArrays() {
  // Stops at 2 on purpose of the index order: inputs A and B change sign, while input C keeps its
  // values.
  for (std::uint32_t i = 0; i < 2; ++i) {
    double* values = GetArray(i);
    NegateValues(values, values + GetArrayLength());
  }
}

const double* BinderFresp::GetFirstCharacteristic() const {
  const m7100::SignalSet* set = Buffer().GetResultSetC();
  return set != nullptr ? set->GetValues(0) : nullptr;
}

double* BinderFresp::GetDerivedValue() { return Buffer().GetResultCValues(static_cast<int>(GetArrayLength())); }

// ---- Amplitude and phase

BinderAps::BinderAps(const ProjectItem& item) : Binder(1, 2, item) {
  if (holder_) holder_->Allocate(GetMeasDefConst().GetValueCount());
}

m7100::DataBufferAps& BinderAps::Buffer() const {
  return static_cast<m7100::DataBufferAps&>(*const_cast<DataBufferHolder&>(holder_).Get());
}

const double* BinderAps::GetArrayConst(std::uint32_t index) const {
  // Reuses the index mapping of the writable version, so both agree; the caller still gets a
  // read-only pointer.
  return const_cast<BinderAps*>(this)->GetArray(index);
}

double* BinderAps::GetArray(std::uint32_t index) {
  switch (index) {
    case 0: return Buffer().GetAmplitudePtr();
    case 1: return Buffer().GetPhasePtr();
    default: return nullptr;
  }
}

void BinderAps::ZeroArrays() { Buffer().SetAmplitudePhase(0.0, 0.0); }

void BinderAps::NegateArrays() {
  double* phase = Buffer().GetPhasePtr();
  // There is one phase value, hence a range of one element. Half a turn of phase negates the
  // signal while the amplitude stays as it is. PostRead follows so that the buffer processes the
  // new phase.
  ShiftPhases180(phase, phase + 1);
  Buffer().PostRead();
}

// ---- Orders

BinderOrda::BinderOrda(const ProjectItem& item) : Binder(1, 2, item) {
  // Allocation follows the definition's value count, whereas GetArrayLength reports the fixed
  // number of orders.
  if (holder_) holder_->Allocate(GetMeasDefConst().GetValueCount());
}

m7100::DataBufferOrda& BinderOrda::Buffer() const {
  return static_cast<m7100::DataBufferOrda&>(*const_cast<DataBufferHolder&>(holder_).Get());
}

// Replaces the base's value count, because amplitudes and phases are stored per order in arrays of
// fixed size. Loops over them must use this length.
std::uint32_t BinderOrda::GetArrayLength() const { return m7100::DataBufferOrda::kOrders; }

const double* BinderOrda::GetArrayConst(std::uint32_t index) const {
  return const_cast<BinderOrda*>(this)->GetArray(index);
}

double* BinderOrda::GetArray(std::uint32_t index) {
  switch (index) {
    case 0: return Buffer().GetAmplitudes().data();
    case 1: return Buffer().GetPhases().data();
    default: return nullptr;
  }
}

void BinderOrda::ZeroArrays() {
  Buffer().GetAmplitudes().fill(0.0);
  Buffer().GetPhases().fill(0.0);
}

void BinderOrda::NegateArrays() {
  std::array<double, m7100::DataBufferOrda::kOrders>& phases = Buffer().GetPhases();
  // Covers all orders, including those without amplitude, whose phase of 0 becomes 180.
  ShiftPhases180(phases.data(), phases.data() + phases.size());
  Buffer().PostRead();
}

}  // namespace zep
