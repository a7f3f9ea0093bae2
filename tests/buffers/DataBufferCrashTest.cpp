// The two ways records are appended to an item's data file (a measurement stored after
// it was taken, and the live stream of a measurement) killed before each of their file
// calls in turn: the next start reads the records before, or those and the new one, and
// the next append works. A record that a crash cut off is cut back when the file is
// next opened for appending.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "FakeItemOwnerProject.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferTime.h"
#include "common/KillAtEachCall.h"
#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/MeasHeader.h"
#include "files/ProjectItem.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/TextCodec.h"

namespace {

using m7100::DataBuffer;
using pm::test::KillAtEachCall;
using pm::test::KillRun;
using pm::test::ReadFileBytes;
using pm::test::TempDir;
using pm::test::WriteFileBytes;

constexpr std::uint32_t kItemId = 9;
// A record of 13.5 kB, more than a stream's buffer holds: it goes out in several writes.
constexpr std::int32_t kSamples = 1500;
constexpr std::uint64_t kTime0 = 0x01DA000000002000ULL;

FILETIME TimeOf(int k) { return U64ToFileTime(kTime0 + static_cast<std::uint64_t>(k) * 10000000ULL); }
double V(int k, int i) { return 1000.0 * (k + 1) + 0.25 * i; }

// A time-signal item whose records are told apart by their values and times.
class TimeItem {
 public:
  TimeItem() {
    item_.MakeMeasurement();
    item_.id = kItemId;
    MeasDef& def = item_.node.measurement.definition;
    EXPECT_TRUE(def.SetType(kMeasTime));
    EXPECT_TRUE(def.SetSampleCount(&kSamples));
  }

  std::unique_ptr<DataBuffer> Make() {
    auto buffer = m7100::CreateDataBufferForItem(&item_, &project_);
    if (buffer) buffer->Allocate(kSamples);
    return buffer;
  }

  // The buffer holds record k as its processor leaves it: new final data, not yet stored.
  bool Measure(DataBuffer& buffer, int k) {
    double* samples = dynamic_cast<m7100::DataBufferTime&>(buffer).GetSamples();
    for (int i = 0; i < kSamples; ++i) samples[i] = V(k, i);
    MeasHeader header;
    header.itemId = kItemId;
    header.time = TimeOf(k);
    header.measTime = TimeOf(k);
    header.valueCount = static_cast<std::uint32_t>(kSamples);
    return buffer.NewData(header, true, false);
  }

  // The number of records in the folder's data file, each checked against what record k
  // held; -1 when the file does not open or a record differs.
  int RecordsRead(const std::string& folder) {
    auto reader = Make();
    if (!reader || !reader->OpenFile(pm::Utf8ToWide(folder), L"")) return -1;
    const int count = reader->GetIndex().Count();
    for (int k = 0; k < count; ++k) {
      if (!reader->SelectRecord(k) || FileTimeToU64(reader->GetHeader().time) != FileTimeToU64(TimeOf(k)))
        return -1;
      const double* samples = dynamic_cast<m7100::DataBufferTime&>(*reader).GetSamples();
      for (int i = 0; i < kSamples; ++i)
        if (samples[i] != V(k, i)) return -1;
    }
    return count;
  }

  std::string DataFile(const std::string& folder) const {
    char name[32];
    std::snprintf(name, sizeof name, "/Data_%05u.bin", kItemId);
    return folder + name;
  }

 private:
  ProjectItem item_;
  pm::test::FakeItemOwnerProject project_;
};

// One way of appending record k to the data file in the folder.
struct AppendPath {
  const char* name;
  std::function<bool(TimeItem& item, const std::string& folder, int k)> append;
};

const AppendPath kPaths[] = {
    {"stored measurement",
     [](TimeItem& item, const std::string& folder, int k) {
       auto buffer = item.Make();
       return buffer && item.Measure(*buffer, k) && buffer->AppendToFile(pm::Utf8ToWide(folder), TimeOf(k), L"");
     }},
    {"live stream",
     [](TimeItem& item, const std::string& folder, int k) {
       auto buffer = item.Make();
       return buffer && buffer->OpenOutputFile(pm::Utf8ToWide(folder)) && item.Measure(*buffer, k) &&
              buffer->CloseOutputFile();
     }},
};

void MakeFolderWithRecords(TimeItem& item, const std::string& folder, int count) {
  std::filesystem::create_directories(folder);
  for (int k = 0; k < count; ++k) ASSERT_TRUE(kPaths[0].append(item, folder, k));
}

TEST(DataBufferCrash, AppendKilledAtEachCall) {
  for (const AppendPath& path : kPaths) {
    SCOPED_TRACE(path.name);
    TempDir dir(TempDir::Place::Memory);
    TimeItem item;
    MakeFolderWithRecords(item, dir.File("start"), 2);
    const std::string start = ReadFileBytes(item.DataFile(dir.File("start")));
    const unsigned kills = KillAtEachCall(
        dir.path(),
        [&](const std::string& root) {
          std::filesystem::create_directories(root);
          WriteFileBytes(item.DataFile(root), start);
        },
        [&](const std::string& root) { return path.append(item, root, 2); },
        [&](const KillRun& run) {
          const int found = item.RecordsRead(run.root);
          if (run.killedAt == 0) {
            EXPECT_EQ(found, 3);
          } else {
            EXPECT_TRUE(found == 2 || found == 3) << "killed before call " << run.killedAt << ": " << found;
          }
          if (found < 0) return;
          EXPECT_TRUE(path.append(item, run.root, found)) << "killed before call " << run.killedAt;
          EXPECT_EQ(item.RecordsRead(run.root), found + 1) << "killed before call " << run.killedAt;
        });
    // The record goes out in several writes, so that some kills cut it.
    EXPECT_GE(kills, 5u);
  }
}

TEST(DataBufferCrash, ARecordCutOffByACrashIsCutBackBeforeTheNextAppend) {
  for (const AppendPath& path : kPaths) {
    SCOPED_TRACE(path.name);
    TempDir dir;
    pm::test::MainLogCapture log;
    TimeItem item;
    MakeFolderWithRecords(item, dir.path(), 2);
    const std::string file = item.DataFile(dir.path());
    const std::size_t third = ReadFileBytes(file).size();
    ASSERT_TRUE(path.append(item, dir.path(), 2));
    const std::string whole = ReadFileBytes(file);
    // Cut in the header, in the definition (at its size word and inside it), in the
    // payload, and one byte short of the whole record.
    for (const std::size_t kept :
         {std::size_t{40}, std::size_t{133}, std::size_t{250}, std::size_t{5000}, whole.size() - third - 1}) {
      SCOPED_TRACE(kept);
      WriteFileBytes(file, whole.substr(0, third + kept));
      ASSERT_EQ(item.RecordsRead(dir.path()), 2);
      ASSERT_TRUE(path.append(item, dir.path(), 2));
      EXPECT_EQ(item.RecordsRead(dir.path()), 3);
      EXPECT_EQ(ReadFileBytes(file), whole);
    }
    bool logged = false;
    for (const std::string& line : log.Lines()) logged = logged || line.find("cut short") != std::string::npos;
    EXPECT_TRUE(logged);
  }
}

TEST(DataBufferCrash, AStoredRecordCountsAsSavedOnlyOnceItIsOnTheDisc) {
  TempDir dir;
  TimeItem item;
  MakeFolderWithRecords(item, dir.path(), 1);
  const std::string before = ReadFileBytes(item.DataFile(dir.path()));
  auto buffer = item.Make();
  ASSERT_TRUE(item.Measure(*buffer, 1));
  {
    pm::FaultScope faults;
    pm::FailCall("_commit", 1, ERROR_DISK_FULL);
    EXPECT_FALSE(buffer->AppendToFile(dir.wpath(), TimeOf(1), L""));
  }
  EXPECT_TRUE(buffer->IsUnsaved());
  EXPECT_EQ(ReadFileBytes(item.DataFile(dir.path())), before);
  EXPECT_TRUE(buffer->AppendToFile(dir.wpath(), TimeOf(1), L""));
  EXPECT_EQ(item.RecordsRead(dir.path()), 2);
}

// The live stream may take many records a second: it is synced once, when it ends, not
// after every record (a record that a crash cuts off is cut back at the next opening).
TEST(DataBufferCrash, TheLiveStreamIsSyncedWhenItEnds) {
  TempDir dir;
  TimeItem item;
  auto buffer = item.Make();
  pm::FaultScope faults;
  pm::StartCountingCalls();
  ASSERT_TRUE(buffer->OpenOutputFile(dir.wpath()));
  ASSERT_TRUE(item.Measure(*buffer, 0));
  ASSERT_TRUE(item.Measure(*buffer, 1));
  EXPECT_EQ(pm::CountedCalls("_commit"), 0u);
  ASSERT_TRUE(buffer->CloseOutputFile());
  EXPECT_EQ(pm::CountedCalls("_commit"), 1u);
  EXPECT_EQ(item.RecordsRead(dir.path()), 2);
}

}  // namespace
