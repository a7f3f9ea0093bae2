#pragma once
// Data buffers for the export tests, filled through their own operations: a definition
// set up on a project item, the kind made by the factory, values written as a processor
// writes them and handed over with NewData (into the item's data file when one is open).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "files/ProjectItem.h"
#include "platform/base/WinTime.h"
#include "projects/Processor.h"

namespace pm::test {

inline constexpr std::uint32_t kBufferItemId = 7;

inline void SetSamples(MeasDef& def, std::int32_t n) { ASSERT_TRUE(def.SetSampleCount(&n)); }

// Answers every question of an export with OK and keeps its texts.
struct ExportQuestions {
  std::vector<std::wstring> texts, details;
  void Attach(Processor& job) {
    job.SetNotify([this, &job] {
      texts.push_back(job.GetQuestionText().GetString());
      details.push_back(job.GetSecondText().GetString());
      job.SetAnswer(Processor::kOk);
    });
  }
};

class BufferMaker {
 public:
  BufferMaker(MeasType type, const std::function<void(MeasDef&)>& configure) {
    item_.MakeMeasurement();
    item_.id = kBufferItemId;
    MeasDef& def = item_.node.measurement.definition;
    EXPECT_TRUE(def.SetType(type));
    if (configure) configure(def);
  }
  // A new buffer with arrays for the definition's value count.
  std::unique_ptr<m7100::DataBuffer> Make() {
    auto buffer = m7100::CreateDataBufferForItem(&item_, nullptr);
    EXPECT_NE(buffer, nullptr);
    if (buffer) {
      EXPECT_TRUE(buffer->Allocate(static_cast<int>(buffer->GetLiveHeader().valueCount)));
    }
    return buffer;
  }
  ProjectItem& Item() { return item_; }

 private:
  ProjectItem item_;
};

// Hands the values written into the buffer over as a record of the time.
inline void HandOver(m7100::DataBuffer& buffer, const FILETIME& time, double speed = 25.0) {
  MeasHeader header;
  header.itemId = kBufferItemId;
  header.time = time;
  header.measTime = time;
  header.valueCount = buffer.GetLiveHeader().valueCount;
  header.speed = speed;
  ASSERT_TRUE(buffer.NewData(header, true, false));
}

inline FILETIME LocalTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms = 0) {
  SYSTEMTIME st{year, month, 0, day, hour, minute, second, ms};
  FILETIME t{};
  SystemTimeToFileTime(&st, &t);
  return t;
}

}  // namespace pm::test
