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
#include "core/ErrorTexts.h"
#include "core/FileHelpers.h"
#include "core/MainLogCapture.h"
#include "core/SensorsList.h"
#include "core/UtilsError.h"
#include "datamodel/SensorList.h"
#include "platform/base/Clock.h"
#include "platform/base/CodePage.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/KernelObject.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinFile.h"
#include "platform/base/WinTime.h"

namespace {

using pm::Utf8ToWide;
using pm::WideToUtf8;

namespace fs = std::filesystem;
using pm::test::ReadFileBytes;
using pm::test::WriteFileBytes;

std::wstring SystemText(DWORD code) {
  const std::wstring text = GetWinErrorMessage(code).str();
  EXPECT_FALSE(text.empty()) << "no system text for " << code;
  return text;
}

std::string Utf8(const std::wstring& text) { return WideToUtf8(text); }

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

class FileHelpersTest : public ::testing::Test {
 protected:
  std::string P(const std::string& name) const { return dir_.File(name); }
  CString W(const std::string& name) const { return CString(Utf8ToWide(dir_.File(name))); }

  // Runs the call, which must throw a utils::UtilsError, and gives that error's texts
  // joined with "|".
  template <class Call>
  std::wstring ThrownChain(Call call) {
    try {
      call();
    } catch (const utils::UtilsError& e) {
      return e.Join(L"|").str();
    }
    ADD_FAILURE() << "nothing thrown";
    return {};
  }

  pm::test::TempDir dir_;
  pm::test::MainLogCapture log_;
  pm::FaultScope faults_;
};

// Reading text files.

TEST_F(FileHelpersTest, ReadTextFileTranslatesLineEndsAndStopsAtZero) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"a\r\nb", "a\nb"},
      {std::string("ab\0cd", 5), "ab"},
      {"a\rb\n", "a\rb\n"},  // a lone CR stays
      {"", ""},
  };
  for (const Case& c : cases) {
    WriteFileBytes(P("t.rtf"), c.bytes);
    std::string text = "old";
    ReadTextFileOrThrow(W("t.rtf"), text);
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(FileHelpersTest, ReadTextFileOfAMissingFileNamesFileAndCause) {
  const CString path = W("missing.rtf");
  std::string text = "kept";
  EXPECT_EQ(ThrownChain([&] { ReadTextFileOrThrow(path, text); }),
            L"Error while opening file (" + path.str() + L")|" + SystemText(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(log_.Lines().back(),
            "Error while opening file (" + P("missing.rtf") + ") / 0x2 / " + Utf8(SystemText(ERROR_FILE_NOT_FOUND)));
}

TEST_F(FileHelpersTest, ReadTextFileReadFailure) {
  WriteFileBytes(P("t.rtf"), "content");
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
  EXPECT_NO_THROW(CreateDirOrThrow(path, true));
}

TEST_F(FileHelpersTest, CreateDirOrThrowWithATrailingSeparatorMakesTheFolderFirst) {
  const CString path = W("x/");
  EXPECT_EQ(ThrownChain([&] { CreateDirOrThrow(path, false); }),
            L"Error while creating directory (" + path.str() + L")|" + SystemText(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(fs::is_directory(P("x")));
  EXPECT_NO_THROW(CreateDirOrThrow(W("y/"), true));
  EXPECT_TRUE(fs::is_directory(P("y")));
}

TEST_F(FileHelpersTest, CreateDirOrThrowFailureKeepsTheLevelsMadeBefore) {
  pm::FailCall("CreateDirectoryW", 2, ERROR_ACCESS_DENIED);
  EXPECT_EQ(ThrownChain([&] { CreateDirOrThrow(W("a/b/c"), false); }),
            L"Error while creating directory (" + W("a/b").str() + L")|" + SystemText(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(fs::is_directory(P("a")));
  EXPECT_FALSE(fs::exists(P("a/b")));
}

TEST_F(FileHelpersTest, CreateDirectoryOrThrowIsOneLevel) {
  EXPECT_NE(CreateDirectoryOrThrow(W("one"), false), 0u);
  EXPECT_EQ(CreateDirectoryOrThrow(W("one"), true), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(ThrownChain([&] { CreateDirectoryOrThrow(W("one"), false); }),
            L"Error while creating directory (" + W("one").str() + L")|" + SystemText(ERROR_ALREADY_EXISTS));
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
  EXPECT_EQ(ThrownChain([&] { CreateDirThrowing(W("file")); }),
            L"Error while creating directory (" + W("file").str() + L")|Item exists");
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
  EXPECT_EQ(ReadFileBytes(P("f")), "x");
}

TEST_F(FileHelpersTest, MoveFileOrThrowReplacesTheTarget) {
  WriteFileBytes(P("src"), "new");
  WriteFileBytes(P("dst"), "old");
  MoveFileOrThrow(W("src"), W("dst"));
  EXPECT_EQ(ReadFileBytes(P("dst")), "new");
  EXPECT_FALSE(fs::exists(P("src")));
}

TEST_F(FileHelpersTest, MoveFileOrThrowNamesBothPaths) {
  EXPECT_EQ(ThrownChain([&] { MoveFileOrThrow(W("src"), W("dst")); }),
            L"Error while moving file (" + W("src").str() + L", " + W("dst").str() + L")|" +
                SystemText(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(log_.Lines().back(), "Error while moving file (" + P("src") + ", " + P("dst") + ") / 0x2 / " +
                                     Utf8(SystemText(ERROR_FILE_NOT_FOUND)));
}

// Creation time.

bool UserAttributesSupported(const std::string& path) {
  const char v = 1;
  if (::setxattr(path.c_str(), "user.pm.probe", &v, 1, 0) != 0) return false;
  ::removexattr(path.c_str(), "user.pm.probe");
  return true;
}

std::uint64_t TimeOf(const FILETIME& t) {
  return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

TEST_F(FileHelpersTest, SetFileCreationToCurrentTimeSetsOnlyTheCreationTime) {
  WriteFileBytes(P("rec.wav"), "RIFF");
  if (!UserAttributesSupported(P("rec.wav"))) GTEST_SKIP() << "the file system keeps no creation time";
  constexpr std::uint64_t kNow = 133485408000000000ull + 36000000000ull;  // 2024-01-01 01:00 UTC
  pm::ManualClock clock(kNow);
  pm::ClockScope scope(clock);
  WIN32_FILE_ATTRIBUTE_DATA before;
  ASSERT_TRUE(GetFileAttributesExW(W("rec.wav"), GetFileExInfoStandard, &before));
  SetFileCreationToCurrentTime(W("rec.wav"));
  WIN32_FILE_ATTRIBUTE_DATA after;
  ASSERT_TRUE(GetFileAttributesExW(W("rec.wav"), GetFileExInfoStandard, &after));
  EXPECT_EQ(TimeOf(after.ftCreationTime), kNow);
  EXPECT_EQ(TimeOf(after.ftLastWriteTime), TimeOf(before.ftLastWriteTime));
}

std::size_t OpenDescriptorCount() {
  std::size_t count = 0;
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
  const std::size_t openFiles = OpenDescriptorCount();
  pm::FailCall("SetFileTime", 1, ERROR_ACCESS_DENIED);
  EXPECT_EQ(ThrownChain([&] { SetFileCreationToCurrentTime(W("rec.wav")); }),
            L"SetFileCreationToCurrentTime " + W("rec.wav").str() + L": Error while setting creation time|" +
                SystemText(ERROR_ACCESS_DENIED));
  EXPECT_EQ(OpenDescriptorCount(), openFiles);  // the failure closed the file

  pm::FailCall("CloseHandle", 1, ERROR_INVALID_HANDLE);
  EXPECT_EQ(ThrownChain([&] { SetFileCreationToCurrentTime(W("rec.wav")); }),
            L"SetFileCreationToCurrentTime " + W("rec.wav").str() + L": Error while closing file|" +
                SystemText(ERROR_INVALID_HANDLE));
}

// Folder clean-up and names.

TEST_F(FileHelpersTest, RemoveEmptyDirsRemovesOnlyFoldersWithoutFilesOrEntries) {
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
  EXPECT_TRUE(FileStatusExists(CString(dir_.wpath())));
  EXPECT_FALSE(FileStatusExists(W("g")));
  EXPECT_EQ(AddTmpExtension(L"C:\\x\\script"), CString(L"C:\\x\\script.tmp"));
  EXPECT_EQ(AddBackupExtension(L"C:\\x\\script"), CString(L"C:\\x\\script.backup"));
}

// The sensors list file.

class SensorsListTest : public FileHelpersTest {
 protected:
  CString Folder() const { return W("data/Sensors"); }
  std::string File(const std::string& suffix = "") const { return P("data/Sensors/sensors.json" + suffix); }
  void WriteSensorsFile(const std::string& bytes, const std::string& suffix = "") {
    fs::create_directories(P("data/Sensors"));
    WriteFileBytes(File(suffix), bytes);
  }

  static Sensor Make(const char* name, BYTE icp, float sensitivity) {
    Sensor s;
    std::snprintf(s.name, sizeof s.name, "%s", name);
    s.icp = icp;
    s.sensitivity = sensitivity;
    return s;
  }
};

const char kTwoSensors[] = R"({"sensors": [
  {"name": "Probe", "icp": false, "sensitivity": 10, "offset": 4, "unit": {"id": 7, "prefix": 2, "user": "mm/s"}},
  {"name": "Accel", "icp": true, "sensitivity": 100},
  {"name": "", "icp": true},
  {"name": "Probe", "icp": true, "sensitivity": "fast", "offset": 2, "unit": {"id": 9, "prefix": 4, "user": ""}}
]})";

TEST_F(SensorsListTest, ReadTakesTheEntriesByNameOverTheDefaults) {
  WriteSensorsFile(kTwoSensors);
  SensorList list;
  list["Stale"] = Make("Stale", 0, 1);
  ReadSensorsList(list, Folder());
  ASSERT_EQ(list.size(), 2u);  // the empty name is dropped, the later "Probe" wins
  const Sensor& accel = list.at("Accel");
  EXPECT_EQ(accel.icp, 1);
  EXPECT_EQ(accel.sensitivity, 100.0f);
  EXPECT_EQ(accel.offset, 0.0f);
  EXPECT_EQ(accel.unit, m7100::Unit(0, 4));
  const Sensor& probe = list.at("Probe");
  EXPECT_EQ(probe.icp, 1);
  EXPECT_EQ(probe.sensitivity, 1.0f);  // mistyped: the default stays
  EXPECT_EQ(probe.offset, 2.0f);
  EXPECT_EQ(probe.unit, m7100::Unit(9, 4));
}

TEST_F(SensorsListTest, WriteAndReadBackKeepEverything) {
  SensorList list;
  list["b probe"] = Make("b probe", 0, 7.5f);
  list["b probe"].offset = -3;
  list["b probe"].unit.SetUserName("um", CP_UTF8);
  list["A\xc3\xa9"] = Make("A\xc3\xa9", 1, 100);
  WriteSensorsList(list, Folder());

  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(ReadFileBytes(File()));
  ASSERT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors;
  const Json::Value& sensors = root["sensors"];
  ASSERT_EQ(sensors.size(), 2u);
  EXPECT_EQ(sensors[0]["name"].asString(), "A\xc3\xa9");  // byte order: 'A' before 'b'
  EXPECT_TRUE(sensors[0]["icp"].isBool());
  EXPECT_EQ(sensors[1]["name"].asString(), "b probe");
  EXPECT_EQ(sensors[1]["sensitivity"].asDouble(), 7.5);
  EXPECT_EQ(sensors[1]["offset"].asDouble(), -3.0);
  EXPECT_EQ(sensors[1]["unit"]["id"].asInt(), 1);
  EXPECT_EQ(sensors[1]["unit"]["user"].asString(), "um");

  SensorList back;
  ReadSensorsList(back, Folder());
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back.at("b probe").unit.UserName(), "um");
  EXPECT_EQ(back.at("b probe").unit, list.at("b probe").unit);
  EXPECT_EQ(back.at("b probe").offset, -3.0f);
  EXPECT_EQ(back.at("A\xc3\xa9").icp, 1);
}

// One entry with a value that JSON cannot hold must not make the whole file unreadable.
TEST_F(SensorsListTest, NonFiniteValuesDoNotSpoilTheFile) {
  SensorList list;
  list["inf"] = Make("inf", 0, std::numeric_limits<float>::infinity());
  list["nan"] = Make("nan", 1, 5);
  list["nan"].offset = std::numeric_limits<float>::quiet_NaN();
  list["ok"] = Make("ok", 1, 100);
  WriteSensorsList(list, Folder());
  SensorList back;
  ASSERT_NO_THROW(ReadSensorsList(back, Folder()));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back.at("inf").sensitivity, 1.0f);  // the default
  EXPECT_EQ(back.at("nan").sensitivity, 5.0f);
  EXPECT_EQ(back.at("nan").offset, 0.0f);
  EXPECT_TRUE(back.at("ok") == list.at("ok"));
  EXPECT_FALSE(fs::exists(File(".damaged")));
}

TEST_F(SensorsListTest, NoFileIsAnEmptyList) {
  SensorList list;
  list["x"] = Make("x", 0, 1);
  EXPECT_NO_THROW(ReadSensorsList(list, Folder()));
  EXPECT_TRUE(list.empty());
  WriteSensorsList(list, Folder());
  SensorList back;
  ReadSensorsList(back, Folder());
  EXPECT_TRUE(back.empty());
}

TEST_F(SensorsListTest, SavingKeepsThePreviousFileAsBackup) {
  SensorList list;
  list["one"] = Make("one", 0, 1);
  WriteSensorsList(list, Folder());
  const std::string first = ReadFileBytes(File());
  list["two"] = Make("two", 0, 2);
  WriteSensorsList(list, Folder());
  EXPECT_EQ(ReadFileBytes(File(".backup")), first);
  EXPECT_FALSE(fs::exists(File(".tmp")));
}

std::wstring ParserMessage(const std::string& text) {
  Json::CharReaderBuilder builder;
  Json::Value value;
  std::string errors;
  std::istringstream in(text);
  EXPECT_FALSE(Json::parseFromStream(builder, in, &value, &errors));
  std::wstring message = Utf8ToWide(errors);
  while (!message.empty() && iswspace(message.back())) message.pop_back();
  return message;
}

// A damaged file must survive: it is kept as ".damaged" and never overwritten by the
// next save.
TEST_F(SensorsListTest, BrokenFileIsKeptAsDamagedAndReported) {
  const std::string broken = R"({"sensors": [{"name": "Probe", )";
  WriteSensorsFile(broken);
  SensorList list;
  list["x"] = Make("x", 0, 1);
  bool thrown = false;
  try {
    ReadSensorsList(list, Folder());
  } catch (const utils::UtilsError& e) {
    thrown = true;
    EXPECT_EQ(e.GetText(), CString(L"Error while reading sensors list."));
    EXPECT_EQ(e.GetDetails().str(), ParserMessage(broken));
  }
  EXPECT_TRUE(thrown);
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(Contains(log_.Lines(), "Error while reading sensors list"));
  EXPECT_EQ(ReadFileBytes(File(".damaged")), broken);
  EXPECT_FALSE(fs::exists(File()));

  list["new"] = Make("new", 1, 3);
  WriteSensorsList(list, Folder());
  EXPECT_EQ(ReadFileBytes(File(".damaged")), broken);
  SensorList back;
  ReadSensorsList(back, Folder());
  EXPECT_EQ(back.size(), 1u);
}

TEST_F(SensorsListTest, BrokenFileFallsBackToTheBackup) {
  SensorList list;
  list["one"] = Make("one", 0, 1);
  WriteSensorsList(list, Folder());
  list["two"] = Make("two", 0, 2);
  WriteSensorsList(list, Folder());  // the one-entry list is the backup now
  WriteSensorsFile("{ not json");
  SensorList back;
  EXPECT_NO_THROW(ReadSensorsList(back, Folder()));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back.count("one"), 1u);
  EXPECT_EQ(ReadFileBytes(File(".damaged")), "{ not json");
  EXPECT_EQ(ReadFileBytes(File()), ReadFileBytes(File(".backup")));  // the document is whole again
}

TEST_F(SensorsListTest, UnreadableFileGivesTheSystemText) {
  WriteSensorsFile(kTwoSensors);
  pm::FailCall("_wfsopen", 1, ERROR_ACCESS_DENIED);
  SensorList list;
  EXPECT_EQ(ThrownChain([&] { ReadSensorsList(list, Folder()); }),
            L"Error while reading sensors list.|File could not be opened|" + SystemText(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(ReadFileBytes(File(".damaged")), kTwoSensors);  // nothing lost
}

TEST_F(SensorsListTest, WriteFailures) {
  SensorList list;
  list["one"] = Make("one", 0, 1);
  fs::create_directories(P("data"));
  WriteFileBytes(P("data/Sensors"), "a file in the way");
  EXPECT_EQ(ThrownChain([&] { WriteSensorsList(list, Folder()); }),
            L"Error while writing sensors list.|Error while creating directory (" + Folder().str() + L")|Item exists");
  EXPECT_EQ(log_.Lines().back(), "Error while writing sensors list");
  fs::remove(P("data/Sensors"));

  WriteSensorsList(list, Folder());
  const std::string saved = ReadFileBytes(File());
  list["two"] = Make("two", 0, 2);
  pm::FailCall("WriteFile", 1, ERROR_DISK_FULL);
  EXPECT_EQ(ThrownChain([&] { WriteSensorsList(list, Folder()); }),
            L"Error while writing sensors list.|Not enough space");
  EXPECT_EQ(ReadFileBytes(File()), saved);
  EXPECT_FALSE(fs::exists(File(".tmp")));
}

}  // namespace
