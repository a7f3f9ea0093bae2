/*
 * Tests the conversion of an old single-file record into a record folder, using old files built in
 * memory byte by byte. OldFrame makes one frame with a 16-byte head, and MakeOldFile joins a
 * header of a chosen layout, optional stray bytes, the frames and a short rest, and keeps the
 * frames that must come out. RecConverterTest runs the job on such bytes in a temporary folder.
 * The tests then compare data, preview and header with the source, and check what stays on disk
 * after a refusal, a cancel or a kill at a file call.
 */
#include "records/RecConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "boards/RecordPlayer.h"
#include "common/KillAtEachCall.h"
#include "core/fs/FileOps.h"
#include "core/fs/LongProcessListener.h"
#include "core/io/StreamMem.h"
#include "platform/base/TextCodec.h"
#include "projects/ProjectRecorder.h"
#include "records/RecordFixtures.h"

namespace {

using pm::test::FixtureCodes;
using pm::test::Narrow;
using pm::test::RecordSpec;
using pm::test::TempDir;

// Stores v low byte first. The vector does not grow here, so at + 4 must lie within it.
void PutU32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutF32(std::vector<unsigned char>& b, std::size_t at, float v) { PutU32(b, at, std::bit_cast<std::uint32_t>(v)); }
void PutU64(std::vector<unsigned char>& b, std::size_t at, std::uint64_t v) {
  PutU32(b, at, static_cast<std::uint32_t>(v));
  PutU32(b, at + 4, static_cast<std::uint32_t>(v >> 32));
}

// Where an old header keeps its fields (the version word included).
struct OldLayout {
  std::uint32_t version;
  std::size_t bytes;  // header bytes before the frames
  // Offsets from the start of the file. A startTime of 0 means that the layout has none; this is
  // unambiguous because the version word sits at 0.
  std::size_t acOn, tachoOn, acBlocks, gains, startTime;
};
// The four 21-byte AC blocks from 62 end at 146, within the 183 header bytes.
constexpr OldLayout kV2{2, 183, 40, 44, 62, 8, 0};
constexpr OldLayout kV3{3, 1024, 8, 12, 272, 480, 512};
constexpr OldLayout kV4{4, 2048, 8, 12, 272, 1080, 1112};

constexpr std::uint64_t kStoredStart = 133541212290000000ULL;  // 2024-03-05 14:07:09

// A head-first frame of the fixture's samples: AC 0 and 2 in the old boards' slot order
// (0, 2, 1, 3), a tacho pulse every 512 samples, DC word 0 = dcWord.
std::vector<unsigned char> OldFrame(int b, std::int16_t dcWord, bool bad = false) {
  // Eight pairs of 3-byte samples and one tacho byte make 49 bytes; 1024 such groups and the
  // 16-byte head make a frame of 50 192 bytes.
  const int groupBytes = 2 * 24 + 1;
  std::vector<unsigned char> f(16 + 1024 * groupBytes, 0);
  f[0] = 'K';
  f[1] = 'T';
  f[2] = '9';
  f[3] = static_cast<unsigned char>(b);
  // The DC word is stored high byte first, unlike the header's fields: -2000 is 0xF830 and gives
  // F8 at 7 and 30 at 8.
  f[7] = static_cast<unsigned char>(static_cast<std::uint16_t>(dcWord) >> 8);
  f[8] = static_cast<unsigned char>(dcWord);
  // Byte 15 is the XOR of the fifteen bytes before it, so they must be set by now. A bad frame
  // keeps its mark and fails on this byte alone.
  for (int i = 0; i < 15; ++i) f[15] ^= f[i];
  if (bad) f[15] ^= 0x33;
  for (int g = 0; g < 1024; ++g) {
    unsigned char* p = f.data() + 16 + g * groupBytes;
    for (int k = 0; k < 8; ++k) {
      // The sample number counts through the whole record, so the signal runs on from block to
      // block: b = 1, g = 2, k = 3 is sample 8211.
      const auto codes = FixtureCodes(RecordSpec{}, static_cast<std::int64_t>(b) * 8192 + g * 8 + k);
      pm::test::PutSample(p + 6 * k, codes.first);
      pm::test::PutSample(p + 6 * k + 3, codes.second);
    }
    p[48] = g % 64 == 0 ? 1 : 0;
  }
  return f;
}

struct OldFile {
  std::string bytes;
  std::vector<std::vector<unsigned char>> frames;  // the frames as they must reach "data"
};

// Builds a file with AC 0 and 2 and the tacho on. With badBlock set, frames holds just the ones
// before that block, though the file still contains the later ones.
OldFile MakeOldFile(const OldLayout& l, int blocks, std::size_t garbage = 0, int badBlock = -1) {
  std::vector<unsigned char> h(l.bytes, 0);
  PutU32(h, 0, l.version);
  h[l.acOn] = 1;
  h[l.acOn + 2] = 1;
  h[l.tachoOn] = 1;
  for (int c = 0; c < 4; ++c) {
    const std::size_t block = l.acBlocks + 21 * c;
    h[block + 4] = 1;
    // The preview test divides millivolts by this 100 to get the sensor's unit.
    PutF32(h, block + 5, 100.0f);
    PutU32(h, block + 9, 5);   // mm/s
    PutU32(h, block + 13, 5);  // milli
    PutF32(h, l.gains + 4 * c, 1.0f);
  }
  if (l.startTime != 0) PutU64(h, l.startTime, kStoredStart);
  OldFile file;
  file.bytes.assign(h.begin(), h.end());
  // The stray bytes contain the letters of the frame mark, but nowhere KT9 in that order, so a
  // search that stopped at a lone K would go wrong.
  for (std::size_t i = 0; i < garbage; ++i) file.bytes += static_cast<char>("K9T\x00\x55"[i % 5]);
  for (int b = 0; b < blocks; ++b) {
    std::vector<unsigned char> f = OldFrame(b, static_cast<std::int16_t>(1000 + b), b == badBlock);
    // The bytes are copied before the move below, which takes them out of f.
    file.bytes.append(f.begin(), f.end());
    if (badBlock < 0 || b < badBlock) file.frames.push_back(std::move(f));
  }
  // Bytes after the frames that make no whole block.
  file.bytes += std::string(100, '\x07');
  return file;
}

class RecConverterTest : public ::testing::Test {
 protected:
  std::wstring Folder() const { return dir_.WFile(L"rec"); }
  std::string Path(const std::string& name) const { return dir_.File("rec/" + name); }
  void SetUp() override { std::filesystem::create_directories(dir_.File("rec")); }
  // Runs one job to its end and returns its code; a cancelled job gives 0 as well, so a test of
  // cancelling has to look at the disk.
  int Convert(const std::wstring& name, m7100::ILongProcessListener* listener = nullptr) {
    RecConverter job(Folder(), name, listener);
    return job.Run();
  }
  TempDir dir_;
};

struct VersionCase {
  OldLayout layout;
  std::size_t garbage;
};

class RecConverterVersionTest : public RecConverterTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(RecConverterVersionTest, OldFileBecomesAFolderThatReplaysTheSameFrames) {
  const VersionCase& c = GetParam();
  const OldFile old = MakeOldFile(c.layout, 3, c.garbage);
  // The file is written before its time is set, since writing would renew the modification time.
  pm::test::WriteFileBytes(Path("R"), old.bytes);
  // The modification time stands for a version 2 record's start: 14:07:09 UTC is 15:07:09 in Berlin.
  std::filesystem::last_write_time(Path("R"), std::filesystem::file_time_type::clock::from_sys(
                                                  std::chrono::sys_days{std::chrono::year{2024} / 3 / 5} +
                                                  std::chrono::hours{14} + std::chrono::minutes{7} +
                                                  std::chrono::seconds{9}));
  // The first work folder name is already taken when the job starts; it must cope with that and
  // leave no second work folder behind.
  std::filesystem::create_directories(Path("R_tmp01"));
  ASSERT_EQ(Convert(L"R"), 0);

  EXPECT_TRUE(std::filesystem::is_directory(Path("R")));
  EXPECT_EQ(pm::test::ReadFileBytes(Path("R_back01")), old.bytes);
  EXPECT_FALSE(std::filesystem::exists(Path("R_tmp02")));
  EXPECT_FALSE(std::filesystem::exists(Path("R/error.kt9")));

  RecorderHeader header;
  ASSERT_EQ(ReadRecorderHeaderFile(Folder(), L"R", header), m7100::NoError);
  // The third field is the weekday, 2 for Tuesday. SystemTimeToFileTime applies no time zone, so
  // version 2 is expected to give the local wall-clock time as ticks, while the others give back
  // their stored ticks.
  SYSTEMTIME berlin{2024, 3, 2, 5, 15, 7, 9, 0};
  FILETIME expected{};
  SystemTimeToFileTime(&berlin, &expected);
  const FILETIME start = header.recordingSetup.startTime;
  const std::uint64_t startTicks = (static_cast<std::uint64_t>(start.dwHighDateTime) << 32) | start.dwLowDateTime;
  if (c.layout.version == 2)
    EXPECT_EQ(startTicks, (static_cast<std::uint64_t>(expected.dwHighDateTime) << 32) | expected.dwLowDateTime);
  else
    EXPECT_EQ(startTicks, kStoredStart);
  EXPECT_TRUE(header.recordingSetup.IsAcChannelOn(0));
  EXPECT_TRUE(header.recordingSetup.IsAcChannelOn(2));

  RecordPlayer player;
  ASSERT_TRUE(player.OpenRecord(Folder(), L"R"));
  ASSERT_TRUE(player.StartReplay(0));
  EXPECT_TRUE(player.IsHeadAtStart());
  ASSERT_EQ(player.BlockCount(), 3);
  std::vector<unsigned char> block(old.frames[0].size());
  // ReadBlock moves on by one block per call, so the frames are compared in file order, heads
  // included.
  for (const auto& frame : old.frames) {
    ASSERT_TRUE(player.ReadBlock(block.data(), static_cast<std::uint32_t>(block.size())));
    EXPECT_EQ(block, frame);
  }

  // Preview: speed, then minimum and maximum of AC 0 and of AC 2, in the sensors' unit.
  const std::string preview = pm::test::ReadFileBytes(Path("R/preview"));
  ASSERT_EQ(preview.size(), 3u * 5u * 4u);
  float values[15];
  std::memcpy(values, preview.data(), sizeof(values));
  // Full scale is 13 800 mV at 2^23 counts and 100 mV make one unit, so slot 2's 607 870 counts
  // come to about 10.
  const double count = 13800.0 / 8388608.0 / 100.0;
  for (int b = 0; b < 3; ++b) {
    const float* f = values + 5 * b;
    // Both bounds start from 0, so a block whose samples all lay on one side of 0 would give 0 for
    // the other bound.
    std::int32_t low = 0, high = 0;
    for (std::int64_t s = b * 8192; s < (b + 1) * 8192; ++s) {
      low = std::min(low, pm::test::Slot0Code(s));
      high = std::max(high, pm::test::Slot0Code(s));
    }
    EXPECT_FLOAT_EQ(f[1], static_cast<float>(low * count)) << "block " << b;
    EXPECT_FLOAT_EQ(f[2], static_cast<float>(high * count)) << "block " << b;
    EXPECT_FLOAT_EQ(f[3], static_cast<float>(pm::test::kSlot2Code * count));
    EXPECT_FLOAT_EQ(f[4], static_cast<float>(pm::test::kSlot2Code * count));
  }
  // Index 10 is 5 * 2 + 0, the speed of the last block: 65 536 / 512 = 128.
  EXPECT_NEAR(values[10], 128.0, 1e-6) << "a pulse every 512 samples at 65 536 Hz";
}

INSTANTIATE_TEST_SUITE_P(Versions, RecConverterVersionTest,
                         ::testing::Values(VersionCase{kV2, 0}, VersionCase{kV3, 0}, VersionCase{kV4, 0},
                                           VersionCase{kV3, 1000}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                           // Test names must differ, so the second version 3 case needs the
                           // suffix.
                           return "Version" + std::to_string(info.param.layout.version) +
                                  (info.param.garbage > 0 ? "AfterGarbage" : "");
                         });

TEST_F(RecConverterTest, BadFrameInTheMiddleEndsTheData) {
  // Block 2 has the wrong check byte. Blocks 0 and 1 are kept, and block 3 is dropped although its
  // own head is right.
  const OldFile old = MakeOldFile(kV3, 4, 0, 2);
  pm::test::WriteFileBytes(Path("R"), old.bytes);
  ASSERT_EQ(Convert(L"R"), 0);
  EXPECT_EQ(pm::test::ReadFileBytes(Path("R/data")).size(), 2u * old.frames[0].size());
  EXPECT_EQ(pm::test::ReadFileBytes(Path("R/preview")).size(), 2u * 20u);
}

TEST_F(RecConverterTest, NoHeadAtAllGivesEmptyDataAndPreview) {
  OldFile old = MakeOldFile(kV4, 0);
  // These bytes would fill three whole blocks, yet they hold no frame mark. The conversion still
  // counts as done.
  old.bytes += std::string(200000, 'x');
  pm::test::WriteFileBytes(Path("R"), old.bytes);
  ASSERT_EQ(Convert(L"R"), 0);
  EXPECT_TRUE(std::filesystem::exists(Path("R/header")));
  EXPECT_EQ(std::filesystem::file_size(Path("R/data")), 0u);
  EXPECT_EQ(std::filesystem::file_size(Path("R/preview")), 0u);
}

TEST_F(RecConverterTest, WhatIsNoOldRecordIsRefusedAndKept) {
  struct Bad {
    const char* what;
    std::string bytes;
  };
  std::string version9 = MakeOldFile(kV3, 1).bytes;
  // The version is stored low byte first, so changing byte 0 turns 3 into 9.
  version9[0] = 9;
  // A version 4 header takes 2048 bytes, so 700 of them are too few even though the version word
  // is valid.
  const std::vector<Bad> cases = {{"version 9", version9},
                                  {"header cut short", MakeOldFile(kV4, 0).bytes.substr(0, 700)},
                                  {"empty", ""}};
  for (const Bad& c : cases) {
    // The pointer difference is the case's index, which works only because c refers to the element
    // in cases and is no copy.
    const std::string name = std::string("bad_") + std::to_string(&c - cases.data());
    pm::test::WriteFileBytes(Path(name), c.bytes);
    EXPECT_EQ(Convert(pm::Utf8ToWide(name)), m7100::Conversion) << c.what;
    EXPECT_EQ(pm::test::ReadFileBytes(Path(name)), c.bytes) << c.what;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.File("rec")))
      EXPECT_NE(entry.path().filename().string().rfind(name + "_tmp", 0), 0u) << c.what << ": " << entry.path();
  }
}

TEST_F(RecConverterTest, ConvertStreamWritesDcValuesOfTheSetup) {
  RecorderHeader header;
  header.recordingSetup = pm::test::FixtureSetup();
  // With the tacho off and DC 0 on, the DC value takes the first of the five places and the AC
  // pairs keep theirs.
  header.recordingSetup.channels.tachoOn = 0;
  header.recordingSetup.channels.dcOn[0] = 1;
  header.recordingSetup.dcSensors[0].sensitivity = 2.0f;
  header.recordingSetup.dcSensors[0].offset = 10.0f;
  std::string bytes = "garbage";
  for (int b = 0; b < 2; ++b) {
    const std::vector<unsigned char> f = OldFrame(b, -2000);
    bytes.append(f.begin(), f.end());
  }
  std::vector<unsigned char> in(bytes.begin(), bytes.end()), data(200000), preview(1000);
  m7100::StreamMem old, dataOut, previewOut;
  old.Attach(in.data(), static_cast<std::uint32_t>(in.size()));
  dataOut.Attach(data.data(), static_cast<std::uint32_t>(data.size()));
  previewOut.Attach(preview.data(), static_cast<std::uint32_t>(preview.size()));
  // The streams come from the caller, so the job's folder need not exist.
  RecConverter job(L"/nowhere", L"R", nullptr);
  ASSERT_TRUE(job.ConvertStream(header, old, dataOut, previewOut));
  // The 7 stray bytes are skipped and two frames, 2 * 50 192 = 100 384 bytes, come out.
  EXPECT_EQ(dataOut.Tell(), static_cast<std::int64_t>(bytes.size() - 7));
  ASSERT_EQ(previewOut.Tell(), 2 * 5 * 4);
  float frame[5];
  std::memcpy(frame, preview.data(), sizeof(frame));
  // -2000 * 0.73547 is -1470.947; less the offset 10 and divided by the sensitivity 2 this gives
  // -740.474.
  EXPECT_FLOAT_EQ(frame[0], (-2000.0f * 0.7354736328125f - 10.0f) / 2.0f);
  EXPECT_FLOAT_EQ(frame[3], static_cast<float>(pm::test::kSlot2Code * 13800.0 / 8388608.0 / 100.0));
}

TEST_F(RecConverterTest, CancelKeepsTheOldFileAndRemovesTheWorkFolder) {
  const OldFile old = MakeOldFile(kV3, 3);
  pm::test::WriteFileBytes(Path("R"), old.bytes);
  struct Cancelling : m7100::ILongProcessListener {
    void OnProgress() override {
      // Cancels only after done has passed 2000, so that the job is already under way.
      if (done.load() > 2000) cancel = true;
    }
  } listener;
  ASSERT_EQ(Convert(L"R", &listener), 0);
  EXPECT_EQ(pm::test::ReadFileBytes(Path("R")), old.bytes);
  EXPECT_FALSE(std::filesystem::exists(Path("R_tmp01")));
  EXPECT_FALSE(std::filesystem::exists(Path("R_back01")));
}

// Killed at any file call, the next start (the record list's repair) finds the old
// file under its name, or the converted folder there with the old file kept once under
// its backup name; never a work folder listed beside it or the old file gone.
TEST_F(RecConverterTest, KilledAtAnyFileCallLeavesTheOldFileOrTheNewFolderWithItsBackup) {
  const OldFile old = MakeOldFile(kV3, 1);
  const std::string frame(old.frames[0].begin(), old.frames[0].end());
  const auto convert = [](const std::string& root) {
    RecConverter job(pm::Utf8ToWide(root), L"R", nullptr);
    return job.Run() == 0;
  };
  const unsigned kills = pm::test::KillAtEachCall(
      dir_.File("kills"),
      [&](const std::string& root) {
        std::filesystem::create_directories(root);
        pm::test::WriteFileBytes(root + "/R", old.bytes);
      },
      convert,
      [&](const pm::test::KillRun& run) {
        const std::string where = run.killedAt ? "killed before call " + std::to_string(run.killedAt) : "completed";
        const std::wstring folder = pm::Utf8ToWide(run.root);
        std::vector<WIN32_FIND_DATAW> listing;
        // The listing comes first because it also does the repair; the checks below judge the disk
        // as it left it.
        ASSERT_EQ(RecConverter::ListRepaired(listing, folder), m7100::NoError) << where;
        std::vector<std::string> listed;
        for (const WIN32_FIND_DATAW& entry : listing) listed.push_back(pm::WideToUtf8(entry.cFileName));
        std::sort(listed.begin(), listed.end());
        const std::string r = run.root + "/R";
        if (!std::filesystem::is_directory(r)) {
          ASSERT_EQ(pm::test::ReadFileBytes(r), old.bytes) << where;
          EXPECT_EQ(listed, std::vector<std::string>{"R"}) << where;
          // killedAt is 0 for the run that was not interrupted, and that one must not end with the
          // old file still in place.
          EXPECT_NE(run.killedAt, 0u);
          // After the repair a new conversion must succeed, which brings this branch to the same
          // state as the other for the shared checks below.
          ASSERT_TRUE(convert(run.root)) << where;
        } else {
          EXPECT_EQ(listed, (std::vector<std::string>{"R", "R_back01"})) << where;
        }
        EXPECT_EQ(pm::test::ReadFileBytes(r + "/data"), frame) << where;
        EXPECT_FALSE(std::filesystem::exists(r + "/error.kt9")) << where;
        EXPECT_EQ(pm::test::ReadFileBytes(run.root + "/R_back01"), old.bytes) << where;
        EXPECT_FALSE(std::filesystem::exists(run.root + "/R_back02")) << where;
      });
  // Without a minimum the test would also pass if hardly any call had been interrupted.
  EXPECT_GT(kills, 5u);
}

}  // namespace
