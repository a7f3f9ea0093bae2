/*
 * Plays one recorded waveform per direction from two maps keyed by direction: waveforms_ holds
 * borrowed buffer pointers, bufferIds_ the ids to find them by. Loading a document fills both, and
 * BuildWaveformMap rebinds the pointers from the ids when the set of buffers has changed. Playback
 * answers 0 for a direction without a buffer; otherwise it holds the buffer's lock while it checks
 * and reads the samples.
 */
#include "zep/WavAnimation.h"

#include <json/json.h>

#include <cmath>

#include "buffers/DataBuffer.h"
#include "buffers/signals/DataBufferTime.h"

namespace {

// Holds a buffer's lock for a scope.
class BufferLock {
 public:
  explicit BufferLock(m7100::DataBuffer& buffer) : buffer_(buffer) { buffer_.Lock(); }
  ~BufferLock() { buffer_.Unlock(); }
  BufferLock(const BufferLock&) = delete;
  BufferLock& operator=(const BufferLock&) = delete;

 private:
  m7100::DataBuffer& buffer_;
};

// The samples of a buffer that holds a record; null otherwise. Call under the lock.
const double* RecordSamples(m7100::DataBufferTime& buffer, int& count) {
  count = buffer.GetValueCount();
  const double* values = buffer.GetValues();
  if (values == nullptr || !buffer.HasData() || count <= 0) return nullptr;
  return values;
}

std::map<int, m7100::DataBuffer*> BuffersById(const std::vector<m7100::DataBuffer*>& buffers) {
  std::map<int, m7100::DataBuffer*> byId;
  // Null entries are skipped; when two buffers share an id, the later one is kept.
  for (m7100::DataBuffer* buffer : buffers)
    if (buffer != nullptr) byId[static_cast<int>(buffer->GetItem().id)] = buffer;
  return byId;
}

m7100::DataBufferTime* TimeBuffer(const std::map<int, m7100::DataBuffer*>& byId, int id) {
  const auto found = byId.find(id);
  // A buffer of another kind gives null, just as an unknown id does.
  return found != byId.end() ? dynamic_cast<m7100::DataBufferTime*>(found->second) : nullptr;
}

}  // namespace

m7100::DataBufferTime* WavAnimation::Find(int pointId) const {
  // The same cast as in loading, so a direction read from a negative id is found again.
  const auto found = waveforms_.find(static_cast<std::uint32_t>(pointId));
  return found != waveforms_.end() ? found->second : nullptr;
}

// On success time is replaced by the time of the sample played, within the record; where 0 is
// returned for want of a usable buffer, step or time, it stays as it came.
double WavAnimation::GetValueAt(int pointId, double& time) {
  m7100::DataBufferTime* buffer = Find(pointId);
  if (buffer == nullptr || !std::isfinite(time)) return 0.0;
  BufferLock lock(*buffer);
  int count = 0;
  const double* samples = RecordSamples(*buffer, count);
  if (samples == nullptr) return 0.0;
  const double step = buffer->GetAbscissaStep();
  // Written as a negation so that a NaN step is refused too.
  if (!(step > 0.0) || !std::isfinite(step)) return 0.0;
  // In double arithmetic: any time, however large, wraps into the record.
  double k = std::fmod(std::round(time / step), static_cast<double>(count));
  if (!std::isfinite(k)) return 0.0;
  // fmod keeps the sign of the time, so negative times are moved up by one record: with step 0.5
  // and 4 samples, time -0.5 gives -1, then index 3 and time 1.5, while time 2.5 gives index 1 and
  // time 0.5.
  if (k < 0) k += count;
  int index = static_cast<int>(k);
  if (index >= count) index = 0;
  time = step * index;
  return samples[index];
}

double WavAnimation::GetAmplitude(int pointId) {
  m7100::DataBufferTime* buffer = Find(pointId);
  if (buffer == nullptr) return 0.0;
  BufferLock lock(*buffer);
  int count = 0;
  if (RecordSamples(*buffer, count) == nullptr) return 0.0;
  return buffer->GetMaximum();
}

bool WavAnimation::LoadProjectWaveforms(const Json::Value& document, const std::vector<m7100::DataBuffer*>& buffers,
                                        std::string* why) {
  try {
    Load(document);
    const std::map<int, m7100::DataBuffer*> byId = BuffersById(buffers);
    ClearAll();
    const Json::Value& bindings = document.isObject() ? document["dirs to buffers"] : Json::Value::nullSingleton();
    // A document without bindings is a valid one: it loads with both maps empty.
    if (!bindings.isArray()) return true;
    for (const Json::Value& element : bindings) {
      if (!element.isObject()) continue;
      const auto direction = static_cast<std::uint32_t>(MeshModel::ReadId(element["dir id"]));
      const int id = MeshModel::ReadId(element["buf id"]);
      waveforms_[direction] = TimeBuffer(byId, id);
      // The id is kept even when no buffer was found for it, so a later set that has it can still
      // be bound, and saving does not lose it.
      bufferIds_[direction] = id;
    }
    return true;
  } catch (const std::exception& e) {
    // Half a document would bind directions the user never chose: nothing of it stays.
    if (why != nullptr) *why = e.what();
    ClearAll();
    SetModel(std::wstring(), MeshModel(), AnimationParameters{});
    return false;
  }
}

Json::Value& WavAnimation::SaveAnimationFile(Json::Value& out) const {
  SaveJson(out);
  // Goes by waveforms_, not by the ids: directions bound to null are written, but after ClearData
  // none are until the map is built again.
  for (const auto& [direction, buffer] : waveforms_) {
    (void)buffer;
    Json::Value element(Json::objectValue);
    // As the reader takes it (an int): a direction read from a negative id saves as it came.
    element["dir id"] = static_cast<int>(direction);
    const auto id = bufferIds_.find(direction);
    element["buf id"] = id != bufferIds_.end() ? id->second : 0;
    out["dirs to buffers"].append(element);
  }
  return out;
}

void WavAnimation::BuildWaveformMap(const std::vector<m7100::DataBuffer*>& buffers) {
  waveforms_.clear();
  const std::map<int, m7100::DataBuffer*> byId = BuffersById(buffers);
  for (const auto& [direction, id] : bufferIds_) waveforms_[direction] = TimeBuffer(byId, id);
}

void WavAnimation::AssignWaveform(std::uint32_t direction, m7100::DataBufferTime* buffer) {
  waveforms_[direction] = buffer;
  // A null buffer leaves the earlier id in place, so BuildWaveformMap binds the direction by that
  // id again.
  if (buffer != nullptr) bufferIds_[direction] = static_cast<int>(buffer->GetItem().id);
}

bool WavAnimation::MatchesChannelMap(const std::map<std::uint32_t, int>& channels) const {
  // With equal sizes, finding each given direction below proves that there are no others.
  if (channels.size() != waveforms_.size()) return false;
  for (const auto& [direction, channel] : channels) {
    const m7100::DataBufferTime* buffer = Find(static_cast<int>(direction));
    if (buffer == nullptr) return false;
    const std::uint8_t* first = buffer->GetMeasDef().GetChannelPtrConst();
    if (first == nullptr || *first != static_cast<std::uint8_t>(channel & 0xFF)) return false;
  }
  return true;
}

void WavAnimation::ClearAll() {
  waveforms_.clear();
  bufferIds_.clear();
}
