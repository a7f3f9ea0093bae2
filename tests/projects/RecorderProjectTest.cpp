/*
 * Drives ProjectRecorder and the free functions around it against real files in a temporary
 * folder: creating, opening, recording, reading back, clearing, and rewriting the tacho marks when
 * the speed is changed. Most tests build a recording with MakeRecording, close it, alter or damage
 * single files, and open it again to see what is accepted, restored from the backup or refused.
 * The expected bytes are built by small helpers here, so the layout of header, tail, blocks and
 * preview frames is pinned independently of the code that writes it. Fault and kill hooks show
 * what is left on disc when a system call fails or the process dies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "common/KillAtEachCall.h"
#include "common/TempDir.h"
#include "core/io/StreamMem.h"
#include "core/values/FileTimes.h"
#include "core/values/FrameChecksum.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/TextCodec.h"
#include "projects/ProjectRecorder.h"

namespace {

namespace fs = std::filesystem;
using m7100::ProjectRecorder;
using pm::test::ReadFileBytes;
using pm::test::WriteFileBytes;

// The marker byte written into every group before a speed change: all pulses set, so
// that a marker left alone shows.
constexpr BYTE kOldMarks = 0xFF;

// Reads the lowest byte first. The cast to unsigned char keeps a byte of 0x80 or more from being
// sign-extended and filling the upper bits of the result.
std::uint32_t U32At(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
  return value;
}

// Copies the bits with memcpy, since reading the word through a float pointer would break the
// aliasing rules.
float FloatAt(const std::string& bytes, std::size_t offset) {
  const std::uint32_t word = U32At(bytes, offset);
  float value;
  std::memcpy(&value, &word, 4);
  return value;
}

// A board block head: "KT9", the counter, board bytes, the XOR of bytes 0 to 14; a seam
// head has byte 0 cleared after the checksum.
std::string BlockHead(int counter, bool seam = false) {
  // The checksum has to be taken before byte 0 is cleared. A seam head then fails on its first
  // letter and on the XOR alike, while its counter in byte 3 can still be read.
  std::array<BYTE, kKt9HeaderSize> head{};
  InitKt9Header(head);
  head[3] = static_cast<BYTE>(counter);
  for (int i = 4; i < 15; ++i) head[i] = static_cast<BYTE>(0x40 + i + counter);
  head[15] = XorChecksum(head.data(), 15);
  if (seam) head[0] = 0;
  return std::string(head.begin(), head.end());
}

// Groups whose samples are a running pattern and whose marker bytes are kOldMarks.
std::string Groups(const RecordingSetup& setup, int block) {
  const int groupBytes = setup.GroupBytes();
  std::string groups(static_cast<std::size_t>(setup.GroupsBytes()), '\0');
  // The last byte of each group is the marker, the others are samples. The mask 0x7F keeps samples
  // below 0x80, so none can equal the old marker 0xFF, and adding the block number makes
  // neighbouring blocks differ.
  for (std::size_t i = 0; i < groups.size(); ++i)
    groups[i] = (i % groupBytes == static_cast<std::size_t>(groupBytes - 1))
                    ? static_cast<char>(kOldMarks)
                    : static_cast<char>((i * 7 + block) & 0x7F);
  return groups;
}

// Each test gets its own temporary folder. File() names files of the recording "Rec", which is
// what MakeRecording creates, so a test that wants a second one in the same folder must remove the
// first.
class RecorderProjectTest : public ::testing::Test {
 protected:
  std::wstring Folder() const { return temp.wpath(); }
  std::string File(const std::string& name) const { return temp.File("Rec/" + name); }

  // A recording "Rec" of the given blocks (and extra bytes after them), written through
  // the project as the recording processor writes it, with one preview frame per block.
  void MakeRecording(int blocks, bool headFirst, bool tachoOn, std::size_t extraBytes = 0,
                     std::int32_t channelsOn = 1) {
    // A failed ASSERT in here leaves only this helper, not the test that called it, so such a test
    // runs on with an incomplete recording.
    ASSERT_EQ(CreateRecorderProject(Folder(), L"Rec"), m7100::NoError);
    ProjectRecorder project;
    ASSERT_EQ(project.Open(Folder(), L"Rec"), m7100::NoError);
    RecordingSetup setup;
    // Switches on the first channelsOn AC slots, without gaps; DC 2 is on in each recording,
    // whatever the arguments.
    for (int i = 0; i < kAcChannelSlots; ++i) setup.channels.acOn[i] = i < channelsOn ? 1 : 0;
    setup.channels.tachoOn = tachoOn ? 1 : 0;
    setup.channels.dcOn[1] = 1;
    ASSERT_EQ(project.StartRecording(setup, start, 60), m7100::NoError);
    for (int b = 0; b < blocks; ++b) {
      const std::string groups = Groups(setup, b);
      const std::string head = BlockHead(b);
      const std::string block = headFirst ? head + groups : groups + head;
      ASSERT_TRUE(project.WriteData(block.data(), static_cast<std::uint32_t>(block.size())));
      // Frame order is tacho, DC, then a low and a high value per AC channel, 4 bytes each. The
      // tacho value -1 is a placeholder that a speed change must replace; DC counts up with the
      // block, so frames can be told apart.
      std::vector<float> frame;
      if (tachoOn) frame.push_back(-1.0f);
      frame.push_back(2.5f + b);  // DC 2
      for (int c = 0; c < channelsOn; ++c) {
        frame.push_back(-3.0f - c);
        frame.push_back(3.0f + c);
      }
      ASSERT_TRUE(project.WritePreview(frame.data(), static_cast<std::uint32_t>(frame.size() * 4)));
    }
    // Extra bytes come after the last whole block and have no preview frame, as in a recording cut
    // off within a block.
    const std::string extra(extraBytes, '\x11');
    if (!extra.empty()) {
      ASSERT_TRUE(project.WriteData(extra.data(), static_cast<std::uint32_t>(extra.size())));
    }
    project.Finish(RecorderTail());
  }

  pm::test::TempDir temp;
  // A fixed start makes file contents and times repeatable from run to run.
  FILETIME start = FileTimeAdd(FILETIME{}, 133'000'000'000'000'000LL);
};

// ---- Folder and header

TEST_F(RecorderProjectTest, NewProjectHoldsOnlyItsHeader) {
  ASSERT_EQ(CreateRecorderProject(Folder(), L"Rec"), m7100::NoError);
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(temp.File("Rec"))) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"header"}));
  const std::string bytes = ReadFileBytes(File("header"));
  const std::uint32_t setupChunk = DefaultRecordingSetup().ChunkSize();
  // The size must be right before the fixed offsets below are read. After the version and length
  // come 34 bytes of channels, the setup chunk and two triggers of 29 bytes each.
  ASSERT_EQ(bytes.size(), 4 + setupChunk + 96);
  EXPECT_EQ(U32At(bytes, 0), 5u);
  // The length counts itself but not the version before it: 4 + 34 + 29 + 29 = 96 bytes beside the
  // setup chunk.
  EXPECT_EQ(U32At(bytes, 4), setupChunk + 96);
  EXPECT_EQ(U32At(bytes, 8), 34u);                // requested channels
  EXPECT_EQ(bytes[8 + 4 + 4 + 1 + 12 + 8], 1);    // ... with the tacho on
  EXPECT_EQ(U32At(bytes, 42), setupChunk);        // recording setup
  EXPECT_EQ(U32At(bytes, 42 + setupChunk), 29u);  // trigger
  EXPECT_EQ(U32At(bytes, 71 + setupChunk), 29u);  // trigger at start

  ProjectRecorder project;
  ASSERT_EQ(project.Open(Folder(), L"Rec"), m7100::NoError);
  EXPECT_EQ(project.BlockCount(), 0);
  EXPECT_EQ(project.PreviewFrameCount(), 0);
  EXPECT_FALSE(project.HasData());
  EXPECT_EQ(project.GetHeader().requestedChannels.tachoOn, 1);
  // Creating is refused when the name is taken, so an existing recording cannot be overwritten
  // this way.
  EXPECT_EQ(CreateRecorderProject(Folder(), L"Rec"), m7100::ItemExists);
}

TEST_F(RecorderProjectTest, HeaderRoundTripsAndSavesSafely) {
  ASSERT_EQ(CreateRecorderProject(Folder(), L"Rec"), m7100::NoError);
  ProjectRecorder project;
  ASSERT_EQ(project.Open(Folder(), L"Rec"), m7100::NoError);
  ChannelSetup channels;
  channels.sampleRate = 8192;
  channels.acOn[2] = 1;
  AcqExtraParams trigger;
  trigger.triggerMode = 2;
  trigger.triggerLevel = 0.25f;
  // A null setup is turned down and leaves the project usable for the calls that follow.
  EXPECT_FALSE(project.SetChannelSetup(nullptr));
  ASSERT_TRUE(project.SetChannelSetup(&channels));
  ASSERT_TRUE(project.SetAcqExtraParams(&trigger));
  ASSERT_EQ(project.SaveHeader(), m7100::NoError);
  const std::string saved = ReadFileBytes(File("header"));

  ProjectRecorder again;
  ASSERT_EQ(again.Open(Folder(), L"Rec"), m7100::NoError);
  EXPECT_EQ(again.GetHeader().requestedChannels, channels);
  EXPECT_EQ(again.GetHeader().trigger, trigger);

  // A full disc during the next save leaves the saved header as it was.
  trigger.triggerLevel = 9.0f;
  again.SetAcqExtraParams(&trigger);
  {
    // The scope ends before the header is read back and saved again, so the failing write touches
    // this one save only.
    pm::FaultScope faults;
    pm::FailCall("WriteFile", 1, 112 /* disc full */);
    EXPECT_NE(again.SaveHeader(), m7100::NoError);
  }
  EXPECT_EQ(ReadFileBytes(File("header")), saved);

  // A header damaged later (cut short) is set aside and its backup read.
  ASSERT_EQ(again.SaveHeader(), m7100::NoError);
  const std::string newer = ReadFileBytes(File("header"));
  // 60 bytes still contain the version and the channels but end inside the chunks after them, so
  // the damage shows only while reading on.
  WriteFileBytes(File("header"), newer.substr(0, 60));
  ProjectRecorder third;
  ASSERT_EQ(third.Open(Folder(), L"Rec"), m7100::NoError);
  EXPECT_EQ(third.GetHeader().trigger.triggerLevel, 0.25f);  // the backup's content
  EXPECT_TRUE(fs::exists(File("header.damaged")));
}

TEST_F(RecorderProjectTest, ResetHeaderGivesTheHeaderOfANewProject) {
  MakeRecording(1, false, false);
  ASSERT_EQ(CreateRecorderProject(Folder(), L"New"), m7100::NoError);
  const std::string fresh = ReadFileBytes(temp.File("New/header"));
  ProjectRecorder project;
  ASSERT_EQ(project.Open(Folder(), L"Rec"), m7100::NoError);
  AcqExtraParams trigger;
  trigger.triggerMode = 2;
  project.SetAcqExtraParams(&trigger);
  // Makes sure the recording's channels differ from the defaults; otherwise the comparison with a
  // fresh header would pass without any reset.
  ASSERT_NE(project.GetHeader().recordingSetup.channels, DefaultRecordingSetup().channels);
  project.ResetHeader();
  EXPECT_EQ(project.GetHeader().requestedChannels.tachoOn, 1);
  EXPECT_EQ(project.GetHeader().trigger, DefaultAcqExtraParams());
  EXPECT_EQ(project.GetHeader().triggerAtStart, DefaultAcqExtraParams());
  ASSERT_EQ(project.SaveHeader(), m7100::NoError);
  // Compares whole files, so a field that the reset forgot would show even if no line above names
  // it.
  EXPECT_EQ(ReadFileBytes(File("header")), fresh);
  EXPECT_TRUE(project.IsOpen());  // only the header changed
}

TEST_F(RecorderProjectTest, HeaderCutAtAnyByteFailsCleanly) {
  ASSERT_EQ(CreateRecorderProject(Folder(), L"Rec"), m7100::NoError);
  const std::string whole = ReadFileBytes(File("header"));
  for (std::size_t cut = 0; cut < whole.size(); cut += 7) {
    WriteFileBytes(File("header"), whole.substr(0, cut));
    // Backup and set-aside header are removed in each round, so the cut file is all that Open can
    // use and nothing carries over from the round before.
    fs::remove(File("header.backup"));
    fs::remove(File("header.damaged"));
    ProjectRecorder project;
    EXPECT_NE(project.Open(Folder(), L"Rec"), m7100::NoError) << cut;
    EXPECT_FALSE(project.IsOpen());
  }
}

// A damaged header is replaced by its backup only when the backup describes the same
// recording: a backup left from the recording before (the folder recorded again two minutes
// later) would show another start and other blocks. The tail's start tells them apart; a
// tail that has none (written before it was kept) takes the backup as before.
TEST_F(RecorderProjectTest, ADamagedHeaderTakesItsBackupOnlyWhenTheBackupIsOfThisRecording) {
  // 120 seconds in ticks of 100 ns, that is 1,200,000,000 ticks after the first start.
  const FILETIME later = FileTimeAdd(start, 120LL * 10'000'000);
  enum Step { kSettingsSaved, kRecordedAgain, kRecordedAgainOldTail };
  struct Case {
    const char* what;
    Step step;
    std::string damage;
    RecorderHeaderSource source;
    FILETIME shownStart;
  };
  const Case cases[] = {
      {"settings saved after the start, header empty", kSettingsSaved, "", RecorderHeaderSource::Backup, start},
      {"settings saved after the start, header of random bytes", kSettingsSaved, "\x93\x1f\xe2\x07\x55\x01",
       RecorderHeaderSource::Backup, start},
      {"recorded again, header empty", kRecordedAgain, "", RecorderHeaderSource::ForeignBackup, {}},
      {"recorded again, header of random bytes", kRecordedAgain, "\x93\x1f\xe2\x07\x55\x01",
       RecorderHeaderSource::ForeignBackup, {}},
      {"recorded again, a tail without the start", kRecordedAgainOldTail, "", RecorderHeaderSource::Backup, start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // MakeRecording creates the project anew, which would fail with ItemExists if the folder of
    // the last case were still there.
    fs::remove_all(temp.File("Rec"));
    MakeRecording(2, false, true);
    {
      ProjectRecorder project;
      ASSERT_EQ(project.Open(Folder(), L"Rec"), m7100::NoError);
      // Saving settings pushes the header of this same recording into the backup, so its start
      // agrees with the tail. Recording again pushes out the header of the first recording
      // instead, while the tail gets the later start.
      if (c.step == kSettingsSaved) {
        AcqExtraParams trigger = project.GetHeader().trigger;
        trigger.triggerLevel += 1.0f;
        ASSERT_TRUE(project.SetAcqExtraParams(&trigger));
        ASSERT_EQ(project.SaveHeader(), m7100::NoError);
      } else {
        // Read before the second start, so that the same blocks can be written again under the new
        // header.
        const std::string data = ReadFileBytes(File("data"));
        ASSERT_EQ(project.StartRecording(project.GetHeader().recordingSetup, later, 60), m7100::NoError);
        ASSERT_TRUE(project.WriteData(data.data(), static_cast<std::uint32_t>(data.size())));
        project.Finish(RecorderTail());
      }
    }
    if (c.step == kRecordedAgainOldTail) {
      std::string tail = ReadFileBytes(File("tail"));
      // Bytes 0 to 3 of the tail are its length and byte 4 the status; the 12 reserved bytes after
      // them hold the start. Zeroed, they leave nothing to compare the backup with, so it is taken
      // and the first start is shown.
      std::fill(tail.begin() + 5, tail.begin() + 17, '\0');
      WriteFileBytes(File("tail"), tail);
    }
    const std::string backup = ReadFileBytes(File("header.backup"));
    WriteFileBytes(File("header"), c.damage);

    ProjectRecorder project;
    const m7100::Ret code = project.Open(Folder(), L"Rec");
    EXPECT_EQ(project.GetHeaderSource(), c.source);
    EXPECT_TRUE(fs::exists(File("header.damaged")));
    if (c.source == RecorderHeaderSource::Backup) {
      ASSERT_EQ(code, m7100::NoError);
      EXPECT_TRUE(FileTimeEqual(project.GetStartTime(), c.shownStart));
      // The backup's content is written back as the header, so the folder is whole again for the
      // next open.
      EXPECT_EQ(ReadFileBytes(File("header")), backup);
    } else {
      EXPECT_NE(code, m7100::NoError);
      EXPECT_FALSE(project.IsOpen());
      // The damaged header has been moved away, so the second open below finds none at all and
      // must still not fall back on the foreign backup.
      EXPECT_FALSE(fs::exists(File("header")));
      EXPECT_EQ(ReadFileBytes(File("header.backup")), backup);
      // Opened again, the backup is still not taken.
      ProjectRecorder again;
      EXPECT_NE(again.Open(Folder(), L"Rec"), m7100::NoError);
      EXPECT_EQ(again.GetHeaderSource(), RecorderHeaderSource::ForeignBackup);
    }
  }
}

TEST_F(RecorderProjectTest, OpenRefusesOtherVersionsFilesAndMissingHeaders) {
  ASSERT_EQ(CreateRecorderProject(Folder(), L"Rec"), m7100::NoError);
  std::string bytes = ReadFileBytes(File("header"));
  // Byte 0 is the lowest byte of the version, 5 in a header written here. Another version is
  // refused with the file left in place and no part of the project kept open.
  bytes[0] = 4;
  WriteFileBytes(File("header"), bytes);
  ProjectRecorder project;
  EXPECT_EQ(project.Open(Folder(), L"Rec"), m7100::BadVersion);
  EXPECT_FALSE(project.IsOpen());
  EXPECT_TRUE(project.name.empty());
  EXPECT_EQ(ReadFileBytes(File("header")), bytes);  // not taken for damage

  // An older recording is a single file instead of a folder. The explicit length 4 is needed
  // because the literal contains zero bytes, at which a plain C string would end.
  WriteFileBytes(temp.File("Old"), std::string("\x03\0\0\0", 4) + std::string(1020, '\0'));
  EXPECT_EQ(project.Open(Folder(), L"Old"), m7100::BadVersionConvertable);
  EXPECT_EQ(project.Open(Folder(), L"Missing"), m7100::FileDescriptor);
  fs::create_directories(temp.File("Empty"));
  EXPECT_EQ(project.Open(Folder(), L"Empty"), m7100::FileDescriptor);
}

TEST_F(RecorderProjectTest, CopyingOntoAnExistingNameChangesNothing) {
  MakeRecording(2, false, true);
  ASSERT_EQ(CreateRecorderProject(Folder(), L"Other"), m7100::NoError);
  const std::string otherHeader = ReadFileBytes(temp.File("Other/header"));
  // The new name comes first and the source last. A taken name is refused before the target's
  // header is touched.
  EXPECT_EQ(CreateRecorderProjectFrom(Folder(), L"Other", L"Rec"), m7100::ItemExists);
  EXPECT_EQ(ReadFileBytes(temp.File("Other/header")), otherHeader);
  EXPECT_TRUE(fs::exists(File("data")));

  ASSERT_EQ(CreateRecorderProjectFrom(Folder(), L"Copy", L"Rec"), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(temp.File("Copy/header")), ReadFileBytes(File("header")));
  // A copy takes over the settings, not the recorded data.
  EXPECT_FALSE(fs::exists(temp.File("Copy/data")));
  EXPECT_FALSE(fs::exists(temp.File("Copy/tail")));
}

TEST_F(RecorderProjectTest, ClearKeepsTheHeaderAndItsBackupDeleteTakesAll) {
  MakeRecording(1, false, false);
  WriteFileBytes(File("notices.txt"), "{}");
  // Clearing must remove a subfolder as well as plain files.
  fs::create_directories(File("sub"));
  ASSERT_TRUE(fs::exists(File("header.backup")));  // StartRecording saved the header again
  EXPECT_TRUE(RecorderHasData(Folder(), L"Rec"));
  EXPECT_TRUE(RecorderHasNotices(Folder(), L"Rec"));
  ASSERT_EQ(ClearRecorderProject(Folder(), L"Rec"), m7100::NoError);
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(temp.File("Rec"))) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"header", "header.backup"}));
  EXPECT_FALSE(RecorderHasData(Folder(), L"Rec"));
  EXPECT_FALSE(RecorderHasNotices(Folder(), L"Rec"));
  EXPECT_EQ(MakeNoticesTxtPath(L"a/Rec"), L"a/Rec/notices.txt");

  ASSERT_EQ(DeleteRecorderProject(Folder(), L"Rec"), m7100::NoError);
  EXPECT_FALSE(fs::exists(temp.File("Rec")));
  // Deleting also has to work for a recording that is one file and not a folder.
  WriteFileBytes(temp.File("OneFile"), "old recording");
  EXPECT_EQ(DeleteRecorderProject(Folder(), L"OneFile"), m7100::NoError);
  EXPECT_FALSE(fs::exists(temp.File("OneFile")));
}

// ---- Recording and reading back

TEST_F(RecorderProjectTest, RecordingWritesHeaderTailAndBlocksThatReadBack) {
  MakeRecording(3, false, true);
  ProjectRecorder project;
  ASSERT_EQ(project.Open(Folder(), L"Rec"), m7100::NoError);
  const RecordingSetup& setup = project.GetHeader().recordingSetup;
  EXPECT_TRUE(FileTimeEqual(project.GetStartTime(), start));
  EXPECT_EQ(setup.biasMinutes, 60);
  // The tail names the recording's start in its first 8 reserved bytes; the board's status is zero.
  const std::uint64_t ticks = (static_cast<std::uint64_t>(start.dwHighDateTime) << 32) | start.dwLowDateTime;
  std::string startBytes;
  // Lowest byte first, like the other numbers in the files; the cast keeps the low 8 bits of each
  // shift.
  for (int i = 0; i < 8; ++i) startBytes += static_cast<char>(ticks >> (8 * i));
  EXPECT_EQ(ReadFileBytes(File("tail")),
            std::string("\x1d\0\0\0\0", 5) + startBytes + std::string(4, '\0') + std::string(12, '\0'));
  EXPECT_EQ(project.BlockCount(), 3);
  EXPECT_EQ(project.PreviewFrameCount(), 3);
  EXPECT_EQ(project.PreviewFrameBytes(), 4 * (1 + 1 + 2));
  // A block of 1024 groups holds 8192 samples per channel, which at 65536 Hz is 1,250,000 ticks or
  // an eighth of a second.
  EXPECT_EQ(project.BlockDuration(), 8192LL * 10000000 / 65536);
  EXPECT_EQ(project.Duration(), 3 * project.BlockDuration());

  ASSERT_EQ(project.OpenDataForRead(), m7100::NoError);
  // Blocks count from 0, so this is the second one, and its content proves the seek because the
  // pattern depends on the block number.
  ASSERT_TRUE(project.SeekDataBlock(1));
  std::string block(static_cast<std::size_t>(setup.BlockBytes()), '\0');
  ASSERT_EQ(project.ReadData(block.data(), static_cast<std::uint32_t>(block.size())), m7100::NoError);
  EXPECT_EQ(block, Groups(setup, 1) + BlockHead(1));
  EXPECT_TRUE(ProjectRecorder::IsValidBlockHead(reinterpret_cast<const BYTE*>(block.data()) + block.size() - 16));
  EXPECT_NE(project.ReadData(block.data(), 1u << 30), m7100::NoError);  // beyond the end

  ASSERT_EQ(project.OpenPreviewForRead(), m7100::NoError);
  ASSERT_TRUE(project.SeekPreviewFrame(2));
  float frame[4];
  ASSERT_TRUE(project.ReadPreview(frame, sizeof(frame)));
  // Index 1 is DC 2, behind the tacho value: 2.5 plus frame number 2.
  EXPECT_EQ(frame[1], 4.5f);

  // Finishing writes the tail given.
  RecorderTail tail;
  tail.stopStatus = 7;
  tail.acFlagB[3] = 1;
  tail.dcFlag[0] = 1;
  project.Finish(tail);
  ProjectRecorder again;
  ASSERT_EQ(again.Open(Folder(), L"Rec"), m7100::NoError);
  EXPECT_EQ(again.GetTail(), tail);
  const std::string tailBytes = ReadFileBytes(File("tail"));
  ASSERT_EQ(tailBytes.size(), 29u);
  EXPECT_EQ(tailBytes[4], 7);
  // The flags start at byte 17. Offset 21 is the first byte of acFlagB and 25 the first of dcFlag,
  // so each flag set above must turn up at its own place.
  EXPECT_EQ(tailBytes[21 + 3], 1);
  EXPECT_EQ(tailBytes[25], 1);
}

TEST_F(RecorderProjectTest, BlocksAreAppendedUnbufferedAndSyncedOnlyAtTheEnd) {
  ASSERT_EQ(CreateRecorderProject(Folder(), L"Rec"), m7100::NoError);
  ProjectRecorder project;
  ASSERT_EQ(project.Open(Folder(), L"Rec"), m7100::NoError);
  ASSERT_EQ(project.StartRecording(DefaultRecordingSetup(), start, 0), m7100::NoError);
  const std::string block = Groups(DefaultRecordingSetup(), 0) + BlockHead(0);
  // Counting starts after StartRecording, so the calls that save the header do not enter the
  // numbers below.
  pm::FaultScope faults;
  pm::StartCountingCalls();
  for (int b = 0; b < 3; ++b) {
    ASSERT_TRUE(project.WriteData(block.data(), static_cast<std::uint32_t>(block.size())));
    ASSERT_TRUE(project.WritePreview("abcd", 4));
  }
  // Three appends to data and three to preview. Both files grow straight away, so a crash of the
  // process loses no finished block, while the slow sync is put off to Finish.
  EXPECT_EQ(pm::CountedCalls("_write"), 6u);  // one system write per call
  EXPECT_EQ(pm::CountedCalls("_commit"), 0u);
  EXPECT_EQ(fs::file_size(File("data")), 3 * block.size());  // nothing held back
  pm::FailCall("_write", 1, 112 /* disc full */);
  // The failed append is reported to the caller, and Finish must still sync both streams and save
  // the tail.
  EXPECT_FALSE(project.WriteData(block.data(), static_cast<std::uint32_t>(block.size())));
  project.Finish(RecorderTail());
  EXPECT_EQ(pm::CountedCalls("_commit"), 2u);  // data, preview
  // The tail is saved whole: synced, renamed into place, the folder synced.
  EXPECT_EQ(pm::CountedCalls("FlushFileBuffers"), 1u);
  EXPECT_EQ(pm::CountedCalls("MoveFileExW"), 1u);
  EXPECT_GE(pm::CountedCalls("FlushPath"), 1u);
  EXPECT_FALSE(fs::exists(File("tail.tmp")));
  EXPECT_FALSE(fs::exists(File("tail.backup")));
}

TEST_F(RecorderProjectTest, DamagedTailsKeepWhatWasRead) {
  MakeRecording(1, false, false);
  struct Case {
    const char* what;
    std::string bytes;
    BYTE stopStatus;
  } cases[] = {
      {"missing", "", 0},
      {"cut after the status", std::string("\x1d\0\0\0\x05", 5), 5},
      {"length only", std::string("\x1d\0\0\0", 4), 0},
      {"longer, from a newer version", std::string("\x21\0\0\0\x06", 5) + std::string(28, '\x01'), 6},
  };
  for (const Case& c : cases) {
    fs::remove(File("tail"));
    if (!c.bytes.empty()) WriteFileBytes(File("tail"), c.bytes);
    ProjectRecorder project;
    ASSERT_EQ(project.Open(Folder(), L"Rec"), m7100::NoError) << c.what;
    EXPECT_EQ(project.GetTail().stopStatus, c.stopStatus) << c.what;
  }
}

TEST_F(RecorderProjectTest, SeamAfterARestartIsNoValidHead) {
  MakeRecording(2, false, false);
  // These blocks are appended by hand and rely on the default setup having the block size of the
  // recording; the count of 4 below would be wrong otherwise.
  const std::string seam = Groups(DefaultRecordingSetup(), 2) + BlockHead(2, true);
  const std::string after = Groups(DefaultRecordingSetup(), 3) + BlockHead(0);
  std::string data = ReadFileBytes(File("data")) + seam + after;
  WriteFileBytes(File("data"), data);
  ProjectRecorder project;
  ASSERT_EQ(project.Open(Folder(), L"Rec"), m7100::NoError);
  const std::int64_t blockBytes = project.GetHeader().recordingSetup.BlockBytes();
  ASSERT_EQ(project.BlockCount(), 4);
  std::vector<bool> valid;
  for (int b = 0; b < 4; ++b)
    valid.push_back(
        ProjectRecorder::IsValidBlockHead(reinterpret_cast<const BYTE*>(data.data()) + (b + 1) * blockBytes - 16));
  EXPECT_EQ(valid, (std::vector<bool>{true, true, false, true}));
  EXPECT_EQ(static_cast<unsigned char>(data[3 * blockBytes - 16 + 3]), 2);  // counter kept
  EXPECT_EQ(static_cast<unsigned char>(data[4 * blockBytes - 16 + 3]), 0);  // counting again
}

TEST_F(RecorderProjectTest, TimesFollowTheDataStream) {
  MakeRecording(5, false, false);
  // A block with one AC channel is 1024 groups of 25 bytes plus a 16-byte head, 25616 bytes. The
  // cut leaves 64040 bytes, two whole blocks and a half that is not counted.
  WriteFileBytes(File("data"), ReadFileBytes(File("data")).substr(0, static_cast<std::size_t>(2.5 * 25616)));
  ProjectRecorder project;
  ASSERT_EQ(project.Open(Folder(), L"Rec"), m7100::NoError);
  EXPECT_EQ(project.BlockCount(), 2);
  EXPECT_TRUE(FileTimeEqual(project.CurrentTime(), start));  // stream closed
  ASSERT_EQ(project.OpenDataForRead(), m7100::NoError);
  EXPECT_TRUE(FileTimeEqual(project.CurrentTime(), start));
  // Block 3 lies beyond the shortened file, yet the seek works and the time follows the position:
  // 3 times 1,250,000 ticks after the start.
  ASSERT_TRUE(project.SeekDataBlock(3));
  EXPECT_TRUE(FileTimeEqual(project.CurrentTime(), project.TimeOfBlock(3)));
  EXPECT_EQ(FileTimeDiff(project.TimeOfBlock(3), start), 3 * project.BlockDuration());
  EXPECT_EQ(project.DurationOfBlocks(4), 4 * project.BlockDuration());
}

TEST_F(RecorderProjectTest, PreviewFrameOfTachoDcTwoAndAcOneAndThree) {
  RecordingSetup setup;
  setup.channels.tachoOn = 1;
  setup.channels.dcOn[1] = 1;
  setup.channels.acOn[0] = 1;
  setup.channels.acOn[2] = 1;
  ProjectRecorder project;
  ASSERT_TRUE(project.SetRecordingSetup(&setup));
  // 4 bytes for the tacho, 4 for DC 2 and 8 for each of the two AC channels. Only the number of
  // channels counts, not the gap between slots 1 and 3.
  EXPECT_EQ(project.PreviewFrameBytes(), 24);
}

TEST_F(RecorderProjectTest, DataHeadFirstFindsWhereTheHeadStands) {
  const RecordingSetup& setup = DefaultRecordingSetup();
  const std::string groups = Groups(setup, 0);
  // A block that starts with bytes that look like a head but whose head is at the end.
  std::string lookalike = groups;
  const std::string fakeHead = BlockHead(9);
  // Puts a fully valid head over the first 16 sample bytes. The head at the end of the block has
  // to win, or sample data could turn the order round.
  lookalike.replace(0, 16, fakeHead);
  struct Case {
    const char* what;
    std::string data;
    bool headFirst;
  } cases[] = {
      {"head after", groups + BlockHead(0), false},
      {"head first", BlockHead(0) + groups, true},
      {"both look like heads", lookalike + BlockHead(0), false},
      {"no head", groups + std::string(16, '\0'), false},
      {"short block, head first", BlockHead(0) + groups.substr(0, 100), true},
      {"empty", "", false},
  };
  ASSERT_EQ(CreateRecorderProject(Folder(), L"Rec"), m7100::NoError);
  for (const Case& c : cases) {
    WriteFileBytes(File("data"), c.data);
    // Each case opens the project anew, since the answer depends on the data file and needs the
    // read stream; without it the result is false.
    ProjectRecorder project;
    ASSERT_EQ(project.Open(Folder(), L"Rec"), m7100::NoError);
    EXPECT_FALSE(project.DataHeadFirst()) << c.what << ": stream closed";
    ASSERT_EQ(project.OpenDataForRead(), m7100::NoError);
    EXPECT_EQ(project.DataHeadFirst(), c.headFirst) << c.what;
  }
}

TEST_F(RecorderProjectTest, ZeroGeometryDividesByNothing) {
  MakeRecording(1, false, false);
  ProjectRecorder project;
  ASSERT_EQ(project.Open(Folder(), L"Rec"), m7100::NoError);
  RecordingSetup setup = project.GetHeader().recordingSetup;
  // Set in memory after the open, because Open refuses a header like this. With no groups and no
  // head a block has 0 bytes, and with rate 0 its duration has no divisor either.
  setup.groupsPerBlock = 0;
  setup.headBytes = 0;
  setup.channels.sampleRate = 0;
  setup.channels.acOn[0] = 0;
  project.SetRecordingSetup(&setup);
  EXPECT_EQ(project.BlockCount(), 0);
  EXPECT_EQ(project.BlockDuration(), 0);
  ASSERT_EQ(project.OpenDataForRead(), m7100::NoError);
  EXPECT_TRUE(FileTimeEqual(project.CurrentTime(), project.GetStartTime()));
  EXPECT_FALSE(project.DataHeadFirst());
  double obtained = -1;
  EXPECT_EQ(project.ChangeSpeed(25.0, obtained), m7100::BadArg);  // rate 0: no spacing
  // A refused speed leaves the caller's variable as it was.
  EXPECT_EQ(obtained, -1);
}

// Damaged block geometries from a header: a block that does not hold one group beside its
// head (1-byte blocks of 2 147 483 647 groups, made from a negative head), no groups, or
// no sample rate. Such a header is refused at the open; the durations of a geometry that
// is whole but huge never wrap round.
TEST_F(RecorderProjectTest, AHeaderWhoseBlockIsNoWholeGroupIsRefusedAndDurationsNeverWrap) {
  MakeRecording(1, false, false);
  WriteFileBytes(File("data"), std::string(1000, '\x22'));
  const std::string tail = ReadFileBytes(File("tail"));
  struct Case {
    const char* what;
    std::int32_t groups, head, rate;
  } cases[] = {
      {"1-byte blocks of INT_MAX groups at 1 Hz", std::numeric_limits<std::int32_t>::max(),
       1 - std::numeric_limits<std::int32_t>::max(), 1},
      {"no groups", 0, 16, 65536},
      {"a negative head", 1024, -1, 65536},
      {"no sample rate", 1024, 16, 0},
      {"a negative sample rate", 1024, 16, -8192},
  };
  ProjectRecorder recorded;
  ASSERT_EQ(recorded.Open(Folder(), L"Rec"), m7100::NoError);
  // Taken once from the sound recording, so each case spoils a fresh copy and the spoilt values do
  // not add up.
  const RecorderHeader whole = recorded.GetHeader();
  recorded.Close();
  for (const Case& c : cases) {
    ProjectRecorder writer;
    // Setting folder and name directly lets this object save a header without opening the project
    // first, which is the way to get a geometry onto the disc that Open would refuse.
    writer.folder = Folder();
    writer.name = L"Rec";
    writer.SetHeader(&whole);
    RecordingSetup setup = whole.recordingSetup;
    // With no AC channel a group is its marker byte alone. 2,147,483,647 such groups and a head of
    // 1 - 2,147,483,647 make a block of exactly 1 byte, positive and so not caught by a test of
    // the sum alone.
    for (auto& on : setup.channels.acOn) on = 0;
    setup.groupsPerBlock = c.groups;
    setup.headBytes = c.head;
    setup.channels.sampleRate = c.rate;
    writer.SetRecordingSetup(&setup);
    ASSERT_EQ(writer.SaveHeader(), m7100::NoError) << c.what;
    const std::string header = ReadFileBytes(File("header"));
    ProjectRecorder project;
    // The file itself can be read, only its values make no sense, so this is not treated like a
    // damaged header: the backup is not tried and nothing is renamed.
    EXPECT_EQ(project.Open(Folder(), L"Rec"), m7100::CorruptedData) << c.what;
    EXPECT_FALSE(project.IsOpen()) << c.what;
    EXPECT_EQ(project.Duration(), 0) << c.what;
    // Refused, not set aside: the files stay as they are.
    EXPECT_EQ(ReadFileBytes(File("header")), header) << c.what;
    EXPECT_FALSE(fs::exists(File("header.damaged"))) << c.what;
    EXPECT_EQ(ReadFileBytes(File("tail")), tail) << c.what;
  }

  // Whole but huge: one block of 2 147 483 647 groups at 1 Hz lasts about 5.4 years.
  ProjectRecorder writer;
  RecordingSetup setup = DefaultRecordingSetup();
  setup.groupsPerBlock = std::numeric_limits<std::int32_t>::max();
  setup.channels.sampleRate = 1;
  writer.folder = Folder();
  writer.name = L"Rec";
  writer.SetRecordingSetup(&setup);
  ASSERT_EQ(writer.SaveHeader(), m7100::NoError);
  ProjectRecorder project;
  ASSERT_EQ(project.Open(Folder(), L"Rec"), m7100::NoError);
  const std::int64_t block = project.BlockDuration();
  // One block is about 1.7e17 ticks. Three still fit into 64 bits, whose limit is about 9.2e18,
  // but 1000 do not and must stop at the limit, in the negative direction as well.
  EXPECT_EQ(block, 8LL * std::numeric_limits<std::int32_t>::max() * 10000000);
  EXPECT_EQ(project.DurationOfBlocks(3), 3 * block);
  EXPECT_EQ(project.DurationOfBlocks(1000), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(project.DurationOfBlocks(-1000), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(project.BlockCount(), 0);  // 1000 bytes are not one block
}

TEST_F(RecorderProjectTest, StreamsNeedAnOpenProject) {
  ProjectRecorder project;
  // Starts with a value so that the test can see it being cleared when no path can be given.
  std::wstring path = L"x";
  EXPECT_FALSE(project.GetDataPath(path));
  EXPECT_TRUE(path.empty());
  EXPECT_EQ(project.OpenDataForRead(), m7100::Unknown);
  EXPECT_EQ(project.OpenPreviewForRead(), m7100::Unknown);
  EXPECT_EQ(project.StartRecording(DefaultRecordingSetup()), m7100::Unknown);
  EXPECT_FALSE(project.WriteData("x", 1));
  // Saving has a code of its own for a project without folder and name, unlike the streams above.
  EXPECT_EQ(project.SaveHeader(), m7100::FileNotSpecified);
  EXPECT_EQ(project.BlockCount(), 0);
}

// ---- Speed change

class RecorderSpeedTest : public RecorderProjectTest {
 protected:
  // The marker byte of every group, block by block, in the data as they stand.
  std::vector<std::vector<BYTE>> Markers(bool headFirst, int channelsOn = 1) {
    const std::string data = ReadFileBytes(File("data"));
    const std::size_t groupBytes = 24 * channelsOn + 1;
    const std::size_t blockBytes = groupBytes * 1024 + 16;
    std::vector<std::vector<BYTE>> markers;
    // Counts whole blocks only. Within a block the marker is the last byte of its group, and a
    // head in front shifts each group by 16 bytes.
    for (std::size_t b = 0; (b + 1) * blockBytes <= data.size(); ++b) {
      markers.emplace_back();
      for (std::size_t g = 0; g < 1024; ++g)
        markers.back().push_back(
            static_cast<BYTE>(data[b * blockBytes + (headFirst ? 16 : 0) + g * groupBytes + groupBytes - 1]));
    }
    return markers;
  }

  // The data with every marker byte blanked: what a speed change must leave alone.
  std::string WithoutMarkers(bool headFirst, int channelsOn = 1) {
    std::string data = ReadFileBytes(File("data"));
    const std::size_t groupBytes = 24 * channelsOn + 1;
    const std::size_t blockBytes = groupBytes * 1024 + 16;
    // Uses the same offsets as Markers; the two must be changed together, or a stray write would
    // be blanked here and missed.
    for (std::size_t b = 0; (b + 1) * blockBytes <= data.size(); ++b)
      for (std::size_t g = 0; g < 1024; ++g)
        data[b * blockBytes + (headFirst ? 16 : 0) + g * groupBytes + groupBytes - 1] = 0;
    return data;
  }
};

TEST_F(RecorderSpeedTest, OnePulsePerBlockWithTheHeadAfterOrFirst) {
  for (bool headFirst : {false, true}) {
    SCOPED_TRACE(headFirst ? "head first" : "head after");
    fs::remove_all(temp.File("Rec"));
    MakeRecording(2, headFirst, false);
    // Taken before the change. As only marker bytes are blanked, a changed sample or head byte
    // would show in the comparison afterwards.
    const std::string untouched = WithoutMarkers(headFirst);
    ProjectRecorder project;
    ASSERT_EQ(project.Open(Folder(), L"Rec"), m7100::NoError);
    double obtained = 0;
    ASSERT_EQ(project.ChangeSpeed(8.0, obtained), m7100::NoError);  // period 8192
    EXPECT_EQ(obtained, 8.0);
    project.Close();
    // 65536 / 8 gives 8192 samples, exactly one block, so the pulse falls on the first sample of
    // each. The zeros matter too: the old 0xFF marks must be cleared where no pulse falls.
    std::vector<BYTE> expected(1024, 0);
    expected[0] = 1;
    EXPECT_EQ(Markers(headFirst), (std::vector<std::vector<BYTE>>{expected, expected}));
    EXPECT_EQ(WithoutMarkers(headFirst), untouched);
  }
}

TEST_F(RecorderSpeedTest, TwentyFiveHertzAtFullRate) {
  MakeRecording(2, false, true, 0, 2);
  ProjectRecorder project;
  ASSERT_EQ(project.Open(Folder(), L"Rec"), m7100::NoError);
  double obtained = 0;
  ASSERT_EQ(project.ChangeSpeed(25.0, obtained), m7100::NoError);
  EXPECT_NEAR(obtained, 25.0042, 1e-4);
  // 65536 / 25 is 2621.44 and the spacing is a whole number of samples, so 2621 is used and the
  // frequency reported back is the one really reached.
  EXPECT_EQ(obtained, 65536.0 / 2621);
  project.Close();
  const auto markers = Markers(false, 2);
  EXPECT_EQ(markers[0][0], 1);
  // 2621 = 327 * 8 + 5, so the pulse is bit 5 of group 327, with the lowest bit standing for the
  // first sample of a group.
  EXPECT_EQ(markers[0][327], 1 << 5);  // the second pulse at sample 2621
  // Every pulse at k * 2621 samples, counted over both blocks.
  std::vector<BYTE> expected(2048, 0);
  // The count must not start again at the second block. The fifth pulse, sample 10484, belongs in
  // group 1310, which is group 286 of block 1, at bit 4.
  for (int sample = 0; sample < 2 * 8192; sample += 2621) expected[sample / 8] |= static_cast<BYTE>(1 << (sample % 8));
  std::vector<BYTE> all(markers[0]);
  all.insert(all.end(), markers[1].begin(), markers[1].end());
  EXPECT_EQ(all, expected);

  // With the tacho on, every preview frame starts with the obtained frequency.
  const std::string preview = ReadFileBytes(File("preview"));
  // With two AC channels a frame has 4 + 4 + 2 * 8 = 24 bytes. Offset 20 is the high value of the
  // second one, recorded as 3 + 1.
  ASSERT_EQ(preview.size(), 2u * 24);
  for (int f = 0; f < 2; ++f) {
    EXPECT_EQ(FloatAt(preview, f * 24), static_cast<float>(obtained));
    EXPECT_EQ(FloatAt(preview, f * 24 + 4), 2.5f + f);  // the rest unchanged
    EXPECT_EQ(FloatAt(preview, f * 24 + 20), 4.0f);
  }
}

TEST_F(RecorderSpeedTest, ShortPeriodsPutSeveralPulsesIntoAGroup) {
  MakeRecording(1, false, false);
  ProjectRecorder project;
  ASSERT_EQ(project.Open(Folder(), L"Rec"), m7100::NoError);
  double obtained = 0;
  // Asking for 65536 / 3 makes the spacing come out at 3 samples, which does not divide the 8 of a
  // group, so the pattern shifts from group to group.
  ASSERT_EQ(project.ChangeSpeed(65536.0 / 3, obtained), m7100::NoError);  // period 3
  project.Close();
  const auto markers = Markers(false);
  // Pulses at 0, 3, 6 | 9, 12, 15 | 18, 21 ...
  EXPECT_EQ(markers[0][0], 0b01001001);
  EXPECT_EQ(markers[0][1], 0b10010010);
  EXPECT_EQ(markers[0][2], 0b00100100);
}

TEST_F(RecorderSpeedTest, TachoOffLeavesThePreview) {
  MakeRecording(2, false, false);
  // Without a tacho the first float of a frame is the DC value, which a speed change would spoil
  // if it wrote there regardless.
  const std::string preview = ReadFileBytes(File("preview"));
  ProjectRecorder project;
  ASSERT_EQ(project.Open(Folder(), L"Rec"), m7100::NoError);
  double obtained = 0;
  ASSERT_EQ(project.ChangeSpeed(10.0, obtained), m7100::NoError);
  project.Close();
  EXPECT_EQ(ReadFileBytes(File("preview")), preview);
}

// A cut recording (Open accepts data that run past the last whole block) is refused before
// any mark is written: the user is told of an error and the marks stay as recorded.
TEST_F(RecorderSpeedTest, DataPastTheLastWholeBlockAreRefusedWithTheMarksUntouched) {
  // One stray byte must be enough for a refusal, not only a large remainder.
  for (std::size_t extra : {std::size_t{1}, std::size_t{1000}}) {
    SCOPED_TRACE(extra);
    fs::remove_all(temp.File("Rec"));
    MakeRecording(2, false, true, extra);
    const std::string data = ReadFileBytes(File("data"));
    const std::string preview = ReadFileBytes(File("preview"));
    ProjectRecorder project;
    ASSERT_EQ(project.Open(Folder(), L"Rec"), m7100::NoError);
    double obtained = 0;
    const m7100::Ret result = project.ChangeSpeed(8.0, obtained);
    // Either code will do; what counts is that the data and preview are byte for byte the same
    // afterwards.
    EXPECT_TRUE(result == m7100::ValidityError || result == m7100::Unknown) << result;
    project.Close();
    EXPECT_TRUE(ReadFileBytes(File("data")) == data) << "the marks were rewritten";
    EXPECT_TRUE(ReadFileBytes(File("preview")) == preview);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp.File("Rec"))) names.insert(entry.path().filename().string());
    // No working file of the change may stay behind either. The backup is there because
    // StartRecording saves the header a second time.
    EXPECT_EQ(names, (std::set<std::string>{"header", "header.backup", "data", "preview", "tail"}));
  }
}

// Killed at each file call, the change leaves the recording's data and preview both as
// they were or both changed, as the next open finds them, and nothing of it beside them.
TEST_F(RecorderSpeedTest, AChangeKilledAtEachCallLeavesDataAndPreviewBothOldOrBothNew) {
  MakeRecording(3, false, true, 0, 2);
  const std::string oldData = ReadFileBytes(File("data"));
  const std::string oldPreview = ReadFileBytes(File("preview"));
  {
    // An undisturbed change supplies the bytes that count as new. The block closes the project
    // before they are read.
    ProjectRecorder project;
    ASSERT_EQ(project.Open(Folder(), L"Rec"), m7100::NoError);
    double obtained = 0;
    ASSERT_EQ(project.ChangeSpeed(25.0, obtained), m7100::NoError);
  }
  const std::string newData = ReadFileBytes(File("data"));
  const std::string newPreview = ReadFileBytes(File("preview"));
  // If old and new were equal, each killed run would pass without showing anything.
  ASSERT_NE(newData, oldData);
  ASSERT_NE(newPreview, oldPreview);
  const fs::path record = temp.File("Rec");
  pm::test::TempDir runs(pm::test::TempDir::Place::Memory);
  const unsigned kills = pm::test::KillAtEachCall(
      runs.path(),
      [&](const std::string& root) {
        // Builds the same starting state for each run in a folder of its own. The header's backup
        // is not copied, which is why the names checked at the end lack it.
        fs::create_directories(root + "/Rec");
        for (const char* name : {"header", "tail"}) fs::copy_file(record / name, root + "/Rec/" + name);
        WriteFileBytes(root + "/Rec/data", oldData);
        WriteFileBytes(root + "/Rec/preview", oldPreview);
      },
      [](const std::string& root) {
        ProjectRecorder project;
        double obtained = 0;
        return project.Open(pm::Utf8ToWide(root), L"Rec") == m7100::NoError &&
               project.ChangeSpeed(25.0, obtained) == m7100::NoError;
      },
      [&](const pm::test::KillRun& run) {
        ProjectRecorder project;
        // Opening comes first, since it is the open that settles a half-done change; the files are
        // compared only after that and after closing.
        ASSERT_EQ(project.Open(pm::Utf8ToWide(run.root), L"Rec"), m7100::NoError) << "killed at " << run.killedAt;
        project.Close();
        const std::string data = ReadFileBytes(run.root + "/Rec/data");
        const std::string preview = ReadFileBytes(run.root + "/Rec/preview");
        // Both files are judged together: new data beside an old preview would give marks and
        // tacho values of different speeds.
        const bool isOld = data == oldData && preview == oldPreview;
        const bool isNew = data == newData && preview == newPreview;
        EXPECT_TRUE(isOld || isNew) << "killed at " << run.killedAt << ": data "
                                    << (data == oldData ? "old" : data == newData ? "new" : "mixed") << ", preview "
                                    << (preview == oldPreview ? "old" : preview == newPreview ? "new" : "mixed");
        // The run with number 0 has to end in the new state, while the killed ones may end in
        // either.
        if (run.killedAt == 0) {
          EXPECT_TRUE(isNew);
        }
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(run.root + "/Rec"))
          names.insert(entry.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"header", "data", "preview", "tail"})) << "killed at " << run.killedAt;
      });
  // Guards against a run in which hardly any file call was hit and the checks above therefore
  // proved little.
  EXPECT_GE(kills, 10u);
}

TEST_F(RecorderSpeedTest, DataThatDoNotFitTheHeaderFail) {
  struct Case {
    const char* what;
    std::size_t dataBytes;   // cut to this size; 0 keeps the two blocks
    std::int32_t headBytes;  // as the header claims
    std::vector<m7100::Ret> results;
  } cases[] = {
      {"less than a block", 100, 16, {m7100::Unknown}},
      {"nothing past the first marker", 20, 16, {m7100::ValidityError}},
      {"a head of another size", 0, 8, {m7100::ValidityError, m7100::Unknown}},
      {"one byte short", 2 * 25616 - 1, 16, {m7100::ValidityError}},
  };
  for (const Case& c : cases) {
    fs::remove_all(temp.File("Rec"));
    MakeRecording(2, false, false);
    if (c.dataBytes != 0) WriteFileBytes(File("data"), ReadFileBytes(File("data")).substr(0, c.dataBytes));
    ProjectRecorder project;
    ASSERT_EQ(project.Open(Folder(), L"Rec"), m7100::NoError);
    RecordingSetup setup = project.GetHeader().recordingSetup;
    // Changed in memory only, after a successful open, so the data on disc no longer match the
    // block size: 25608 bytes are claimed for blocks of 25616.
    setup.headBytes = c.headBytes;
    project.SetRecordingSetup(&setup);
    double obtained = 0;
    const m7100::Ret result = project.ChangeSpeed(8.0, obtained);
    EXPECT_NE(std::find(c.results.begin(), c.results.end(), result), c.results.end()) << c.what << ": " << result;
  }
}

TEST_F(RecorderSpeedTest, FrequenciesWithoutAUsableSpacingTouchNothing) {
  MakeRecording(2, false, true);
  const std::string data = ReadFileBytes(File("data"));
  const std::string preview = ReadFileBytes(File("preview"));
  ProjectRecorder project;
  ASSERT_EQ(project.Open(Folder(), L"Rec"), m7100::NoError);
  // 2.5 times the sample rate gives a spacing of 0.4 samples and infinity gives 0, both less than
  // one sample, while 1e-9 Hz asks for about 6.5e13 samples. NaN is on the list because ordered
  // comparisons with it are false, so a plain test for values up to 0 would let it through.
  for (double frequency : {0.0, -25.0, std::nan(""), 2.5 * 65536, std::numeric_limits<double>::infinity(), 1e-9}) {
    double obtained = -1;
    EXPECT_EQ(project.ChangeSpeed(frequency, obtained), m7100::BadArg) << frequency;
    EXPECT_EQ(obtained, -1);
  }
  // Closes the stream first, so the files are compared as they finally stand on disc.
  project.Close();
  EXPECT_EQ(ReadFileBytes(File("data")), data);
  EXPECT_EQ(ReadFileBytes(File("preview")), preview);
}

}  // namespace
