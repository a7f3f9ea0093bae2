#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/KillAtEachCall.h"
#include "common/TempDir.h"
#include "core/FileTreeFixture.h"
#include "platform/base/TextCodec.h"
#include "projects/CopySteps.h"
#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/fs/LongProcessListener.h"
#include "core/fs/Paths.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/FileFind.h"
#include "projects/Copier.h"
#include "projects/CopierEx.h"
#include "projects/Deleter.h"
#include "projects/Importer.h"
#include "projects/ImporterFiles.h"

namespace {

namespace fs = std::filesystem;
using pm::test::ReadFileBytes;
using pm::test::TempDir;
using pm::test::WriteFileBytes;

class CountingListener : public m7100::ILongProcessListener {
 public:
  void OnProgress() override {
    ++reports;
    if (cancelAtReport != 0 && reports >= cancelAtReport) cancel = true;
  }
  int reports = 0;
  int cancelAtReport = 0;  // 0: never
};

// A source folder "src" and a target folder "dst" in a temporary folder.
class CopyJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(temp.File("src"));
    fs::create_directories(temp.File("dst"));
  }
  std::string Src(const std::string& name) const { return temp.File("src/" + name); }
  std::string Dst(const std::string& name) const { return temp.File("dst/" + name); }
  std::wstring WSrc() const { return temp.WFile(L"src"); }
  std::wstring WDst() const { return temp.WFile(L"dst"); }
  // A sparse file of the size, which costs no room on the disc.
  void MakeSparse(const std::string& path, std::uint64_t size) {
    WriteFileBytes(path, "");
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
  }

  TempDir temp;
};

TEST_F(CopyJobsTest, CopierResultFollowsWhichSourcesExist) {
  WriteFileBytes(Src("a.bin"), "alpha");
  struct Case {
    std::vector<std::wstring> names;
    int expected;
  };
  const Case cases[] = {
      {{}, m7100::Unknown},
      {{L"missing1", L"missing2"}, m7100::Unknown},
      {{L"missing1", L"a.bin", L"missing2"}, m7100::NoError},
  };
  for (const Case& c : cases) {
    m7100::Copier copier(WSrc(), WDst(), c.names, 0, nullptr);
    EXPECT_EQ(copier.Run(), c.expected) << c.names.size() << " names";
  }
  EXPECT_EQ(ReadFileBytes(Dst("a.bin")), "alpha");
  EXPECT_FALSE(fs::exists(Dst("missing1")));
}

TEST_F(CopyJobsTest, CopierCopiesFilesAndFoldersAndCountsBytes) {
  WriteFileBytes(Src("old.bin"), "new content");
  WriteFileBytes(Dst("old.bin"), "previous");
  fs::create_directories(Src("route/data"));
  WriteFileBytes(Src("route/script"), std::string(1000, 's'));
  WriteFileBytes(Src("route/data/Data_00004.bin"), std::string(3000, 'd'));
  // A stale file in the target folder must not survive the copy.
  fs::create_directories(Dst("route"));
  WriteFileBytes(Dst("route/stale"), "x");

  const std::vector<std::wstring> names = {L"old.bin", L"route"};
  CountingListener listener;
  m7100::Copier copier(WSrc(), WDst(), names, 1, &listener);
  ASSERT_EQ(copier.Run(), m7100::NoError);

  EXPECT_EQ(ReadFileBytes(Dst("old.bin")), "new content");
  EXPECT_FALSE(fs::exists(Dst("old.bin.err")));
  EXPECT_EQ(ReadFileBytes(Dst("route/data/Data_00004.bin")), std::string(3000, 'd'));
  EXPECT_FALSE(fs::exists(Dst("route/stale")));
  EXPECT_FALSE(fs::exists(Dst("route/error.kt9"))) << "a complete folder loses its marker";
  EXPECT_EQ(listener.total, 11u + 4000u);
  EXPECT_EQ(listener.done, 11u + 4000u);
  EXPECT_GE(listener.reports, 2);
}

// A copy told which entries make up a folder takes only those: a record without the program's
// safe-save backup and a cut save's part; its old copy loses what it held beside them. A folder
// holding none of them is no record and is passed over; a file among the names goes as it is.
TEST_F(CopyJobsTest, CopierToldTheEntriesOfAFolderTakesOnlyThose) {
  fs::create_directories(Src("Rec"));
  WriteFileBytes(Src("Rec/header"), "head");
  WriteFileBytes(Src("Rec/header.backup"), "old head");
  WriteFileBytes(Src("Rec/header.tmp"), "cut");
  WriteFileBytes(Src("Rec/data"), std::string(5000, 'd'));
  WriteFileBytes(Src("Rec/tail"), "tail");
  fs::create_directories(Src("Rec/speed"));
  WriteFileBytes(Src("Rec/speed/data"), "moving");
  fs::create_directories(Src("Keep"));
  WriteFileBytes(Src("Keep/photo.jpg"), "jpg");
  WriteFileBytes(Src("notes"), "a note");
  fs::create_directories(Dst("Rec"));
  WriteFileBytes(Dst("Rec/stale"), "x");
  WriteFileBytes(Dst("Rec/header"), "older head");

  const std::vector<std::wstring> names = {L"Rec", L"Keep", L"notes"};
  CountingListener listener;
  m7100::Copier copier(WSrc(), WDst(), names, 1, &listener);
  copier.CopyOnly({L"header", L"data", L"preview", L"tail", L"notices.txt"});
  ASSERT_EQ(copier.Run(), m7100::NoError);

  std::set<std::string> copied;
  for (const auto& entry : fs::directory_iterator(Dst("Rec"))) copied.insert(entry.path().filename().string());
  EXPECT_EQ(copied, (std::set<std::string>{"data", "header", "tail"}));
  EXPECT_EQ(ReadFileBytes(Dst("Rec/header")), "head");
  EXPECT_EQ(ReadFileBytes(Dst("Rec/data")), std::string(5000, 'd'));
  EXPECT_FALSE(fs::exists(Dst("Keep")));
  EXPECT_EQ(ReadFileBytes(Dst("notes")), "a note");
  std::set<std::string> beside;
  for (const auto& entry : fs::directory_iterator(WDst())) beside.insert(entry.path().filename().string());
  EXPECT_EQ(beside, (std::set<std::string>{"Rec", "notes"})) << "no temporary or set-aside copy is left";
  // Only the bytes that go are counted.
  EXPECT_EQ(listener.total.load(), 4u + 5000u + 4u + 6u);
  EXPECT_EQ(listener.done.load(), listener.total.load());

  // A cancel keeps the old copy whole.
  WriteFileBytes(Src("Rec/header"), "newest head");
  CountingListener cancelling;
  cancelling.cancelAtReport = 2;  // after the first file of the new copy
  m7100::Copier cancelled(WSrc(), WDst(), names, 1, &cancelling);
  cancelled.CopyOnly({L"header", L"data", L"preview", L"tail", L"notices.txt"});
  EXPECT_EQ(cancelled.Run(), m7100::NoError) << "a cancel is not an error";
  EXPECT_EQ(ReadFileBytes(Dst("Rec/header")), "head");
  EXPECT_EQ(ReadFileBytes(Dst("Rec/data")), std::string(5000, 'd'));
  EXPECT_FALSE(fs::exists(Dst("Rec.tmp")));
  EXPECT_FALSE(fs::exists(Dst("Rec.bck")));
}

TEST_F(CopyJobsTest, CopyFailingHalfWayKeepsTheOldTarget) {
  WriteFileBytes(Src("job.bal"), std::string(100000, 'n'));
  WriteFileBytes(Dst("job.bal"), "the old job");
  const std::vector<std::wstring> names = {L"job.bal"};
  {
    pm::FaultScope faults;
    pm::FailCall("CopyFileData", 1, 112 /* disc full */);
    m7100::Copier copier(WSrc(), WDst(), names, 0, nullptr);
    EXPECT_EQ(copier.Run(), m7100::NoSpace) << "a full disc is told as such";
  }
  EXPECT_EQ(ReadFileBytes(Dst("job.bal")), "the old job");
  EXPECT_FALSE(fs::exists(Dst("job.bal.err")));

  // The same through CopierEx, which names the files and the system's reason (the failing
  // step is an internal name: it goes to the log only).
  {
    pm::FaultScope faults;
    pm::FailCall("CopyFileData", 1, 5 /* access */);
    m7100::CopierEx copier({{temp.WFile(L"src/job.bal"), temp.WFile(L"dst/job.bal")}}, false, nullptr);
    EXPECT_NE(copier.Run(), m7100::NoError);
    EXPECT_EQ(copier.GetFailureText(),
              temp.WFile(L"src/job.bal") + L"\n" + temp.WFile(L"dst/job.bal") + L"\nPermission denied");
  }
  EXPECT_EQ(ReadFileBytes(Dst("job.bal")), "the old job");
}

TEST_F(CopyJobsTest, CancelledFileCopyKeepsTheOldTarget) {
  WriteFileBytes(Src("big.bin"), std::string(8 << 20, 'b'));
  WriteFileBytes(Dst("big.bin"), "old");
  const std::vector<std::wstring> names = {L"big.bin"};
  CountingListener listener;
  listener.cancel = false;
  // The first report is the start of the run; the cancel comes before the copy.
  listener.cancelAtReport = 1;
  m7100::Copier copier(WSrc(), WDst(), names, 0, &listener);
  EXPECT_EQ(copier.Run(), m7100::NoError) << "a cancel is not an error";
  EXPECT_EQ(ReadFileBytes(Dst("big.bin")), "old");
  EXPECT_FALSE(fs::exists(Dst("big.bin.err")));
}

TEST_F(CopyJobsTest, ALeftOverErrFileBesideAMissingTargetIsTheOldContent) {
  // An earlier copy was interrupted after the old target had been set aside.
  WriteFileBytes(Src("x.bin"), "new");
  WriteFileBytes(Dst("x.bin.err"), "old");
  const std::vector<std::wstring> names = {L"x.bin"};
  {
    pm::FaultScope faults;
    pm::FailCall("CopyFileData", 1, 5);
    m7100::Copier copier(WSrc(), WDst(), names, 0, nullptr);
    EXPECT_NE(copier.Run(), m7100::NoError);
  }
  EXPECT_EQ(ReadFileBytes(Dst("x.bin")), "old");
  m7100::Copier copier(WSrc(), WDst(), names, 0, nullptr);
  EXPECT_EQ(copier.Run(), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(Dst("x.bin")), "new");
  EXPECT_FALSE(fs::exists(Dst("x.bin.err")));
}

TEST_F(CopyJobsTest, RefusalsComeBeforeAnythingIsWritten) {
  // A 4 GB file does not fit FAT32; sparse, it costs nothing on the disc.
  fs::create_directories(Src("rec"));
  MakeSparse(Src("rec/data"), 4000000000ull);
  WriteFileBytes(Dst("keep"), "k");
  const std::vector<std::wstring> names = {L"rec"};
  m7100::Copier fat32(WSrc(), WDst(), names, 1, nullptr);
  EXPECT_EQ(fat32.Run(), m7100::NoSpace);
  EXPECT_FALSE(fs::exists(Dst("rec")));
  m7100::CopierEx fat32Ex({{temp.WFile(L"src/rec"), temp.WFile(L"dst/rec")}}, true, nullptr);
  EXPECT_EQ(fat32Ex.Run(), m7100::NoSpace);
  EXPECT_TRUE(fat32Ex.GetFailureText().empty()) << "refusals carry no text";
  EXPECT_FALSE(fs::exists(Dst("rec")));

  // A file as large as the free room of the volume leaves less than the reserve.
  struct statvfs vfs {};
  ASSERT_EQ(::statvfs(temp.path().c_str(), &vfs), 0);
  const std::uint64_t freeBytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  MakeSparse(Src("huge.bin"), freeBytes);
  WriteFileBytes(Dst("huge.bin"), "old");
  const std::vector<std::wstring> huge = {L"huge.bin"};
  m7100::Copier room(WSrc(), WDst(), huge, 0, nullptr);
  EXPECT_EQ(room.Run(), m7100::NoSpace);
  EXPECT_EQ(ReadFileBytes(Dst("huge.bin")), "old");
  const std::vector<std::wstring> importNames = {L"huge.bin"};
  m7100::ImporterFiles import(WSrc(), WDst(), importNames, nullptr);
  EXPECT_EQ(import.Run(), m7100::NoSpace);
  EXPECT_EQ(ReadFileBytes(Dst("huge.bin")), "old");
}

// Hooks that record their calls and may stop the run.
class HookedCopier : public m7100::CopierEx {
 public:
  using CopierEx::CopierEx;
  int startResult = 0;
  int endResult = 0;
  int starts = 0;
  std::vector<std::wstring> calls;

 protected:
  int OnStart() override {
    ++starts;
    return startResult;
  }
  int OnCopyBegin(const std::wstring& source, const std::wstring&) override {
    calls.push_back(L"begin " + GetNamePart(source));
    return 0;
  }
  int OnCopyEnd(const std::wstring& source, const std::wstring&) override {
    calls.push_back(L"end " + GetNamePart(source));
    return endResult;
  }
};

TEST_F(CopyJobsTest, CopierExHooks) {
  {
    HookedCopier empty(nullptr);
    EXPECT_EQ(empty.Run(), m7100::NoError);
    EXPECT_EQ(empty.starts, 1);
  }
  WriteFileBytes(Src("a"), "A");
  WriteFileBytes(Src("b"), "B");
  const std::wstring a = temp.WFile(L"src/a"), b = temp.WFile(L"src/b");
  const std::wstring ta = temp.WFile(L"dst/a"), tb = temp.WFile(L"dst/b");
  {
    HookedCopier started({{a, ta}}, false, nullptr);
    started.startResult = m7100::BadArg;
    EXPECT_EQ(started.Run(), m7100::BadArg);
    EXPECT_TRUE(started.calls.empty());
    EXPECT_FALSE(fs::exists(Dst("a")));
  }
  {
    HookedCopier ended({{temp.WFile(L"src/none"), temp.WFile(L"dst/none")}, {a, ta}, {b, tb}}, false, nullptr);
    ended.endResult = m7100::BadArg;
    EXPECT_EQ(ended.Run(), m7100::BadArg);
    EXPECT_EQ(ended.GetFailureText(), a + L"\n" + ta);  // the hook's code is the box's reason
    EXPECT_EQ(ReadFileBytes(Dst("a")), "A") << "the copied target stays";
    EXPECT_FALSE(fs::exists(Dst("b"))) << "the run ends at the failing hook";
    EXPECT_EQ(ended.calls, (std::vector<std::wstring>{L"begin a", L"end a"})) << "missing sources are skipped";
  }
}

TEST_F(CopyJobsTest, DeleterDeletesFromTheFoldersThatAreSet) {
  WriteFileBytes(Src("x"), "1");
  WriteFileBytes(Dst("x"), "22");
  fs::create_directories(Dst("proj/data"));
  WriteFileBytes(Dst("proj/data/f"), "333");
  const std::vector<std::wstring> names = {L"x", L"proj", L"missing"};
  const std::wstring empty;
  m7100::Deleter none(nullptr, &empty, names, nullptr);
  EXPECT_EQ(none.Run(), m7100::NoError);
  EXPECT_TRUE(fs::exists(Src("x")));

  const std::wstring first = WSrc(), second = WDst();
  CountingListener listener;
  m7100::Deleter both(&first, &second, names, &listener);
  EXPECT_EQ(both.Run(), m7100::NoError);
  EXPECT_FALSE(fs::exists(Src("x")));
  EXPECT_FALSE(fs::exists(Dst("x")));
  EXPECT_FALSE(fs::exists(Dst("proj")));
  EXPECT_FALSE(fs::exists(Dst("proj.err")));
  EXPECT_EQ(listener.total, 6u);
}

// The jobs join each name to their folders. A name that is no entry of a folder (empty,
// "." or "..", or a path with either separator) would reach the folder itself or one
// above it: the job refuses the whole list before it touches anything.
TEST_F(CopyJobsTest, ANameThatIsNoEntryOfTheFolderIsRefusedBeforeAnythingIsTouched) {
  const pm::test::Tree before = {
      {"outside", "o"}, {"src/", ""},      {"src/a", "A"},     {"src/sub/", ""}, {"src/sub/b", "B"},
      {"dst/", ""},     {"dst/keep", "K"}, {"dst/sub/", ""},   {"dst/sub/c", "C"},
  };
  const std::wstring first = WSrc(), second = WDst();
  using Job = std::function<int(const std::vector<std::wstring>&)>;
  const struct {
    const char* job;
    Job run;
  } jobs[] = {
      {"Deleter", [&](const std::vector<std::wstring>& names) {
         return m7100::Deleter(&first, &second, names, nullptr).Run();
       }},
      {"Copier", [&](const std::vector<std::wstring>& names) {
         return m7100::Copier(WSrc(), WDst(), names, 0, nullptr).Run();
       }},
      {"ImporterFiles", [&](const std::vector<std::wstring>& names) {
         return m7100::ImporterFiles(WSrc(), WDst(), names, nullptr).Run();
       }},
      {"Importer", [&](const std::vector<std::wstring>& names) {
         std::vector<WIN32_FIND_DATAW> entries(names.size());
         for (std::size_t i = 0; i < names.size(); ++i) {
           std::copy(names[i].begin(), names[i].end(), entries[i].cFileName);
           entries[i].cFileName[names[i].size()] = L'\0';
         }
         return m7100::Importer(WSrc(), WDst(), nullptr, entries, nullptr).Run();
       }},
  };
  const std::wstring badNames[] = {L"", L".", L"..", L"../dst", L"sub/..", L"..\\dst", L"sub/b", L"a\x01"};
  for (const auto& job : jobs) {
    for (const std::wstring& bad : badNames) {
      fs::remove_all(temp.path());
      pm::test::MakeTree(temp.path(), before);
      // A good name first: it is not worked on either.
      EXPECT_EQ(job.run({L"a", bad}), m7100::InvalidName) << job.job << " " << pm::WideToUtf8(bad);
      EXPECT_EQ(pm::test::ReadTree(temp.path()), before) << job.job << " " << pm::WideToUtf8(bad);
    }
  }
}

TEST_F(CopyJobsTest, ImporterFilesOverwritesAndDropsTheAnnouncement) {
  WriteFileBytes(Src("a.wav"), "new a");
  WriteFileBytes(Src("a.wav.import"), "");
  WriteFileBytes(Src("b.wav"), "new b");  // no announcement
  WriteFileBytes(Dst("a.wav"), "old a");
  const std::vector<std::wstring> names = {L"a.wav", L"b.wav"};
  m7100::ImporterFiles import(WSrc(), WDst(), names, nullptr);
  EXPECT_EQ(import.Run(), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(Dst("a.wav")), "new a");
  EXPECT_EQ(ReadFileBytes(Dst("b.wav")), "new b");
  EXPECT_FALSE(fs::exists(Src("a.wav.import")));

  const std::vector<std::wstring> none;
  m7100::ImporterFiles empty(WSrc(), WDst(), none, nullptr);
  EXPECT_EQ(empty.Run(), m7100::Unknown);
  const std::vector<std::wstring> missing = {L"gone.wav"};
  m7100::ImporterFiles failing(WSrc(), WDst(), missing, nullptr);
  EXPECT_NE(failing.Run(), m7100::NoError) << "a missing source is an error here";
}

TEST_F(CopyJobsTest, ImporterCopiesFoldersAndRemovesTheMarkerFile) {
  fs::create_directories(Src("rec1/sub"));
  WriteFileBytes(Src("rec1/header"), "h");
  WriteFileBytes(Src("rec1/sub/data"), "dd");
  WriteFileBytes(Src("rec1/ready.txt"), "");
  std::vector<WIN32_FIND_DATAW> entries;
  ASSERT_EQ(ListFolder(entries, WSrc(), L"*"), m7100::NoError);
  ASSERT_EQ(entries.size(), 1u);

  const std::vector<WIN32_FIND_DATAW> none;
  m7100::Importer empty(WSrc(), WDst(), nullptr, none, nullptr);
  EXPECT_EQ(empty.Run(), m7100::Unknown);

  const std::wstring marker = L"ready.txt";
  CountingListener listener;
  m7100::Importer import(WSrc(), WDst(), &marker, entries, &listener);
  EXPECT_EQ(import.Run(), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(Dst("rec1/sub/data")), "dd");
  EXPECT_FALSE(fs::exists(Src("rec1/ready.txt")));
  EXPECT_FALSE(fs::exists(Dst("rec1/ready.txt")));
  EXPECT_FALSE(fs::exists(Dst("rec1/error.kt9")));
  EXPECT_EQ(listener.total, 3u);
}

// An import over an existing file or folder that fails on a full disc keeps the old
// target whole under its name, leaves nothing beside it, and keeps the announcement or
// marker so that the import can be made again.
TEST_F(CopyJobsTest, AnImportFailingOnAFullDiscKeepsTheOldTarget) {
  using pm::test::Tree;
  WriteFileBytes(Src("a.wav"), std::string(100000, 'n'));
  WriteFileBytes(Src("a.wav.import"), "");
  WriteFileBytes(Dst("a.wav"), "old a");
  const Tree oldRec{{"header", "old header"}, {"sub/", ""}, {"sub/data", "old data"}};
  pm::test::MakeTree(Src("rec1"), {{"header", "new header"}, {"sub/data", std::string(3000, 'd')}, {"ready.txt", ""}});
  pm::test::MakeTree(Dst("rec1"), oldRec);
  const std::vector<std::wstring> names = {L"a.wav"};
  std::vector<WIN32_FIND_DATAW> entries;
  ASSERT_EQ(ListFolder(entries, WSrc(), L"rec1"), m7100::NoError);
  ASSERT_EQ(entries.size(), 1u);
  const std::wstring marker = L"ready.txt";
  {
    pm::FaultScope faults;
    pm::FailCall("CopyFileData", 1, 112 /* disc full */);
    m7100::ImporterFiles import(WSrc(), WDst(), names, nullptr);
    EXPECT_EQ(import.Run(), m7100::NoSpace);
  }
  {
    pm::FaultScope faults;
    pm::FailCall("CopyFileData", 2, 112 /* disc full */);
    m7100::Importer import(WSrc(), WDst(), &marker, entries, nullptr);
    EXPECT_EQ(import.Run(), m7100::NoSpace);
  }
  std::vector<WIN32_FIND_DATAW> listing;
  ASSERT_EQ(ListFolderRepair(listing, WDst(), L"*"), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(Dst("a.wav")), "old a");
  EXPECT_EQ(pm::test::ReadTree(Dst("rec1")), oldRec);
  EXPECT_EQ(pm::test::ReadTree(temp.File("dst")).size(), 2 + oldRec.size()) << "nothing beside the old targets";
  EXPECT_TRUE(fs::exists(Src("a.wav.import")));
  EXPECT_TRUE(fs::exists(Src("rec1/ready.txt")));

  // The next import works.
  m7100::ImporterFiles importFiles(WSrc(), WDst(), names, nullptr);
  EXPECT_EQ(importFiles.Run(), m7100::NoError);
  m7100::Importer importFolders(WSrc(), WDst(), &marker, entries, nullptr);
  EXPECT_EQ(importFolders.Run(), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(Dst("a.wav")), std::string(100000, 'n'));
  EXPECT_EQ(pm::test::ReadTree(Dst("rec1")),
            (Tree{{"header", "new header"}, {"sub/", ""}, {"sub/data", std::string(3000, 'd')}}));
}

// The imports killed before any of their file calls, over an old target: the next start
// (a repair listing of the target folder, then the import made again) finds the old
// target or the new one whole under the name, and the next import leaves only the new.
TEST(CopyJobsCrash, AnImportLeavesTheOldOrTheNewTarget) {
  using pm::test::Tree;
  const Tree oldRec{{"header", "old header"}, {"sub/", ""}, {"sub/data", "old data"}, {"gone", "g"}};
  const Tree newRec{{"header", "new header, longer"}, {"sub/", ""}, {"sub/data", "new data"}, {"more", "m"}};
  const std::string oldWav = "old wav", newWav = "the new wav, longer than the old one";
  const auto import = [](const std::string& root) {
    const std::wstring src = pm::Utf8ToWide(root + "/src"), dst = pm::Utf8ToWide(root + "/dst");
    const std::vector<std::wstring> names = {L"a.wav"};
    m7100::ImporterFiles files(src, dst, names, nullptr);
    if (files.Run() != m7100::NoError) return false;
    std::vector<WIN32_FIND_DATAW> entries;
    if (ListFolder(entries, src, L"rec1") != m7100::NoError) return false;
    const std::wstring marker = L"ready.txt";
    m7100::Importer folders(src, dst, &marker, entries, nullptr);
    return folders.Run() == m7100::NoError;
  };
  TempDir dir(TempDir::Place::Memory);
  const unsigned kills = pm::test::KillAtEachCall(
      dir.path(),
      [&](const std::string& root) {
        pm::test::MakeTree(root + "/src", {{"a.wav", newWav}, {"a.wav.import", ""}});
        Tree withMarker = newRec;
        withMarker["ready.txt"] = "";
        pm::test::MakeTree(root + "/src/rec1", withMarker);
        pm::test::MakeTree(root + "/dst", {{"a.wav", oldWav}});
        pm::test::MakeTree(root + "/dst/rec1", oldRec);
      },
      import,
      [&](const pm::test::KillRun& run) {
        const std::string where = run.killedAt ? "killed before call " + std::to_string(run.killedAt) : "completed";
        std::vector<WIN32_FIND_DATAW> listing;
        ASSERT_EQ(ListFolderRepair(listing, pm::Utf8ToWide(run.root + "/dst"), L"*"), m7100::NoError) << where;
        const std::string wav = ReadFileBytes(run.root + "/dst/a.wav");
        EXPECT_TRUE(wav == oldWav || wav == newWav) << where << ": \"" << wav << "\"";
        Tree rec = pm::test::ReadTree(run.root + "/dst/rec1");
        // The source's marker goes last: while it is there the import is still to be
        // made, and the copy may hold the marker too.
        if (fs::exists(run.root + "/src/rec1/ready.txt")) rec.erase("ready.txt");
        EXPECT_TRUE(rec == oldRec || rec == newRec) << where << ": " << rec.size() << " entries";
        if (run.killedAt == 0) {
          EXPECT_EQ(wav, newWav);
          EXPECT_EQ(rec, newRec);
        }
        ASSERT_TRUE(import(run.root)) << where;
        EXPECT_EQ(pm::test::ReadTree(run.root + "/dst"),
                  (Tree{{"a.wav", newWav}, {"rec1/", ""}, {"rec1/header", "new header, longer"}, {"rec1/sub/", ""},
                        {"rec1/sub/data", "new data"}, {"rec1/more", "m"}}))
            << where;
      });
  EXPECT_GE(kills, 10u);
}

// The copy job's file step killed before any of its file calls: the next start (a
// repair listing of the target folder) finds the old target or the new one, whole,
// whatever an earlier copy had left; the next copy then works and leaves nothing beside.
TEST(CopyJobsCrash, FileCopyLeavesTheOldOrTheNewTarget) {
  using pm::test::Tree;
  struct Case {
    const char* name;
    Tree before;             // in "dst"
    const char* oldContent;  // what the next start must find at least; null: nothing
  };
  const std::string fresh = "the new job, longer than any old one";
  const Case cases[] = {
      {"target present", {{"job.bal", "the old job"}}, "the old job"},
      {"an old target set aside beside a part of a copy", {{"job.bal", "the ne"}, {"job.bal.err", "the old job"}},
       "the old job"},
      {"an old target set aside, nothing under the name", {{"job.bal.err", "the old job"}}, "the old job"},
      {"no target", {}, nullptr},
  };
  for (const Case& c : cases) {
    TempDir dir(TempDir::Place::Memory);
    const auto copy = [](const std::string& root) {
      return m7100::CopyFileKeepingOld(pm::Utf8ToWide(root + "/src/job.bal"), pm::Utf8ToWide(root + "/dst/job.bal"),
                                       nullptr, nullptr)
                 .code == m7100::NoError;
    };
    const unsigned kills = pm::test::KillAtEachCall(
        dir.path(),
        [&](const std::string& root) {
          pm::test::MakeTree(root + "/src", {{"job.bal", fresh}});
          pm::test::MakeTree(root + "/dst", c.before);
        },
        copy,
        [&](const pm::test::KillRun& run) {
          const std::string where =
              std::string(c.name) + (run.killedAt ? ", killed before call " + std::to_string(run.killedAt) : ", completed");
          std::vector<WIN32_FIND_DATAW> listing;
          ASSERT_EQ(ListFolderRepair(listing, pm::Utf8ToWide(run.root + "/dst"), L"*"), m7100::NoError) << where;
          const bool present = fs::exists(run.root + "/dst/job.bal");
          const std::string target = present ? ReadFileBytes(run.root + "/dst/job.bal") : std::string();
          if (run.killedAt == 0) {
            EXPECT_EQ(target, fresh) << where;
          } else if (c.oldContent) {
            EXPECT_TRUE(present && (target == c.oldContent || target == fresh)) << where << ": \"" << target << "\"";
          } else {
            EXPECT_TRUE(!present || target == fresh) << where << ": \"" << target << "\"";
          }
          EXPECT_FALSE(fs::exists(run.root + "/dst/job.bal.err")) << where;
          ASSERT_TRUE(copy(run.root)) << where;
          EXPECT_EQ(pm::test::ReadTree(run.root + "/dst"), (Tree{{"job.bal", fresh}})) << where;
        });
    EXPECT_GE(kills, 4u) << c.name;
  }
}

// A folder copy over an old copy that fails on a full disc, or is cancelled, leaves the
// old copy whole, and the next repair listing keeps it.
TEST_F(CopyJobsTest, AFailedOrCancelledFolderCopyKeepsTheOldCopy) {
  using pm::test::Tree;
  const Tree oldCopy{{"script", "old script"}, {"data/", ""}, {"data/m1", "old data"}};
  pm::test::MakeTree(Src("proj"), {{"script", "new script"}, {"data/m1", std::string(3000, 'n')}, {"data/m2", "2"}});
  pm::test::MakeTree(Dst("proj"), oldCopy);
  const std::vector<std::wstring> names = {L"proj"};
  const auto expectOldKept = [&](const char* what) {
    std::vector<WIN32_FIND_DATAW> listing;
    ASSERT_EQ(ListFolderRepair(listing, WDst(), L"*"), m7100::NoError) << what;
    ASSERT_EQ(listing.size(), 1u) << what;
    EXPECT_EQ(std::wstring(listing[0].cFileName), L"proj") << what;
    EXPECT_EQ(pm::test::ReadTree(Dst("proj")), oldCopy) << what;
    EXPECT_EQ(pm::test::ReadTree(temp.File("dst")).size(), oldCopy.size() + 1) << what << ": nothing beside it";
  };
  {
    pm::FaultScope faults;
    pm::FailCall("CopyFileData", 2, 112 /* disc full */);
    m7100::Copier copier(WSrc(), WDst(), names, 0, nullptr);
    EXPECT_EQ(copier.Run(), m7100::NoSpace);
  }
  expectOldKept("disc full");
  {
    CountingListener listener;
    listener.cancelAtReport = 3;
    m7100::Copier copier(WSrc(), WDst(), names, 0, &listener);
    EXPECT_EQ(copier.Run(), m7100::NoError) << "a cancel is not an error";
  }
  expectOldKept("cancelled");
  m7100::Copier copier(WSrc(), WDst(), names, 0, nullptr);
  EXPECT_EQ(copier.Run(), m7100::NoError);
  EXPECT_EQ(pm::test::ReadTree(Dst("proj")), pm::test::ReadTree(Src("proj")));
}

// The copy job's folder step over an old copy, killed before any of its file calls: the
// next start's repair listing shows the old copy or the new one, whole, under the name.
TEST(CopyJobsCrash, FolderCopyLeavesTheOldOrTheNewCopy) {
  using pm::test::Tree;
  const Tree oldCopy{{"script", "old script"}, {"data/", ""}, {"data/m1", "old data"}, {"gone", "g"}};
  const Tree newCopy{{"script", "new script"}, {"data/", ""}, {"data/m1", "new data, longer"}, {"data/m2", "2"}};
  TempDir dir(TempDir::Place::Memory);
  const auto copy = [](const std::string& root) {
    return m7100::CopyFolderMarked(pm::Utf8ToWide(root + "/src/proj"), pm::Utf8ToWide(root + "/dst/proj"), nullptr,
                                   nullptr)
               .code == m7100::NoError;
  };
  const unsigned kills = pm::test::KillAtEachCall(
      dir.path(),
      [&](const std::string& root) {
        pm::test::MakeTree(root + "/src/proj", newCopy);
        pm::test::MakeTree(root + "/dst/proj", oldCopy);
        pm::test::MakeTree(root + "/dst/other", {{"x", "x"}});
      },
      copy,
      [&](const pm::test::KillRun& run) {
        const std::string where = run.killedAt ? "killed before call " + std::to_string(run.killedAt) : "completed";
        std::vector<WIN32_FIND_DATAW> listing;
        ASSERT_EQ(ListFolderRepair(listing, pm::Utf8ToWide(run.root + "/dst"), L"*"), m7100::NoError) << where;
        std::set<std::wstring> names;
        for (const auto& entry : listing) names.insert(entry.cFileName);
        EXPECT_EQ(names, (std::set<std::wstring>{L"proj", L"other"})) << where;
        const Tree after = pm::test::ReadTree(run.root + "/dst/proj");
        EXPECT_TRUE(after == oldCopy || after == newCopy) << where << ": " << after.size() << " entries";
        if (run.killedAt == 0) {
          EXPECT_EQ(after, newCopy);
        }
        EXPECT_EQ(pm::test::ReadTree(run.root + "/dst").size(), after.size() + 3) << where << ": nothing beside";
        ASSERT_TRUE(copy(run.root)) << where;
        EXPECT_EQ(pm::test::ReadTree(run.root + "/dst/proj"), newCopy) << where;
      });
  EXPECT_GE(kills, 10u);
}

}  // namespace
