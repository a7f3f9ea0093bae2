/*
 * Gives the common behaviour of buffers for measured records. Queries go through pointers to a
 * current header, definition and descriptor lists, which PointAtLiveRecord sets to the buffer's
 * own members. AttachItem gives the buffer its item and a cleared live state; FinishOutput hands
 * the item back to the project after records were appended. The virtual functions here are
 * defaults for subclasses.
 */
#include "buffers/DataBuffer.h"

#include <cmath>

#include "buffers/DataBufferFactory.h"
#include "buffers/ItemOwnerProject.h"
#include "core/log/Logger.h"
#include "core/values/AngleAmplitude.h"
#include "core/values/FileTimes.h"
#include "datamodel/records/TrendRing.h"
#include "files/Reference.h"

namespace m7100 {

namespace {

bool HasFrequencyAxis(int kind) {
  return kind == kAbscissaSpectrum || kind == kAbscissaOrders || kind == kAbscissaOctave;
}

bool HasTimeAxis(int kind) { return kind == kAbscissaTime || kind == kAbscissaCepstrum; }

}  // namespace

DataBuffer::DataBuffer() {
  // The getters dereference the current pointers unchecked, so these must be set from the start.
  PointAtLiveRecord();
  view_.SetWidth(-1);
}

DataBuffer::~DataBuffer() {
  // The sync in FinishOutput needs the stream still open, so closing comes second.
  FinishOutput();
  CloseDataStream();
}

std::vector<SignalSet*> DataBuffer::GetSignalSets() { return {}; }

std::vector<SignalSet*> DataBuffer::GetResultSignalSets() { return {}; }

std::vector<double> DataBuffer::FitToOnlineValueCount(const std::vector<double>& values) const {
  std::vector<double> result = values;
  // Values 1, 2, 3 with five on-line values become 1, 2, 3, 3, 3; an empty or longer list comes
  // back unchanged.
  if (!values.empty() && values.size() < onlineValues_.size()) result.resize(onlineValues_.size(), values.back());
  return result;
}

bool DataBuffer::Allocate(int count) { return count >= 0; }

void DataBuffer::CopyViewFrom(const DataBuffer* other) {
  if (other == nullptr || other == this || other->currentDef_->type != currentDef_->type) return;
  view_ = other->view_;
}

bool DataBuffer::GetNewerDataTime(FILETIME& time) {
  CSingleLock lock(&lock_, TRUE);
  if (hasData_ == 0) return false;
  const FILETIME& measTime = currentHeader_->measTime;
  // Any difference counts, so a change to an older record is reported as well.
  if (FileTimeEqual(measTime, time)) return false;
  time = measTime;
  return true;
}

bool DataBuffer::IsAveragingComplete() const {
  if (hasData_ == 0) return true;
  std::uint32_t count = 0;
  // The match is exact. Otherwise the final byte decides, also when the definition has a count, so
  // a measurement ended early can be complete.
  if (currentDef_->GetAverageCount(count) && count == currentHeader_->averages) return true;
  return final_ != 0;
}

double* DataBuffer::GetArrayPointer(int i) const {
  if (i < 0) return nullptr;
  const auto index = static_cast<std::size_t>(i);
  double* array = nullptr;
  if (index < mainArrays_.size()) {
    array = mainArrays_[index];
  } else if (index - mainArrays_.size() < derivedArrays_.size()) {
    // With 2 main and 3 derived arrays, i = 2 to 4 reach derived arrays 0 to 2.
    array = derivedArrays_[index - mainArrays_.size()];
  }
  return array == nullptr ? nullptr : array + leadingValueCount_;
}

const AcSensor& DataBuffer::GetAcChannelDescriptor(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= currentAc_->size()) return DefaultAcDescriptor();
  return (*currentAc_)[static_cast<std::size_t>(i)];
}

const DcSensor& DataBuffer::GetDcChannelDescriptor(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= currentDc_->size()) return DefaultDcDescriptor();
  return (*currentDc_)[static_cast<std::size_t>(i)];
}

int DataBuffer::GetChannelKind(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= valueKinds_.size()) return 0;
  return valueKinds_[static_cast<std::size_t>(i)];
}

int DataBuffer::GetPointsPerRevolution() const {
  if (hasData_ == 0) return 0;
  const double speed = currentHeader_->speed;
  const double step = view_.GetAxisStep();
  // Without a usable step the axis cannot be measured in revolutions; the span rule
  // below takes over rather than dividing by zero.
  const bool usableStep = step > 0.0 && std::isfinite(step);
  if (speed > 0.0 && std::isfinite(speed) && usableStep) {
    // At speed 25 a spectrum with step 0.5 gives 50 points; a time axis with step 0.001 gives 0.04
    // / 0.001 = 40 points.
    if (HasFrequencyAxis(abscissaKind_)) return RoundToInt(speed / step);
    if (HasTimeAxis(abscissaKind_)) return RoundToInt((1.0 / speed) / step);
  }
  return (view_.GetLastAvailable() - view_.GetFirstAvailable()) / 20;
}

Marker* DataBuffer::LookupChannelEntry(int channel, int kind) {
  return const_cast<Marker*>(static_cast<const DataBuffer*>(this)->LookupChannelEntry(channel, kind));
}

const Marker* DataBuffer::LookupChannelEntry(int channel, int kind) const {
  const auto list = markerLists_.find(channel);
  if (list == markerLists_.end()) return nullptr;
  for (const Marker& marker : list->second.GetMarkers()) {
    if (marker.kind == kind) return &marker;
  }
  return nullptr;
}

std::unique_ptr<DataBuffer> DataBuffer::Clone() const {
  std::unique_ptr<DataBuffer> clone = CreateDataBufferForItem(&item_, project_);
  if (!clone) return nullptr;
  clone->isClone_ = 1;
  clone->fileName_ = fileName_;
  clone->index_ = index_;
  // The clone reads through a stream of its own: closing either buffer leaves the
  // other's file open, and their positions never disturb each other.
  if (!dataStreamPath_.empty() && !clone->OpenDataStream(dataStreamPath_, StreamMode::ReadWrite)) {
    // Reading alone is the fallback, for instance for a write-protected file. If that fails too,
    // the clone is still returned, with its stream closed.
    clone->OpenDataStream(dataStreamPath_, StreamMode::Read);
  }
  return clone;
}

void DataBuffer::InitChannelDescriptors() {
  std::vector<std::uint8_t> channels;
  currentDef_->GetAcChannels(channels);
  // The lists grow but do not shrink: with 4 places and 2 defined channels, places 2 and 3 keep
  // what they held.
  if (liveAc_.size() < channels.size()) liveAc_.resize(channels.size());
  for (std::size_t i = 0; i < channels.size(); ++i) liveAc_[i] = DefaultAcDescriptor();
  currentDef_->GetDcChannels(channels);
  if (liveDc_.size() < channels.size()) liveDc_.resize(channels.size());
  for (std::size_t i = 0; i < channels.size(); ++i) liveDc_[i] = DefaultDcDescriptor();
}

void DataBuffer::AttachItem(const ProjectItem& item, ItemOwnerProject* project) {
  // The item must be copied first: PointAtLiveRecord takes the value count from its definition,
  // and InitChannelDescriptors reads the channel lists through currentDef_, which points into
  // item_.
  item_ = item;
  project_ = project;
  PointAtLiveRecord();
  ResetLiveState();
  InitChannelDescriptors();
}

void DataBuffer::FinishOutput() {
  if (recordsAppended_ == 0) return;
  // The live records are synced once at the end rather than one by one, which would
  // bound the recording rate by the medium's sync time; a record that a crash cuts off
  // before is cut back when the file is next opened for appending.
  if (dataStream_.IsOpen() && !dataStream_.Commit())
    MainLog.WriteLog(0, L"DataBuffer: the records of item %u in \"%s\" cannot be synced", item_.id, dataStreamPath_);
  // The item must take the current value before ReplaceItem hands it over; a failed sync does not
  // stop this.
  StoreCurrentValue();
  if (project_ != nullptr) project_->ReplaceItem(item_, 0);
  // Makes a repeated call do nothing, such as the base destructor's after a subclass destructor's.
  recordsAppended_ = 0;
}

const AcSensor& DataBuffer::DefaultAcDescriptor() {
  static const AcSensor descriptor;
  return descriptor;
}

const DcSensor& DataBuffer::DefaultDcDescriptor() {
  static const DcSensor descriptor;
  return descriptor;
}

void DataBuffer::PointAtLiveRecord() {
  currentHeader_ = &liveHeader_;
  currentDef_ = &GetMeasDef();
  currentAc_ = &liveAc_;
  currentDc_ = &liveDc_;
  const int count = GetMeasDef().GetValueCount();
  // A negative count becomes 0; cast to unsigned it would turn into a huge one.
  liveHeader_.valueCount = count > 0 ? static_cast<std::uint32_t>(count) : 0;
}

// An unsaved record is dropped, so it must be stored before. The new-data and display bytes go to
// 1 so that the emptied state is noticed too.
void DataBuffer::ResetLiveState() {
  hasData_ = 0;
  unsaved_ = 0;
  newData_ = 1;
  displayChanged_ = 1;
  final_ = 0;
  liveHeader_.averages = 0;
  liveHeader_.status = 0;
  liveHeader_.secondsDone = 0;
  if (liveTrend_ && trendEnabled_ != 0) liveTrend_->Clear();
  ClearValues();
}

bool DataBuffer::OpenDataStream(const std::wstring& path, StreamMode mode) {
  // path must not refer to this buffer's own dataStreamPath_, which is emptied here before path is
  // used; Clone passes another buffer's path.
  CloseDataStream();
  bool opened = false;
  switch (mode) {
    case StreamMode::Read: opened = dataStream_.OpenRead(path.c_str()); break;
    case StreamMode::ReadWrite: opened = dataStream_.OpenReadWrite(path.c_str()); break;
    case StreamMode::Append: opened = dataStream_.OpenAppend(path.c_str()); break;
  }
  // A failed open leaves the path empty, so Clone can take a non-empty path as the sign of an open
  // stream.
  if (opened) dataStreamPath_ = path;
  return opened;
}

void DataBuffer::CloseDataStream() {
  dataStream_.Close();
  dataStreamPath_.clear();
}

}  // namespace m7100
