/*
 * Runs copy jobs on real folders in temporary directories and checks what lands on disk, which
 * questions the job asks and how its progress counts. Answering plays the user: it starts the job,
 * waits for a question, records it and feeds back the next scripted answer until the worker ends.
 * Two tests repeat a copy that is killed at successive calls and then list the folder with repair,
 * as a new start would. The last test leaves Answering out, because it has to cancel from outside
 * while HeldCopy keeps an item waiting.
 */
#include "projects/CopyTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/KillAtEachCall.h"
#include "common/TempDir.h"
#include "core/fs/FileOps.h"
#include "core/FileTreeFixture.h"
#include "core/log/Ret.h"
#include "platform/base/Clock.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMessages.h"

using pm::test::ReadFileBytes;
using pm::test::TempDir;
using pm::test::WriteFileBytes;

namespace {

// A question as it stood before its answer was given; the tests compare the wording and the button
// mask literally.
struct Question {
  std::wstring text;
  int buttons = 0;
};

// Runs the job on its worker and answers each question with the next answer of the
// list (a rename answer carries its new name); the questions are kept.
class Answering {
 public:
  // bits is one of the Processor button values; name is used only when bits is kRename.
  struct Answer {
    int bits;
    std::wstring name;
  };

  // Blocks until the job has ended and returns the questions in the order asked. When the scripted
  // answers run out, each further question gets Cancel, so an unexpected question shows up in the
  // returned list instead of leaving the worker waiting for ever.
  std::vector<Question> Run(fstask::Copy& job, const std::vector<Answer>& answers) {
    // The notify count tells a new question from the one just answered, which the worker
    // may replace by its next question before this thread looks again.
    std::atomic<std::size_t> notified{0};
    // The count is atomic because the job raises it while this thread is polling it.
    job.SetNotify([&notified] { ++notified; });
    std::vector<Question> asked;
    EXPECT_TRUE(job.Start());
    std::size_t next = 0;
    while (job.IsRunning()) {
      // A question is taken only when both signs agree. After the first answer notified and
      // asked.size() are both 1, so the loop waits until the count reaches 2, even if the answered
      // question still looks pending.
      if (notified.load() == asked.size() || !job.IsQuestionPending()) {
        std::this_thread::yield();
        continue;
      }
      // Text and buttons are read before SetAnswer, since the job may move on to its next question
      // as soon as it has the answer.
      asked.push_back({job.GetQuestionText().str(), job.GetButtons()});
      const Answer answer = next < answers.size() ? answers[next++] : Answer{Processor::kCancel, L""};
      // The new name has to be in place before the bits are set, because the worker may act on the
      // rename at once.
      if (answer.bits == Processor::kRename) job.SetAnswerText(answer.name.c_str());
      job.SetAnswer(answer.bits);
    }
    return asked;
  }
};

// Gives each test its own temporary folder, with sources under src and targets under dst, and puts
// a manual clock in force while the test runs.
class CopyTaskTest : public ::testing::Test {
 protected:
  // The tests compare question texts such as "a exists", so the text tables are bound before a job
  // can word a question.
  void SetUp() override {
    g_TextsCommon.BindTexts();
    g_TextsMessages.BindTexts();
  }
  pm::ManualClock clock_;
  // Declared after clock_, which it is built from: members are constructed in this order and
  // destroyed in reverse, so the scope ends while the clock still exists.
  pm::ClockScope scope_{clock_};
  TempDir dir_;
  std::string Source(const std::string& name) { return dir_.File("src/" + name); }
  std::string Target(const std::string& name) { return dir_.File("dst/" + name); }
  // Called by the tests that use Source and Target; those that build a TempDir of their own do
  // without it.
  void SetUpFolders() {
    std::filesystem::create_directories(dir_.File("src"));
    std::filesystem::create_directories(dir_.File("dst"));
  }
  // Turns each byte into one wide character, which holds for ASCII paths; the crash tests convert
  // theirs with Utf8ToWide.
  static std::wstring W(const std::string& path) { return std::wstring(path.begin(), path.end()); }
};

}  // namespace

TEST_F(CopyTaskTest, AnExistingTargetIsReplacedSkippedOrAskedByTheOptions) {
  struct Case {
    bool skip;
    bool overwrite;
    const char* result;
    // Overwrite wins when both flags are set: {true, true} ends with "new" and no question. Skip
    // alone keeps "old". Only {false, false} asks, and the Rewrite answer then gives "new" as
    // well.
    std::size_t questions;
  } cases[] = {{false, true, "new", 0}, {true, true, "new", 0}, {true, false, "old", 0}, {false, false, "new", 1}};
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("dst"));
    WriteFileBytes(dir.File("a"), "new");
    WriteFileBytes(dir.File("dst/a"), "old");
    fstask::Copy job(false, c.skip, c.overwrite, {{dir.WFile(L"a"), dir.WFile(L"dst/a")}});
    // The Rewrite answer is offered in all four cases but is used only if the job asks, so the
    // number of questions shows whether the flags decided alone.
    const auto asked = Answering().Run(job, {{Processor::kRewrite, L""}});
    EXPECT_EQ(ReadFileBytes(dir.File("dst/a")), c.result) << c.skip << c.overwrite;
    ASSERT_EQ(asked.size(), c.questions) << c.skip << c.overwrite;
    if (!asked.empty()) {
      EXPECT_EQ(asked[0].text, L"a exists");
      EXPECT_EQ(asked[0].buttons, 0x3801);
    }
    std::int64_t done = 0;
    std::int64_t total = 0;
    job.GetProgress(done, total);
    // The source "new" is 3 bytes long. In the skip case nothing is written, yet done still
    // reaches 3, so the progress does not stop short of its total.
    EXPECT_EQ(total, 3);
    EXPECT_EQ(done, 3) << "a copied or skipped item counts whole";
  }
}

// Rewrite replaces the target only with a whole copy: a copy that fails half-way (the
// source's volume pulled out) leaves the old file or folder as it was, and nothing beside
// it; the next Rewrite replaces it.
TEST_F(CopyTaskTest, ARewriteWhoseCopyFailsKeepsTheOldTarget) {
  using pm::test::Tree;
  // Each tree has a file the other lacks ("keep" and "g") and both have sub/f with different text,
  // so a merged or half-replaced folder equals neither of them.
  const Tree oldTree{{"keep", "old"}, {"sub/", ""}, {"sub/f", "old f"}};
  const Tree newTree{{"sub/", ""}, {"sub/f", "new f"}, {"g", "new g"}};
  struct Case {
    const char* what;
    bool folder;
  };
  for (const Case& c : {Case{"file", false}, Case{"folder", true}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::filesystem::create_directories(dir.File("dst"));
    if (c.folder) {
      pm::test::MakeTree(dir.File("a"), newTree);
      pm::test::MakeTree(dir.File("dst/a"), oldTree);
    } else {
      WriteFileBytes(dir.File("a"), "new");
      WriteFileBytes(dir.File("dst/a"), "old");
    }
    // Taken of the whole dst folder and not just of a, so that a temporary copy left beside the
    // target shows up in the comparison too.
    const Tree before = pm::test::ReadTree(dir.File("dst"));
    {
      fstask::Copy job(false, false, false, {{dir.WFile(L"a"), dir.WFile(L"dst/a")}});
      // Ends with this block, so the injected failure cannot reach the second job below.
      pm::FaultScope faults;
      pm::FailCall("CopyFileData", 1, ERROR_NOT_READY, 10);
      // The first answer settles that the target exists. The copy then breaks in its data transfer
      // and the second question reports that; Skip passes over the only item and the job ends.
      const auto asked = Answering().Run(job, {{Processor::kRewrite, L""}, {Processor::kSkip, L""}});
      ASSERT_EQ(asked.size(), 2u);
      EXPECT_EQ(asked[0].text, L"a exists");
      EXPECT_EQ(asked[1].text, std::wstring(L"Cannot copy item (a)\n") + GetRetText(m7100::Write).str());
      EXPECT_EQ(asked[1].buttons, Processor::kCancel | Processor::kSkip);
    }
    EXPECT_EQ(pm::test::ReadTree(dir.File("dst")), before);

    // The same copy with the overwrite flag must succeed without a question, which also shows that
    // the failed attempt left nothing in its way.
    fstask::Copy again(false, false, true, {{dir.WFile(L"a"), dir.WFile(L"dst/a")}});
    EXPECT_TRUE(Answering().Run(again, {}).empty());
    if (c.folder) {
      EXPECT_EQ(pm::test::ReadTree(dir.File("dst/a")), newTree);
    } else {
      EXPECT_EQ(ReadFileBytes(dir.File("dst/a")), "new");
    }
    // The target itself is one entry. For the folder its contents add the 3 entries of newTree, so
    // 4 are expected; for the file just 1.
    EXPECT_EQ(pm::test::ReadTree(dir.File("dst")).size(), c.folder ? 1 + newTree.size() : 1u) << "nothing beside";
  }
}

// The job's replace of a file by a safe copy handles the ".err" companion that an
// interrupted delete set aside (a whole old file; under the name there may be a part):
// it must not outlive the replace, or the next repair listing puts it back over the new
// copy. Killed at each call, the next start finds the old content or the new one.
TEST_F(CopyTaskTest, AReplacedFileLeavesNoSetAsideOldCopyToComeBack) {
  using pm::test::Tree;
  // Differs in length from both the old text and the part under the target name, so neither can
  // pass for a finished copy.
  const std::string fresh = "the new job, longer than any old one";
  // Reports success only if the target holds the whole new text. The overwrite flag is set, so the
  // existing part of a file raises no question.
  const auto copy = [](const std::string& root) {
    fstask::Copy job(false, false, true, {{pm::Utf8ToWide(root + "/job.bal"), pm::Utf8ToWide(root + "/dst/job.bal")}});
    Answering().Run(job, {});
    return ReadFileBytes(root + "/dst/job.bal") == "the new job, longer than any old one";
  };
  TempDir runs(TempDir::Place::Memory);
  // The callbacks build the starting files, run the copy and check what a later start finds.
  // killedAt is 0 for the run that was allowed to finish.
  const unsigned kills = pm::test::KillAtEachCall(
      runs.path(),
      [&](const std::string& root) {
        // The state after an interrupted replace: "the ne" is only the beginning of the new text,
        // while the ".err" file holds the whole old one.
        pm::test::MakeTree(root, {{"job.bal", fresh}, {"dst/job.bal", "the ne"}, {"dst/job.bal.err", "the old job"}});
      },
      copy,
      [&](const pm::test::KillRun& run) {
        const std::string where = run.killedAt ? "killed before call " + std::to_string(run.killedAt) : "completed";
        std::vector<WIN32_FIND_DATAW> listing;
        // Called for its repair as well as its listing: it may put the set-aside file back under
        // its name, so the target is read only afterwards.
        ASSERT_EQ(ListFolderRepair(listing, pm::Utf8ToWide(run.root + "/dst"), L"*"), m7100::NoError) << where;
        const std::string target = ReadFileBytes(run.root + "/dst/job.bal");
        if (run.killedAt == 0) {
          EXPECT_EQ(target, fresh) << where;
        } else {
          // The part "the ne" is not accepted: after the repair the name must hold a whole file,
          // old or new.
          EXPECT_TRUE(target == "the old job" || target == fresh) << where << ": \"" << target << "\"";
        }
        // Holds for killed runs too, because the listing has by then either put the companion back
        // or removed it.
        EXPECT_FALSE(std::filesystem::exists(run.root + "/dst/job.bal.err")) << where;
      });
  // A lower bound, so the test cannot pass just because hardly any call was found to kill at.
  EXPECT_GE(kills, 4u);
}

// A copy to a free name beside an old "<name>.err" file (a whole old target that an
// interrupted delete set aside) keeps the copy just made: the old file never comes back
// over it, now or at the next repair listing. Killed at each call, the next start finds
// the old content or the new one; a user's folder of that name stays untouched.
TEST_F(CopyTaskTest, ACopyToAFreeNameBesideASetAsideOldFileKeepsTheNewCopy) {
  const std::string fresh = "the new job, longer than any old one";
  const auto copy = [](const std::string& root) {
    fstask::Copy job(false, false, false, {{pm::Utf8ToWide(root + "/job.bal"), pm::Utf8ToWide(root + "/dst/job.bal")}});
    // With both flags off, an existing target would raise a question. None may come here: the
    // ".err" file must not count as the target existing.
    const bool asked = !Answering().Run(job, {}).empty();
    return !asked && ReadFileBytes(root + "/dst/job.bal") == "the new job, longer than any old one";
  };
  TempDir runs(TempDir::Place::Memory);
  const unsigned kills = pm::test::KillAtEachCall(
      runs.path(),
      [&](const std::string& root) {
        // Only the companion exists in dst; the name job.bal itself is free.
        pm::test::MakeTree(root, {{"job.bal", fresh}, {"dst/", ""}, {"dst/job.bal.err", "the old job"}});
      },
      copy,
      [&](const pm::test::KillRun& run) {
        const std::string where = run.killedAt ? "killed before call " + std::to_string(run.killedAt) : "completed";
        const std::string target = run.root + "/dst/job.bal";
        // The finished run is checked before the listing as well: the companion must be gone
        // through the copy itself, not only through the later repair.
        if (run.killedAt == 0) {
          EXPECT_EQ(ReadFileBytes(target), fresh) << where;
          EXPECT_FALSE(std::filesystem::exists(target + ".err")) << where;
        }
        std::vector<WIN32_FIND_DATAW> listing;
        ASSERT_EQ(ListFolderRepair(listing, pm::Utf8ToWide(run.root + "/dst"), L"*"), m7100::NoError) << where;
        const std::string repaired = ReadFileBytes(target);
        if (run.killedAt == 0) {
          EXPECT_EQ(repaired, fresh) << where << ": the repair listing put the old file back";
        } else {
          // The old text may appear here although the name was free at the start, because the
          // listing restores the companion when the copy did not get far enough.
          EXPECT_TRUE(repaired == "the old job" || repaired == fresh) << where << ": \"" << repaired << "\"";
        }
        EXPECT_FALSE(std::filesystem::exists(target + ".err")) << where;
      });
  EXPECT_GE(kills, 4u);

  SetUpFolders();
  WriteFileBytes(Source("job.bal"), fresh);
  // A folder now bears the companion's name. It cannot be a file set aside by a delete, so the job
  // has to leave it and its contents alone.
  std::filesystem::create_directories(Target("job.bal.err"));
  WriteFileBytes(Target("job.bal.err/photo.jpg"), "the user's");
  fstask::Copy job(false, false, false, {{W(Source("job.bal")), W(Target("job.bal"))}});
  EXPECT_TRUE(Answering().Run(job, {}).empty());
  EXPECT_EQ(ReadFileBytes(Target("job.bal")), fresh);
  EXPECT_EQ(ReadFileBytes(Target("job.bal.err/photo.jpg")), "the user's");
}

TEST_F(CopyTaskTest, RenameAsksAgainAboutTheNewNameWhenThatExistsToo) {
  SetUpFolders();
  WriteFileBytes(Source("a"), "data");
  WriteFileBytes(Target("a"), "kept a");
  WriteFileBytes(Target("b"), "kept b");
  fstask::Copy job(false, false, false, {{W(Source("a")), W(Target("a"))}});
  // Each new name goes through the same check: a is taken, b is taken, c is free, so two answers
  // settle it. A third question would get Cancel and fail the count.
  const auto asked = Answering().Run(job, {{Processor::kRename, L"b"}, {Processor::kRename, L"c"}});
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].text, L"a exists");
  EXPECT_EQ(asked[1].text, L"b exists");
  EXPECT_EQ(ReadFileBytes(Target("c")), "data");
  EXPECT_EQ(ReadFileBytes(Target("a")), "kept a");
  EXPECT_EQ(ReadFileBytes(Target("b")), "kept b");
}

TEST_F(CopyTaskTest, AMissingSourceIsNoErrorAndAnEmptyListEndsAtOnce) {
  SetUpFolders();
  fstask::Copy empty(false, false, false, {});
  EXPECT_FALSE(empty.HasItems());
  EXPECT_TRUE(Answering().Run(empty, {}).empty());
  fstask::Copy missing(false, false, false, {{W(Source("none")), W(Target("none"))}});
  EXPECT_TRUE(Answering().Run(missing, {}).empty());
  EXPECT_FALSE(std::filesystem::exists(Target("none")));
  // Starting from -1 shows that GetProgress writes both values: the missing source adds nothing to
  // the total, so both become 0.
  std::int64_t done = -1;
  std::int64_t total = -1;
  missing.GetProgress(done, total);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(total, 0);
}

TEST_F(CopyTaskTest, AFileTooLargeForFat32FailsBeforeAnythingIsCopied) {
  SetUpFolders();
  std::filesystem::create_directories(Source("tree"));
  WriteFileBytes(Source("tree/small"), "x");
  {
    std::ofstream big(Source("tree/big"), std::ios::binary);
    // Seeking and then writing one byte gives a file of 4,000,000,001 bytes without writing all
    // that data.
    big.seekp(4000000000LL);
    big.put('\0');
  }
  // The first constructor flag is set only in this test. The second item is a small file taken
  // from the same tree, and shows that the job goes on after the skip.
  fstask::Copy job(true, false, false, {{W(Source("tree")), W(Target("tree"))}, {W(Source("tree/small")), W(Target("small"))}});
  const auto asked = Answering().Run(job, {{Processor::kSkip, L""}});
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].buttons, 0x801);
  // The question names the listed item, tree, and not the file big inside it that is too large.
  EXPECT_EQ(asked[0].text, std::wstring(L"Cannot copy item (tree)\n") + GetRetText(m7100::NoSpace).str());
  // tree/small would fit, but not even the target folder appears: the sizes in the whole tree are
  // checked before its copying begins.
  EXPECT_FALSE(std::filesystem::exists(Target("tree")));
  EXPECT_EQ(ReadFileBytes(Target("small")), "x") << "Skip goes on with the next item";
}

TEST_F(CopyTaskTest, CancelEndsTheJobAfterTheFailedItem) {
  SetUpFolders();
  WriteFileBytes(Source("a"), "1");
  WriteFileBytes(Target("a"), "old");
  WriteFileBytes(Source("b"), "2");
  fstask::Copy job(false, false, false, {{W(Source("a")), W(Target("a"))}, {W(Source("b")), W(Target("b"))}});
  const auto asked = Answering().Run(job, {{Processor::kCancel, L""}});
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(ReadFileBytes(Target("a")), "old");
  // The target b is free and would have been copied without a question, so its absence shows that
  // Cancel ended the whole job and not just the item a.
  EXPECT_FALSE(std::filesystem::exists(Target("b")));
}

TEST_F(CopyTaskTest, AFolderIsCopiedWholeWithoutItsMarker) {
  SetUpFolders();
  std::filesystem::create_directories(Source("tree/sub"));
  WriteFileBytes(Source("tree/sub/f"), "inner");
  WriteFileBytes(Source("tree/g"), "outer");
  fstask::Copy job(false, false, false, {{W(Source("tree")), W(Target("tree"))}});
  EXPECT_TRUE(Answering().Run(job, {}).empty());
  EXPECT_EQ(ReadFileBytes(Target("tree/sub/f")), "inner");
  EXPECT_EQ(ReadFileBytes(Target("tree/g")), "outer");
  // A folder that was copied to the end must not keep the file error.kt9.
  EXPECT_FALSE(std::filesystem::exists(Target("tree/error.kt9")));
}

namespace {

// Holds its first item until the job is cancelled, as a long copy would run.
class HeldCopy : public fstask::Copy {
 public:
  using fstask::Copy::Copy;
  // Set by the worker and read by the test, to tell that the first item has been reached.
  std::atomic<bool> holding{false};

 protected:
  // Returns only once cancel is set, so a test that starts this job has to cancel it or the worker
  // spins for ever.
  void BeforeCopyItem(const std::wstring&, const std::wstring&) override {
    holding.store(true);
    while (!cancel.load()) std::this_thread::yield();
  }
};

}  // namespace

TEST_F(CopyTaskTest, CancelStopsTheRunningItemAndStartsNoFurtherOne) {
  SetUpFolders();
  WriteFileBytes(Source("a"), "1");
  WriteFileBytes(Source("b"), "2");
  HeldCopy job(false, false, false, {{W(Source("a")), W(Target("a"))}, {W(Source("b")), W(Target("b"))}});
  job.SetNotify([] {});
  // An ASSERT, because without a running worker the wait below would never end.
  ASSERT_TRUE(job.Start());
  while (!job.holding.load()) std::this_thread::yield();
  // Comes after the wait, so that the cancel meets an item already begun. IsRunning is checked
  // straight afterwards, so Cancel must return only when the worker has ended.
  job.Cancel();
  EXPECT_FALSE(job.IsRunning());
  // The hook does return after the cancel, so the job has to look at cancel again before it copies
  // the held item.
  EXPECT_FALSE(std::filesystem::exists(Target("a")));
  EXPECT_FALSE(std::filesystem::exists(Target("b")));
}
