// Conditions, references, durations and the links between a data buffer and its item
// and project.

#include <json/json.h>

#include "buffers/DataBuffer.h"

#include "buffers/CurveFileList.h"
#include "buffers/DataBufferHolder.h"
#include "buffers/ItemOwnerProject.h"
#include "buffers/signals/DataBufferAps.h"
#include "buffers/signals/DataBufferCeps.h"
#include "buffers/signals/DataBufferFOrbit.h"
#include "buffers/signals/DataBufferOctave.h"
#include "buffers/signals/DataBufferOrbit.h"
#include "buffers/signals/DataBufferOrda.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/signals/DataBufferTime.h"
#include "buffers/values/DataBufferBinary.h"
#include "buffers/values/DataBufferKovan.h"
#include "buffers/values/DataBufferMca.h"
#include "buffers/values/DataBufferStatic.h"
#include "core/fs/Paths.h"
#include "core/io/StreamFileBuffered.h"
#include "datamodel/records/RecordStatus.h"
#include "datamodel/records/ValueCondition.h"
#include "files/ItemNames.h"
#include "files/Reference.h"
#include "platform/base/Sync.h"

namespace m7100 {

namespace {

// The part of a block that is left once the overlap percentage is taken off: a block of 1.0 with
// 75 percent overlap gives 1.0 * 25 / 100 = 0.25, and 0 percent gives the whole block.
double OverlapSpan(const MeasDef& def, int processingMode) {
  return def.GetBlockDuration() * (100 - def.GetOverlapForMode(processingMode)) / 100.0;
}

}  // namespace

// ---- Value conditions

bool DataBuffer::TestCondition(double x) const {
  // True means the value lies outside the limits, not that it passes. Both limits count as inside:
  // with 10 to 20, the values 10 and 20 give false and 20.5 gives true. Without a condition the
  // answer is false.
  return speedCondition_ != nullptr && (x < speedCondition_->lower || x > speedCondition_->upper);
}

// The other buffer must already hold its value condition, so SetCondition comes before this call.
// The old link is dropped first, so a refused call leaves this buffer with no link at all.
bool DataBuffer::SetConditionBuffer(DataBuffer* other) {
  conditionBuffer_ = nullptr;
  if (other == nullptr || other->valueCondition_ == nullptr) return false;
  // IsConditionBlocking takes the other buffer's lock inside this one's; a chain that
  // leads back here would let two threads wait on each other's lock.
  for (const DataBuffer* link = other; link != nullptr; link = link->conditionBuffer_) {
    // Also catches a buffer linked to itself, since the walk starts at the other buffer. The walk
    // ends because every link made here has passed this test.
    if (link == this) return false;
  }
  conditionBuffer_ = other;
  return true;
}

// Without a link nothing blocks. A linked buffer with a real condition but no data yet does block,
// because its IsValueAccepted answers false until a value arrives.
bool DataBuffer::IsConditionBlocking() {
  return conditionBuffer_ != nullptr && !conditionBuffer_->IsValueAccepted();
}

// Null may be stored too: IsValueAccepted then lets everything pass, and SetConditionBuffer
// refuses this buffer as a link.
bool DataBufferStatic::SetCondition(ValueCondition* condition) {
  valueCondition_ = condition;
  return true;
}

// A missing or kAlways condition is settled before the data is looked at, so it passes even on an
// empty buffer. A real condition needs data.
bool DataBufferStatic::IsValueAccepted() {
  if (valueCondition_ == nullptr || valueCondition_->type == ValueCondition::kAlways) return true;
  // Held until return, so that the data flag, the header status and the value tested belong
  // together.
  CSingleLock lock(&lock_, TRUE);
  if (hasData_ == 0) return false;
  // A speed too low to measure counts as speed 0.
  if (currentDef_->GetEffectiveMeasType() == kMeasSpeed && IsLowSpeed(currentHeader_->status)) {
    return valueCondition_->Accepts(0.0);
  }
  // Has to follow the low-speed case, which is read from the same status and would otherwise be
  // refused here instead of being tested as 0.
  if (currentHeader_->status != 0) return false;
  return valueCondition_->Accepts(value_);
}

bool DataBufferAps::SetCondition(ValueCondition* condition) {
  valueCondition_ = condition;
  return true;
}

// Same order of checks as in DataBufferStatic, but the condition is applied to the amplitude, and
// there is no low-speed case: a nonzero status refuses the value.
bool DataBufferAps::IsValueAccepted() {
  if (valueCondition_ == nullptr || valueCondition_->type == ValueCondition::kAlways) return true;
  CSingleLock lock(&lock_, TRUE);
  if (hasData_ == 0 || currentHeader_->status != 0) return false;
  return valueCondition_->Accepts(amplitude_);
}

bool DataBufferBinary::SetCondition(ValueCondition* condition) {
  valueCondition_ = condition;
  return true;
}

bool DataBufferBinary::IsValueAccepted() {
  if (valueCondition_ == nullptr || valueCondition_->type == ValueCondition::kAlways) return true;
  CSingleLock lock(&lock_, TRUE);
  if (hasData_ == 0 || currentHeader_->status != 0) return false;
  // A binary value is tested as a state, through AcceptsState, not against the numeric test the
  // other kinds use.
  return valueCondition_->AcceptsState(value_);
}

// ---- References

bool DataBuffer::LoadReference(const std::wstring& folder) {
  // Drops the old reference, tries the project and then the reference file in the folder. The
  // result is true even when neither gives a reference, so look at reference_ to learn whether
  // there is one.
  reference_.reset();
  if (project_ != nullptr) {
    Stream* stream = nullptr;
    // Only a complete read ends the search. A project without this reference, or one whose data
    // can't be read, falls through to the file.
    if (project_->OpenReference(item_.id, stream) && stream != nullptr && ReadReference(*stream, true)) return true;
  }
  StreamFileBuffered file;
  if (file.OpenRead(MakeRefFilePath(folder, item_.id).c_str())) {
    // The result can be ignored, because a failed ReadReference leaves reference_ empty.
    ReadReference(file, false);
    file.Close();
  }
  return true;
}

// Reads into a local object and hands it over only on success, so reference_ never holds a
// half-read reference.
bool DataBuffer::ReadReference(Stream& stream, bool fromProject) {
  (void)fromProject;
  reference_.reset();
  auto reference = std::make_unique<ReferenceValue>();
  if (!reference->Read(stream, &GetMeasDef())) return false;
  reference_ = std::move(reference);
  return true;
}

// The flag must match the stream's origin, because it picks the number format. As in the base
// version, a failed read leaves no reference.
bool DataBufferSpec::ReadReference(Stream& stream, bool fromProject) {
  reference_.reset();
  auto reference = std::make_unique<ReferenceSpectrum>();
  // The project's references file stores spectra as floats, a reference file as doubles.
  const bool read = fromProject ? reference->ReadFloat(stream, &GetMeasDef()) : reference->Read(stream, &GetMeasDef());
  if (!read) return false;
  reference_ = std::move(reference);
  return true;
}

// Kinds whose graphs draw no reference.
bool DataBufferTime::LoadReference(const std::wstring& folder) {
  (void)folder;
  // The base version also returns true when it finds no reference, so callers need not treat these
  // kinds differently.
  return true;
}

bool DataBufferOrbit::LoadReference(const std::wstring& folder) {
  (void)folder;
  return true;
}

bool DataBufferCeps::LoadReference(const std::wstring& folder) {
  (void)folder;
  return true;
}

bool DataBufferOctave::LoadReference(const std::wstring& folder) {
  (void)folder;
  return true;
}

bool DataBufferOrda::LoadReference(const std::wstring& folder) {
  (void)folder;
  return true;
}

bool DataBufferFOrbit::LoadReference(const std::wstring& folder) {
  (void)folder;
  return true;
}

// ---- Durations

double DataBuffer::GetBlockDuration() const { return currentDef_->GetBlockDuration(); }

// The trigger option of the settings serves as the processing mode.
double DataBuffer::GetMeasurementDurationFor(const MeasPlaceSetup& settings) const {
  return GetMeasurementDuration(static_cast<int>(settings.options.trigger));
}

double DataBuffer::GetMeasurementDuration(int processingMode) const {
  return currentDef_->GetMeasurementDuration(processingMode);
}

// Returns the block's remaining part as worked out by OverlapSpan, not the overlapped part itself.
double DataBuffer::GetOverlap(int processingMode) const { return OverlapSpan(*currentDef_, processingMode); }

namespace {

// The composite kinds time their measurement by one sub-buffer's current definition; without
// that sub-buffer every duration is 0.
double BlockDurationOf(const DataBuffer* buffer) {
  return buffer != nullptr ? buffer->GetCurrentMeasDef().GetBlockDuration() : 0.0;
}

double MeasurementDurationOf(const DataBuffer* buffer, int processingMode) {
  return buffer != nullptr ? buffer->GetCurrentMeasDef().GetMeasurementDuration(processingMode) : 0.0;
}

double OverlapOf(const DataBuffer* buffer, int processingMode) {
  return buffer != nullptr ? OverlapSpan(buffer->GetCurrentMeasDef(), processingMode) : 0.0;
}

// The cast only serves to call GetSubBuffer from the const duration methods; the result goes on as
// const. A null result is handled by the three helpers above.
const DataBuffer* KovanSpectrum(const DataBufferKovan& buffer) {
  return const_cast<DataBufferKovan&>(buffer).GetSubBuffer(2).Get();
}

const DataBuffer* McaSpectrum(const DataBufferMca& buffer) {
  return const_cast<DataBufferMca&>(buffer).GetSpectrumBuffer();
}

}  // namespace

// The three durations of this kind come from the sub-buffer's definition, not from this buffer's
// own currentDef_, so they follow whichever record the sub-buffer has current.
double DataBufferKovan::GetBlockDuration() const { return BlockDurationOf(KovanSpectrum(*this)); }

double DataBufferKovan::GetMeasurementDuration(int processingMode) const {
  return MeasurementDurationOf(KovanSpectrum(*this), processingMode);
}

double DataBufferKovan::GetOverlap(int processingMode) const {
  return OverlapOf(KovanSpectrum(*this), processingMode);
}

double DataBufferMca::GetBlockDuration() const { return BlockDurationOf(McaSpectrum(*this)); }

double DataBufferMca::GetMeasurementDuration(int processingMode) const {
  return MeasurementDurationOf(McaSpectrum(*this), processingMode);
}

double DataBufferMca::GetOverlap(int processingMode) const { return OverlapOf(McaSpectrum(*this), processingMode); }

// ---- The item's stored value

ItemValue DataBuffer::GetStoredValue() const {
  // Chooses between the value kept in the item and the one GetShownValue picks. Both halves of the
  // time stamp must equal the current header's for the kept value to count as coming from the
  // shown record; without data it never does.
  const MeasurementSetup& setup = item_.node.measurement;
  const ItemValue& stored = setup.currentValue;
  const bool storedFromShownRecord =
      hasData_ != 0 && stored.time.dwLowDateTime == currentHeader_->time.dwLowDateTime &&
      stored.time.dwHighDateTime == currentHeader_->time.dwHighDateTime;
  // A valid kept value from another record is returned as it is. If its time matches the shown
  // record, or its flags aren't valid, GetShownValue decides.
  if (stored.HasValidFlags() && !storedFromShownRecord) return stored;
  return setup.GetShownValue();
}

// Does nothing without data, so the item keeps its last value. The state flags come from the live
// header, even if currentHeader_ points elsewhere: 3 for a nonzero status, 1 for status 0.
void DataBuffer::StoreCurrentValue() {
  if (hasData_ == 0) return;
  MeasurementSetup& setup = item_.node.measurement;
  setup.stateFlags = liveHeader_.status != 0 ? 3 : 1;
  // Must run before the next line, which overwrites the current value that is to be kept as the
  // previous one.
  setup.KeepAsPreviousInBuffer(setup.currentValue);
  FillCurrentItemValue(setup.currentValue);
}

// ---- Item and project

void DataBuffer::EvaluateLimits(const Json::Value& entry, Json::Value& result) {
  // Without a project the result is left untouched.
  if (project_ != nullptr) project_->EvaluateLimits(item_.id, entry, result);
}

// The empty value is static because a reference is returned, which has to stay valid after the
// call.
const Json::Value& DataBuffer::GetItemExtension() const {
  static const Json::Value none;
  return project_ != nullptr ? project_->GetItemLimits(item_.id) : none;
}

// Needs a main signal set, a project and at least one border file; otherwise curveFileList_ stays
// as it was. Step and count come from currentDef_, so that must be set first.
void DataBuffer::LoadBorderSet() {
  SignalSet* mainSet = GetMainSignalSet();
  if (mainSet == nullptr || project_ == nullptr) return;
  std::vector<std::wstring> files = project_->GetItemBorderFiles(item_.id);
  if (files.empty()) return;
  curveFileList_ = std::make_unique<CurveFileList>(std::move(files), mainSet, currentDef_->GetAbscissaStep(),
                                                   currentDef_->GetValueCount());
}

// hasData_ opens the way for StoreCurrentValue and the value conditions, which ignore the buffer
// until it is set.
void DataBuffer::MarkNewData() {
  hasData_ = 1;
  newData_ = 1;
  displayChanged_ = 1;
  final_ = 1;
}

void DataBuffer::MarkItemChanged() {
  // Set before the notification, so that the item handed to the project already carries the mark.
  item_.changed = true;
  NotifyItemChanged(0);
}

void DataBuffer::NotifyItemChanged(int option) {
  if (project_ != nullptr) project_->ReplaceItem(item_, option);
}

void DataBuffer::SetItemName(const char* name, std::uint32_t codePage) {
  item_.SetName(name, codePage);
  NotifyItemChanged(1);
}

void DataBuffer::SetMeasEvalSettings(const MeasEvalSettings& settings) {
  item_.node.measurement.evalSettings = settings;
  displayChanged_ = 1;
  NotifyItemChanged(0);
}

void DataBuffer::RefreshItemFromProject() {
  if (project_ == nullptr) return;
  const ProjectItem* stored = project_->FindItem(item_.id);
  // The item is taken over only if it is still a measurement of the same type, because the
  // buffer's class was chosen by that type.
  if (stored == nullptr || stored->node.nodeType != kNodeMeasurement ||
      stored->node.measurement.definition.type != GetMeasDef().type) {
    return;
  }
  // Replaces the whole item, so local edits not yet passed on by NotifyItemChanged are lost.
  item_ = *stored;
}

// Valid indexes run from 0 to size - 1: with two channels, 2 and -1 are refused and nothing
// changes.
bool DataBuffer::SetAcChannelDescriptor(int i, const AcSensor& descriptor) {
  if (i < 0 || static_cast<std::size_t>(i) >= liveAc_.size()) return false;
  liveAc_[static_cast<std::size_t>(i)] = descriptor;
  return true;
}

bool DataBuffer::SetDcChannelDescriptor(int i, const DcSensor& descriptor) {
  if (i < 0 || static_cast<std::size_t>(i) >= liveDc_.size()) return false;
  liveDc_[static_cast<std::size_t>(i)] = descriptor;
  return true;
}

// Points the current header, definition and AC channels at the live state and the item, away from
// any other record.
void DataBuffer::UseItemRecordState() {
  currentHeader_ = &liveHeader_;
  currentDef_ = &GetMeasDef();
  currentAc_ = &liveAc_;
  const int count = currentDef_->GetValueCount();
  // The header's count is unsigned, so a negative count is stored as 0; a plain cast would turn -1
  // into 4294967295.
  liveHeader_.valueCount = count > 0 ? static_cast<std::uint32_t>(count) : 0;
}

bool DataBuffer::OpenFileForUpdate(const std::wstring& folder) {
  return OpenDataStream(MakeDataFilePath(folder, item_.id), StreamMode::ReadWrite);
}

}  // namespace m7100

// The pointer leads into the item inside the buffer, so it is valid only until the holder is
// emptied, refilled or moved over. An empty holder gives null.
MeasurementSetup* DataBufferHolder::GetMeasurementSetup() {
  return buffer_ ? &buffer_->GetItem().node.measurement : nullptr;
}

const MeasurementSetup* DataBufferHolder::GetMeasurementSetup() const {
  return buffer_ ? &buffer_->GetItem().node.measurement : nullptr;
}

ProjectItem* DataBufferHolder::GetItem() { return buffer_ ? &buffer_->GetItem() : nullptr; }

const ProjectItem* DataBufferHolder::GetItem() const { return buffer_ ? &buffer_->GetItem() : nullptr; }
