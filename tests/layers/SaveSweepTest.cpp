// The save and delete sweep's table against the code: every write of the page-side code is a
// command of the table or internal with its reason, every row still names code that writes,
// every function of the file layer is known as a write or not, and every driver a row names
// is a test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "layers/SaveSweepTable.h"
#include "layers/WriteCallers.h"

namespace {

namespace fs = std::filesystem;
using pm::test::WriteCaller;

const std::vector<std::string> kPageSide = {"modules", "shell", "settings", "dialogs", "controls"};

// The file layer's functions that write or delete ...
const std::set<std::string> kFileWrites = {
    "ClearDir", "CopyDir", "CopyDirReplacing", "CopyFileData", "CopyFileExW", "CopyFileNew", "CopyFileNoOverwrite",
    "CopyFileSafe", "CopyFileW", "CopyFileWithFlags", "CreateDirOrThrow", "CreateDirThrowing", "CreateDirTree",
    "CreateDirectoryOrThrow", "CreateDirectoryW", "CreateEmptyFile", "CreateFileIn", "CreateFileW", "DeleteDir",
    "DeleteDirSafe", "DeleteEmptyDir", "DeleteErrorMarker", "DeleteFileIn", "DeleteFileProgress", "DeleteFileSafe",
    "DeleteFileW", "DeletePath", "DeletePathPlain", "DeletePathThrowing", "EnsureDir", "EnsureDirCode",
    "MakeFolderWhole", "MoveFileExW", "MoveFileOrThrow", "PrepareTargetDir", "PutSetAsideFolder", "RemoveDirectoryW",
    "RemoveEmptyDirs", "RenameWithSuffix", "RenameWithoutSuffix", "ReplaceFilesTogether", "ReplaceFolderWhole",
    "RestoreErrFile", "SafeSaveFile", "SafeSaveFileWith", "SafeSaveUtf16Text", "SetEndOfFile",
    "SetFileCreationToCurrentTime", "SetFileTime", "SetFolderAside", "WriteFile", "WriteFileUnsynced", "clear_dir",
    "clear_dir_all", "copy_dir", "copy_file", "create_dir", "create_dir_inoexist", "delete_dir", "delete_file",
    "move_file",
};
// ... and those that read, ask, name, sync or repair the program's own leftovers.
const std::set<std::string> kFileOthers = {
    "AddBackupExtension", "AddPathSize", "AddTmpExtension", "CheckPathExists", "DropBrokenListed", "FileStatusExists",
    "FinishFilesTogether", "FlushFileBuffers", "FlushPath", "FormatSrcDst", "GetDirSize", "GetFileAttributesExW",
    "GetFileAttributesW", "GetFileSizeEx", "GetFileTime", "HasSetAsideFolder", "IsNameTaken", "ListFileBaseNames", "ListFileNames",
    "ListFolder", "ListFolderCleanup", "ListFolderDropBroken", "ListFolderRepair", "MakeBackupPath", "ReadFile",
    "ReadFileBytesOrThrow", "ReadTextFileOrThrow", "RecoverFolderCopiesIn", "RecoverFolderCopy", "RecoverSafeCopy", "RepairListed",
    "RetFromLastError", "SafeLoadFile", "SafeLoadSucceeded", "SetFilePointer", "SetFilePointerEx", "append_path",
    "append_path2", "exists", "file_size", "is_dir", "is_dir_empty", "is_dot", "is_dot_dot", "is_file", "is_link",
    "join_path", "space", "sum_dir_size", "sync_parent", "sync_path", "sync_tree",
};
// The shell's operations on the data volume that do not write.
const std::set<std::string> kVolumeQueries = {"FlashDiscProjectUsable", "GetFlashDiscItemPath", "GetReportFolder"};
// Writers of other layers that the pages call by name: a settings section's commit, the
// calibration page's file, a text file written whole, the C library's open for writing.
const std::set<std::string> kOtherWrites = {"CommitSection", "WriteCalibCfg", "WriteTextFileUtf8", "_wfopen"};

std::set<std::string> Writes() {
  std::set<std::string> writes = kFileWrites;
  for (const std::string& name : pm::test::DeclaredFunctions(fs::path(PM_SOURCE_ROOT) / "src/shell/FlashDiscTransfers.h"))
    if (kVolumeQueries.count(name) == 0) writes.insert(name);
  writes.insert(kOtherWrites.begin(), kOtherWrites.end());
  return writes;
}

std::vector<WriteCaller> PageSideWrites() {
  return pm::test::FindWriteCallers(PM_SOURCE_ROOT, kPageSide, Writes(), pm::test::LongFileJobs(PM_SOURCE_ROOT));
}

TEST(SaveSweep, EveryFunctionOfTheFileLayerIsKnownAsAWriteOrNot) {
  const std::set<std::string> declared = pm::test::DeclaredFileFunctions(PM_SOURCE_ROOT);
  ASSERT_GT(declared.size(), 50u) << "the headers were read";
  std::string unknown;
  for (const std::string& name : declared)
    if (kFileWrites.count(name) == 0 && kFileOthers.count(name) == 0) unknown += " " + name;
  EXPECT_TRUE(unknown.empty()) << "new functions of the file layer: say whether each writes:" << unknown;
  std::string gone;
  for (const std::set<std::string>* known : {&kFileWrites, &kFileOthers})
    for (const std::string& name : *known)
      if (declared.count(name) == 0) gone += " " + name;
  EXPECT_TRUE(gone.empty()) << "no longer declared:" << gone;
}

TEST(SaveSweep, EveryWriteOfThePageSideIsACommandOfTheTableOrInternal) {
  std::map<std::string, std::string> rows;  // caller -> the command or the internal reason
  for (const pm::test::SaveCommand& command : pm::test::SaveCommands())
    for (const std::string& caller : command.callers) rows[caller] = command.command;
  for (const pm::test::InternalWrite& write : pm::test::InternalWrites()) rows[write.caller] = write.reason;
  const std::vector<WriteCaller> callers = PageSideWrites();
  ASSERT_GT(callers.size(), 50u) << "the sources were read";
  std::set<std::string> found;
  for (const WriteCaller& caller : callers) {
    found.insert(caller.key);
    EXPECT_EQ(rows.count(caller.key), 1u) << caller.key << " (line " << caller.line << ", " << caller.write
                                          << ") writes: add its command to the table, or mark it internal with its reason";
  }
  for (const auto& [caller, row] : rows)
    EXPECT_EQ(found.count(caller), 1u) << caller << " (" << row << ") no longer writes: take it out of the table";
}

// A planted caller of each kind is found, under the function it stands in; a member of
// another class, a definition and a comment are not.
TEST(SaveSweep, TheScanFindsEachKindOfWrite) {
  const fs::path root = fs::temp_directory_path() / ("pm-save-sweep-" + std::to_string(::getpid()));
  fs::create_directories(root / "src" / "shell");
  fs::create_directories(root / "src" / "projects");
  std::ofstream(root / "src" / "projects" / "Job.h") << "class Eraser : public LongProcess {\n";
  std::ofstream(root / "src" / "shell" / "Planted.cpp")
      << "void A::Saves() {\n  SafeSaveFile(path, text);\n}\n"
         "void A::RunsAJob() {\n  RunWithProgress<m7100::Eraser>(title, names);\n}\n"
         "void A::MakesAJob() {\n  m7100::Eraser job(names);\n}\n"
         "void A::SavesADocument() {\n  job_.Save();\n}\n"
         "void A::Commits() {\n  store.CommitSection();\n}\n"
         "void A::OpensForWriting() {\n  HANDLE h = CreateFileW(p, GENERIC_WRITE, 0);\n}\n"
         "void A::OpensForReading() {\n  HANDLE h = CreateFileW(p, GENERIC_READ, 0);\n}\n"
         "void A::CallsAMember() {\n  list.SafeSaveFile(x);\n  // SafeSaveFile(path);\n}\n"
         "bool SafeSaveFile(const std::wstring& path) {\n  return true;\n}\n";
  const std::vector<WriteCaller> callers =
      pm::test::FindWriteCallers(root, {"shell"}, {"SafeSaveFile", "CreateFileW", "CommitSection"},
                                 pm::test::LongFileJobs(root));
  fs::remove_all(root);
  std::vector<std::string> keys;
  for (const WriteCaller& caller : callers) keys.push_back(caller.key + " " + caller.write);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "src/shell/Planted.cpp:A::Saves SafeSaveFile", "src/shell/Planted.cpp:A::RunsAJob Eraser",
                      "src/shell/Planted.cpp:A::MakesAJob Eraser", "src/shell/Planted.cpp:A::SavesADocument Save",
                      "src/shell/Planted.cpp:A::Commits CommitSection",
                      "src/shell/Planted.cpp:A::OpensForWriting CreateFileW"}));
}

// Each driver a row names is a test of the tree.
TEST(SaveSweep, EveryDriverOfTheTableIsATest) {
  std::string tests;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(PM_SOURCE_ROOT) / "tests")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
    std::ifstream in(entry.path());
    tests.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (const pm::test::SaveCommand& command : pm::test::SaveCommands()) {
    const std::string driver = command.driver;
    if (driver.empty()) continue;
    const std::size_t dot = driver.find('.');
    ASSERT_NE(dot, std::string::npos) << driver;
    const std::regex test("TEST(_F)?\\(" + driver.substr(0, dot) + ",\\s*" + driver.substr(dot + 1) + "\\)");
    EXPECT_TRUE(std::regex_search(tests, test)) << command.command << ": no test " << driver;
  }
}

}  // namespace
