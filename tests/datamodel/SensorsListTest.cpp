/*
 * Exercises ReadSensorsList and WriteSensorsList on real files in the data/Sensors folder, with
 * sensors.json as the document and .backup, .tmp and .damaged files beside it. Tests either save
 * through WriteSensorsList or plant raw bytes, then read back and check the list, the files left
 * on disk and the reported error. Several lists are filled before a read to show that reading
 * replaces their contents, even when it fails. Injected call failures and a file blocking the
 * folder provoke the error paths, whose texts are compared as a chain running from the general
 * message to the system's reason.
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
#include "core/text/ErrorTexts.h"
#include "core/FileHelpersFixture.h"
#include "core/MainLogCapture.h"
#include "datamodel/sensors/SensorsList.h"
#include "core/fs/UtilsError.h"
#include "datamodel/sensors/SensorList.h"
#include "platform/base/Clock.h"
#include "platform/base/CodePage.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/KernelObject.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinFile.h"
#include "platform/base/WinTime.h"

namespace {

// The sensors list file.

class SensorsListTest : public FileHelpersTest {
 protected:
  // Goes to the functions under test, while File() names the document in the same folder for
  // direct access by the tests; the two paths must stay in step.
  CString Folder() const { return W("data/Sensors"); }
  std::string File(const std::string& suffix = "") const { return P("data/Sensors/sensors.json" + suffix); }
  // Bypasses WriteSensorsList, so malformed text can be planted and no backup is made or changed.
  // The folder is created first because no save may have happened yet.
  void WriteSensorsFile(const std::string& bytes, const std::string& suffix = "") {
    fs::create_directories(P("data/Sensors"));
    WriteFileBytes(File(suffix), bytes);
  }

  // Offset and unit keep the defaults of Sensor, and snprintf cuts a long name to fit the field
  // with its terminator. Tests use the same text as the map key.
  static Sensor Make(const char* name, BYTE icp, float sensitivity) {
    Sensor s;
    std::snprintf(s.name, sizeof s.name, "%s", name);
    s.icp = icp;
    s.sensitivity = sensitivity;
    return s;
  }
};

// The two "Probe" entries differ in every value, and the later one has a mistyped sensitivity. A
// result of 1 therefore means the default, whereas 10 would mean that the earlier entry had leaked
// through.
const char kTwoSensors[] = R"({"sensors": [
  {"name": "Probe", "icp": false, "sensitivity": 10, "offset": 4, "unit": {"id": 7, "prefix": 2, "user": "mm/s"}},
  {"name": "Accel", "icp": true, "sensitivity": 100},
  {"name": "", "icp": true},
  {"name": "Probe", "icp": true, "sensitivity": "fast", "offset": 2, "unit": {"id": 9, "prefix": 4, "user": ""}}
]})";

TEST_F(SensorsListTest, ReadTakesTheEntriesByNameOverTheDefaults) {
  WriteSensorsFile(kTwoSensors);
  SensorList list;
  // Must be gone after the read: the size of 2 below fails if entries were merged into the old
  // list.
  list["Stale"] = Make("Stale", 0, 1);
  ReadSensorsList(list, Folder());
  ASSERT_EQ(list.size(), 2u);  // the empty name is dropped, the later "Probe" wins
  const Sensor& accel = list.at("Accel");
  EXPECT_EQ(accel.icp, 1);
  EXPECT_EQ(accel.sensitivity, 100.0f);
  EXPECT_EQ(accel.offset, 0.0f);
  // The file gives this entry no unit, so id 0 with prefix 4 is the default.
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

  // Parsed with jsoncpp directly instead of ReadSensorsList, so a mistake that writer and reader
  // share cannot cancel itself out.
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
  // The test sets no id itself; 1 is what the unit carries once SetUserName has been called.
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

// A user unit typed in any code page the program knows, with a name or without one,
// reads back from the saved file as the unit that was saved, and saving what was read
// writes the same file again.
TEST_F(SensorsListTest, UserUnitsReadBackAsSavedInEveryCodePage) {
  const struct {
    UINT codePage;
    std::wstring name;
  } pages[] = {{0, L"\u00B5m"},        {1250, L"\u010D/s"},         {1251, L"\u043C\u043C"},
               {1252, L"\u00E9/s"},    {65001, L"\u00B5m/\u0441"}, {932, L"\u30E1/s"}};
  for (const auto& page : pages) {
    SensorList list;
    // Each page saves two sensors in one list, "no name" with an empty unit text and "named" with
    // the page's own text.
    for (const std::wstring& text : {std::wstring(), page.name}) {
      std::string bytes;
      // Page 0 is only replaced for encoding the bytes; SetUserName below still receives 0, so the
      // unit is saved with the page as it was given.
      ASSERT_TRUE(pm::EncodeCodePage(page.codePage == 0 ? pm::kAnsiCodePage : page.codePage, text, bytes));
      Sensor sensor = Make(text.empty() ? "no name" : "named", 1, 2.5f);
      sensor.unit.SetUserName(bytes.c_str(), page.codePage);
      // Checked before saving, so that a wrong text after the reload can be blamed on the file and
      // not on the setup.
      ASSERT_EQ(sensor.unit.ToWString().str(), text) << page.codePage;
      list[sensor.name] = sensor;
    }
    WriteSensorsList(list, Folder());
    SensorList back;
    ASSERT_TRUE(ReadSensorsList(back, Folder())) << page.codePage;
    ASSERT_EQ(back.size(), list.size()) << page.codePage;
    for (const auto& [key, sensor] : list) {
      EXPECT_TRUE(back.at(key) == sensor) << page.codePage << " " << key;
      EXPECT_EQ(back.at(key).unit.ToWString().str(), sensor.unit.ToWString().str()) << page.codePage << " " << key;
    }
    // Taken before the second save replaces the file; the comparison is byte for byte.
    const std::string saved = ReadFileBytes(File());
    WriteSensorsList(back, Folder());
    EXPECT_EQ(ReadFileBytes(File()), saved) << page.codePage;
  }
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
  // With no .damaged file, the three entries came from the document itself and not from a
  // recovery.
  EXPECT_FALSE(fs::exists(File(".damaged")));
}

// A missing file is no error, but it still empties the list that is passed in. Saving that empty
// list must then give a file that reads back as empty.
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

// The second save must leave the bytes of the first in .backup, and its temporary file must be
// gone once it has finished.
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

// Runs the same parser on the same text to get the expected details, so the test does not depend
// on the parser's wording. Trailing white space is trimmed because the reported details carry
// none. Text that parses after all fails the expectation here.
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
  // Ends inside the first entry, so the parser runs out of input.
  const std::string broken = R"({"sensors": [{"name": "Probe", )";
  WriteSensorsFile(broken);
  SensorList list;
  list["x"] = Make("x", 0, 1);
  // Reported to the caller with the defaults, not thrown at it.
  utils::UtilsError error;
  // Starts as true so that the check for false passes only if the call really returned it.
  bool read = true;
  EXPECT_NO_THROW(read = ReadSensorsList(list, Folder(), &error));
  EXPECT_FALSE(read);
  EXPECT_EQ(error.GetText(), CString(L"Error while reading sensors list."));
  EXPECT_EQ(error.GetDetails().str(), ParserMessage(broken));
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(Contains(log_.Lines(), "Error while reading sensors list"));
  EXPECT_EQ(ReadFileBytes(File(".damaged")), broken);
  // The broken file was moved, not copied, and without a backup nothing takes its place.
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
  // Written directly, so the backup still holds only "one" when the read falls back to it.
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
  // The file's content is valid, so the read fails only because of this injected error on opening.
  pm::FailCall("_wfsopen", 1, ERROR_ACCESS_DENIED);
  SensorList list;
  utils::UtilsError error;
  EXPECT_FALSE(ReadSensorsList(list, Folder(), &error));
  EXPECT_EQ(error.Join(L"|").str(),
            L"Error while reading sensors list.|File could not be opened|" + SystemText(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(ReadFileBytes(File(".damaged")), kTwoSensors);  // nothing lost
}

// Covers two failures: first the folder cannot be created, then writing the data fails over an
// existing good file.
TEST_F(SensorsListTest, WriteFailures) {
  SensorList list;
  list["one"] = Make("one", 0, 1);
  fs::create_directories(P("data"));
  // A plain file occupies the folder's name, which makes creating the directory fail with "Item
  // exists".
  WriteFileBytes(P("data/Sensors"), "a file in the way");
  EXPECT_EQ(ThrownChain([&] { WriteSensorsList(list, Folder()); }),
            L"Error while writing sensors list.|Error while creating directory (" + Folder().str() + L")|Item exists");
  EXPECT_EQ(log_.Lines().back(), "Error while writing sensors list");
  // Clears the obstacle so that the next save can create the folder and leave a good file for the
  // second case.
  fs::remove(P("data/Sensors"));

  WriteSensorsList(list, Folder());
  const std::string saved = ReadFileBytes(File());
  list["two"] = Make("two", 0, 2);
  pm::FailCall("WriteFile", 1, ERROR_DISK_FULL);
  EXPECT_EQ(ThrownChain([&] { WriteSensorsList(list, Folder()); }),
            L"Error while writing sensors list.|Not enough space");
  // The failed save of two entries must leave the one-entry document byte for byte as it was, with
  // no temporary file behind.
  EXPECT_EQ(ReadFileBytes(File()), saved);
  EXPECT_FALSE(fs::exists(File(".tmp")));
}

}  // namespace
