/*
 * Exercises the file helpers on real files in a temporary folder, with chosen system calls made to
 * fail. Paths come from the fixture as UTF-8 for the checks and as wide strings for the helpers.
 * Failures are checked in up to three places: the chain of texts in the thrown error, the last
 * line of the log, and what is left on the disc or in the output argument. A fault is set just
 * before the call it is meant for, since the number given to it counts calls of that function.
 */
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "common/TempDir.h"
#include "core/FileHelpersFixture.h"
#include "core/MainLogCapture.h"
#include "core/fs/FileHelpers.h"
#include "core/fs/UtilsError.h"
#include "core/text/ErrorTexts.h"
#include "platform/base/Clock.h"
#include "platform/base/CodePage.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/KernelObject.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinFile.h"
#include "platform/base/WinTime.h"

namespace {

// Reading text files.

// The text reader translates line ends and stops at a zero byte; the byte reader keeps both.
TEST_F(FileHelpersTest, ReadTextFileTranslatesLineEndsAndStopsAtZero) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // Bytes with a zero inside need an explicit length, or the string would end there. In the last
  // case the six bytes give just "\n": the first CR LF is translated and the zero hides the rest.
  const Case cases[] = {
      {"a\r\nb", "a\nb"},
      {std::string("ab\0cd", 5), "ab"},
      {"a\rb\n", "a\rb\n"},  // a lone CR stays
      {"", ""},
      {std::string("\r\n\0\r\n\xff", 6), "\n"},
  };
  for (const Case& c : cases) {
    WriteFileBytes(P("t.rtf"), c.bytes);
    // The old value shows that a successful read replaces the text instead of appending, even when
    // the file is empty.
    std::string text = "old";
    ReadTextFileOrThrow(W("t.rtf"), text);
    EXPECT_EQ(text, c.text);
    std::string bytes = "old";
    ReadFileBytesOrThrow(W("t.rtf"), bytes);
    EXPECT_EQ(bytes, c.bytes);
  }
}

TEST_F(FileHelpersTest, ReadTextFileOfAMissingFileNamesFileAndCause) {
  const CString path = W("missing.rtf");
  std::string text = "kept";
  EXPECT_EQ(ThrownChain([&] { ReadTextFileOrThrow(path, text); }),
            L"Error while opening file (" + path.str() + L")|" + SystemText(ERROR_FILE_NOT_FOUND));
  // A failed read leaves the caller's string as it was.
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(ThrownChain([&] { ReadFileBytesOrThrow(path, text); }),
            L"Error while opening file (" + path.str() + L")|" + SystemText(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(text, "kept");
  // The log puts the error number in hex between the message and the system text, while the thrown
  // chain holds only the two texts.
  EXPECT_EQ(log_.Lines().back(),
            "Error while opening file (" + P("missing.rtf") + ") / 0x2 / " + Utf8(SystemText(ERROR_FILE_NOT_FOUND)));
}

TEST_F(FileHelpersTest, ReadTextFileReadFailure) {
  WriteFileBytes(P("t.rtf"), "content");
  // Opening still succeeds here, so the message must speak of reading and not of opening.
  pm::FailCall("fread", 1, ERROR_NOT_READY);
  std::string text = "kept";
  EXPECT_EQ(ThrownChain([&] { ReadTextFileOrThrow(W("t.rtf"), text); }),
            L"Error while reading file (" + W("t.rtf").str() + L")|" + SystemText(ERROR_NOT_READY));
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(log_.Lines().back(),
            "Error while reading file (" + P("t.rtf") + ") / 0x15 / " + Utf8(SystemText(ERROR_NOT_READY)));
}

// Creating folders.

TEST_F(FileHelpersTest, CreateDirOrThrowCreatesParentsAndRefusesAnExistingFolder) {
  const CString path = W("a/b/c");
  CreateDirOrThrow(path, false);
  EXPECT_TRUE(fs::is_directory(P("a/b/c")));
  EXPECT_EQ(ThrownChain([&] { CreateDirOrThrow(path, false); }),
            L"Error while creating directory (" + path.str() + L")|" + SystemText(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(log_.Lines().back(), "Error while creating directory (" + P("a/b/c") + ") / 0xb7 / " +
                                     Utf8(SystemText(ERROR_ALREADY_EXISTS)));
  // The second argument decides whether a folder that is already there is accepted.
  EXPECT_NO_THROW(CreateDirOrThrow(path, true));
}

// With "x/" the part before the separator is created as a parent, and the full path then meets
// that same folder. Without leave to accept an existing folder, the call therefore throws although
// it has just made "x".
TEST_F(FileHelpersTest, CreateDirOrThrowWithATrailingSeparatorMakesTheFolderFirst) {
  const CString path = W("x/");
  EXPECT_EQ(ThrownChain([&] { CreateDirOrThrow(path, false); }),
            L"Error while creating directory (" + path.str() + L")|" + SystemText(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(fs::is_directory(P("x")));
  EXPECT_NO_THROW(CreateDirOrThrow(W("y/"), true));
  EXPECT_TRUE(fs::is_directory(P("y")));
}

TEST_F(FileHelpersTest, CreateDirOrThrowFailureKeepsTheLevelsMadeBefore) {
  // Levels are made from the top down: the first call makes "a", the second fails on "a/b". The
  // error names that level and not the full path, and "a" is not rolled back.
  pm::FailCall("CreateDirectoryW", 2, ERROR_ACCESS_DENIED);
  EXPECT_EQ(ThrownChain([&] { CreateDirOrThrow(W("a/b/c"), false); }),
            L"Error while creating directory (" + W("a/b").str() + L")|" + SystemText(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(fs::is_directory(P("a")));
  EXPECT_FALSE(fs::exists(P("a/b")));
}

TEST_F(FileHelpersTest, CreateDirectoryOrThrowIsOneLevel) {
  EXPECT_NE(CreateDirectoryOrThrow(W("one"), false), 0u);
  // An accepted existing folder is reported through the return value, so a caller can still tell
  // it from a new one.
  EXPECT_EQ(CreateDirectoryOrThrow(W("one"), true), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(ThrownChain([&] { CreateDirectoryOrThrow(W("one"), false); }),
            L"Error while creating directory (" + W("one").str() + L")|" + SystemText(ERROR_ALREADY_EXISTS));
  // The flag forgives only an existing folder; a missing parent still throws and is not created.
  EXPECT_EQ(ThrownChain([&] { CreateDirectoryOrThrow(W("none/two"), true); }),
            L"Error while creating directory (" + W("none/two").str() + L")|" + SystemText(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(fs::exists(P("none")));
}

TEST_F(FileHelpersTest, CreateDirThrowingAcceptsAnExistingFolder) {
  CreateDirThrowing(W("p/q"));
  EXPECT_TRUE(fs::is_directory(P("p/q")));
  EXPECT_NO_THROW(CreateDirThrowing(W("p/q")));
}

TEST_F(FileHelpersTest, CreateDirThrowingWrapsTheCodesError) {
  WriteFileBytes(P("file"), "x");
  // A file in the way gives a chain of two texts, with the result code's own text last and no
  // system text.
  EXPECT_EQ(ThrownChain([&] { CreateDirThrowing(W("file")); }),
            L"Error while creating directory (" + W("file").str() + L")|Item exists");
  // A refusal by the system gives three texts: the action with its path, the text of the result
  // code, and the system's reason. The log line carries only the first of them.
  pm::FailCall("CreateDirectoryW", 1, ERROR_ACCESS_DENIED);
  EXPECT_EQ(ThrownChain([&] { CreateDirThrowing(W("denied")); }),
            L"Error while creating directory (" + W("denied").str() + L")|Writing error|" +
                SystemText(ERROR_ACCESS_DENIED));
  EXPECT_EQ(log_.Lines().back(), "Error while creating directory (" + P("denied") + ")");
}

// Deleting and moving.

TEST_F(FileHelpersTest, DeletePathThrowingDeletesFilesAndTreesAndAcceptsMissingPaths) {
  WriteFileBytes(P("f"), "x");
  fs::create_directories(P("d/e"));
  WriteFileBytes(P("d/e/g"), "y");
  DeletePathThrowing(W("f"));
  DeletePathThrowing(W("d"));
  // A path that is not there counts as deleted.
  EXPECT_NO_THROW(DeletePathThrowing(W("never")));
  EXPECT_FALSE(fs::exists(P("f")));
  EXPECT_FALSE(fs::exists(P("d")));
}

TEST_F(FileHelpersTest, DeletePathThrowingFailure) {
  WriteFileBytes(P("f"), "x");
  pm::FailCall("DeleteFileW", 1, ERROR_ACCESS_DENIED);
  EXPECT_EQ(ThrownChain([&] { DeletePathThrowing(W("f")); }),
            L"Error while deleting (" + W("f").str() + L")|Writing error|" + SystemText(ERROR_ACCESS_DENIED));
  EXPECT_EQ(log_.Lines().back(), "Error while deleting path (" + P("f") + ")");
  // The refused delete leaves the file under its own name with its content whole.
  EXPECT_EQ(ReadFileBytes(P("f")), "x");
}

TEST_F(FileHelpersTest, MoveFileOrThrowReplacesTheTarget) {
  WriteFileBytes(P("src"), "new");
  WriteFileBytes(P("dst"), "old");
  // The target exists already, so this passes only if the move may overwrite it.
  MoveFileOrThrow(W("src"), W("dst"));
  EXPECT_EQ(ReadFileBytes(P("dst")), "new");
  EXPECT_FALSE(fs::exists(P("src")));
}

TEST_F(FileHelpersTest, MoveFileOrThrowNamesBothPaths) {
  // Neither file was created, so the missing source is what fails; the message names both ends of
  // the move.
  EXPECT_EQ(ThrownChain([&] { MoveFileOrThrow(W("src"), W("dst")); }),
            L"Error while moving file (" + W("src").str() + L", " + W("dst").str() + L")|" +
                SystemText(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(log_.Lines().back(), "Error while moving file (" + P("src") + ", " + P("dst") + ") / 0x2 / " +
                                     Utf8(SystemText(ERROR_FILE_NOT_FOUND)));
}

// Creation time.

bool UserAttributesSupported(const std::string& path) {
  // Tries a real write of a user attribute, since support depends on the file system that holds
  // the temporary folder. The probe is removed again after a success, so the file is left as it
  // was.
  const char v = 1;
  if (::setxattr(path.c_str(), "user.pm.probe", &v, 1, 0) != 0) return false;
  ::removexattr(path.c_str(), "user.pm.probe");
  return true;
}

std::uint64_t TimeOf(const FILETIME& t) {
  // The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  // High 1 and low 5 give 4294967301.
  return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

TEST_F(FileHelpersTest, SetFileCreationToCurrentTimeSetsOnlyTheCreationTime) {
  WriteFileBytes(P("rec.wav"), "RIFF");
  if (!UserAttributesSupported(P("rec.wav"))) GTEST_SKIP() << "the file system keeps no creation time";
  // File times count steps of 100 nanoseconds, so the added 36000000000 is 3600 seconds, one hour.
  constexpr std::uint64_t kNow = 133485408000000000ull + 36000000000ull;  // 2024-01-01 01:00 UTC
  // The clock is declared before the scope that refers to it, so it is destroyed after that scope.
  pm::ManualClock clock(kNow);
  pm::ClockScope scope(clock);
  WIN32_FILE_ATTRIBUTE_DATA before;
  ASSERT_TRUE(GetFileAttributesExW(W("rec.wav"), GetFileExInfoStandard, &before));
  SetFileCreationToCurrentTime(W("rec.wav"));
  WIN32_FILE_ATTRIBUTE_DATA after;
  ASSERT_TRUE(GetFileAttributesExW(W("rec.wav"), GetFileExInfoStandard, &after));
  EXPECT_EQ(TimeOf(after.ftCreationTime), kNow);
  // Comparing with the time read beforehand shows that the write time did not move with the
  // creation time.
  EXPECT_EQ(TimeOf(after.ftLastWriteTime), TimeOf(before.ftLastWriteTime));
}

std::size_t OpenDescriptorCount() {
  std::size_t count = 0;
  // The iterator has a descriptor of its own open while it counts. It is included in both counts
  // that are compared, so it cancels out.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST_F(FileHelpersTest, SetFileCreationToCurrentTimeFailures) {
  const std::wstring missing = W("none.wav").str();
  EXPECT_EQ(ThrownChain([&] { SetFileCreationToCurrentTime(W("none.wav")); }),
            L"SetFileCreationToCurrentTime " + missing + L": Error while opening file|" +
                SystemText(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(log_.Lines().back(), "SetFileCreationToCurrentTime " + Utf8(missing) + ": Error while opening file / 0x2 / " +
                                     Utf8(SystemText(ERROR_FILE_NOT_FOUND)));

  WriteFileBytes(P("rec.wav"), "RIFF");
  // Taken before the failing call, so a handle left open on the error path would show as one more.
  const std::size_t openFiles = OpenDescriptorCount();
  pm::FailCall("SetFileTime", 1, ERROR_ACCESS_DENIED);
  EXPECT_EQ(ThrownChain([&] { SetFileCreationToCurrentTime(W("rec.wav")); }),
            L"SetFileCreationToCurrentTime " + W("rec.wav").str() + L": Error while setting creation time|" +
                SystemText(ERROR_ACCESS_DENIED));
  EXPECT_EQ(OpenDescriptorCount(), openFiles);  // the failure closed the file

  // The earlier fault was for one call only, so the time is set this time and the helper gets as
  // far as closing.
  pm::FailCall("CloseHandle", 1, ERROR_INVALID_HANDLE);
  EXPECT_EQ(ThrownChain([&] { SetFileCreationToCurrentTime(W("rec.wav")); }),
            L"SetFileCreationToCurrentTime " + W("rec.wav").str() + L": Error while closing file|" +
                SystemText(ERROR_INVALID_HANDLE));
}

// Folder clean-up and names.

TEST_F(FileHelpersTest, RemoveEmptyDirsRemovesOnlyFoldersWithoutFilesOrEntries) {
  // "A" is the one folder that should go. "B" holds bytes, and "C" holds only a file of zero
  // bytes, which is enough to keep it. "E" is empty but lies one level deeper, and it stays as
  // well.
  fs::create_directories(P("top/A"));
  fs::create_directories(P("top/B"));
  fs::create_directories(P("top/C"));
  fs::create_directories(P("top/D/E"));  // no bytes, but not empty: the removal fails quietly
  WriteFileBytes(P("top/B/ten"), "0123456789");
  WriteFileBytes(P("top/C/empty"), "");
  WriteFileBytes(P("top/file"), "");
  RemoveEmptyDirs(W("top"));
  EXPECT_FALSE(fs::exists(P("top/A")));
  EXPECT_TRUE(fs::exists(P("top/B/ten")));
  EXPECT_TRUE(fs::exists(P("top/C/empty")));
  EXPECT_TRUE(fs::exists(P("top/D/E")));
  EXPECT_TRUE(fs::exists(P("top/file")));
  EXPECT_NO_THROW(RemoveEmptyDirs(W("missing")));
}

TEST_F(FileHelpersTest, ExistenceAndSafeSaveNames) {
  WriteFileBytes(P("f"), "");
  EXPECT_TRUE(FileStatusExists(W("f")));
  // A folder counts as existing just as a file does, even a file without content.
  EXPECT_TRUE(FileStatusExists(CString(dir_.wpath())));
  EXPECT_FALSE(FileStatusExists(W("g")));
  // The suffix is added to the end of the whole path, and the folder part is unchanged.
  EXPECT_EQ(AddTmpExtension(L"C:\\x\\script"), CString(L"C:\\x\\script.tmp"));
  EXPECT_EQ(AddBackupExtension(L"C:\\x\\script"), CString(L"C:\\x\\script.backup"));
}

}  // namespace
