#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "common/KillAtEachCall.h"
#include "common/TempDir.h"
#include "core/FileTreeFixture.h"
#include "core/MainLogCapture.h"
#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinFile.h"

namespace fs = std::filesystem;
using pm::test::MakeTree;
using pm::test::PathThere;
using pm::test::ReadFileBytes;
using pm::test::ReadTree;
using pm::test::RecordingListener;
using pm::test::TempDir;
using pm::test::Tree;

namespace {

using Listing = std::vector<WIN32_FIND_DATAW>;

std::set<std::wstring> Names(const Listing& listing) {
  std::set<std::wstring> names;
  for (const auto& entry : listing) names.insert(entry.cFileName);
  return names;
}

WIN32_FIND_DATAW EntryNamed(const wchar_t* name) {
  WIN32_FIND_DATAW data;
  std::wcsncpy(data.cFileName, name, MAX_PATH - 1);
  return data;
}

class OpenWithoutDeleteShare {
 public:
  explicit OpenWithoutDeleteShare(const std::wstring& path)
      : handle_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~OpenWithoutDeleteShare() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// Runs an operation once to count its file-system calls, then once per call with that
// call failing, each time on a fresh fixture in a folder of its own.
void ForEachFailingCall(const std::function<void(const std::string& root)>& setUp,
                        const std::function<int(const std::string& root)>& operation,
                        const std::function<void(const std::string& root, int result, unsigned failed)>& check,
                        const std::string& base) {
  const std::string countRoot = base + "/count";
  setUp(countRoot);
  unsigned calls = 0;
  {
    pm::FaultScope faults;
    pm::StartCountingCalls();
    operation(countRoot);
    calls = pm::CountedCalls(pm::kAnyCall);
  }
  ASSERT_GT(calls, 2u);
  for (unsigned n = 1; n <= calls; ++n) {
    const std::string root = base + "/run" + std::to_string(n);
    setUp(root);
    int result;
    {
      pm::FaultScope faults;
      pm::FailCall(pm::kAnyCall, n, ERROR_NOT_READY);
      result = operation(root);
    }
    check(root, result, n);
  }
}

std::wstring W(const std::string& s) { return pm::Utf8ToWide(s); }

std::string Dump(const Tree& tree) {
  std::string text;
  for (const auto& [path, content] : tree) text += path + " = \"" + content + "\"\n";
  return text;
}

// The tree as it reads under a folder of its parent.
Tree Prefixed(const std::string& folder, const Tree& tree) {
  Tree out{{folder, ""}};
  for (const auto& [path, content] : tree) out[folder + path] = content;
  return out;
}

}  // namespace

// ---- Result codes ----

TEST(FileOpsCodes, RetFromLastErrorMapsTheFiveCasesAndNotFound) {
  struct Case {
    DWORD error;
    m7100::Ret expected;
  };
  const Case cases[] = {
      {ERROR_PATH_NOT_FOUND, m7100::InvalidPath}, {ERROR_FILE_NOT_FOUND, m7100::InvalidPath},
      {ERROR_FILE_EXISTS, m7100::ItemExists},     {ERROR_ALREADY_EXISTS, m7100::ItemExists},
      {ERROR_DISK_FULL, m7100::NoSpace},          {ERROR_INVALID_NAME, m7100::InvalidName},
      {ERROR_ACCESS_DENIED, m7100::Write},        {ERROR_SHARING_VIOLATION, m7100::Write},
      {ERROR_SUCCESS, m7100::Write},
  };
  for (const Case& c : cases) {
    SetLastError(c.error);
    EXPECT_EQ(RetFromLastError(m7100::Write), c.expected) << c.error;
  }
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(RetFromLastError(m7100::Read), m7100::Read);
}

TEST(FileOpsCodes, CheckPathExists) {
  TempDir dir;
  EXPECT_EQ(CheckPathExists(dir.wpath()), m7100::NoError);
  EXPECT_EQ(CheckPathExists(dir.WFile(L"missing")), m7100::InvalidPath);
}

// ---- Creating folders and files ----

TEST(FileOpsCreate, CreateDirTreeMakesTheMissingLevels) {
  TempDir dir;
  EXPECT_EQ(CreateDirTree(dir.WFile(L"one/two/three")), m7100::NoError);
  EXPECT_TRUE(fs::is_directory(dir.File("one/two/three")));
  EXPECT_EQ(CreateDirTree(dir.WFile(L"one/two/three")), m7100::ItemExists);
  EXPECT_EQ(CreateDirTree(dir.WFile(L"one")), m7100::ItemExists);
}

TEST(FileOpsCreate, BadNamesGive12WithoutTouchingTheDisc) {
  TempDir dir;
  for (const std::wstring& path : {dir.WFile(L"new/name."), dir.WFile(L"new/name "), dir.WFile(L"new/name\t"),
                                   dir.WFile(L"new."), std::wstring()}) {
    EXPECT_EQ(CreateDirTree(path), m7100::InvalidName) << pm::WideToUtf8(path);
    EXPECT_EQ(CreateEmptyFile(path), m7100::InvalidName);
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
  // A bad name in the middle is caught when the parents are made.
  EXPECT_EQ(CreateDirTree(dir.WFile(L"bad./child")), m7100::InvalidName);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(FileOpsCreate, CreateDirTreeMapsPlatformFailures) {
  TempDir dir;
  pm::FaultScope faults;
  pm::FailCall("CreateDirectoryW", 1, ERROR_DISK_FULL);
  EXPECT_EQ(CreateDirTree(dir.WFile(L"x")), m7100::NoSpace);
  pm::FailCall("CreateDirectoryW", 2, ERROR_DISK_FULL);  // the parent's creation
  EXPECT_EQ(CreateDirTree(dir.WFile(L"p/q")), m7100::NoSpace);
  EXPECT_FALSE(PathThere(dir.File("p")));
}

TEST(FileOpsCreate, EnsureDir) {
  TempDir dir;
  MakeTree(dir.path(), {{"file", "x"}});
  EXPECT_TRUE(EnsureDir(dir.wpath()));
  EXPECT_EQ(EnsureDirCode(dir.wpath()), m7100::NoError);
  EXPECT_TRUE(EnsureDir(dir.WFile(L"a/b")));
  EXPECT_TRUE(fs::is_directory(dir.File("a/b")));
  EXPECT_FALSE(EnsureDir(dir.WFile(L"file")));
  EXPECT_EQ(EnsureDirCode(dir.WFile(L"file")), m7100::ItemExists);
}

TEST(FileOpsCreate, CreateEmptyFileAndCreateFileIn) {
  TempDir dir;
  MakeTree(dir.path(), {{"has", "content"}});
  EXPECT_EQ(CreateEmptyFile(dir.WFile(L"new")), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(dir.File("new")), "");
  EXPECT_EQ(CreateEmptyFile(dir.WFile(L"has")), m7100::ItemExists);
  EXPECT_EQ(CreateEmptyFile(dir.WFile(L"missing/x")), m7100::InvalidPath);

  EXPECT_EQ(CreateFileIn(dir.wpath(), L"has"), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(dir.File("has")), "content");  // an existing file is kept
  EXPECT_EQ(CreateFileIn(dir.wpath(), L"made"), m7100::NoError);
  EXPECT_TRUE(fs::is_regular_file(dir.File("made")));
  EXPECT_EQ(CreateFileIn(dir.WFile(L"missing"), L"x"), m7100::FileDescriptor);
}

TEST(FileOpsCreate, CreateFileInNeverEmptiesAFileItCouldNotSee) {
  TempDir dir;
  MakeTree(dir.path(), {{"has", "content"}});
  pm::FaultScope faults;
  pm::FailCall("GetFileAttributesW", 1, ERROR_NOT_READY);
  EXPECT_NE(CreateFileIn(dir.wpath(), L"has"), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(dir.File("has")), "content");
}

// ---- Deleting files ----

TEST(FileOpsDeleteFile, DeleteFileSafeGoesThroughTheErrName) {
  TempDir dir;
  MakeTree(dir.path(), {{"f", "12345"}, {"g", "new"}, {"g.err", "stale"}, {"h.err", "direct"}});
  RecordingListener listener;
  EXPECT_EQ(DeleteFileSafe(dir.WFile(L"f"), &listener), m7100::NoError);
  EXPECT_EQ(listener.done.load(), 5u);
  EXPECT_EQ(listener.calls, 1);
  // A stale twin goes first, then the file through it.
  EXPECT_EQ(DeleteFileSafe(dir.WFile(L"g"), nullptr), m7100::NoError);
  // A name that already ends in ".err" is deleted directly.
  EXPECT_EQ(DeleteFileSafe(dir.WFile(L"h.err"), nullptr), m7100::NoError);
  EXPECT_TRUE(fs::is_empty(dir.path()));
  EXPECT_EQ(DeleteFileSafe(dir.WFile(L"missing"), nullptr), m7100::NoError);
}

TEST(FileOpsDeleteFile, DeleteFileSafeFailures) {
  TempDir dir;
  MakeTree(dir.path(), {{"open", "held"}, {"folder/inner", "x"}, {"moved", "m"}});
  {
    // Windows refuses to rename or delete an open file: the file stays under its name.
    OpenWithoutDeleteShare held(dir.WFile(L"open"));
    ASSERT_TRUE(held.ok());
    EXPECT_EQ(DeleteFileSafe(dir.WFile(L"open"), nullptr), m7100::Write);
    EXPECT_EQ(ReadFileBytes(dir.File("open")), "held");
    EXPECT_FALSE(PathThere(dir.File("open.err")));
  }
  // A folder is no file: nothing is renamed.
  EXPECT_EQ(DeleteFileSafe(dir.WFile(L"folder"), nullptr), m7100::Write);
  EXPECT_EQ(ReadFileBytes(dir.File("folder/inner")), "x");
  EXPECT_FALSE(PathThere(dir.File("folder.err")));
  // A rename the platform refuses (another device) fails before anything is deleted.
  pm::FaultScope faults;
  pm::FailCall("MoveFileExW", 1, ERROR_NOT_SAME_DEVICE);
  EXPECT_EQ(DeleteFileSafe(dir.WFile(L"moved"), nullptr), m7100::Write);
  EXPECT_EQ(ReadFileBytes(dir.File("moved")), "m");
}

TEST(FileOpsDeleteFile, DeleteFileProgressAndDeleteFileIn) {
  TempDir dir;
  MakeTree(dir.path(), {{"a", "abc"}, {"sub/error.kt9", ""}, {"sub/x", "x"}});
  RecordingListener listener;
  EXPECT_EQ(DeleteFileProgress(dir.WFile(L"a"), &listener), m7100::NoError);
  EXPECT_EQ(listener.done.load(), 3u);
  EXPECT_EQ(DeleteFileProgress(dir.WFile(L"a"), &listener), m7100::Write);

  EXPECT_EQ(DeleteErrorMarker(dir.WFile(L"sub")), m7100::NoError);
  EXPECT_FALSE(PathThere(dir.File("sub/error.kt9")));
  EXPECT_EQ(DeleteFileIn(dir.WFile(L"sub"), L"not-there"), m7100::NoError);
  EXPECT_EQ(DeleteFileIn(dir.WFile(L"missing"), L"x"), m7100::ValidityError);
  EXPECT_EQ(DeleteErrorMarker(dir.WFile(L"missing")), m7100::ValidityError);
  {
    OpenWithoutDeleteShare held(dir.WFile(L"sub/x"));
    EXPECT_EQ(DeleteFileIn(dir.WFile(L"sub"), L"x"), m7100::Write);
  }
}

// ---- Renames ----

TEST(FileOpsRename, RenameWithAndWithoutSuffixAndRestore) {
  TempDir dir;
  MakeTree(dir.path(), {{"doc", "new"}, {"doc.old", "older"}, {"done.old", "d"}, {"back", "b"}, {"back.err", "e"}});
  std::wstring newPath = L"unchanged";
  EXPECT_EQ(RenameWithSuffix(dir.WFile(L"done.old"), newPath, L".old"), m7100::NoError);
  EXPECT_EQ(newPath, L"unchanged");
  EXPECT_EQ(RenameWithSuffix(dir.WFile(L"missing"), newPath, L".old"), m7100::NoError);
  EXPECT_EQ(newPath, L"unchanged");
  EXPECT_EQ(RenameWithSuffix(dir.WFile(L"doc"), newPath, L".old"), m7100::NoError);
  EXPECT_EQ(newPath, dir.WFile(L"doc.old"));
  EXPECT_EQ(ReadFileBytes(dir.File("doc.old")), "new");  // the older one was replaced
  EXPECT_FALSE(PathThere(dir.File("doc")));

  EXPECT_EQ(RenameWithoutSuffix(dir.WFile(L"doc.old"), L".old"), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(dir.File("doc")), "new");
  EXPECT_EQ(RenameWithoutSuffix(dir.WFile(L"doc"), L".old"), m7100::NoError);  // no suffix: nothing
  EXPECT_TRUE(PathThere(dir.File("doc")));

  EXPECT_EQ(RestoreErrFile(dir.WFile(L"back")), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(dir.File("back")), "e");
  EXPECT_EQ(RestoreErrFile(dir.WFile(L"back")), m7100::NoError);  // nothing to restore
}

// Only a file under ".err" is what a delete or a copy of a file set aside there: a folder
// of the user's (or the program's own removal, which its repair finishes) and a link stay
// where they are, and the name stays free for the copy that called.
TEST(FileOpsRename, RestoreErrFilePutsBackOnlyAFile) {
  TempDir dir;
  MakeTree(dir.path(), {{"J1.err", "whole"},
                        {"J2.err/photo.jpg", "a picture"},
                        {"J3.err/error.kt9", ""},
                        {"J3.err/part", "p"},
                        {"elsewhere", "e"}});
  fs::create_symlink(dir.File("elsewhere"), dir.File("J4.err"));
  for (const wchar_t* name : {L"J1", L"J2", L"J3", L"J4"}) {
    EXPECT_EQ(RestoreErrFile(dir.WFile(name)), m7100::NoError) << pm::WideToUtf8(name);
  }
  EXPECT_EQ(ReadFileBytes(dir.File("J1")), "whole");
  EXPECT_FALSE(PathThere(dir.File("J1.err")));
  for (const char* name : {"J2", "J3", "J4"}) EXPECT_FALSE(PathThere(dir.File(name))) << name;
  EXPECT_EQ(ReadFileBytes(dir.File("J2.err/photo.jpg")), "a picture");
  EXPECT_EQ(ReadFileBytes(dir.File("J3.err/part")), "p");
  EXPECT_TRUE(fs::is_symlink(dir.File("J4.err")));
}

TEST(FileOpsRename, RenamesAcrossDevicesFailWith24) {
  TempDir dir;
  MakeTree(dir.path(), {{"a", "1"}, {"b.tmp", "2"}, {"c", "3"}, {"c.err", "4"}});
  pm::FaultScope faults;
  pm::FailCall("MoveFileExW", 1, ERROR_NOT_SAME_DEVICE, 3);
  std::wstring newPath;
  EXPECT_EQ(RenameWithSuffix(dir.WFile(L"a"), newPath, L".bak"), m7100::Write);
  EXPECT_EQ(RenameWithoutSuffix(dir.WFile(L"b.tmp"), L".tmp"), m7100::Write);
  EXPECT_EQ(RestoreErrFile(dir.WFile(L"c")), m7100::Write);
  EXPECT_EQ(ReadTree(dir.path()), (Tree{{"a", "1"}, {"b.tmp", "2"}, {"c", "3"}, {"c.err", "4"}}));
}

// ---- Copies ----

TEST(FileOpsCopy, CopyFileWithFlagsCountsTheSourceSize) {
  TempDir dir;
  MakeTree(dir.path(), {{"src", std::string(777, 's')}, {"dst", "old"}});
  RecordingListener listener;
  EXPECT_EQ(CopyFileNew(dir.WFile(L"src"), dir.WFile(L"dst"), &listener), m7100::ItemExists);
  EXPECT_EQ(CopyFileNoOverwrite(dir.WFile(L"src"), dir.WFile(L"dst"), &listener), m7100::ItemExists);
  EXPECT_EQ(ReadFileBytes(dir.File("dst")), "old");
  EXPECT_EQ(listener.done.load(), 0u);
  EXPECT_EQ(CopyFileWithFlags(dir.WFile(L"src"), dir.WFile(L"dst"), false, &listener), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(dir.File("dst")), std::string(777, 's'));
  EXPECT_EQ(listener.done.load(), 777u);
  EXPECT_EQ(listener.currentItem.load(), 0u);
  EXPECT_EQ(CopyFileNew(dir.WFile(L"missing"), dir.WFile(L"x"), nullptr), m7100::InvalidPath);
}

TEST(FileOpsCopy, CopyFileDiscFullGives23) {
  TempDir dir;
  MakeTree(dir.path(), {{"src", "data"}});
  pm::FaultScope faults;
  pm::FailCall("CopyFileExW", 1, ERROR_DISK_FULL);
  FsError e;
  EXPECT_EQ(CopyFileNew(dir.WFile(L"src"), dir.WFile(L"dst"), nullptr, &e), m7100::NoSpace);
  EXPECT_EQ(e.code, ERROR_DISK_FULL);
  EXPECT_FALSE(PathThere(dir.File("dst")));
}

TEST(FileOpsCopy, CopyFileSafeReplacesThroughTmp) {
  TempDir dir;
  MakeTree(dir.path(), {{"src", "new content"}, {"dst", "old"}, {"dst.tmp", "leftover"}, {"fresh/", ""}});
  RecordingListener listener;
  EXPECT_EQ(CopyFileSafe(dir.WFile(L"src"), dir.WFile(L"dst"), &listener), m7100::NoError);
  EXPECT_EQ(ReadTree(dir.path()), (Tree{{"src", "new content"}, {"dst", "new content"}, {"fresh/", ""}}));
  EXPECT_EQ(listener.done.load(), 11u);
  // A missing target is a plain copy.
  EXPECT_EQ(CopyFileSafe(dir.WFile(L"src"), dir.WFile(L"fresh/f"), nullptr), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(dir.File("fresh/f")), "new content");
}

TEST(FileOpsCopy, CopyFileSafeWhenTheFinalMoveFailsKeepsTheOldContent) {
  TempDir dir;
  MakeTree(dir.path(), {{"src", "new"}, {"dst", "old"}});
  pm::FaultScope faults;
  pm::FailCall("MoveFileExW", 1, ERROR_ACCESS_DENIED);  // ".tmp" onto the target
  EXPECT_EQ(CopyFileSafe(dir.WFile(L"src"), dir.WFile(L"dst"), nullptr), m7100::Write);
  EXPECT_EQ(ReadTree(dir.path()), (Tree{{"src", "new"}, {"dst", "old"}}));
}

TEST(FileOpsCopy, CopyFileSafeCancelledKeepsTheOldTargetAndTheSource) {
  TempDir dir;
  const std::string big((5u << 20) + 3, 'n');
  MakeTree(dir.path(), {{"src", big}, {"dst", "old"}});
  RecordingListener listener;
  listener.onProgress = [](RecordingListener& l) {
    if (l.currentItem.load() > 0) l.cancel = true;
  };
  EXPECT_EQ(CopyFileSafe(dir.WFile(L"src"), dir.WFile(L"dst"), &listener), m7100::Write);
  EXPECT_EQ(ReadFileBytes(dir.File("dst")), "old");
  EXPECT_EQ(ReadFileBytes(dir.File("src")), big);
  EXPECT_FALSE(PathThere(dir.File("dst.tmp")));
  EXPECT_FALSE(PathThere(dir.File("dst.bck")));
}

TEST(FileOpsCopy, CopyFileSafeOntoAFolderIsRefused) {
  TempDir dir;
  MakeTree(dir.path(), {{"src", "new"}, {"dst/inner", "keep"}});
  EXPECT_EQ(CopyFileSafe(dir.WFile(L"src"), dir.WFile(L"dst"), nullptr), m7100::ItemExists);
  EXPECT_EQ(ReadTree(dir.path()), (Tree{{"src", "new"}, {"dst/", ""}, {"dst/inner", "keep"}}));
}

TEST(FileOpsCopy, RecoverSafeCopyStates) {
  struct Case {
    const char* name;
    Tree before;
    Tree after;
  };
  const Case cases[] = {
      {"only tmp: a copy that never took the name, deleted", {{"t.tmp", "new"}}, {}},
      // The copy never sets its target aside: a ".bck" is the user's file.
      {"target and leftovers: the tmp goes", {{"t", "cur"}, {"t.tmp", "n"}, {"t.bck", "o"}}, {{"t", "cur"}, {"t.bck", "o"}}},
      {"the user's bck and a tmp: the tmp goes", {{"t.bck", "old"}, {"t.tmp", "new"}}, {{"t.bck", "old"}}},
      {"only the user's bck: stays", {{"t.bck", "old"}}, {{"t.bck", "old"}}},
      {"nothing: nothing", {{"other", "x"}}, {{"other", "x"}}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    MakeTree(dir.path(), c.before);
    RecoverSafeCopy(dir.WFile(L"t"));
    EXPECT_EQ(ReadTree(dir.path()), c.after) << c.name;
  }
}

// The copy takes the target's name only once it is on the disc, whether the target was
// there or not; a sync that fails leaves the target as it was and nothing beside it.
TEST(FileOpsCopy, CopyFileSafeSyncsTheCopyBeforeItTakesTheName) {
  struct Case {
    const char* name;
    Tree before;
    m7100::Ret result;
  };
  const Case cases[] = {
      {"target present", {{"src", "new"}, {"dst", "old"}}, m7100::Write},
      {"target missing", {{"src", "new"}}, m7100::Write},
  };
  for (const Case& c : cases) {
    TempDir dir;
    MakeTree(dir.path(), c.before);
    pm::FaultScope faults;
    pm::FailCall("FlushPath", 1, ERROR_NOT_READY);
    EXPECT_EQ(CopyFileSafe(dir.WFile(L"src"), dir.WFile(L"dst")), c.result) << c.name;
    EXPECT_EQ(ReadTree(dir.path()), c.before) << c.name;
  }
}

// A copy to a missing target takes the user's "<target>.bck" neither for the target's
// old content nor for a leftover: it stays beside the copy, whether the copy fails or not.
TEST(FileOpsCopy, CopyFileSafeLeavesTheUsersBckAlone) {
  TempDir dir;
  MakeTree(dir.path(), {{"src", "new"}, {"dst.bck", "user's"}, {"dst.tmp", "ne"}});
  pm::FaultScope faults;
  pm::FailCall("CopyFileExW", 1, ERROR_DISK_FULL);
  EXPECT_EQ(CopyFileSafe(dir.WFile(L"src"), dir.WFile(L"dst")), m7100::NoSpace);
  EXPECT_EQ(ReadTree(dir.path()), (Tree{{"src", "new"}, {"dst.bck", "user's"}}));
  pm::ResetFaults();
  EXPECT_EQ(CopyFileSafe(dir.WFile(L"src"), dir.WFile(L"dst")), m7100::NoError);
  EXPECT_EQ(ReadTree(dir.path()), (Tree{{"src", "new"}, {"dst", "new"}, {"dst.bck", "user's"}}));
  EXPECT_EQ(CopyFileSafe(dir.WFile(L"src"), dir.WFile(L"dst")), m7100::NoError);
  EXPECT_EQ(ReadTree(dir.path()), (Tree{{"src", "new"}, {"dst", "new"}, {"dst.bck", "user's"}}));
}

TEST(FileOpsCopy, CopyDirCodesAndCancel) {
  TempDir dir;
  MakeTree(dir.path(), {{"src/a", "1"}, {"src/s/b", "2"}, {"dst/", ""}, {"clash/a", "old"}});
  EXPECT_EQ(CopyDir(dir.WFile(L"src"), dir.WFile(L"dst")), m7100::NoError);
  EXPECT_EQ(ReadTree(dir.File("dst")), ReadTree(dir.File("src")));
  EXPECT_EQ(CopyDir(dir.WFile(L"src"), dir.WFile(L"clash")), m7100::ItemExists);
  EXPECT_EQ(CopyDir(dir.WFile(L"missing"), dir.WFile(L"dst")), m7100::InvalidPath);

  // A cancelled copy still gives 0; the flag and the listener say it is incomplete.
  RecordingListener listener;
  listener.cancel = true;
  bool cancelled = false;
  fs::create_directory(dir.File("dst2"));
  EXPECT_EQ(CopyDir(dir.WFile(L"src"), dir.WFile(L"dst2"), &listener, nullptr, &cancelled), m7100::NoError);
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(listener.cancel.load());
  EXPECT_TRUE(fs::is_empty(dir.File("dst2")));
}

TEST(FileOpsCopy, CopyDirDiscFullGives23) {
  TempDir dir;
  MakeTree(dir.path(), {{"src/a", "1"}, {"dst/", ""}});
  pm::FaultScope faults;
  pm::FailCall("CopyFileExW", 1, ERROR_DISK_FULL);
  FsError e;
  EXPECT_EQ(CopyDir(dir.WFile(L"src"), dir.WFile(L"dst"), nullptr, &e), m7100::NoSpace);
  EXPECT_EQ(e.function, "m7100::copy_file");
}

TEST(FileOpsCopy, MoveByCopyNeverDeletesTheSourceAfterACancel) {
  // The caller's move of a folder: prepare, copy, and only a copy that is complete
  // declares the target complete and lets the source go.
  TempDir dir;
  MakeTree(dir.File("src"), {{"a", "1"}, {"b", "2"}, {"s/c", "3"}});
  const Tree source = ReadTree(dir.File("src"));
  RecordingListener listener;
  listener.onProgress = [](RecordingListener& l) {
    if (l.done.load() > 0) l.cancel = true;
  };
  const std::wstring target = dir.WFile(L"dst");
  ASSERT_EQ(PrepareTargetDir(target), m7100::NoError);
  bool cancelled = false;
  const m7100::Ret copied = CopyDir(dir.WFile(L"src"), target, &listener, nullptr, &cancelled);
  const bool complete = copied == m7100::NoError && !cancelled;
  if (complete && DeleteErrorMarker(target) == m7100::NoError) DeleteDirSafe(dir.WFile(L"src"));
  EXPECT_FALSE(complete);
  EXPECT_EQ(ReadTree(dir.File("src")), source);
  EXPECT_TRUE(PathThere(dir.File("dst/error.kt9")));  // the partial copy stays marked
}

// ---- Clearing and deleting folders ----

TEST(FileOpsFolders, ClearDirAndDeleteDirCodes) {
  TempDir dir;
  MakeTree(dir.path(), {{"c/keep", "k"}, {"c/x/y", "y"}, {"d/a", "a"}});
  RecordingListener listener;
  EXPECT_EQ(ClearDir(dir.WFile(L"c"), L"keep", nullptr, &listener), m7100::NoError);
  EXPECT_EQ(ReadTree(dir.File("c")), (Tree{{"keep", "k"}}));
  EXPECT_EQ(listener.done.load(), 1u);
  FsError e;
  EXPECT_EQ(ClearDir(dir.WFile(L"missing"), L"", &e), m7100::InvalidPath);
  EXPECT_EQ(e.function, "m7100::clear_dir");
  EXPECT_EQ(DeleteDir(dir.WFile(L"d")), m7100::NoError);
  EXPECT_FALSE(PathThere(dir.File("d")));
  EXPECT_EQ(DeleteDir(dir.WFile(L"d")), m7100::InvalidPath);
}

TEST(FileOpsFolders, DeleteDirSafe) {
  TempDir dir;
  MakeTree(dir.path(), {{"v/a", "1"}, {"v/s/b", "2"}});
  EXPECT_EQ(DeleteDirSafe(dir.WFile(L"missing")), m7100::NoError);
  RecordingListener listener;
  EXPECT_EQ(DeleteDirSafe(dir.WFile(L"v"), &listener), m7100::NoError);
  EXPECT_FALSE(PathThere(dir.File("v")));
  EXPECT_EQ(listener.done.load(), 2u);
}

// A delete that cannot finish gives what is left back to the user, unmarked under its own
// name, so that the listing shows it (a marked one would be hidden, and finished behind the
// user's back by the next repair listing); one whose folder cannot leave its name (a parent
// that may not be written) loses nothing at all.
TEST(FileOpsFolders, DeleteDirSafeThatCannotFinishLeavesWhatIsLeftListed) {
  {
    // A file that cannot go: the folder keeps it, and what else it held is gone.
    TempDir dir;
    MakeTree(dir.path(), {{"v/a", "1"}, {"v/b", "2"}});
    pm::FaultScope faults;
    pm::FailCall("DeleteFileW", 2, ERROR_ACCESS_DENIED);
    EXPECT_EQ(DeleteDirSafe(dir.WFile(L"v")), m7100::Write);
    const Tree left = ReadTree(dir.path());
    EXPECT_TRUE(left == (Tree{{"v/", ""}, {"v/a", "1"}}) || left == (Tree{{"v/", ""}, {"v/b", "2"}})) << Dump(left);
    Listing listing;
    EXPECT_EQ(ListFolderRepair(listing, dir.wpath(), L"*"), m7100::NoError);
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_EQ(std::wstring(listing[0].cFileName), L"v");
    EXPECT_EQ(ReadTree(dir.path()), left) << "the repair leaves the user's folder alone";
  }
  {
    // A file held open without delete sharing keeps its folder from leaving its name:
    // nothing goes.
    TempDir dir;
    MakeTree(dir.path(), {{"v/a", "1"}, {"v/held", "2"}});
    OpenWithoutDeleteShare held(dir.WFile(L"v/held"));
    ASSERT_TRUE(held.ok());
    EXPECT_NE(DeleteDirSafe(dir.WFile(L"v")), m7100::NoError);
    EXPECT_EQ(ReadTree(dir.path()), (Tree{{"v/", ""}, {"v/a", "1"}, {"v/held", "2"}}));
  }
  for (const DWORD code : {ERROR_ACCESS_DENIED, ERROR_DISK_FULL, ERROR_PATH_NOT_FOUND}) {
    SCOPED_TRACE(code);
    TempDir dir;
    MakeTree(dir.path(), {{"v/a", "1"}, {"v/s/b", "2"}});
    const Tree before = ReadTree(dir.path());
    pm::FaultScope faults;
    pm::FailCall("MoveFileExW", 1, code);
    EXPECT_NE(DeleteDirSafe(dir.WFile(L"v")), m7100::NoError);
    EXPECT_EQ(::GetLastError(), code) << "the rename's own reason";
    EXPECT_EQ(ReadTree(dir.path()), before);
  }
}

TEST(FileOpsFolders, DeleteDirSafeCancelledFailsWithTheMarkerInPlace) {
  TempDir dir;
  MakeTree(dir.path(), {{"v/a", "1"}});
  RecordingListener listener;
  listener.cancel = true;
  EXPECT_EQ(DeleteDirSafe(dir.WFile(L"v"), &listener), m7100::Write);
  EXPECT_EQ(ReadTree(dir.File("v")), (Tree{{"a", "1"}, {"error.kt9", ""}}));
}

TEST(FileOpsFolders, DeletingALinkNeverReachesItsTarget) {
  TempDir dir;
  MakeTree(dir.path(), {{"real/data", "keep"}, {"realfile", "also"}});
  fs::create_directory_symlink(dir.File("real"), dir.File("dirlink"));
  fs::create_symlink(dir.File("realfile"), dir.File("filelink"));
  EXPECT_EQ(DeleteDirSafe(dir.WFile(L"dirlink")), m7100::NoError);
  EXPECT_EQ(DeletePath(dir.WFile(L"filelink")), m7100::NoError);
  EXPECT_EQ(ReadTree(dir.path()), (Tree{{"real/", ""}, {"real/data", "keep"}, {"realfile", "also"}}));
}

// A delete never costs somebody else's entry under the name that says a folder is being
// removed: the folder takes the first free numbered one, which the repair listing finishes
// as it finishes "<name>.err".
TEST(FileOpsFolders, DeleteDirSafeTakesAFreeNameBesideAUsersErr) {
  struct Case {
    const char* what;
    Tree besides;
  };
  const Case cases[] = {
      {"a file", {{"Pump.err", "the user's"}}},
      {"a folder", {{"Pump.err/photo", "the user's"}}},
      {"a file and the first number", {{"Pump.err", "the user's"}, {"Pump01.err", "also"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MakeTree(dir.path(), c.besides);
    fs::create_symlink(dir.File("nowhere"), dir.File("Pump02.err"));
    const Tree before = ReadTree(dir.path());
    MakeTree(dir.path(), {{"Pump/a", "1"}, {"Pump/s/b", "2"}});
    EXPECT_EQ(DeleteDirSafe(dir.WFile(L"Pump")), m7100::NoError);
    EXPECT_EQ(ReadTree(dir.path()), before);
  }
  // One whose last step fails waits, marked, under the free name.
  TempDir dir;
  MakeTree(dir.path(), {{"Pump.err", "the user's"}, {"Pump/a", "1"}});
  pm::FaultScope faults;
  pm::FailCall("RemoveDirectoryW", 1, ERROR_ACCESS_DENIED);
  EXPECT_EQ(DeleteDirSafe(dir.WFile(L"Pump")), m7100::Write);
  EXPECT_EQ(ReadTree(dir.path()), (Tree{{"Pump.err", "the user's"}, {"Pump01.err/", ""}, {"Pump01.err/error.kt9", ""}}));
}

TEST(FileOpsFolders, DeleteEmptyDir) {
  TempDir dir;
  MakeTree(dir.path(), {{"empty/", ""}, {"full/x", "x"}});
  EXPECT_EQ(DeleteEmptyDir(dir.WFile(L"full")), m7100::NoError);
  EXPECT_EQ(ReadFileBytes(dir.File("full/x")), "x");
  EXPECT_EQ(DeleteEmptyDir(dir.WFile(L"empty")), m7100::NoError);
  EXPECT_FALSE(PathThere(dir.File("empty")));
  EXPECT_EQ(DeleteEmptyDir(dir.WFile(L"empty")), m7100::InvalidPath);  // missing: the removal fails
}

TEST(FileOpsFolders, DeletePathAndDeletePathPlain) {
  TempDir dir;
  MakeTree(dir.path(), {{"f", "1"}, {"d/x", "2"}, {"g", "3"}, {"e/y", "4"}});
  EXPECT_EQ(DeletePath(dir.WFile(L"f")), m7100::NoError);
  EXPECT_EQ(DeletePath(dir.WFile(L"d")), m7100::NoError);
  EXPECT_EQ(DeletePath(dir.WFile(L"none")), m7100::NoError);
  RecordingListener listener;
  EXPECT_EQ(DeletePathPlain(dir.WFile(L"g"), &listener), m7100::NoError);
  EXPECT_EQ(DeletePathPlain(dir.WFile(L"e"), &listener), m7100::NoError);
  EXPECT_EQ(DeletePathPlain(dir.WFile(L"none"), &listener), m7100::NoError);
  EXPECT_EQ(listener.done.load(), 2u);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(FileOpsFolders, PrepareTargetDir) {
  TempDir dir;
  MakeTree(dir.path(), {{"old/a", "1"}, {"old/s/b", "2"}});
  EXPECT_EQ(PrepareTargetDir(dir.WFile(L"new/deep")), m7100::NoError);
  EXPECT_EQ(ReadTree(dir.File("new/deep")), (Tree{{"error.kt9", ""}}));
  EXPECT_EQ(PrepareTargetDir(dir.WFile(L"old")), m7100::NoError);
  EXPECT_EQ(ReadTree(dir.File("old")), (Tree{{"error.kt9", ""}}));
  EXPECT_EQ(PrepareTargetDir(dir.WFile(L"bad.")), m7100::InvalidName);
}

// A missing target is made under its name + ".tmp" and takes its name with the marker in
// it; a ".tmp" folder left by a crash (marked, or empty) is taken over, one of the user's
// is refused and stays.
TEST(FileOpsFolders, PrepareTargetDirMakesAFolderWithItsMarkerInOneStep) {
  TempDir dir;
  MakeTree(dir.path(), {{"t.tmp/junk", "j"}, {"t.tmp/error.kt9", ""}, {"e.tmp/", ""}, {"u.tmp/mine", "m"}});
  EXPECT_EQ(PrepareTargetDir(dir.WFile(L"t")), m7100::NoError);
  EXPECT_EQ(PrepareTargetDir(dir.WFile(L"e")), m7100::NoError);
  EXPECT_EQ(PrepareTargetDir(dir.WFile(L"u")), m7100::ItemExists);
  EXPECT_EQ(ReadTree(dir.path()), (Tree{{"t/", ""}, {"t/error.kt9", ""}, {"e/", ""}, {"e/error.kt9", ""},
                                        {"u.tmp/", ""}, {"u.tmp/mine", "m"}}));
  fs::remove_all(dir.File("e"));
  fs::remove_all(dir.File("u.tmp"));
  EXPECT_EQ(PrepareTargetDir(dir.WFile(L"v/")), m7100::NoError);
  EXPECT_EQ(ReadTree(dir.File("v")), (Tree{{"error.kt9", ""}}));
  std::filesystem::remove_all(dir.File("v"));

  // Synced before the rename: a folder that cannot be synced never takes the name.
  pm::FaultScope faults;
  pm::FailCall("FlushPath", 1, ERROR_NOT_READY);
  EXPECT_EQ(PrepareTargetDir(dir.WFile(L"u")), m7100::Write);
  EXPECT_FALSE(PathThere(dir.File("u")));
  EXPECT_FALSE(PathThere(dir.File("u.tmp")));
}

// The marker goes only when what the folder holds is on the disc.
TEST(FileOpsFolders, DeleteErrorMarkerSyncsTheTreeFirst) {
  TempDir dir;
  MakeTree(dir.path(), {{"c/error.kt9", ""}, {"c/a", "1"}, {"c/s/b", "2"}});
  {
    pm::FaultScope faults;
    pm::FailCall("FlushPath", 2, ERROR_NOT_READY);
    EXPECT_EQ(DeleteErrorMarker(dir.WFile(L"c")), m7100::Write);
    EXPECT_TRUE(PathThere(dir.File("c/error.kt9")));
  }
  {
    pm::FaultScope faults;
    pm::StartCountingCalls();
    EXPECT_EQ(DeleteErrorMarker(dir.WFile(L"c")), m7100::NoError);
    // Two files, the marker, two folders; then the folder once more without the marker.
    EXPECT_EQ(pm::CountedCalls("FlushPath"), 6u);
  }
  EXPECT_EQ(ReadTree(dir.File("c")), (Tree{{"a", "1"}, {"s/", ""}, {"s/b", "2"}}));
}

TEST(FileOpsFolders, PrepareTargetDirLeavesNoUnmarkedEmptyFolder) {
  TempDir dir;
  pm::FaultScope faults;
  pm::FailCall("_wsopen_s", 1, ERROR_DISK_FULL);
  EXPECT_NE(PrepareTargetDir(dir.WFile(L"t")), m7100::NoError);
  EXPECT_FALSE(PathThere(dir.File("t")));
}

// ---- Sizes ----

TEST(FileOpsSizes, GetDirSizeAndAddPathSize) {
  TempDir dir;
  MakeTree(dir.path(), {{"d/a", std::string(100, 'a')}, {"d/s/b", std::string(23, 'b')}, {"f", "12345"}});
  std::uint64_t total = 1;
  EXPECT_TRUE(GetDirSize(total, dir.WFile(L"d")));
  EXPECT_EQ(total, 124u);
  AddPathSize(total, dir.WFile(L"f"));
  EXPECT_EQ(total, 129u);
  AddPathSize(total, dir.WFile(L"d"));
  EXPECT_EQ(total, 252u);
  AddPathSize(total, dir.WFile(L"missing"));
  EXPECT_EQ(total, 252u);
  EXPECT_FALSE(GetDirSize(total, dir.WFile(L"missing")));
}

// ---- Listings ----

TEST(FileOpsListing, ListFolderAppendsWithTheMask) {
  TempDir dir;
  MakeTree(dir.path(), {{"a.txt", "1"}, {"b.txt", "2"}, {"c.bin", "3"}, {"sub/", ""}});
  Listing listing{EntryNamed(L"earlier")};
  EXPECT_EQ(ListFolder(listing, dir.wpath(), L"*.txt"), m7100::NoError);
  EXPECT_EQ(Names(listing), (std::set<std::wstring>{L"earlier", L"a.txt", L"b.txt"}));
  Listing all;
  EXPECT_EQ(ListFolder(all, dir.wpath(), L"*"), m7100::NoError);
  EXPECT_EQ(Names(all), (std::set<std::wstring>{L"a.txt", L"b.txt", L"c.bin", L"sub"}));
  Listing none;
  EXPECT_EQ(ListFolder(none, dir.wpath(), L"*.none"), m7100::NoError);
  EXPECT_TRUE(none.empty());
}

TEST(FileOpsListing, MissingFolderGives14AndTheVariantsAnEmptyListing) {
  TempDir dir;
  Listing listing{EntryNamed(L"earlier")};
  EXPECT_EQ(ListFolder(listing, dir.WFile(L"missing"), L"*"), m7100::DirNotCreated);
  EXPECT_EQ(listing.size(), 1u);  // left as it is
  using Variant = std::function<m7100::Ret(Listing&)>;
  const std::wstring missing = dir.WFile(L"missing");
  const Variant variants[] = {
      [&](Listing& l) { return ListFolderDropBroken(l, missing, L"", L"*"); },
      [&](Listing& l) { return ListFolderCleanup(l, missing, L"*"); },
      [&](Listing& l) { return ListFolderRepair(l, missing, L"*"); },
  };
  for (const Variant& variant : variants) {
    Listing l{EntryNamed(L"earlier")};
    EXPECT_EQ(variant(l), m7100::DirNotCreated);
    EXPECT_TRUE(l.empty());
  }
}

TEST(FileOpsListing, SearchBreakingOffIsAnErrorNotAShortListing) {
  TempDir dir;
  MakeTree(dir.path(), {{"a/", ""}, {"b/", ""}, {"c/", ""}});
  pm::FaultScope faults;
  pm::FailCall("FindNextFileW", 3, ERROR_NOT_READY);
  Listing listing;
  EXPECT_EQ(ListFolder(listing, dir.wpath(), L"*"), m7100::Read);
  EXPECT_TRUE(listing.empty());
}

TEST(FileOpsListing, DropBrokenWithARequiredName) {
  TempDir dir;
  MakeTree(dir.path(), {{"good/script", "s"},
                        {"plain/other", "o"},
                        {"broken/script", "s"},
                        {"broken/error.kt9", ""},
                        {"file", "f"}});
  Listing listing;
  EXPECT_EQ(ListFolderDropBroken(listing, dir.wpath(), L"script", L"*"), m7100::NoError);
  EXPECT_EQ(Names(listing), (std::set<std::wstring>{L"good"}));
  EXPECT_FALSE(PathThere(dir.File("broken")));
  EXPECT_TRUE(PathThere(dir.File("plain")));
  EXPECT_TRUE(PathThere(dir.File("file")));  // dropped from the listing, not deleted

  Listing withoutRequired;
  EXPECT_EQ(ListFolderDropBroken(withoutRequired, dir.wpath(), L"", L"*"), m7100::NoError);
  EXPECT_EQ(Names(withoutRequired), (std::set<std::wstring>{L"good", L"plain"}));
}

TEST(FileOpsListing, CleanupAndRepair) {
  const Tree fixture{{"keep.txt", "k"}, {"gone.err", "e"}, {"folder/x", "x"}, {"marked/error.kt9", ""},
                     {"marked/y", "y"}};
  {
    TempDir dir;
    MakeTree(dir.path(), fixture);
    Listing listing;
    EXPECT_EQ(ListFolderCleanup(listing, dir.wpath(), L"*"), m7100::NoError);
    EXPECT_EQ(Names(listing), (std::set<std::wstring>{L"keep.txt"}));
    EXPECT_EQ(ReadTree(dir.path()), (Tree{{"keep.txt", "k"}}));
  }
  {
    TempDir dir;
    MakeTree(dir.path(), fixture);
    Listing listing;
    EXPECT_EQ(ListFolderRepair(listing, dir.wpath(), L"*"), m7100::NoError);
    // A file set aside under ".err" with nothing under its name is the only copy there
    // is: put back, never deleted.
    EXPECT_EQ(Names(listing), (std::set<std::wstring>{L"keep.txt", L"folder", L"gone"}));
    EXPECT_EQ(ReadTree(dir.path()), (Tree{{"keep.txt", "k"}, {"gone", "e"}, {"folder/", ""}, {"folder/x", "x"}}));
  }
}

// What a copy or a delete that ended half-way left: ".err" beside its file is an old
// copy and goes; alone it comes back under its name, listed there when the mask takes it.
TEST(FileOpsListing, RepairPutsBackTheOnlyCopyOfAFile) {
  TempDir dir;
  // "doc.bal" may be a part that a copy wrote after it set the whole file aside.
  MakeTree(dir.path(), {{"doc.bal", "a pa"}, {"doc.bal.err", "whole"}, {"job.bal.err", "only"}, {"note.txt.err", "n"}});
  Listing listing;
  EXPECT_EQ(ListFolderRepair(listing, dir.wpath(), L"*.bal*"), m7100::NoError);
  EXPECT_EQ(Names(listing), (std::set<std::wstring>{L"doc.bal", L"job.bal"}));
  EXPECT_EQ(listing.size(), 2u);
  EXPECT_EQ(ReadTree(dir.path()), (Tree{{"doc.bal", "whole"}, {"job.bal", "only"}, {"note.txt.err", "n"}}));
  Listing errOnly;
  EXPECT_EQ(ListFolderRepair(errOnly, dir.wpath(), L"*.err"), m7100::NoError);
  EXPECT_TRUE(errOnly.empty()) << "put back, but not under a name the mask takes";
  EXPECT_EQ(ReadTree(dir.path()), (Tree{{"doc.bal", "whole"}, {"job.bal", "only"}, {"note.txt", "n"}}));
}

// Folders being made (".tmp") or removed (".err") when the process ended are broken
// whatever they hold: the marker may not be in yet, or already gone.
TEST(FileOpsListing, UnfinishedFoldersAreBroken) {
  const Tree fixture{{"good/script", "s"}, {"made.tmp/", ""}, {"gone.err/", ""}, {"half.tmp/error.kt9", ""},
                     {"note.tmp", "a file of that name is no folder"}};
  {
    TempDir dir;
    MakeTree(dir.path(), fixture);
    Listing listing;
    EXPECT_EQ(ListFolderRepair(listing, dir.wpath(), L"*"), m7100::NoError);
    EXPECT_EQ(Names(listing), (std::set<std::wstring>{L"good", L"note.tmp"}));
    EXPECT_EQ(ReadTree(dir.path()),
              (Tree{{"good/", ""}, {"good/script", "s"}, {"note.tmp", "a file of that name is no folder"}}));
  }
  {
    TempDir dir;
    MakeTree(dir.path(), fixture);
    Listing listing;
    EXPECT_EQ(ListFolderDropBroken(listing, dir.wpath(), L"", L"*"), m7100::NoError);
    EXPECT_EQ(Names(listing), (std::set<std::wstring>{L"good"}));
    EXPECT_FALSE(PathThere(dir.File("made.tmp")));
    EXPECT_FALSE(PathThere(dir.File("gone.err")));
    EXPECT_FALSE(PathThere(dir.File("half.tmp")));
  }
}

// What a replace of a folder left: the old one set aside under ".bck" goes beside a whole
// new one, while one set aside under ".old" (a conversion's original) is kept under its
// backup name there; beside a free name or an unfinished new one either comes back.
TEST(FileOpsListing, SetAsideFoldersComeBackOrGoOrAreKeptByTheirSuffix) {
  struct Case {
    const char* name;
    Tree before;
    std::set<std::wstring> listed;
    Tree after;
  };
  const std::vector<Case> cases = {
      {"whole new one, copy's old one goes", {{"r/s", "new"}, {"r.bck/s", "old"}, {"r.bck/setaside.kt9", ""}}, {L"r"}, {{"r/", ""}, {"r/s", "new"}}},
      {"whole new one, kept old one takes its backup name",
       {{"r/s", "new"}, {"r.old/s", "old"}, {"r.old/setaside.kt9", ""}},
       {L"r", L"r_back01"},
       {{"r/", ""}, {"r/s", "new"}, {"r_back01/", ""}, {"r_back01/s", "old"}}},
      {"the first free backup number",
       {{"r/s", "new"}, {"r.old/s", "old"}, {"r.old/setaside.kt9", ""}, {"r_back01/s", "older"}},
       {L"r", L"r_back01", L"r_back02"},
       {{"r/", ""}, {"r/s", "new"}, {"r_back01/", ""}, {"r_back01/s", "older"}, {"r_back02/", ""}, {"r_back02/s", "old"}}},
      {"free name, kept old one back", {{"r.old/s", "old"}, {"r.old/setaside.kt9", ""}}, {L"r"}, {{"r/", ""}, {"r/s", "old"}}},
      {"unfinished new one, kept old one back",
       {{"r/error.kt9", ""}, {"r/s", "ne"}, {"r.old/s", "old"}, {"r.old/setaside.kt9", ""}},
       {L"r"},
       {{"r/", ""}, {"r/s", "old"}}},
      {"a kept old one being deleted goes", {{"r/s", "new"}, {"r.old/error.kt9", ""}}, {L"r"}, {{"r/", ""}, {"r/s", "new"}}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    MakeTree(dir.path(), c.before);
    Listing listing;
    EXPECT_EQ(ListFolderRepair(listing, dir.wpath(), L"*"), m7100::NoError) << c.name;
    EXPECT_EQ(Names(listing), c.listed) << c.name;
    EXPECT_EQ(ReadTree(dir.path()), c.after) << c.name;
  }
  // An open of the project (RecoverFolderCopy) does the same.
  TempDir dir;
  MakeTree(dir.path(), {{"r/s", "new"}, {"r.old/s", "old"}, {"r.old/setaside.kt9", ""}});
  EXPECT_TRUE(HasSetAsideFolder(dir.WFile(L"r")));
  RecoverFolderCopy(dir.WFile(L"r"));
  EXPECT_FALSE(HasSetAsideFolder(dir.WFile(L"r")));
  EXPECT_EQ(ReadTree(dir.path()), (Tree{{"r/", ""}, {"r/s", "new"}, {"r_back01/", ""}, {"r_back01/s", "old"}}));
}

TEST(FileOpsListing, KeptEntriesStayInSearchOrder) {
  TempDir dir;
  MakeTree(dir.path(), {{"a", "1"}, {"b.err", "2"}, {"c", "3"}, {"d.err", "4"}, {"e", "5"}, {"f", "6"}});
  Listing plain;
  ASSERT_EQ(ListFolder(plain, dir.wpath(), L"*"), m7100::NoError);
  // The lone ".err" files are put back under their names, in their places.
  std::vector<std::wstring> expected;
  for (const auto& entry : plain) {
    std::wstring name = entry.cFileName;
    if (name.ends_with(L".err")) name.resize(name.size() - 4);
    expected.push_back(name);
  }
  ASSERT_EQ(expected.size(), 6u);

  Listing listing;
  EXPECT_EQ(ListFolderRepair(listing, dir.wpath(), L"*"), m7100::NoError);
  std::vector<std::wstring> got;
  for (const auto& entry : listing) got.push_back(entry.cFileName);
  EXPECT_EQ(got, expected);
}

TEST(FileOpsListing, EntriesOfAnEarlierListingAreNotJudgedAgainstThisFolder) {
  // An entry listed before, from another folder, must not make the clean-up delete this
  // folder's entry of the same name, which the mask left out.
  TempDir dir;
  MakeTree(dir.path(), {{"data/precious", "p"}, {"note.txt", "n"}});
  WIN32_FIND_DATAW earlier = EntryNamed(L"data");
  earlier.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
  Listing listing{earlier};
  EXPECT_EQ(ListFolderCleanup(listing, dir.wpath(), L"*.txt"), m7100::NoError);
  ASSERT_EQ(listing.size(), 2u);
  EXPECT_EQ(std::wstring(listing[0].cFileName), L"data");
  EXPECT_EQ(std::wstring(listing[1].cFileName), L"note.txt");
  EXPECT_EQ(ReadFileBytes(dir.File("data/precious")), "p");
}

// ---- Links and names that only look set aside ----

// A link where a repair expects a set, a marker or a set-aside copy of the program's is
// left as it is, with what it leads to, and logged: nothing is moved or deleted through it.
TEST(FileOpsLinks, RepairsNeverMoveOrDeleteThroughALink) {
  struct Case {
    const char* what;
    Tree before;                                           // besides "elsewhere/", the user's folder
    std::vector<std::pair<std::string, std::string>> links;  // link -> target, relative to the root
    std::function<void(const std::wstring& root)> act;
  };
  const auto finish = [](const std::wstring& root) {
    EXPECT_EQ(FinishFilesTogether(root + L"/proj", L"speed"), m7100::NoError);
  };
  const auto repairList = [](const std::wstring& root) {
    Listing listing;
    EXPECT_EQ(ListFolderRepair(listing, root + L"/proj", L"*"), m7100::NoError);
    EXPECT_EQ(Names(listing), (std::set<std::wstring>{L"header"}));
  };
  const auto dropList = [](const std::wstring& root) {
    Listing listing;
    EXPECT_EQ(ListFolderDropBroken(listing, root + L"/proj", L"", L"*"), m7100::NoError);
    EXPECT_TRUE(listing.empty());
  };
  const Case cases[] = {
      {"a set that is a link", {}, {{"proj/speed", "elsewhere"}}, finish},
      {"an unfinished set that is a link", {}, {{"proj/speed.tmp", "elsewhere"}, {"proj/speed.err", "elsewhere"}},
       finish},
      {"a link in a set", {{"proj/speed/header", "new"}}, {{"proj/speed/data", "elsewhere/data"}}, finish},
      {"a set whose marker is a link", {{"proj/speed/header", "new"}}, {{"proj/speed/error.kt9", "elsewhere/data"}},
       finish},
      {"listed links under unfinished and set-aside names",
       {},
       {{"proj/r.bck", "elsewhere"}, {"proj/r.old", "elsewhere"}, {"proj/n.tmp", "elsewhere"}, {"proj/f.err", "elsewhere/data"}},
       [](const std::wstring& root) {
         // A link under a working name to an unmarked folder is the user's, listed as any.
         Listing listing;
         EXPECT_EQ(ListFolderRepair(listing, root + L"/proj", L"*"), m7100::NoError);
         EXPECT_EQ(Names(listing), (std::set<std::wstring>{L"header", L"n.tmp"}));
       }},
      {"a listed link to a marked folder", {{"elsewhere/error.kt9", ""}}, {{"proj/broken", "elsewhere"}}, dropList},
      {"a set-aside copy whose marker is a link",
       {{"proj/r.bck/s", "old"}},
       {{"proj/r.bck/setaside.kt9", "elsewhere/data"}},
       repairList},
      {"an open that finds the set-aside copy a link",
       {},
       {{"proj/r.bck", "elsewhere"}, {"proj/r.tmp", "elsewhere"}},
       [](const std::wstring& root) { RecoverFolderCopy(root + L"/proj/r"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    pm::test::MainLogCapture log;
    MakeTree(dir.path(), {{"elsewhere/data", "user's"}, {"elsewhere/setaside.kt9", ""}, {"proj/header", "old"}});
    MakeTree(dir.path(), c.before);
    for (const auto& [link, target] : c.links) fs::create_symlink(dir.File(target), dir.File(link));
    const Tree before = ReadTree(dir.path());
    c.act(dir.wpath());
    EXPECT_EQ(ReadTree(dir.path()), before);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("is a link") != std::string::npos; }));
  }
}

// A set of files saved together that cannot be finished (names that no listed name
// reaches, a plain file under the set's name) never stops the files from opening: what
// the set's own files can do is done, the rest is kept under a free backup name and
// logged, and neither the next open nor the next save meets it again.
TEST(FileOpsSets, WhatASetCannotFinishIsKeptAsideAndTheFilesOpen) {
  struct Case {
    const char* what;
    Tree before;  // under proj, besides "header" and "data"
    Tree after;   // under proj
  };
  const Tree old{{"header", "old"}, {"data", "old data"}};
  const Case cases[] = {
      {"a name that is no UTF-8",
       {{"speed/header", "new"}, {"speed/odd\xff", "x"}},
       {{"header", "new"}, {"data", "old data"}, {"speed_back01/", ""}, {"speed_back01/odd\xff", "x"}}},
      {"a name that is no UTF-8 and too long once read",
       {{"speed/header", "new"}, {"speed/" + std::string(90, '\xff'), "x"}},
       {{"header", "new"}, {"data", "old data"}, {"speed_back01/", ""}, {"speed_back01/" + std::string(90, '\xff'), "x"}}},
      {"a name holding a backslash",
       {{"speed/header", "new"}, {"speed/a\\b", "x"}},
       {{"header", "new"}, {"data", "old data"}, {"speed_back01/", ""}, {"speed_back01/a\\b", "x"}}},
      {"a name holding a control character",
       {{"speed/data", "new data"}, {"speed/a\x01", "x"}},
       {{"header", "old"}, {"data", "new data"}, {"speed_back01/", ""}, {"speed_back01/a\x01", "x"}}},
      {"a folder in the set",
       {{"speed/header", "new"}, {"speed/sub/photo", "p"}},
       {{"header", "new"}, {"data", "old data"}, {"speed_back01/", ""}, {"speed_back01/sub/", ""},
        {"speed_back01/sub/photo", "p"}}},
      {"a file of the set meeting a folder of its name",
       {{"speed/header", "new"}, {"speed/notes", "n"}, {"notes/x", "x"}},
       {{"header", "new"}, {"data", "old data"}, {"notes/", ""}, {"notes/x", "x"}, {"speed_back01/", ""},
        {"speed_back01/notes", "n"}}},
      {"a file of the set under a name of the set's own",
       {{"speed/header", "new"}, {"speed/speed.tmp", "x"}},
       {{"header", "new"}, {"data", "old data"}, {"speed_back01/", ""}, {"speed_back01/speed.tmp", "x"}}},
      {"a plain file under the set's name",
       {{"speed", "somebody's"}},
       {{"header", "old"}, {"data", "old data"}, {"speed_back01", "somebody's"}}},
      {"an undecided set holding such a name",
       {{"speed.tmp/header", "half"}, {"speed.tmp/odd\xff", "x"}},
       {{"header", "old"}, {"data", "old data"}, {"speed_back01/", ""}, {"speed_back01/odd\xff", "x"}}},
      {"a set an earlier open could not remove",
       {{"speed.err/error.kt9", ""}, {"speed.err/a\\b", "x"}},
       {{"header", "old"}, {"data", "old data"}, {"speed_back01/", ""}, {"speed_back01/a\\b", "x"}}},
      {"the first free backup name",
       {{"speed/header", "new"}, {"speed/odd\xff", "x"}, {"speed_back01", "the user's"}},
       {{"header", "new"},
        {"data", "old data"},
        {"speed_back01", "the user's"},
        {"speed_back02/", ""},
        {"speed_back02/odd\xff", "x"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    pm::test::MainLogCapture log;
    const std::string proj = dir.path() + "/proj";
    MakeTree(proj, old);
    MakeTree(proj, c.before);
    EXPECT_EQ(FinishFilesTogether(W(proj), L"speed"), m7100::NoError);
    EXPECT_EQ(ReadTree(proj), c.after) << Dump(ReadTree(proj));
    const std::string kept = c.after.count("speed_back02/") ? "speed_back02" : "speed_back01";
    const std::vector<std::string> lines = log.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find("cannot be finished") != std::string::npos && line.find(kept) != std::string::npos;
    }));
    EXPECT_EQ(FinishFilesTogether(W(proj), L"speed"), m7100::NoError);
    EXPECT_EQ(ReadTree(proj), c.after);
    EXPECT_EQ(ReplaceFilesTogether(W(proj), L"speed",
                                   [](const std::wstring& making) {
                                     return WriteFileUnsynced(making + L"/header", "newer", 5);
                                   }),
              m7100::NoError);
    EXPECT_EQ(ReadFileBytes(proj + "/header"), "newer");
  }
}

// A replace of files together whose set is a link refuses the save and leaves the linked
// folder and the old files as they were.
TEST(FileOpsLinks, ASaveThroughASetThatIsALinkIsRefused) {
  TempDir dir;
  MakeTree(dir.path(), {{"elsewhere/data", "user's"}, {"proj/header", "old"}});
  fs::create_directory_symlink(dir.File("elsewhere"), dir.File("proj/speed"));
  const Tree before = ReadTree(dir.path());
  EXPECT_NE(ReplaceFilesTogether(dir.WFile(L"proj"), L"speed",
                                 [](const std::wstring& making) {
                                   return WriteFileUnsynced(making + L"/header", "new", 3);
                                 }),
            m7100::NoError);
  EXPECT_EQ(ReadTree(dir.path()), before);
}

// Folders and files named like set-aside copies that the program did not set aside and
// mark, and folders holding a folder under a marker's name, are the user's: ordinary to
// every listing and repair, and to a replacing copy beside them.
TEST(FileOpsListing, FoldersThatOnlyLookSetAsideAreOrdinary) {
  const Tree fixture{{"Pump/f", "pump"},         {"Pump.old/f", "pump old"},    {"Fan/f", "fan"},
                     {"Fan.bck/f", "fan bck"},   {"Gone.bck/f", "gone"},        {"Gone.tmp/f", "gone tmp"},
                     {"Keep/f", "keep"},         {"Keep/error.kt9/photo", "p"}, {"Lamp/f", "lamp"},
                     {"Lamp.old/f", "lamp old"}, {"Lamp.old/setaside.kt9/x", "x"}, {"Lone.bck", "lone"},
                     {"notes.old", "notes"},     {"notes", "other notes"},      {"Pump.err/f", "pump err"},
                     {"Fan.bck.err/f", "fan"}};
  const std::set<std::wstring> folders{L"Pump",     L"Pump.old", L"Fan",  L"Fan.bck",  L"Gone.bck",    L"Keep",
                                       L"Lamp",     L"Lamp.old", L"Gone.tmp", L"Pump.err", L"Fan.bck.err"};
  std::set<std::wstring> all = folders;
  all.insert({L"Lone.bck", L"notes.old", L"notes"});
  struct Case {
    const char* what;
    std::function<void(const std::wstring& root)> act;
  };
  const Case cases[] = {
      {"project list",
       [&](const std::wstring& root) {
         Listing listing;
         EXPECT_EQ(ListFolderDropBroken(listing, root, L"f", L"*"), m7100::NoError);
         EXPECT_EQ(Names(listing), folders);
       }},
      {"repair list",
       [&](const std::wstring& root) {
         Listing listing;
         EXPECT_EQ(ListFolderRepair(listing, root, L"*"), m7100::NoError);
         EXPECT_EQ(Names(listing), all);
       }},
      {"open", [](const std::wstring& root) {
         for (const wchar_t* name : {L"Pump", L"Fan", L"Gone", L"Lamp", L"Lone", L"notes"}) {
           EXPECT_FALSE(HasSetAsideFolder(root + L"/" + name)) << name;
           RecoverFolderCopy(root + L"/" + name);
         }
       }},
      {"volume start", [](const std::wstring& root) { RecoverFolderCopiesIn(root); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MakeTree(dir.path(), fixture);
    Tree expected = ReadTree(dir.path());
    c.act(dir.wpath());
    EXPECT_EQ(ReadTree(dir.path()), expected);
  }
  // A replacing copy never deletes or takes the name a folder of somebody else holds.
  TempDir dir;
  MakeTree(dir.path(), {{"src/f", "new"}, {"Fan/f", "fan"}, {"Fan.bck/f", "fan bck"}});
  EXPECT_EQ(CopyDirReplacing(dir.WFile(L"src"), dir.WFile(L"Fan")), m7100::ItemExists);
  EXPECT_EQ(ReadTree(dir.path()), (Tree{{"src/", ""}, {"src/f", "new"}, {"Fan/", ""}, {"Fan/f", "fan"},
                                        {"Fan.bck/", ""}, {"Fan.bck/f", "fan bck"}}));
}

// Under the names a folder is made or removed under, only a marked or an empty folder is
// an unfinished one of the program's: every listing and every replace beside it deletes
// those, and leaves a folder of the user's that merely ends so, which a new folder then
// does not land on.
TEST(FileOpsListing, OnlyMarkedOrEmptyFoldersUnderTheWorkingNamesAreUnfinished) {
  const Tree fixture{{"P/f", "p"},           {"P.tmp/f", "user's"},   {"P.err/f", "user's"},
                     {"Q/f", "q"},           {"Q.tmp/error.kt9", ""}, {"Q.tmp/f", "half"},
                     {"Q.err/", ""},         {"R.tmp/", ""},          {"R.err/error.kt9", ""}};
  const Tree left{{"P/", ""}, {"P/f", "p"}, {"P.tmp/", ""}, {"P.tmp/f", "user's"}, {"P.err/", ""},
                  {"P.err/f", "user's"}, {"Q/", ""}, {"Q/f", "q"}};
  struct Case {
    const char* what;
    std::function<void(const std::wstring& root)> act;
  };
  const Case cases[] = {
      {"project list",
       [](const std::wstring& root) {
         Listing listing;
         EXPECT_EQ(ListFolderDropBroken(listing, root, L"", L"*"), m7100::NoError);
         EXPECT_EQ(Names(listing), (std::set<std::wstring>{L"P", L"P.tmp", L"P.err", L"Q"}));
       }},
      {"repair list",
       [](const std::wstring& root) {
         Listing listing;
         EXPECT_EQ(ListFolderRepair(listing, root, L"*"), m7100::NoError);
         EXPECT_EQ(Names(listing), (std::set<std::wstring>{L"P", L"P.tmp", L"P.err", L"Q"}));
       }},
      {"replaces", [](const std::wstring& root) {
         RecoverFolderCopy(root + L"/R");
         const auto fill = [](const std::wstring&) { return m7100::Ret{m7100::NoError}; };
         EXPECT_EQ(ReplaceFolderWhole(root + L"/P", fill), m7100::ItemExists);
         EXPECT_EQ(CopyDirReplacing(root + L"/Q", root + L"/P"), m7100::ItemExists);
         EXPECT_EQ(ReplaceFolderWhole(root + L"/Q", [](const std::wstring& making) {
           return WriteFileUnsynced(making + L"/f", "q", 1);
         }), m7100::NoError);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MakeTree(dir.path(), fixture);
    c.act(dir.wpath());
    EXPECT_EQ(ReadTree(dir.path()), left) << Dump(ReadTree(dir.path()));
  }
}

// A marker is a plain file of the program's: a folder or a pipe under a marker's name
// marks nothing. A folder holding one is whole to the listings; a step that marks a
// folder whose content goes anyway removes it first, and setting a folder aside refuses.
TEST(FileOpsListing, AMarkerIsAPlainFile) {
  TempDir dir;
  MakeTree(dir.path(), {{"Pipe/f", "pipe's"}, {"Odd.bck/f", "odd"}});
  ASSERT_EQ(::mkfifo(dir.File("Pipe/error.kt9").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(dir.File("Odd.bck/setaside.kt9").c_str(), 0600), 0);
  Listing listing;
  EXPECT_EQ(ListFolderDropBroken(listing, dir.wpath(), L"f", L"*"), m7100::NoError);
  EXPECT_EQ(Names(listing), (std::set<std::wstring>{L"Pipe", L"Odd.bck"}));
  EXPECT_FALSE(HasSetAsideFolder(dir.WFile(L"Odd")));
  EXPECT_EQ(ReadFileBytes(dir.File("Pipe/f")), "pipe's");

  MakeTree(dir.path(), {{"Del/f", "1"}, {"Del/error.kt9/photo", "2"}, {"Prep/f", "1"}, {"Prep/error.kt9/photo", "2"},
                        {"Aside/f", "1"}, {"Aside/setaside.kt9/photo", "2"}});
  EXPECT_EQ(DeleteDirSafe(dir.WFile(L"Del")), m7100::NoError);
  EXPECT_FALSE(PathThere(dir.File("Del")));
  EXPECT_EQ(PrepareTargetDir(dir.WFile(L"Prep")), m7100::NoError);
  EXPECT_EQ(ReadTree(dir.File("Prep")), (Tree{{"error.kt9", ""}}));
  EXPECT_EQ(SetFolderAside(dir.WFile(L"Aside"), kBackupSuffix), m7100::ItemExists);
  EXPECT_EQ(ReadTree(dir.File("Aside")), (Tree{{"f", "1"}, {"setaside.kt9/", ""}, {"setaside.kt9/photo", "2"}}));
  EXPECT_FALSE(PathThere(dir.File("Aside.bck")));
}

// A file is set aside with a companion marker beside it, which no listing shows: marked,
// it is the program's and comes back; the companion goes with it, or alone with the
// repair listing. Over a file of that name nothing is set aside.
TEST(FileOpsListing, AFileSetAsideCarriesACompanionMarker) {
  TempDir dir;
  MakeTree(dir.path(), {{"R", "old record"}, {"U", "u"}, {"U.old", "the user's"}, {"Gone.old.setaside.kt9", ""}});
  EXPECT_EQ(SetFolderAside(dir.WFile(L"R"), kKeptAsideSuffix), m7100::NoError);
  EXPECT_EQ(SetFolderAside(dir.WFile(L"U"), kKeptAsideSuffix), m7100::ItemExists);
  EXPECT_TRUE(HasSetAsideFolder(dir.WFile(L"R")));
  EXPECT_FALSE(HasSetAsideFolder(dir.WFile(L"U")));
  EXPECT_EQ(ReadTree(dir.path()),
            (Tree{{"R.old", "old record"}, {"R.old.setaside.kt9", ""}, {"U", "u"}, {"U.old", "the user's"},
                  {"Gone.old.setaside.kt9", ""}}));
  Listing listing;
  EXPECT_EQ(ListFolderRepair(listing, dir.wpath(), L"*"), m7100::NoError);
  EXPECT_EQ(Names(listing), (std::set<std::wstring>{L"R.old", L"U", L"U.old"}));
  EXPECT_FALSE(PathThere(dir.File("Gone.old.setaside.kt9")));
  RecoverFolderCopy(dir.WFile(L"R"));
  EXPECT_EQ(ReadTree(dir.path()), (Tree{{"R", "old record"}, {"U", "u"}, {"U.old", "the user's"}}));
}

// ---- Interrupted safe operations: every file-system call failing in turn ----

// Names that ext4 allows and that a path would read as more than one name: a delete,
// copy or rename of the folder's content never reaches outside the folder. Each case
// works in "vol/mod/in", beside files that no step of it may touch.
TEST(FileOpsListing, ListedNamesWithASeparatorOrDotsNeverLeadOutOfTheFolder) {
  struct Case {
    const char* what;
    Tree inside;  // under vol/mod/in
    std::function<void(const std::wstring& in, const std::wstring& copy)> act;
    Tree left;  // what stays of vol/mod/in, under the name below
    const char* leftAs = "in";
  };
  const Case cases[] = {
      {"a repair listing puts back \"..\\keep.err\"", {{"..\\keep.err", "set aside"}},
       [](const std::wstring& in, const std::wstring&) {
         Listing listing;
         EXPECT_EQ(ListFolderRepair(listing, in, L"*"), m7100::NoError);
         EXPECT_TRUE(listing.empty());
       },
       {{"..\\keep.err", "set aside"}}},
      {"a broken folder \"..\\\" is deleted by the listings", {{"..\\/error.kt9", ""}, {"\\.tmp/", ""}},
       [](const std::wstring& in, const std::wstring&) {
         Listing listing;
         EXPECT_EQ(ListFolderDropBroken(listing, in, L"", L"*"), m7100::NoError);
         EXPECT_EQ(ListFolderCleanup(listing, in, L"*"), m7100::NoError);
         EXPECT_TRUE(listing.empty());
       },
       {{"..\\/", ""}, {"..\\/error.kt9", ""}, {"\\.tmp/", ""}}},
      {"a folder holding \"..\\..\\\" and \"\\\" is deleted", {{"..\\..\\/x", "1"}, {"\\/y", "2"}, {"z", "3"}},
       [](const std::wstring& in, const std::wstring&) { EXPECT_NE(DeleteDirSafe(in), m7100::NoError); },
       // Left marked under the name of a folder being removed, for the next repair.
       {{"..\\..\\/", ""}, {"..\\..\\/x", "1"}, {"\\/", ""}, {"\\/y", "2"}, {"error.kt9", ""}},
       "in.err"},
      {"a folder holding \"..\\keep\" is copied", {{"..\\keep", "copied"}, {"a", "a"}},
       [](const std::wstring& in, const std::wstring& copy) {
         EXPECT_EQ(CopyDirReplacing(in, copy), m7100::NoError);
         EXPECT_EQ(ReadTree(pm::WideToUtf8(copy)), (Tree{{"a", "a"}}));
       },
       {{"..\\keep", "copied"}, {"a", "a"}}},
  };
  const Tree outside{{"keep", "k"}, {"mod/keep", "k"}, {"mod/copy/a", "old"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string vol = dir.path() + "/vol";
    MakeTree(vol, outside);
    MakeTree(vol + "/mod/in", c.inside);
    c.act(W(vol + "/mod/in"), W(vol + "/mod/copy"));
    EXPECT_EQ(ReadTree(vol + "/mod/" + c.leftAs), c.left);
    Tree rest = ReadTree(vol);
    std::erase_if(rest, [](const auto& entry) {
      return entry.first.starts_with("mod/in") || entry.first.starts_with("mod/copy");
    });
    EXPECT_EQ(rest, (Tree{{"keep", "k"}, {"mod/", ""}, {"mod/keep", "k"}}));
  }
}

// A folder's own listings do not repair the volume's root: only what a replacing copy set
// aside is put right there, and other folders named like ours stay.
// A kill in a replace's swap of names left the new folder still marked under the name and
// the old one set aside: the repair deletes the first and puts the second back under the
// name. The folder lists the two names in either order; each listing holds the name once.
TEST(FileOpsListing, ASetAsideFolderPutBackIsListedOnceInEitherOrder) {
  struct Variant {
    const char* what;
    std::function<void(Listing&, const std::wstring& folder)> filter;
  };
  const Variant variants[] = {
      {"repair", [](Listing& listing, const std::wstring& folder) { RepairListed(listing, 0, folder, L"*"); }},
      {"drop broken",
       [](Listing& listing, const std::wstring& folder) { DropBrokenListed(listing, 0, folder, L"", L"*"); }},
      {"drop broken, script required",
       [](Listing& listing, const std::wstring& folder) { DropBrokenListed(listing, 0, folder, L"script", L"*"); }},
  };
  for (const std::string aside : {"Fan.old", "Fan.bck"}) {
    for (const bool asideFirst : {true, false}) {
      for (const Variant& variant : variants) {
        const std::string where = aside + (asideFirst ? " listed first, " : " listed last, ") + variant.what;
        TempDir dir;
        MakeTree(dir.path(), {{"Fan/error.kt9", ""},
                              {"Fan/script", "new, unfinished"},
                              {aside + "/setaside.kt9", ""},
                              {aside + "/script", "old"},
                              {"Pump/script", "p"}});
        Listing listing;
        ASSERT_EQ(ListFolder(listing, dir.wpath(), L"*"), m7100::NoError);
        const auto at = [&listing](const std::string& name) {
          return std::find_if(listing.begin(), listing.end(),
                              [&](const WIN32_FIND_DATAW& e) { return pm::WideToUtf8(e.cFileName) == name; });
        };
        ASSERT_TRUE(at("Fan") != listing.end() && at(aside) != listing.end()) << where;
        if ((at(aside) < at("Fan")) != asideFirst) std::iter_swap(at(aside), at("Fan"));
        variant.filter(listing, dir.wpath());
        std::vector<std::string> rows;
        for (const WIN32_FIND_DATAW& entry : listing) rows.push_back(pm::WideToUtf8(entry.cFileName));
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, (std::vector<std::string>{"Fan", "Pump"})) << where;
        for (const WIN32_FIND_DATAW& entry : listing) EXPECT_TRUE(IsDirAttribute(entry)) << where;
        const Tree after{{"Fan/", ""}, {"Fan/script", "old"}, {"Pump/", ""}, {"Pump/script", "p"}};
        EXPECT_EQ(ReadTree(dir.path()), after) << where;
      }
    }
  }
}

// What a kill left of the program's own steps under the names beside a folder goes before
// the next copy or replace of it: an empty folder under a set-aside name, and an empty or
// marked one under a removal name, numbered ones included (a delete takes "<name>NN.err"
// beside somebody else's "<name>.err"). Anything else there is the user's and stays.
TEST(FileOpsListing, RecoverFolderCopyClearsWhatTheProgramLeftUnderEveryNameItTakes) {
  TempDir dir;
  const Tree stays{{"Fan/", ""},
                   {"Fan/x", "x"},
                   {"Fan.err/", ""},
                   {"Fan.err/photo.jpg", "p"},
                   {"Fan.bck.err/", ""},
                   {"Fan.bck.err/photo.jpg", "p"},
                   {"Fan.bck04.err/", ""},
                   {"Fan.bck04.err/photo.jpg", "p"},
                   {"Fan5.err/", ""},
                   {"Fan123456.err/", ""},
                   {"Fanfare01.err/", ""},
                   {"Fanfare01.err/error.kt9", ""},
                   {"Pump.bck/", ""}};
  Tree before = stays;
  for (const char* left : {"Fan.bck/", "Fan.old/", "Fan01.err/", "Fan.bck01.err/", "Fan.old10.err/"}) before[left] = "";
  before["Fan.bck01.err/error.kt9"] = "";
  before["Fan02.err/error.kt9"] = "";
  before["Fan02.err/part"] = "p";
  before["Fan.old10.err/error.kt9"] = "";
  MakeTree(dir.path(), before);
  RecoverFolderCopy(dir.WFile(L"Fan"));
  EXPECT_EQ(ReadTree(dir.path()), stays) << Dump(ReadTree(dir.path()));
}

TEST(FileOpsListing, RecoverFolderCopiesInTouchesOnlyWhatAReplaceSetAside) {
  TempDir dir;
  MakeTree(dir.path(), {{"A.bck/x", "old"}, {"A.bck/setaside.kt9", ""}, {"A.tmp/x", "new"}, {"A.tmp/error.kt9", ""},
                        {"B.bck/x", "old b"},
                        {"B.bck/setaside.kt9", ""}, {"B/x", "new b"},
                        {"user.tmp/x", "u"}, {"user.err", "e"}, {"kept.old/x", "k"}});
  RecoverFolderCopiesIn(dir.wpath());
  EXPECT_EQ(ReadTree(dir.path()), (Tree{{"A/", ""},
                                        {"A/x", "old"},
                                        {"B/", ""},
                                        {"B/x", "new b"},
                                        {"user.tmp/", ""},
                                        {"user.tmp/x", "u"},
                                        {"user.err", "e"},
                                        {"kept.old/", ""},
                                        {"kept.old/x", "k"}}));
}

TEST(FileOpsInterrupted, CopyFileSafeEndsWithTheOldOrTheNewContent) {
  TempDir dir;
  ForEachFailingCall(
      [](const std::string& root) { MakeTree(root, {{"src", "NEW CONTENT"}, {"dst", "old"}}); },
      [](const std::string& root) { return static_cast<int>(CopyFileSafe(W(root + "/src"), W(root + "/dst"))); },
      [](const std::string& root, int result, unsigned n) {
        RecoverSafeCopy(W(root + "/dst"));
        const Tree after = ReadTree(root);
        const bool isOld = after == Tree{{"src", "NEW CONTENT"}, {"dst", "old"}};
        const bool isNew = after == Tree{{"src", "NEW CONTENT"}, {"dst", "NEW CONTENT"}};
        EXPECT_TRUE(isOld || isNew) << "call " << n;
        if (result == m7100::NoError) {
          EXPECT_TRUE(isNew) << "call " << n;
        }
      },
      dir.path());
}

TEST(FileOpsInterrupted, DeleteFileSafeEndsWithTheFileWholeOrGone) {
  TempDir dir;
  ForEachFailingCall(
      [](const std::string& root) { MakeTree(root, {{"f", "precious"}, {"other", "o"}}); },
      [](const std::string& root) { return static_cast<int>(DeleteFileSafe(W(root + "/f"))); },
      [](const std::string& root, int result, unsigned n) {
        Listing listing;
        EXPECT_EQ(ListFolderRepair(listing, W(root), L"*"), m7100::NoError);
        const Tree after = ReadTree(root);
        const bool isOld = after == Tree{{"f", "precious"}, {"other", "o"}};
        const bool isNew = after == Tree{{"other", "o"}};
        EXPECT_TRUE(isOld || isNew) << "call " << n;
        if (result == m7100::NoError) {
          EXPECT_TRUE(isNew) << "call " << n;
        }
      },
      dir.path());
}

// An interrupted safe delete may leave a folder that holds nothing but its marker; the
// repair listing drops it from what it returns (the next repair finishes the deletion).
bool OnlyTheMarkerLeft(const std::string& folder) {
  return PathThere(folder) && ReadTree(folder) == Tree{{"error.kt9", ""}};
}

bool Listed(const Listing& listing, const wchar_t* name) { return Names(listing).count(name) > 0; }

TEST(FileOpsInterrupted, DeleteDirSafeEndsWithTheFolderWholeOrGone) {
  TempDir dir;
  const Tree victim{{"a", "1"}, {"s/", ""}, {"s/b", "2"}, {"s/t/", ""}, {"s/t/c", "3"}};
  ForEachFailingCall(
      [&](const std::string& root) {
        MakeTree(root + "/v", victim);
        MakeTree(root + "/keep", {{"k", "k"}});
      },
      [](const std::string& root) { return static_cast<int>(DeleteDirSafe(W(root + "/v"))); },
      [&](const std::string& root, int result, unsigned n) {
        Listing listing;
        EXPECT_EQ(ListFolderRepair(listing, W(root), L"*"), m7100::NoError);
        EXPECT_EQ(ReadTree(root + "/keep"), (Tree{{"k", "k"}})) << "call " << n;
        const std::string v = root + "/v";
        const bool whole = PathThere(v) && ReadTree(v) == victim;
        const bool gone = !PathThere(v) || OnlyTheMarkerLeft(v);
        // A delete that said it failed gives back what is left of the folder, unmarked
        // under its name: listed, for the user to see what stayed.
        bool part = result != m7100::NoError && PathThere(v) && !whole && !gone;
        for (const auto& [name, bytes] : part ? ReadTree(v) : Tree{}) {
          const auto it = victim.find(name);
          part = part && it != victim.end() && it->second == bytes;
        }
        EXPECT_TRUE(gone || whole || part) << "call " << n << "\n" << Dump(ReadTree(root));
        EXPECT_EQ(Listed(listing, L"v"), whole || part) << "call " << n;
        if (result == m7100::NoError) {
          EXPECT_FALSE(PathThere(v)) << "call " << n;
        }
      },
      dir.path());
}

TEST(FileOpsInterrupted, MarkedFolderCopyEndsCompleteOrGone) {
  TempDir dir;
  const Tree source{{"a", "1"}, {"s/", ""}, {"s/b", "22"}, {"s/e/", ""}, {"z", "333"}};
  ForEachFailingCall(
      [&](const std::string& root) { MakeTree(root + "/src", source); },
      [](const std::string& root) {
        const std::wstring target = W(root + "/out/copy");
        m7100::Ret r = PrepareTargetDir(target);
        if (r == m7100::NoError) r = CopyDir(W(root + "/src"), target);
        if (r == m7100::NoError) r = DeleteErrorMarker(target);
        return static_cast<int>(r);
      },
      [&](const std::string& root, int result, unsigned n) {
        Listing listing;
        if (PathThere(root + "/out")) {
          EXPECT_EQ(ListFolderRepair(listing, W(root + "/out"), L"*"), m7100::NoError);
        }
        const std::string copy = root + "/out/copy";
        const bool complete = PathThere(copy) && ReadTree(copy) == source;
        const bool gone = !PathThere(copy) || OnlyTheMarkerLeft(copy);
        EXPECT_TRUE(gone || complete) << "call " << n << "\n" << Dump(ReadTree(root));
        EXPECT_EQ(Listed(listing, L"copy"), complete) << "call " << n;
        if (result == m7100::NoError) {
          EXPECT_TRUE(complete) << "call " << n;
        }
        EXPECT_EQ(ReadTree(root + "/src"), source) << "call " << n;
      },
      dir.path());
}

// A folder copy that replaces an old one on the data volume, killed at each file call:
// the repair listing that the volume's start-up runs leaves the old or the new folder
// under the name, and nothing else in the module folder.
TEST(FileOpsInterrupted, AReplacingFolderCopyKilledAtEachCallIsPutRightAtTheNextStart) {
  TempDir dir(TempDir::Place::Memory);
  const Tree oldTree{{"data", "old data"}, {"header", "old"}};
  const Tree newTree{{"data", "new data, longer"}, {"header", "new"}, {"tail", "t"}};
  const unsigned kills = pm::test::KillAtEachCall(
      dir.path(),
      [&](const std::string& root) {
        MakeTree(root + "/src", newTree);
        MakeTree(root + "/vol/mod/R1", oldTree);
        MakeTree(root + "/vol/mod/R2", oldTree);
      },
      [](const std::string& root) {
        return CopyDirReplacing(W(root + "/src"), W(root + "/vol/mod/R1")) == m7100::NoError;
      },
      [&](const pm::test::KillRun& run) {
        Listing listing;
        ASSERT_EQ(ListFolderRepair(listing, W(run.root + "/vol/mod"), L"*"), m7100::NoError);
        EXPECT_EQ(Names(listing), (std::set<std::wstring>{L"R1", L"R2"})) << "killed at " << run.killedAt;
        const Tree after = ReadTree(run.root + "/vol/mod/R1");
        EXPECT_TRUE(after == oldTree || after == newTree) << "killed at " << run.killedAt << "\n" << Dump(after);
        if (run.killedAt == 0) {
          EXPECT_EQ(after, newTree);
        }
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(run.root + "/vol/mod")) names.insert(entry.path().filename());
        EXPECT_EQ(names, (std::set<std::string>{"R1", "R2"})) << "killed at " << run.killedAt;
        EXPECT_EQ(ReadTree(run.root + "/vol/mod/R2"), oldTree);
      });
  EXPECT_GE(kills, 10u);
}

// Both replaces of a folder killed at each file call, then run twice more: each later
// replace succeeds, whatever the kill left of the first (a set-aside copy, one being
// deleted, the new copy on its way), and the folder ends holding only the new folder.
// Beside the user's folders under the usual removal names, the deletes take numbered
// ones: what a kill left under those goes too, and the user's folders stay as they are.
TEST(FileOpsInterrupted, AReplaceAfterAKilledReplaceSucceedsAtEveryPoint) {
  const Tree oldTree{{"data", "old data"}, {"header", "old"}, {"s/", ""}, {"s/deep", "d"}};
  const Tree newTree{{"data", "new data, longer"}, {"header", "new"}, {"tail", "t"}};
  const auto writeInto = [](const Tree& tree) {
    return [tree](const std::wstring& folder) {
      MakeTree(pm::WideToUtf8(folder), tree);
      return m7100::Ret{m7100::NoError};
    };
  };
  struct Case {
    const char* what;
    std::function<m7100::Ret(const std::string& root, const Tree& tree)> replace;
  };
  const Case cases[] = {
      {"whole", [&](const std::string& root, const Tree& tree) {
         return ReplaceFolderWhole(W(root + "/vol/P1"), writeInto(tree));
       }},
      {"copy", [](const std::string& root, const Tree& tree) {
         const std::string source = root + "/src" + std::to_string(tree.size());
         fs::remove_all(source);
         MakeTree(source, tree);
         return CopyDirReplacing(W(source), W(root + "/vol/P1"));
       }},
  };
  const Tree users{{"P1.err/", ""}, {"P1.err/photo.jpg", "p"}, {"P1.bck.err/", ""}, {"P1.bck.err/photo.jpg", "q"}};
  for (const Case& c : cases) {
    for (const bool besideUsers : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (besideUsers ? ", beside the user's folders" : ""));
      Tree expected = Prefixed("P1/", newTree);
      if (besideUsers) expected.insert(users.begin(), users.end());
      TempDir dir(TempDir::Place::Memory);
      const unsigned kills = pm::test::KillAtEachCall(
          dir.path(),
          [&](const std::string& root) {
            MakeTree(root + "/vol/P1", oldTree);
            if (besideUsers) MakeTree(root + "/vol", users);
          },
          [&](const std::string& root) { return c.replace(root, newTree) == m7100::NoError; },
          [&](const pm::test::KillRun& run) {
            const Tree third{{"third", "3"}};
            EXPECT_EQ(c.replace(run.root, third), m7100::NoError) << "killed at " << run.killedAt;
            EXPECT_EQ(ReadTree(run.root + "/vol/P1"), third) << "killed at " << run.killedAt;
            EXPECT_EQ(c.replace(run.root, newTree), m7100::NoError) << "killed at " << run.killedAt;
            EXPECT_EQ(ReadTree(run.root + "/vol"), expected)
                << "killed at " << run.killedAt << "\n" << Dump(ReadTree(run.root + "/vol"));
          });
      EXPECT_GE(kills, 20u);
    }
  }
}

// A copy to a new name killed at each file call: the name holds nothing or the whole copy,
// and a copy after the kill is not refused for what the killed one left.
TEST(FileOpsInterrupted, ANewCopyKilledAtEachCallLeavesNothingOrTheWholeCopyUnderTheName) {
  TempDir dir(TempDir::Place::Memory);
  const std::string content(70000, 'c');
  const unsigned kills = pm::test::KillAtEachCall(
      dir.path(), [&](const std::string& root) { MakeTree(root, {{"src", content}, {"vol/", ""}}); },
      [](const std::string& root) { return CopyFileNew(W(root + "/src"), W(root + "/vol/copy")) == m7100::NoError; },
      [&](const pm::test::KillRun& run) {
        const std::string copy = run.root + "/vol/copy";
        if (PathThere(copy)) {
          EXPECT_TRUE(ReadFileBytes(copy) == content) << "a part under the name, killed at " << run.killedAt;
        } else {
          EXPECT_NE(run.killedAt, 0u);
          EXPECT_EQ(CopyFileNew(W(run.root + "/src"), W(copy)), m7100::NoError) << "killed at " << run.killedAt;
        }
        EXPECT_TRUE(ReadTree(run.root + "/vol") == (Tree{{"copy", content}})) << "killed at " << run.killedAt;
        EXPECT_EQ(CopyFileNew(W(run.root + "/src"), W(copy)), m7100::ItemExists);
      });
  EXPECT_GE(kills, 4u);
}

TEST(FileOpsInterrupted, RepairListingFinishesOnItsNextRun) {
  TempDir dir;
  ForEachFailingCall(
      [](const std::string& root) {
        MakeTree(root, {{"good/x", "x"},
                        {"broken/error.kt9", ""},
                        {"broken/part", "p"},
                        {"broken/s/q", "q"},
                        {"file.txt", "t"},
                        {"file.txt.err", "e"}});
      },
      [](const std::string& root) {
        Listing listing;
        return static_cast<int>(ListFolderRepair(listing, W(root), L"*"));
      },
      [](const std::string& root, int, unsigned n) {
        Listing listing;
        EXPECT_EQ(ListFolderRepair(listing, W(root), L"*"), m7100::NoError) << "call " << n;
        EXPECT_EQ(Names(listing), (std::set<std::wstring>{L"good", L"file.txt"})) << "call " << n;
        // The set-aside file is the whole one; what stands under its name may be a part.
        EXPECT_EQ(ReadTree(root), (Tree{{"good/", ""}, {"good/x", "x"}, {"file.txt", "e"}})) << "call " << n;
      },
      dir.path());
}
