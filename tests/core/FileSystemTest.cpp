/*
 * Exercises the m7100 path, query, create, delete, size and copy functions and their DirIterator,
 * largely against real files in a TempDir. A typical test builds a tree with MakeTree, makes the
 * call, then compares the result, the FsError record, sometimes the last error, and what is left
 * on disk. Failures a disk does not give on request are armed with FaultScope and FailCall, which
 * must come before the call under test. A RecordingListener carries the cancel flag into the
 * longer operations and brings their progress counts back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "core/FileTreeFixture.h"
#include "core/fs/FileSystem.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "platform/base/Volumes.h"
#include "platform/base/WinFile.h"

namespace fs = std::filesystem;
using pm::test::MakeTree;
using pm::test::PathThere;
using pm::test::ReadTree;
using pm::test::RecordingListener;
using pm::test::TempDir;
using pm::test::Tree;

namespace {

std::wstring W(const std::string& s) { return pm::Utf8ToWide(s); }

// A record filled with marks, to see that success leaves it alone.
FsError MarkedRecord() {
  FsError e;
  // These marks are repeated as literals in ExpectUntouched, so both places have to change
  // together.
  e.code = 4242;
  e.function = "untouched";
  e.line = 7;
  e.path = L"untouched";
  return e;
}

// Used after successful calls: a function may write the record only when it fails, so any mark
// that has changed means a success path, or a handled inner failure, wrote to it.
void ExpectUntouched(const FsError& e) {
  EXPECT_EQ(e.code, 4242u);
  EXPECT_EQ(e.function, "untouched");
  EXPECT_EQ(e.line, 7u);
  EXPECT_EQ(e.path, L"untouched");
}

// Checks a failure record field by field. The function text shows which layer filled it, which
// matters where one function calls another. The line only has to be non-zero, so that edits in
// FileSystem.cpp do not break the tests.
void ExpectRecord(const FsError& e, DWORD code, const char* function, const std::wstring& path) {
  EXPECT_EQ(e.code, code);
  EXPECT_EQ(e.function, function);
  EXPECT_EQ(e.path, path);
  EXPECT_GT(e.line, 0u);
  // ASSERT leaves this helper at once, which keeps the std::string below from being built from a
  // null pointer. The calling test carries on.
  ASSERT_NE(e.file, nullptr);
  EXPECT_NE(std::string(e.file).find("FileSystem.cpp"), std::string::npos);
}

// A handle that keeps the file from being deleted or renamed, as Windows keeps it.
class OpenWithoutDeleteShare {
 public:
  // FILE_SHARE_READ without FILE_SHARE_DELETE is what blocks others: they may still read the file,
  // but a request to delete it gets a sharing violation. OPEN_EXISTING needs the file to be there
  // already, so tests build the tree first and then assert ok().
  explicit OpenWithoutDeleteShare(const std::wstring& path)
      : handle_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  // Tests declare this object after their TempDir. Locals are destroyed in reverse order, so the
  // handle is closed before the TempDir goes.
  ~OpenWithoutDeleteShare() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// Makes n bytes of a fixed pattern, each 7 above the last: seed 'a' gives 'a', 'h', 'o' and so on.
// The cast wraps the value, and because 7 is odd all 256 byte values occur before the pattern
// repeats. A shifted or cut copy therefore differs from its source, where a constant fill could
// hide it.
std::string Bytes(std::size_t n, char seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7);
  return s;
}

}  // namespace

// ---- Path texts ----

TEST(FileSystemText, JoinAppendDotsAndSourceTarget) {
  EXPECT_EQ(m7100::join_path(L"a/b", L"c.txt"), L"a/b/c.txt");
  EXPECT_EQ(m7100::join_path(L"a/", L"c"), L"a//c");  // nothing normalised
  // An empty folder still gets the separator, so the result is a path at the root and not a
  // relative name. Callers have to deal with empty folder texts themselves.
  EXPECT_EQ(m7100::join_path(L"", L"c"), L"/c");
  std::wstring text = L"root";
  m7100::append_path(text, L"x");
  EXPECT_EQ(text, L"root/x");
  m7100::append_path2(text, L"y", L"z");
  EXPECT_EQ(text, L"root/x/y/z");
  EXPECT_EQ(m7100::FormatSrcDst(L"a/s", L"b/t"), L"a/s -> b/t");
  EXPECT_TRUE(m7100::is_dot(L"."));
  EXPECT_FALSE(m7100::is_dot(L".."));
  EXPECT_FALSE(m7100::is_dot(L".x"));
  EXPECT_TRUE(m7100::is_dot_dot(L".."));
  EXPECT_FALSE(m7100::is_dot_dot(L"..."));
  EXPECT_FALSE(m7100::is_dot_dot(L"."));
}

// ---- Tests on single paths ----

TEST(FileSystemQuery, ExistsSizeKindAndEmptiness) {
  TempDir dir;
  MakeTree(dir.path(), {{"file.bin", Bytes(1234, 'a')}, {"empty/", ""}, {"full/x", "x"}});
  const std::wstring root = dir.wpath();

  EXPECT_TRUE(m7100::exists(root + L"/file.bin"));
  EXPECT_TRUE(m7100::exists(root + L"/empty"));
  EXPECT_FALSE(m7100::exists(root + L"/missing"));
  EXPECT_FALSE(m7100::exists(L""));

  EXPECT_EQ(m7100::file_size(root + L"/file.bin"), 1234u);
  // A missing file and an empty one both give 0, so the size alone does not tell whether the file
  // exists.
  EXPECT_EQ(m7100::file_size(root + L"/missing"), 0u);

  EXPECT_TRUE(m7100::is_dir(root + L"/empty"));
  EXPECT_FALSE(m7100::is_dir(root + L"/file.bin"));
  // A missing path is neither a folder nor a file. The negation of is_dir therefore does not mean
  // is_file.
  EXPECT_FALSE(m7100::is_dir(root + L"/missing"));
  EXPECT_TRUE(m7100::is_file(root + L"/file.bin"));
  EXPECT_FALSE(m7100::is_file(root + L"/empty"));
  EXPECT_FALSE(m7100::is_file(root + L"/missing"));

  EXPECT_TRUE(m7100::is_dir_empty(root + L"/empty"));
  EXPECT_FALSE(m7100::is_dir_empty(root + L"/full"));
  // True here means only that no entry was found. It also comes back for a path that does not
  // exist, so it is no proof that there is a folder.
  EXPECT_TRUE(m7100::is_dir_empty(root + L"/missing"));
  EXPECT_TRUE(m7100::is_dir_empty(root + L"/file.bin"));  // cannot be listed
}

TEST(FileSystemQuery, LinksAreSeenAsLinks) {
  TempDir dir;
  MakeTree(dir.path(), {{"target/inner", "data"}, {"file", "12345"}});
  fs::create_directory_symlink(dir.File("target"), dir.File("dirlink"));
  fs::create_symlink(dir.File("file"), dir.File("filelink"));
  // The target does not exist, so is_link can say true only by looking at the link itself and not
  // at what it points to.
  fs::create_symlink(dir.File("nowhere"), dir.File("dangling"));
  EXPECT_TRUE(m7100::is_link(dir.WFile(L"dirlink")));
  EXPECT_TRUE(m7100::is_link(dir.WFile(L"filelink")));
  EXPECT_TRUE(m7100::is_link(dir.WFile(L"dangling")));
  EXPECT_FALSE(m7100::is_link(dir.WFile(L"file")));
  EXPECT_FALSE(m7100::is_link(dir.WFile(L"missing")));
  // A link's own size is 0, as Windows reports links.
  EXPECT_EQ(m7100::file_size(dir.WFile(L"filelink")), 0u);
}

// ---- DirIterator ----

TEST(FileSystemDirIterator, ListsEveryEntryButTheDotsWithNameAndPath) {
  TempDir dir;
  MakeTree(dir.path(), {{"a.txt", "1"}, {"sub/", ""}, {"sub/deep.txt", "2"}, {".hidden", "3"}});
  m7100::DirIterator it(dir.wpath());
  EXPECT_EQ(it.GetName(), L"");  // nothing current before the first Next
  EXPECT_EQ(it.GetPath(), L"");
  EXPECT_FALSE(it.IsDir());
  // A set, because the order of a listing is up to the file system.
  std::set<std::wstring> names;
  while (it.Next()) {
    names.insert(it.GetName());
    EXPECT_EQ(it.GetPath(), dir.wpath() + L"/" + it.GetName());
    EXPECT_TRUE(it.NameIs(it.GetName()));
    if (it.GetName() == L"sub") {
      EXPECT_TRUE(it.IsDir());
      EXPECT_FALSE(it.IsFile());
    } else {
      EXPECT_TRUE(it.IsFile());
      EXPECT_FALSE(it.IsDir());
    }
  }
  // Next returns false both at the end and on an error. HasError is what tells a complete listing
  // from a broken one.
  EXPECT_FALSE(it.HasError());
  EXPECT_EQ(names, (std::set<std::wstring>{L"a.txt", L"sub", L".hidden"}));
  EXPECT_FALSE(it.Next());  // stays at the end
}

TEST(FileSystemDirIterator, NameIsComparesExactly) {
  TempDir dir;
  // With a single entry the first Next must land on it, so no search loop is needed.
  MakeTree(dir.path(), {{"Name", ""}});
  m7100::DirIterator it(dir.wpath());
  ASSERT_TRUE(it.Next());
  EXPECT_TRUE(it.NameIs(L"Name"));
  // Case counts, although Windows itself usually treats such names as equal. The shorter "Nam"
  // below makes sure a matching beginning is not enough.
  EXPECT_FALSE(it.NameIs(L"name"));
  EXPECT_FALSE(it.NameIs(L"Nam"));
}

TEST(FileSystemDirIterator, FoldersThatCannotBeListedSetTheErrorFlag) {
  TempDir dir;
  MakeTree(dir.path(), {{"file", "x"}});
  struct Case {
    std::wstring folder;
    DWORD code;
  };
  // The code differs by cause: a path that is not there gives ERROR_PATH_NOT_FOUND, while a path
  // that exists but is a plain file gives ERROR_DIRECTORY.
  const Case cases[] = {
      {dir.WFile(L"missing"), ERROR_PATH_NOT_FOUND},
      {dir.WFile(L"file"), ERROR_DIRECTORY},
      // An empty folder text must not turn into a listing of the system's root.
      {L"", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    m7100::DirIterator it(c.folder);
    // The constructor reports nothing by itself; the test looks for the failure after the first
    // Next. The text after << is evaluated only when the check fails, so the conversion cannot
    // disturb the last error read below.
    EXPECT_FALSE(it.Next()) << pm::WideToUtf8(c.folder);
    EXPECT_TRUE(it.HasError());
    EXPECT_EQ(GetLastError(), c.code);
  }
}

TEST(FileSystemDirIterator, EmptyFolderEndsWithoutError) {
  TempDir dir;
  m7100::DirIterator it(dir.wpath());
  EXPECT_FALSE(it.Next());
  EXPECT_FALSE(it.HasError());
}

TEST(FileSystemDirIterator, SearchFailingInTheMiddleSetsTheErrorFlag) {
  TempDir dir;
  MakeTree(dir.path(), {{"a", "1"}, {"b", "2"}});
  pm::FaultScope faults;
  // The search gives "." first, ".." with the first FindNextFileW, then the entries.
  pm::FailCall("FindNextFileW", 3, ERROR_NOT_READY);
  // With two files, the first FindNextFileW call gives "..", the second gives the first file and
  // the third fails. One entry is therefore listed before the error, and it must not pass for a
  // normal end.
  m7100::DirIterator it(dir.wpath());
  int listed = 0;
  while (it.Next()) ++listed;
  EXPECT_TRUE(it.HasError());
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
  EXPECT_EQ(listed, 1);
}

TEST(FileSystemDirIterator, RootOfAVolumeIsListedCompletely) {
  // The root has no "." and ".." entries; nothing of it may be lost for their sake.
  std::set<std::wstring> expected;
  // The expected names come from std::filesystem, which leaves out the dot entries itself, so the
  // two listings are made independently. An iterator that blindly dropped its first two results
  // would lose real names here.
  for (const auto& entry : fs::directory_iterator("/")) expected.insert(W(entry.path().filename().string()));
  std::set<std::wstring> listed;
  m7100::DirIterator it(L"/");
  while (it.Next()) listed.insert(it.GetName());
  EXPECT_FALSE(it.HasError());
  EXPECT_EQ(listed, expected);
}

TEST(FileSystemDirIterator, CloseEndsTheListingAndClearsTheTexts) {
  TempDir dir;
  // Two entries, so that one is still waiting when Close is called. The false from the last Next
  // then comes from Close and not from a list that had run out.
  MakeTree(dir.path(), {{"a", "1"}, {"b", "2"}});
  m7100::DirIterator it(dir.wpath());
  ASSERT_TRUE(it.Next());
  it.Close();
  EXPECT_EQ(it.GetName(), L"");
  EXPECT_EQ(it.GetPath(), L"");
  EXPECT_FALSE(it.Next());
}

TEST(FileSystemDirIterator, LinksAreReportedAndIsDirFollowsThem) {
  TempDir dir;
  MakeTree(dir.path(), {{"list/", ""}, {"elsewhere/", ""}});
  fs::create_directory_symlink(dir.File("elsewhere"), dir.File("list/link"));
  m7100::DirIterator it(dir.WFile(L"list"));
  ASSERT_TRUE(it.Next());
  // Both answers are true for the same entry. Code that walks a tree has to ask IsLink before it
  // trusts IsDir, or it would follow the link out of the tree.
  EXPECT_TRUE(it.IsLink());
  EXPECT_TRUE(it.IsDir());
}

// ---- create_dir, create_dir_inoexist ----

TEST(FileSystemCreate, CreateDirIsOneLevelAndRefusesExistingNames) {
  TempDir dir;
  MakeTree(dir.path(), {{"file", "x"}});
  // The record is optional: callers that do not want the details pass nullptr.
  EXPECT_TRUE(m7100::create_dir(nullptr, dir.WFile(L"new")));
  EXPECT_TRUE(fs::is_directory(dir.File("new")));

  FsError e;
  EXPECT_FALSE(m7100::create_dir(&e, dir.WFile(L"new")));
  ExpectRecord(e, ERROR_ALREADY_EXISTS, "m7100::create_dir", dir.WFile(L"new"));
  // The code is left in the thread's last error as well as in the record, so a caller without a
  // record can still read it.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

  // The parent "a" is missing, and create_dir does not make it on the way.
  EXPECT_FALSE(m7100::create_dir(&e, dir.WFile(L"a/b")));
  ExpectRecord(e, ERROR_PATH_NOT_FOUND, "m7100::create_dir", dir.WFile(L"a/b"));
}

TEST(FileSystemCreate, CreateDirInoexist) {
  TempDir dir;
  MakeTree(dir.path(), {{"folder/", ""}, {"file", "x"}});
  FsError e = MarkedRecord();
  // The first call finds the folder already there, the second creates one. Both count as success,
  // and an existing folder must leave no trace of ERROR_ALREADY_EXISTS in the record.
  EXPECT_TRUE(m7100::create_dir_inoexist(&e, dir.WFile(L"folder")));
  EXPECT_TRUE(m7100::create_dir_inoexist(&e, dir.WFile(L"made")));
  ExpectUntouched(e);
  EXPECT_TRUE(fs::is_directory(dir.File("made")));

  // A name taken by a file is a failure, since the caller would go on to use it as a folder. This
  // record is filled by create_dir_inoexist itself.
  EXPECT_FALSE(m7100::create_dir_inoexist(&e, dir.WFile(L"file")));
  ExpectRecord(e, 80, "m7100::create_dir_inoexist", dir.WFile(L"file"));
  EXPECT_EQ(pm::test::ReadFileBytes(dir.File("file")), "x");

  EXPECT_FALSE(m7100::create_dir_inoexist(&e, dir.WFile(L"x/y")));
  // Here the failure arises one level down, and the record filled by create_dir is passed on
  // without being overwritten.
  EXPECT_EQ(e.function, "m7100::create_dir");
}

// ---- delete_file, move_file, copy_file, space ----

TEST(FileSystemFiles, DeleteFile) {
  TempDir dir;
  MakeTree(dir.path(), {{"f", "x"}, {"open", "y"}});
  EXPECT_TRUE(m7100::delete_file(nullptr, dir.WFile(L"f")));
  EXPECT_FALSE(PathThere(dir.File("f")));
  FsError e;
  // Deleting a file that is already gone is reported as a failure, so callers that do not mind
  // have to check for ERROR_FILE_NOT_FOUND.
  EXPECT_FALSE(m7100::delete_file(&e, dir.WFile(L"f")));
  ExpectRecord(e, ERROR_FILE_NOT_FOUND, "m7100::delete_file", dir.WFile(L"f"));

  OpenWithoutDeleteShare held(dir.WFile(L"open"));
  ASSERT_TRUE(held.ok());
  EXPECT_FALSE(m7100::delete_file(&e, dir.WFile(L"open")));
  EXPECT_EQ(e.code, ERROR_SHARING_VIOLATION);
  EXPECT_TRUE(PathThere(dir.File("open")));
}

TEST(FileSystemFiles, MoveFileReplacesAnExistingFileAndDoesNotCrossVolumes) {
  TempDir dir;
  MakeTree(dir.path(), {{"src", "new"}, {"dst", "old"}, {"src2", "two"}});
  EXPECT_TRUE(m7100::move_file(nullptr, dir.WFile(L"src"), dir.WFile(L"dst")));
  EXPECT_EQ(pm::test::ReadFileBytes(dir.File("dst")), "new");
  EXPECT_FALSE(PathThere(dir.File("src")));

  // Another volume: the platform refuses the rename as Windows does without
  // MOVEFILE_COPY_ALLOWED.
  pm::FaultScope faults;
  // Armed after the real move above, so that it strikes the second move_file call.
  pm::FailCall("MoveFileExW", 1, ERROR_NOT_SAME_DEVICE);
  FsError e;
  EXPECT_FALSE(m7100::move_file(&e, dir.WFile(L"src2"), dir.WFile(L"dst")));
  // Operations on two paths put both into the one path field, in the form that FormatSrcDst
  // builds.
  ExpectRecord(e, ERROR_NOT_SAME_DEVICE, "m7100::move_file", dir.WFile(L"src2") + L" -> " + dir.WFile(L"dst"));
  EXPECT_EQ(pm::test::ReadFileBytes(dir.File("src2")), "two");
  EXPECT_EQ(pm::test::ReadFileBytes(dir.File("dst")), "new");
}

TEST(FileSystemFiles, CopyFileRefusesOrOverwritesAsAskedAndReportsTheCurrentItem) {
  TempDir dir;
  const std::string content = Bytes(3000, 'c');
  MakeTree(dir.path(), {{"src", content}, {"dst", "old"}});
  RecordingListener listener;
  FsError e;
  // The fourth argument decides about an existing target: true refuses it and leaves its content
  // alone, false overwrites it.
  EXPECT_FALSE(m7100::copy_file(&e, dir.WFile(L"src"), dir.WFile(L"dst"), true, &listener));
  ExpectRecord(e, ERROR_FILE_EXISTS, "m7100::copy_file", dir.WFile(L"src") + L" -> " + dir.WFile(L"dst"));
  EXPECT_EQ(pm::test::ReadFileBytes(dir.File("dst")), "old");

  EXPECT_TRUE(m7100::copy_file(nullptr, dir.WFile(L"src"), dir.WFile(L"dst"), false, &listener));
  EXPECT_EQ(pm::test::ReadFileBytes(dir.File("dst")), content);
  // The size of the finished file stays in currentItem, and copy_file does not touch done. A
  // caller that copies several files has to move the amount over itself, or the progress would
  // start again with each file.
  EXPECT_EQ(listener.currentItem.load(), 3000u);
  EXPECT_EQ(listener.done.load(), 0u);  // the callers add the size
  EXPECT_GT(listener.calls, 0);
}

TEST(FileSystemFiles, CopyFileWithTheCancelFlagSetIsAborted) {
  TempDir dir;
  MakeTree(dir.path(), {{"src", "data"}});
  RecordingListener listener;
  listener.cancel = true;
  FsError e;
  // A cancelled copy_file returns false with ERROR_REQUEST_ABORTED. This differs from clear_dir
  // and copy_dir, which return true when they see the flag between entries.
  EXPECT_FALSE(m7100::copy_file(&e, dir.WFile(L"src"), dir.WFile(L"dst"), true, &listener));
  EXPECT_EQ(e.code, ERROR_REQUEST_ABORTED);
  EXPECT_EQ(e.function, "m7100::copy_file");
  EXPECT_FALSE(PathThere(dir.File("dst")));
}

TEST(FileSystemFiles, SpaceReadsTheFreeBytesOfTheCaller) {
  TempDir dir;
  // Three different numbers, so that reading total or totalFree instead of freeToCaller would be
  // noticed. The caller's share can be smaller than the free space of the volume, for example
  // under a quota.
  pm::DiskSpaceScope fake([](const std::string&, pm::DiskSpace& space) {
    space.freeToCaller = 123456789;
    space.total = 999999999;
    space.totalFree = 223456789;
    return true;
  });
  std::uint64_t freeBytes = 0;
  EXPECT_TRUE(m7100::space(nullptr, dir.wpath(), freeBytes));
  EXPECT_EQ(freeBytes, 123456789u);

  FsError e;
  // The fake succeeds for any path, so this failure has to come from the path itself being
  // missing.
  EXPECT_FALSE(m7100::space(&e, dir.WFile(L"missing"), freeBytes));
  ExpectRecord(e, ERROR_PATH_NOT_FOUND, "m7100::space", dir.WFile(L"missing"));
}

// ---- clear_dir, clear_dir_all, delete_dir ----

TEST(FileSystemClear, KeptNameAppliesToTheTopLevelOnly) {
  TempDir dir;
  MakeTree(dir.path(), {{"keep.me", "top"}, {"sub/keep.me", "inner"}, {"sub/other", "o"}, {"file", "f"}});
  FsError e = MarkedRecord();
  EXPECT_TRUE(m7100::clear_dir(&e, dir.wpath(), L"keep.me", nullptr));
  ExpectUntouched(e);
  // sub/keep.me has the kept name too, but it goes with its folder. Had the name been kept at
  // every level, sub could not have been removed.
  EXPECT_EQ(ReadTree(dir.path()), (Tree{{"keep.me", "top"}}));
}

TEST(FileSystemClear, EmptyFolderAndClearAll) {
  TempDir dir;
  MakeTree(dir.path(), {{"empty/", ""}, {"full/a", "1"}, {"full/b/c", "2"}});
  EXPECT_TRUE(m7100::clear_dir(nullptr, dir.WFile(L"empty"), L"x", nullptr));
  EXPECT_TRUE(m7100::clear_dir_all(nullptr, dir.WFile(L"full"), nullptr));
  // Clearing removes the content and keeps the folder. In a Tree, a folder is a name ending in "/"
  // with empty content.
  EXPECT_EQ(ReadTree(dir.path()), (Tree{{"empty/", ""}, {"full/", ""}}));
}

TEST(FileSystemClear, MissingFolderFailsWithTheListingText) {
  TempDir dir;
  FsError e;
  EXPECT_FALSE(m7100::clear_dir(&e, dir.WFile(L"missing"), L"", nullptr));
  ExpectRecord(e, ERROR_PATH_NOT_FOUND, "m7100::clear_dir", dir.WFile(L"missing"));
  // All three functions report through clear_dir, because that is where the listing fails. Each
  // call uses a different missing name, so a record left over from the call before cannot satisfy
  // the check.
  EXPECT_FALSE(m7100::clear_dir_all(&e, dir.WFile(L"missing2"), nullptr));
  ExpectRecord(e, ERROR_PATH_NOT_FOUND, "m7100::clear_dir", dir.WFile(L"missing2"));
  // delete_dir fails the same way before it tries the removal.
  EXPECT_FALSE(m7100::delete_dir(&e, dir.WFile(L"missing3"), nullptr));
  ExpectRecord(e, ERROR_PATH_NOT_FOUND, "m7100::clear_dir", dir.WFile(L"missing3"));
}

TEST(FileSystemClear, ReportsTheDeletedBytes) {
  TempDir dir;
  MakeTree(dir.path(), {{"a", Bytes(100, 'a')}, {"sub/b", Bytes(250, 'b')}, {"sub/c/d", Bytes(50, 'd')}});
  RecordingListener listener;
  EXPECT_TRUE(m7100::clear_dir_all(nullptr, dir.wpath(), &listener));
  // 100 + 250 + 50 bytes: files in subfolders count towards the same total as those at the top.
  EXPECT_EQ(listener.done.load(), 400u);
  EXPECT_EQ(listener.calls, 3);  // one report per deleted file
  EXPECT_TRUE(std::is_sorted(listener.sums.begin(), listener.sums.end()));
}

TEST(FileSystemClear, OpenFileStopsTheClearWithTheDeleteText) {
  TempDir dir;
  MakeTree(dir.path(), {{"sub/held", "h"}});
  OpenWithoutDeleteShare held(dir.WFile(L"sub/held"));
  ASSERT_TRUE(held.ok());
  FsError e;
  EXPECT_FALSE(m7100::clear_dir(&e, dir.wpath(), L"", nullptr));
  // The file lies one level down, yet the record names delete_file and the full path of the file.
  // The outer levels must pass the first failure up as it is.
  ExpectRecord(e, ERROR_SHARING_VIOLATION, "m7100::delete_file", dir.WFile(L"sub/held"));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_TRUE(PathThere(dir.File("sub/held")));
}

TEST(FileSystemClear, FailedSubfolderRemovalGivesTheDeleteDirText) {
  TempDir dir;
  MakeTree(dir.path(), {{"sub/", ""}});
  pm::FaultScope faults;
  // sub is empty, so the first folder removal of the run is its own. The record has to name the
  // subfolder and not the folder being cleared.
  pm::FailCall("RemoveDirectoryW", 1, ERROR_ACCESS_DENIED);
  FsError e;
  EXPECT_FALSE(m7100::clear_dir(&e, dir.wpath(), L"", nullptr));
  ExpectRecord(e, ERROR_ACCESS_DENIED, "m7100::delete_dir", dir.WFile(L"sub"));
}

TEST(FileSystemClear, EntryWhoseKindCannotBeReadFailsTheClear) {
  TempDir dir;
  MakeTree(dir.path(), {{"sub/x", "1"}});
  pm::FaultScope faults;
  // The kind decides whether an entry is deleted as a file or entered as a folder. When it cannot
  // be read, the clear has to stop instead of guessing, and the tree below must be complete
  // afterwards.
  pm::FailCall("GetFileAttributesW", 1, ERROR_NOT_READY);
  FsError e;
  EXPECT_FALSE(m7100::clear_dir(&e, dir.wpath(), L"", nullptr));
  ExpectRecord(e, ERROR_NOT_READY, "m7100::clear_dir", dir.WFile(L"sub"));
  EXPECT_EQ(ReadTree(dir.path()), (Tree{{"sub/", ""}, {"sub/x", "1"}}));
}

TEST(FileSystemClear, CancelBeforeTheCallChangesNothing) {
  TempDir dir;
  const Tree tree{{"a", "1"}, {"sub/b", "2"}};
  MakeTree(dir.path(), tree);
  RecordingListener listener;
  listener.cancel = true;
  // A cancelled clear still returns true. Callers that need an empty folder must look at the
  // cancel flag as well as at the result.
  EXPECT_TRUE(m7100::clear_dir(nullptr, dir.wpath(), L"", &listener));
  EXPECT_EQ(ReadTree(dir.path()), (Tree{{"a", "1"}, {"sub/", ""}, {"sub/b", "2"}}));
  // delete_dir then fails at the removal of the folder that is not empty.
  FsError e;
  EXPECT_FALSE(m7100::delete_dir(&e, dir.wpath(), &listener));
  ExpectRecord(e, ERROR_DIR_NOT_EMPTY, "m7100::delete_dir", dir.wpath());
  // The flag belongs to the caller and is not reset, so later steps that share the listener stop
  // as well.
  EXPECT_TRUE(listener.cancel.load());
}

TEST(FileSystemClear, CancelInTheMiddleStopsAfterTheCurrentEntry) {
  TempDir dir;
  MakeTree(dir.path(), {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}});
  RecordingListener listener;
  // The first report comes after the first deletion, so one of four files is gone and three
  // remain. Which one it was depends on the listing order, hence only the count is compared.
  listener.onProgress = [](RecordingListener& l) { l.cancel = true; };
  EXPECT_TRUE(m7100::clear_dir(nullptr, dir.wpath(), L"", &listener));
  EXPECT_EQ(ReadTree(dir.path()).size(), 3u);
}

TEST(FileSystemClear, LinksAreDeletedAsLinksAndTheirTargetsKept) {
  TempDir dir;
  // The outside files can be reached from victim only through the links. If a link were followed,
  // their content would be lost.
  MakeTree(dir.path(), {{"outside/keep.txt", "precious"}, {"outfile", "also precious"}, {"victim/own", "x"}});
  fs::create_directory_symlink(dir.File("outside"), dir.File("victim/dirlink"));
  fs::create_symlink(dir.File("outfile"), dir.File("victim/filelink"));
  fs::create_symlink(dir.File("nowhere"), dir.File("victim/dangling"));
  RecordingListener listener;
  EXPECT_TRUE(m7100::delete_dir(nullptr, dir.WFile(L"victim"), &listener));
  EXPECT_FALSE(PathThere(dir.File("victim")));
  EXPECT_EQ(pm::test::ReadFileBytes(dir.File("outside/keep.txt")), "precious");
  EXPECT_EQ(pm::test::ReadFileBytes(dir.File("outfile")), "also precious");
  EXPECT_EQ(listener.done.load(), 1u);  // links count nothing
}

// The path given to delete_dir may itself be a link. Clearing it first like a folder would empty
// the real one behind it.
TEST(FileSystemClear, DeleteDirOfALinkRemovesTheLinkOnly) {
  TempDir dir;
  MakeTree(dir.path(), {{"real/data", "keep"}});
  fs::create_directory_symlink(dir.File("real"), dir.File("link"));
  EXPECT_TRUE(m7100::delete_dir(nullptr, dir.WFile(L"link"), nullptr));
  EXPECT_FALSE(PathThere(dir.File("link")));
  EXPECT_EQ(pm::test::ReadFileBytes(dir.File("real/data")), "keep");
}

// ---- sum_dir_size ----

TEST(FileSystemSize, SumDirSizeAddsWithoutResettingAndSkipsLinks) {
  TempDir dir;
  MakeTree(dir.path(), {{"t/a", Bytes(1000, 'a')}, {"t/s/b", Bytes(24, 'b')}, {"t/s/e/", ""}, {"big", Bytes(5000, 'x')}});
  fs::create_symlink(dir.File("big"), dir.File("t/filelink"));
  fs::create_directory_symlink(dir.path(), dir.File("t/s/loop"));  // would never end if followed
  std::uint64_t total = 0;
  FsError e = MarkedRecord();
  EXPECT_TRUE(m7100::sum_dir_size(&e, dir.WFile(L"t"), total));
  // 1000 + 24 bytes. The 5000 bytes of big would show up if filelink were counted by its target.
  // The second call adds the same amount again, since the caller owns the start value.
  EXPECT_EQ(total, 1024u);
  EXPECT_TRUE(m7100::sum_dir_size(&e, dir.WFile(L"t"), total));
  EXPECT_EQ(total, 2048u);
  ExpectUntouched(e);
}

TEST(FileSystemSize, SumDirSizeFailures) {
  TempDir dir;
  MakeTree(dir.path(), {{"t/a", "abc"}});
  // A start value other than 0 shows that a failed call leaves the total alone instead of
  // resetting it.
  std::uint64_t total = 5;
  FsError e;
  EXPECT_FALSE(m7100::sum_dir_size(&e, dir.WFile(L"missing"), total));
  ExpectRecord(e, ERROR_PATH_NOT_FOUND, "m7100::sum_dir_size", dir.WFile(L"missing"));
  EXPECT_EQ(total, 5u);

  // An entry that cannot be told apart is no 0-byte file.
  pm::FaultScope faults;
  pm::FailCall("GetFileAttributesW", 1, ERROR_NOT_READY);
  EXPECT_FALSE(m7100::sum_dir_size(&e, dir.WFile(L"t"), total));
  ExpectRecord(e, ERROR_NOT_READY, "m7100::sum_dir_size", dir.WFile(L"t/a"));
}

// ---- copy_dir ----

TEST(FileSystemCopyDir, CopiesTheTreeAndCreatesTheTarget) {
  TempDir dir;
  const Tree source{{"a.bin", Bytes(700, 'a')}, {"s/b.bin", Bytes(300, 'b')}, {"s/e/", ""}, {"s/t/c", "c"}};
  MakeTree(dir.File("src"), source);
  FsError e = MarkedRecord();
  // Starts as true, so the false below proves that copy_dir also writes the flag when nothing was
  // cancelled.
  bool cancelled = true;
  EXPECT_TRUE(m7100::copy_dir(&e, dir.WFile(L"src"), dir.WFile(L"dst"), true, nullptr, &cancelled));
  ExpectUntouched(e);
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(ReadTree(dir.File("dst")), ReadTree(dir.File("src")));
  // Folders count as entries of their own: a.bin, s/, s/b.bin, s/e/, s/t/ and s/t/c. The count
  // guards against two empty trees comparing as equal.
  EXPECT_EQ(ReadTree(dir.File("dst")).size(), 6u);
}

TEST(FileSystemCopyDir, EmptyFolderGivesAnEmptyTarget) {
  TempDir dir;
  MakeTree(dir.path(), {{"src/", ""}});
  EXPECT_TRUE(m7100::copy_dir(nullptr, dir.WFile(L"src"), dir.WFile(L"dst"), true, nullptr));
  EXPECT_TRUE(fs::is_directory(dir.File("dst")));
  EXPECT_TRUE(fs::is_empty(dir.File("dst")));
}

// The fourth argument of copy_dir says whether to create the target folder. It does not have the
// meaning it has in copy_file: with either value, an existing file in the target is refused.
TEST(FileSystemCopyDir, ExistingTargets) {
  TempDir dir;
  MakeTree(dir.path(), {{"src/a", "new"}, {"dst/a", "old"}, {"src2/sub/x", "1"}, {"dst2/sub/", ""}});
  FsError e;
  // With the create flag an existing target fails at once.
  EXPECT_FALSE(m7100::copy_dir(&e, dir.WFile(L"src"), dir.WFile(L"dst"), true, nullptr));
  ExpectRecord(e, ERROR_ALREADY_EXISTS, "m7100::create_dir", dir.WFile(L"dst"));
  // Without it the copy stops at the first name that exists: a file ...
  EXPECT_FALSE(m7100::copy_dir(&e, dir.WFile(L"src"), dir.WFile(L"dst"), false, nullptr));
  ExpectRecord(e, ERROR_FILE_EXISTS, "m7100::copy_file", dir.WFile(L"src/a") + L" -> " + dir.WFile(L"dst/a"));
  EXPECT_EQ(pm::test::ReadFileBytes(dir.File("dst/a")), "old");
  // ... or a folder, which is always created anew.
  EXPECT_FALSE(m7100::copy_dir(&e, dir.WFile(L"src2"), dir.WFile(L"dst2"), false, nullptr));
  ExpectRecord(e, ERROR_ALREADY_EXISTS, "m7100::create_dir", dir.WFile(L"dst2/sub"));
}

TEST(FileSystemCopyDir, CopiesIntoAnExistingTargetUntilTheFirstExistingName) {
  TempDir dir;
  MakeTree(dir.path(), {{"src/a", "1"}, {"src/b", "2"}, {"src/c", "3"}, {"src/d", "4"}, {"dst/c", "old"}});
  // The walk goes in the file system's listing order.
  std::vector<std::string> order;
  for (const auto& entry : fs::directory_iterator(dir.File("src"))) order.push_back(entry.path().filename().string());
  const auto clash = std::find(order.begin(), order.end(), "c");
  Tree expected{{"c", "old"}};
  // Everything listed before "c" must have been copied and nothing after it. If the order were b,
  // a, c, d, the target would end up with a, b and its old c. There is no rollback.
  for (auto it = order.begin(); it != clash; ++it) expected[*it] = pm::test::ReadFileBytes(dir.File("src/" + *it));

  FsError e;
  EXPECT_FALSE(m7100::copy_dir(&e, dir.WFile(L"src"), dir.WFile(L"dst"), false, nullptr));
  ExpectRecord(e, ERROR_FILE_EXISTS, "m7100::copy_file", dir.WFile(L"src/c") + L" -> " + dir.WFile(L"dst/c"));
  EXPECT_EQ(ReadTree(dir.File("dst")), expected);
}

TEST(FileSystemCopyDir, MissingSourceAndListingErrors) {
  TempDir dir;
  MakeTree(dir.path(), {{"src/a", "1"}, {"src/b", "2"}, {"dst/", ""}});
  FsError e;
  EXPECT_FALSE(m7100::copy_dir(&e, dir.WFile(L"missing"), dir.WFile(L"dst"), false, nullptr));
  ExpectRecord(e, ERROR_PATH_NOT_FOUND, "m7100::copy_dir", dir.WFile(L"missing") + L" -> " + dir.WFile(L"dst"));

  pm::FaultScope faults;
  // The second FindNextFileW call would have given the first file. A listing error in the middle
  // must fail the copy, or a partial tree would pass for a complete one.
  pm::FailCall("FindNextFileW", 2, ERROR_NOT_READY);
  EXPECT_FALSE(m7100::copy_dir(&e, dir.WFile(L"src"), dir.WFile(L"dst"), false, nullptr));
  ExpectRecord(e, ERROR_NOT_READY, "m7100::copy_dir", dir.WFile(L"src") + L" -> " + dir.WFile(L"dst"));
}

TEST(FileSystemCopyDir, DiscFullFailsTheFileCopy) {
  TempDir dir;
  MakeTree(dir.File("src"), {{"a", "1"}, {"b", "2"}});
  pm::FaultScope faults;
  // The first file is copied normally and the second fails. As the listing order is open, only the
  // number of files left is checked.
  pm::FailCall("CopyFileExW", 2, ERROR_DISK_FULL);
  FsError e;
  EXPECT_FALSE(m7100::copy_dir(&e, dir.WFile(L"src"), dir.WFile(L"dst"), true, nullptr));
  EXPECT_EQ(e.code, ERROR_DISK_FULL);
  EXPECT_EQ(e.function, "m7100::copy_file");
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(ReadTree(dir.File("dst")).size(), 1u);  // the first file stays
}

TEST(FileSystemCopyDir, ProgressSumRisesToTheCopiedBytesAndEndsWithCurrentItemZero) {
  TempDir dir;
  // One file above the platform's copy chunk, so that it reports in between.
  MakeTree(dir.File("src"), {{"big", Bytes((5u << 20) + 17, 'g')}, {"s/small", Bytes(999, 's')}, {"s/t/tiny", "t"}});
  RecordingListener listener;
  EXPECT_TRUE(m7100::copy_dir(nullptr, dir.WFile(L"src"), dir.WFile(L"dst"), true, &listener));
  // 5u << 20 is 5,242,880, so the sum is 5,243,897 bytes.
  const std::uint64_t expected = (5u << 20) + 17 + 999 + 1;
  // Sorted sums mean the progress never goes back, not even where one file ends and the next
  // begins.
  EXPECT_TRUE(std::is_sorted(listener.sums.begin(), listener.sums.end()));
  ASSERT_FALSE(listener.sums.empty());
  EXPECT_EQ(listener.sums.back(), expected);
  EXPECT_EQ(listener.done.load(), expected);
  EXPECT_EQ(listener.currentItem.load(), 0u);
  EXPECT_GT(std::count_if(listener.sums.begin(), listener.sums.end(),
                          [](std::uint64_t s) { return s > 0 && s < (5u << 20) + 17; }),
            0);
}

TEST(FileSystemCopyDir, CancelBeforeTheCallChangesNothingAndSaysSo) {
  TempDir dir;
  MakeTree(dir.path(), {{"src/a", "1"}, {"src/s/b", "2"}, {"dst/", ""}});
  RecordingListener listener;
  listener.cancel = true;
  bool cancelled = false;
  // The result is true although nothing was copied. Only the cancelled flag tells this from a
  // finished copy, so callers that go on to delete the source must check it.
  EXPECT_TRUE(m7100::copy_dir(nullptr, dir.WFile(L"src"), dir.WFile(L"dst"), false, &listener, &cancelled));
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(fs::is_empty(dir.File("dst")));
  EXPECT_TRUE(listener.cancel.load());
}

TEST(FileSystemCopyDir, CancelBetweenFilesKeepsTheResultTrueButMarksTheCopyCancelled) {
  TempDir dir;
  MakeTree(dir.File("src"), {{"a", "1"}, {"b", "2"}, {"s/c", "3"}, {"s/d", "4"}});
  RecordingListener listener;
  // Cancel once the first whole file is counted.
  listener.onProgress = [](RecordingListener& l) {
    if (l.done.load() > 0) l.cancel = true;
  };
  bool cancelled = false;
  EXPECT_TRUE(m7100::copy_dir(nullptr, dir.WFile(L"src"), dir.WFile(L"dst"), true, &listener, &cancelled));
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(listener.cancel.load());
  // Only files are counted, since the walk may have created the folder s before the first file was
  // finished.
  std::size_t files = 0;
  for (const auto& [path, content] : ReadTree(dir.File("dst")))
    if (!path.ends_with('/')) ++files;
  EXPECT_EQ(files, 1u);
}

TEST(FileSystemCopyDir, CancelDuringAFileCopyFailsThatCopy) {
  TempDir dir;
  // Larger than the copy chunk, so that a report with currentItem above 0 arrives while the file
  // is still being written.
  MakeTree(dir.File("src"), {{"big", Bytes((5u << 20) + 1, 'b')}});
  RecordingListener listener;
  listener.onProgress = [](RecordingListener& l) {
    if (l.currentItem.load() > 0) l.cancel = true;
  };
  bool cancelled = false;
  FsError e;
  // Unlike a cancel between files, one inside a file makes the result false. The cancelled flag is
  // set as well, so a caller can tell the user's choice from a real failure.
  EXPECT_FALSE(m7100::copy_dir(&e, dir.WFile(L"src"), dir.WFile(L"dst"), true, &listener, &cancelled));
  EXPECT_TRUE(cancelled);
  ExpectRecord(e, ERROR_REQUEST_ABORTED, "m7100::copy_file", dir.WFile(L"src/big") + L" -> " + dir.WFile(L"dst/big"));
  EXPECT_FALSE(PathThere(dir.File("dst/big")));  // no partial file
}

TEST(FileSystemCopyDir, LinksAreLeftOutOfTheCopy) {
  TempDir dir;
  MakeTree(dir.path(), {{"src/own", "mine"}, {"outside/huge", "not mine"}, {"outfile", "other"}});
  fs::create_directory_symlink(dir.File("outside"), dir.File("src/dirlink"));
  fs::create_symlink(dir.File("outfile"), dir.File("src/filelink"));
  fs::create_directory_symlink(dir.File("src"), dir.File("src/self"));  // a loop if followed
  EXPECT_TRUE(m7100::copy_dir(nullptr, dir.WFile(L"src"), dir.WFile(L"dst"), true, nullptr));
  EXPECT_EQ(ReadTree(dir.File("dst")), (Tree{{"own", "mine"}}));
}

TEST(FileSystemCopyDir, TargetInsideTheSourceIsRefusedBeforeAnythingIsMade) {
  TempDir dir;
  MakeTree(dir.File("src"), {{"a", "1"}});
  // Covers a folder below the source, the source itself, and a spelling with "." and a trailing
  // slash. inner and x do not exist yet, so the check cannot depend on the target being there.
  // Without it, the walk could meet its own output and copy it again.
  for (const std::wstring& target : {dir.WFile(L"src/inner"), dir.WFile(L"src"), dir.WFile(L"src/./x/")}) {
    // A fresh record for each target, so that values from the round before cannot satisfy the
    // checks.
    FsError e;
    EXPECT_FALSE(m7100::copy_dir(&e, dir.WFile(L"src"), target, true, nullptr));
    EXPECT_EQ(e.code, ERROR_INVALID_PARAMETER);
    EXPECT_EQ(e.function, "m7100::copy_dir");
  }
  EXPECT_EQ(ReadTree(dir.File("src")), (Tree{{"a", "1"}}));
  // A sibling whose name merely begins with the source's is no part of it.
  EXPECT_TRUE(m7100::copy_dir(nullptr, dir.WFile(L"src"), dir.WFile(L"src2"), true, nullptr));
}
