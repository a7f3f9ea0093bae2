/*
 * Checks which recordings a RecordPlaylist picks from a folder, the order in which it steps
 * through them, and how a stop acts on the stepping. The fixture writes real recorder projects
 * into a temporary folder, and a step is checked by the source name it leaves on the shared
 * Instrument. That instrument is global, so the fixture puts a fresh one in place before a test
 * and the old one back afterwards.
 */
#include "boards/RecordPlaylist.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "BoardTestHelpers.h"
#include "boards/Instrument.h"
#include "common/TempDir.h"
#include "projects/ProjectRecorder.h"

namespace {

using Names = std::vector<std::wstring>;

class RecordPlaylistTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pm::test::WorkLayout();
    GetInstrument() = Instrument();
    GetInstrument().InitCnt(1, 1);
  }
  void TearDown() override { GetInstrument() = saved_; }

  // A recording of one block, or of none.
  void MakeRecording(const std::wstring& name, bool withData) {
    ASSERT_EQ(CreateRecorderProject(dir_.wpath(), name), m7100::NoError);
    if (!withData) return;
    m7100::ProjectRecorder project;
    ASSERT_EQ(project.Open(dir_.wpath(), name), m7100::NoError);
    const RecordingSetup setup = pm::test::MakeStream(1);
    ASSERT_EQ(project.StartRecording(setup, FILETIME{}, 60), m7100::NoError);
    const std::vector<BYTE> frame = pm::test::MakeFrame(setup);
    ASSERT_TRUE(project.WriteData(frame.data(), static_cast<std::uint32_t>(frame.size())));
    project.Finish(RecorderTail());
  }

  pm::test::TempDir dir_;

 private:
  // Copied while the fixture is constructed, which is before SetUp replaces the instrument.
  const Instrument saved_ = GetInstrument();
};

// The recording without a block, the plain file and the folder without a header are left out.
// b_second comes before B_upper because s sorts before u once case is ignored.
TEST_F(RecordPlaylistTest, OnlyRecordingsWithDataInNameOrder) {
  MakeRecording(L"b_second", true);
  MakeRecording(L"a_first", true);
  MakeRecording(L"c_empty", false);
  pm::test::WriteFileBytes(dir_.File("d_one_file"), "old one-file recording");
  ::mkdir(dir_.File("e_no_header").c_str(), 0755);
  MakeRecording(L"B_upper", true);
  MakeRecording(L"A_first", true);

  // As texts are sorted everywhere: without regard to case, and upper case first where only case differs.
  RecordPlaylist playlist(dir_.wpath());
  EXPECT_EQ(playlist.GetFiles(), (Names{L"A_first", L"a_first", L"b_second", L"B_upper"}));
  for (const std::wstring& name : playlist.GetFiles()) {
    ASSERT_TRUE(playlist.Next());
    EXPECT_EQ(GetInstrument().GetSourceName(), CString(name.c_str()));
  }
  EXPECT_FALSE(playlist.Next());
  EXPECT_FALSE(playlist.Next());
}

TEST_F(RecordPlaylistTest, StopEndsTheNextStepOnce) {
  MakeRecording(L"one", true);
  MakeRecording(L"two", true);
  RecordPlaylist playlist(dir_.wpath());
  ASSERT_TRUE(playlist.Next());
  playlist.Stop();
  EXPECT_FALSE(playlist.Next());
  ASSERT_TRUE(playlist.Next());  // the stop was used up; the list goes on
  EXPECT_EQ(GetInstrument().GetSourceName(), CString(L"two"));
  EXPECT_FALSE(playlist.Next());

  // A folder that does not exist gives an empty list, and the first step already reports the end.
  RecordPlaylist empty(dir_.wpath() + L"/missing");
  EXPECT_TRUE(empty.GetFiles().empty());
  EXPECT_FALSE(empty.Next());
}

}  // namespace
