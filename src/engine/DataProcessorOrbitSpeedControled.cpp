/*
 * Records a probe pair between tacho pulses, so that the orbit covers whole revolutions and its
 * length follows the speed. The record, converter and storing come from the base class, but its
 * averagers and pre-trigger ring stay unused.
 */
#include "engine/DataProcessorOrbitSpeedControled.h"

#include <algorithm>

#include "analysis/filters/ChannelStreamManager.h"
#include "buffers/DataBuffer.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/RecordStatus.h"
#include "engine/StreamSample.h"

bool DataProcessorOrbitSpeedControled::Prepare(int) {
  FreeBuffers();
  if (!PrepareRecord(valueCount_)) {
    return false;
  }
  // No pre-trigger part is taken, which is why IsDone here looks at done_ alone.
  gate_.Init(StartsFreeRunning(), 0, valueCount_);
  revolutions_ = RevolutionsByDefinition();
  counted_ = 0;
  done_ = 1;
  return true;
}

void DataProcessorOrbitSpeedControled::ProcessBlock() {
  StreamSample sample;
  if (stopped_ != 0 || blockHold_ != 0 || done_ != 0 || !TakeStreamSample(stream_, sample)) {
    return;
  }
  const DualSampleEntry entry{sample.first, sample.second, sample.mark};
  if (gate_.IsOpen()) {
    record_.Push(entry);
    // The closing pulse's sample belongs to the record. The opening pulse is not counted: for 2
    // revolutions the record ends at the second pulse after it.
    if (sample.trigger == 1 && ++counted_ >= revolutions_) {
      CompleteRecord();
      return;
    }
  } else if (gate_.Process(sample.trigger)) {
    counted_ = 0;
    record_.Push(entry);
  }
  if (record_.IsFull()) {
    // Wrapped before the revolutions were complete: an empty result, never a partial orbit.
    record_.Reset();
    header_.valueCount = 0;
    header_.averages = 0;
    PublishStatus(buffer_, m7100::kStatusLowSpeed);
  }
}

void DataProcessorOrbitSpeedControled::CompleteRecord() {
  counted_ = 0;
  UpdateStatusWord();
  // A record that fills exactly on the closing pulse is still valid and has the full capacity.
  // Otherwise the position is the length, such as 640 of 1000.
  const std::uint32_t length = record_.IsFull() ? record_.Capacity() : record_.Position();
  Calibrate(length);
  header_.averages = 1;
  done_ = 1;
  blockHold_ = 1;
  StoreRecord(length, true);
  Restart();
}

void DataProcessorOrbitSpeedControled::Restart() {
  // counted_ needs no reset here, as it is cleared when the gate opens.
  gate_.Rearm();
  record_.Reset();
}
