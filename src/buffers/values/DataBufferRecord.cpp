/*
 * Returns recording state to its defaults and unmarks channel entries.
 */
#include "buffers/values/DataBufferRecord.h"

namespace m7100 {

DataBufferRecord::DataBufferRecord() = default;

// An attached recorder stays attached.
void DataBufferRecord::ResetRecording() {
  ac_ = {};
  dc_ = {};
  tacho_ = TachoEntry();
  recording_ = Recording();
}

// Bytes after the first keep their contents.
void DataBufferRecord::ClearChannelMarks() {
  for (auto& entry : entriesA_) entry[0] = 0;
  for (auto& entry : entriesB_) entry[0] = 0;
  trailer_.mark = 0;
  newData_ = 1;
  hasData_ = 0;
}

}  // namespace m7100
