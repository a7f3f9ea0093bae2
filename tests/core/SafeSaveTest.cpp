#include "core/fs/SafeSave.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "common/TempDir.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"

namespace {

using pm::test::ReadFileBytes;
using pm::test::WriteFileBytes;

class SafeSave : public ::testing::Test {
 protected:
  std::string P(const std::string& suffix = "") const { return dir_.File("doc.ini" + suffix); }
  std::wstring W() const { return pm::Utf8ToWide(P()); }
  bool Exists(const std::string& suffix) const {
    struct stat st;
    return ::stat(P(suffix).c_str(), &st) == 0;
  }

  pm::test::TempDir dir_;
  pm::FaultScope faults_;
};

TEST_F(SafeSave, FirstSaveCreatesTheFileAndLeavesNoTemporaryOrBackup) {
  ASSERT_TRUE(SafeSaveFile(W(), std::string("first")));
  EXPECT_EQ(ReadFileBytes(P()), "first");
  EXPECT_FALSE(Exists(".tmp"));
  EXPECT_FALSE(Exists(".backup"));
}

TEST_F(SafeSave, SecondSaveKeepsThePreviousContentAsBackup) {
  ASSERT_TRUE(SafeSaveFile(W(), std::string("one")));
  ASSERT_TRUE(SafeSaveFile(W(), std::string("two")));
  ASSERT_TRUE(SafeSaveFile(W(), std::string("three")));
  EXPECT_EQ(ReadFileBytes(P()), "three");
  EXPECT_EQ(ReadFileBytes(P(".backup")), "two");
  EXPECT_FALSE(Exists(".tmp"));
}

TEST_F(SafeSave, BeforeReplaceSeesTheNewFileWhileTheOldOneIsInPlace) {
  ASSERT_TRUE(SafeSaveFile(W(), std::string("old")));
  std::string seenTmp, seenName;
  SafeSaveOptions options;
  options.beforeReplace = [&](const std::wstring& tmp) {
    seenTmp = ReadFileBytes(pm::WideToUtf8(tmp));
    seenName = ReadFileBytes(P());
  };
  const std::string bytes = "new";
  EXPECT_EQ(SafeSaveFileWith(W(), bytes.data(), bytes.size(), options), SafeSaveResult::Saved);
  EXPECT_EQ(seenTmp, "new");
  EXPECT_EQ(seenName, "old");
  EXPECT_EQ(ReadFileBytes(P()), "new");
}

TEST_F(SafeSave, EmptyContentGivesAnEmptyFile) {
  WriteFileBytes(P(), "old");
  ASSERT_TRUE(SafeSaveFile(W(), std::string()));
  EXPECT_EQ(ReadFileBytes(P()), "");
  EXPECT_EQ(ReadFileBytes(P(".backup")), "old");
}

TEST_F(SafeSave, Utf16TextHasByteOrderMarkAndSurrogatePairs) {
  ASSERT_TRUE(SafeSaveUtf16Text(W(), L"A\x1F600"));
  EXPECT_EQ(ReadFileBytes(P()), std::string("\xFF\xFE\x41\x00\x3D\xD8\x00\xDE", 8));
}

struct FaultCase {
  const char* name;
  const char* call;
  unsigned nth;
  DWORD code;
};

// Whatever step fails, the caller gets the step's code, the old content is still under
// the file's name, the previous backup is not lost and no temporary file is left.
TEST_F(SafeSave, AFailingStepKeepsTheOldFileAndReportsItsCode) {
  const FaultCase cases[] = {
      {"full disc while writing", "WriteFile", 1, ERROR_DISK_FULL},
      {"temporary file cannot be made", "CreateFileW", 1, ERROR_ACCESS_DENIED},
      {"flush fails", "FlushFileBuffers", 1, ERROR_DISK_FULL},
      {"old file cannot become the backup", "MoveFileExW", 1, ERROR_SHARING_VIOLATION},
      {"new file cannot take the name", "MoveFileExW", 2, ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pm::ResetFaults();
    ::unlink(P().c_str());
    WriteFileBytes(P(".backup"), "older");
    WriteFileBytes(P(), "old settings");
    pm::FailCall(c.call, c.nth, c.code);
    ::SetLastError(0);
    EXPECT_FALSE(SafeSaveFile(W(), std::string("new settings")));
    EXPECT_EQ(::GetLastError(), c.code);
    pm::ResetFaults();
    EXPECT_EQ(ReadFileBytes(P()), "old settings");
    EXPECT_FALSE(Exists(".tmp"));
    // The backup is either the untouched older one or the old file moved there just before the failure.
    const std::string backup = ReadFileBytes(P(".backup"));
    EXPECT_TRUE(backup == "older" || backup == "old settings") << backup;
  }
}

TEST_F(SafeSave, ReadOnlyFilesAndFoldersAreNotReplaced) {
  WriteFileBytes(P(), "protected");
  ASSERT_EQ(::chmod(P().c_str(), 0444), 0);
  EXPECT_FALSE(SafeSaveFile(W(), std::string("new")));
  EXPECT_EQ(::GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(ReadFileBytes(P()), "protected");
  EXPECT_FALSE(Exists(".backup"));
  EXPECT_FALSE(Exists(".tmp"));

  const std::string folder = dir_.File("folder");
  ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
  EXPECT_FALSE(SafeSaveFile(pm::Utf8ToWide(folder), std::string("new")));
  EXPECT_EQ(::GetLastError(), ERROR_ACCESS_DENIED);
  struct stat st;
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // Loading leaves a folder where it is, too.
  int calls = 0;
  EXPECT_EQ(SafeLoadFile(pm::Utf8ToWide(folder), [&](const std::wstring&) { return ++calls > 0; }),
            SafeLoadResult::Failed);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(::stat((folder + ".damaged").c_str(), &st), -1);
}

TEST_F(SafeSave, MissingFolderOrNameFailsWithPathNotFound) {
  const std::wstring path = pm::Utf8ToWide(dir_.File("no/such/doc.ini"));
  EXPECT_FALSE(SafeSaveFile(path, std::string("x")));
  EXPECT_EQ(::GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(SafeSaveFile(L"", std::string("x")));
  EXPECT_EQ(::GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(SafeLoadFile(L"", [](const std::wstring&) { return true; }), SafeLoadResult::Failed);
  EXPECT_EQ(::GetLastError(), ERROR_PATH_NOT_FOUND);
}

// A loader that takes content starting with "good" and refuses everything else.
struct RecordingLoader {
  std::vector<std::wstring> calls;
  std::string loaded;
  SafeLoader Get() {
    return [this](const std::wstring& path) {
      calls.push_back(path);
      const std::string bytes = ReadFileBytes(pm::WideToUtf8(path));
      if (bytes.rfind("good", 0) != 0) return false;
      loaded = bytes;
      return true;
    };
  }
};

struct LoadCase {
  const char* name;
  const char* file;    // null: missing
  const char* backup;  // null: missing
  SafeLoadResult result;
  const char* loaded;          // what the loader took over
  const char* fileAfter;       // null: missing
  const char* damagedAfter;    // null: missing
  std::size_t loaderCalls;
};

TEST_F(SafeSave, LoadingFallsBackToTheBackupAndKeepsTheDamagedFile) {
  const LoadCase cases[] = {
      {"good file", "good 2", "good 1", SafeLoadResult::Loaded, "good 2", "good 2", nullptr, 1},
      {"damaged file, good backup", "bad 2", "good 1", SafeLoadResult::LoadedFromBackup, "good 1", "good 1",
       "bad 2", 2},
      {"crash between the renames", nullptr, "good 1", SafeLoadResult::LoadedFromBackup, "good 1", "good 1",
       nullptr, 1},
      {"nothing there", nullptr, nullptr, SafeLoadResult::Missing, "", nullptr, nullptr, 0},
      {"damaged file, no backup", "bad 2", nullptr, SafeLoadResult::Failed, "", nullptr, "bad 2", 1},
      {"both damaged", "bad 2", "bad 1", SafeLoadResult::Failed, "", nullptr, "bad 2", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* s : {"", ".backup", ".damaged"}) ::unlink(P(s).c_str());
    if (c.file) WriteFileBytes(P(), c.file);
    if (c.backup) WriteFileBytes(P(".backup"), c.backup);
    RecordingLoader loader;
    EXPECT_EQ(SafeLoadFile(W(), loader.Get()), c.result);
    EXPECT_EQ(loader.loaded, c.loaded);
    EXPECT_EQ(loader.calls.size(), c.loaderCalls);
    EXPECT_EQ(Exists(""), c.fileAfter != nullptr);
    if (c.fileAfter) {
      EXPECT_EQ(ReadFileBytes(P()), c.fileAfter);
    }
    EXPECT_EQ(Exists(".damaged"), c.damagedAfter != nullptr);
    if (c.damagedAfter) {
      EXPECT_EQ(ReadFileBytes(P(".damaged")), c.damagedAfter);
    }
    // The backup itself is never consumed by loading.
    if (c.backup) {
      EXPECT_EQ(ReadFileBytes(P(".backup")), c.backup);
    }
  }
}

// Nothing takes the document's name before it is on the disc, and a rename counts as
// done only once its folder is synced: a sync that fails is a failed step.
TEST_F(SafeSave, SyncsTheNewFileBeforeItsRenameAndTheFolderAfter) {
  WriteFileBytes(P(), "old");
  pm::FailCall("FlushFileBuffers", 1, ERROR_NOT_READY);
  EXPECT_FALSE(SafeSaveFile(W(), std::string("new")));
  EXPECT_EQ(::GetLastError(), ERROR_NOT_READY);
  EXPECT_EQ(ReadFileBytes(P()), "old");
  EXPECT_FALSE(Exists(".tmp"));

  pm::ResetFaults();
  pm::FailCall("FlushPath", 1, ERROR_NOT_READY);
  EXPECT_FALSE(SafeSaveFile(W(), std::string("new")));
  EXPECT_EQ(::GetLastError(), ERROR_NOT_READY);
  // The folder is synced after the renames: the new content is in place, unconfirmed.
  EXPECT_EQ(ReadFileBytes(P()), "new");
  EXPECT_EQ(ReadFileBytes(P(".backup")), "old");
  EXPECT_FALSE(Exists(".tmp"));
}

// A repair puts the backup under the name as a save does: copied to ".tmp", synced and
// renamed. A copy that cannot be synced never takes the name.
TEST_F(SafeSave, TheRepairCopiesSyncsAndRenames) {
  WriteFileBytes(P(".backup"), "good old");
  WriteFileBytes(P(".tmp"), "good but never saved");
  pm::FailCall("FlushPath", 1, ERROR_NOT_READY);
  RecordingLoader loader;
  EXPECT_EQ(SafeLoadFile(W(), loader.Get()), SafeLoadResult::LoadedFromBackup);
  EXPECT_EQ(loader.loaded, "good old");
  EXPECT_FALSE(Exists(""));
  EXPECT_FALSE(Exists(".tmp"));
  EXPECT_EQ(ReadFileBytes(P(".backup")), "good old");

  pm::ResetFaults();
  pm::StartCountingCalls();
  EXPECT_EQ(SafeLoadFile(W(), loader.Get()), SafeLoadResult::LoadedFromBackup);
  EXPECT_EQ(ReadFileBytes(P()), "good old");
  EXPECT_FALSE(Exists(".tmp"));
  // Never written in place: the name is only ever the target of a rename.
  EXPECT_EQ(pm::CountedCalls("MoveFileExW"), 1u);
  EXPECT_EQ(pm::CountedCalls("FlushPath"), 2u);
}

TEST_F(SafeSave, SaveAfterARepairKeepsTheGoodBackup) {
  WriteFileBytes(P(), "bad");
  WriteFileBytes(P(".backup"), "good old");
  RecordingLoader loader;
  ASSERT_EQ(SafeLoadFile(W(), loader.Get()), SafeLoadResult::LoadedFromBackup);
  ASSERT_TRUE(SafeSaveFile(W(), std::string("good new")));
  EXPECT_EQ(ReadFileBytes(P()), "good new");
  EXPECT_EQ(ReadFileBytes(P(".backup")), "good old");
  EXPECT_EQ(ReadFileBytes(P(".damaged")), "bad");
}

}  // namespace
