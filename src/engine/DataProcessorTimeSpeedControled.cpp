#include "engine/DataProcessorTimeSpeedControled.h"

#include <algorithm>

#include "analysis/filters/ChannelStreamManager.h"
#include "buffers/DataBuffer.h"
#include "datamodel/measdef/MeasDef.h"

namespace {
// Status bit of a result whose revolutions did not fit the record.
constexpr std::uint32_t kStatusLowSpeed = 0x80;
}  // namespace

bool DataProcessorTimeSpeedControled::Prepare(int) {
  FreeBuffers();
  if (!RequestStream(false)) {
    return false;
  }
  if (!record_.Init(valueCount_)) {
    return false;
  }
  gate_.Init(StartsFreeRunning(), 0, valueCount_);
  revolutions_ = RevolutionsByDefinition();
  counted_ = 0;
  done_ = 1;
  return true;
}

void DataProcessorTimeSpeedControled::ProcessBlock() {
  if (stopped_ != 0 || blockHold_ != 0 || done_ != 0 || stream_ == nullptr) {
    return;
  }
  double value = 0.0;
  std::uint8_t trigger = 0;
  std::uint8_t mark = 0;
  if (!TakeSample(value, trigger, mark)) {
    return;
  }
  if (gate_.IsOpen()) {
    record_.Push({value, mark});
    if (trigger == 1 && ++counted_ >= revolutions_) {
      CompleteRecord();
      return;
    }
  } else if (gate_.Process(trigger)) {
    counted_ = 0;
    record_.Push({value, mark});
  }
  if (record_.IsFull()) {
    // Wrapped before the revolutions were complete: an empty result, never a partial waveform.
    record_.Reset();
    header_.valueCount = 0;
    header_.averages = 0;
    PublishStatus(buffer_, kStatusLowSpeed);
  }
}

void DataProcessorTimeSpeedControled::CompleteRecord() {
  counted_ = 0;
  UpdateStatusWord();
  // A ring filled by the last counted sample has wrapped its write position to 0: it holds a whole record.
  const std::uint32_t length = record_.IsFull() ? record_.Capacity() : record_.Position();
  header_.averages = 1;
  done_ = 1;
  blockHold_ = 1;
  StoreRecord(record_.Values(), Factor(), length, true);
  Restart();
}

void DataProcessorTimeSpeedControled::Restart() {
  gate_.Rearm();
  record_.Reset();
}
