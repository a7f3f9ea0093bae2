/*
 * Checks the two files that hold a project's state, zep for settings and channels and script for
 * the items, down to their byte positions. Some tests write and read settings in memory through a
 * stream; the others change the files on disk and open the project again. Opening has to tell
 * three things apart: a good file, a file of another version, which is refused and left alone, and
 * a damaged file, which is set aside as .damaged and replaced from its .backup if there is one.
 * The tests that damage files therefore first arrange which backup exists and what it holds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/TempDir.h"
#include "core/io/StreamMem.h"
#include "core/log/Ret.h"
#include "settings/texts/TextsMessages.h"
#include "zep/Project.h"
#include "zep/ZepException.h"
#include "zep/ZepSettings.h"
#include "zep/ZepFixture.h"

using pm::test::ReadFileBytes;
using pm::test::TempDir;
using pm::test::WriteFileBytes;
using zeptest::DoubleAt;
using zeptest::U32At;

namespace {

// Turns a thrown zep::Exception into its code and a normal return into 0, so success and failure
// can be compared in one expression. Exceptions of other types pass through and fail the test.
int CodeOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const zep::Exception& e) {
    return e.GetCode();
  }
  return 0;
}

// The buffer gets its full size before the stream is attached, as the stream writes into the
// string's own memory and the string must not grow after that. The check on Tell proves that the
// size function and the writer agree.
std::string SettingsBytes(const std::vector<AcSensor>& channels) {
  std::string bytes(zep::ProjectSettingsSize(channels), '\0');
  m7100::StreamMem stream;
  stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  zep::WriteProjectSettings(stream, zep::ZepSettings(), channels);
  EXPECT_EQ(stream.Tell(), static_cast<std::int64_t>(bytes.size()));
  return bytes;
}

// Takes the bytes by value because the stream is attached to writable memory; the caller's string
// stays as it was.
int ReadSettings(std::string bytes, zep::ZepSettings& settings, std::vector<AcSensor>& channels) {
  m7100::StreamMem stream;
  stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return CodeOf([&] { zep::ReadProjectSettings(stream, settings, channels); });
}

// Writes the lowest byte first: 30 becomes 1E 00 00 00. All four bytes from the given position
// must already exist in the string.
void PutU32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

TEST(ZepProjectFile, DefaultSettingsWithoutChannelsAreThirtySixBytesInTheirPlaces) {
  TempDir dir;
  zep::Project project;
  project.Create(dir.WFile(L"p"));
  const std::string bytes = ReadFileBytes(dir.File("p/zep"));
  ASSERT_EQ(bytes.size(), 36u);
  EXPECT_EQ(U32At(bytes, 0), 1u);
  // The chunk length counts its own four bytes: 4 for the length and 26 for the settings make 30.
  // With the version before it the chunk ends at 34, and the two presence bytes of the channel
  // slots bring the file to 36.
  EXPECT_EQ(U32At(bytes, 4), 30u);
  EXPECT_EQ(U32At(bytes, 8), 1u);
  EXPECT_EQ(DoubleAt(bytes, 12), 50.0);
  EXPECT_EQ(U32At(bytes, 20), 1u);
  EXPECT_EQ(bytes[24], 0);
  EXPECT_EQ(bytes[25], 0);
  EXPECT_EQ(DoubleAt(bytes, 26), 0.5);
  EXPECT_EQ(bytes[34], 0);
  EXPECT_EQ(bytes[35], 0);
}

TEST(ZepProjectFile, EachPresenceByteIsFollowedByItsSensorChunkAndAThirdChannelIsNotStored) {
  AcSensor a;
  a.sensitivity = 10.0f;
  std::strcpy(a.name, "first");
  AcSensor b;
  b.sensitivity = 20.0f;
  AcSensor c;
  const std::string bytes = SettingsBytes({a, b, c});
  // The 36 bytes already include both presence bytes, so only the two sensor chunks are added and
  // the third channel leaves no trace.
  ASSERT_EQ(bytes.size(), 36u + a.GetChunkSize() + b.GetChunkSize());
  EXPECT_EQ(bytes[34], 1);
  EXPECT_EQ(U32At(bytes, 35), a.GetChunkSize());
  // The first chunk starts at 35, right after its presence byte, so the second presence byte
  // follows directly on its end.
  EXPECT_EQ(bytes[35 + a.GetChunkSize()], 1);
  zep::ZepSettings settings;
  std::vector<AcSensor> channels;
  ASSERT_EQ(ReadSettings(bytes, settings, channels), 0);
  ASSERT_EQ(channels.size(), 2u);
  EXPECT_EQ(channels[0], a);
  EXPECT_EQ(channels[1], b);
}

TEST(ZepProjectFile, ReadsShortLongAndDamagedSettingsFiles) {
  const std::string plain = SettingsBytes({});
  // Makes a settings chunk as a later program might write it, with four bytes more at its end. The
  // length goes from 30 to 34, and the reader must skip the extra bytes to find the first presence
  // byte at 38 instead of 34.
  std::string longer = plain.substr(0, 34);
  PutU32(longer, 4, 34);
  longer.insert(34, "XXXX");
  // From position 35 on, the file with one sensor holds the sensor's chunk and the zero of the
  // empty second slot; the presence byte is put before them by hand.
  longer += std::string("\x01", 1) + SettingsBytes({AcSensor()}).substr(35);
  struct Case {
    const char* name;
    std::string bytes;
    int code;
    std::size_t channels;
  };
  // A file that ends right after the settings or after a slot is complete, and the absent slots
  // count as empty. A cut inside the version word gives Eof, while a cut inside the settings chunk
  // is an error of its size.
  std::vector<Case> cases = {
      {"settings only (34 bytes)", plain.substr(0, 34), 0, 0},
      {"after the first slot", plain.substr(0, 35), 0, 0},
      {"a longer chunk is skipped", longer, 0, 1},
      {"cut inside the settings", plain.substr(0, 20), m7100::StructSizeError, 0},
      {"cut inside the version", plain.substr(0, 3), m7100::Eof, 0},
      {"version 0xFFFFFFFF", std::string("\xFF\xFF\xFF\xFF", 4) + plain.substr(4), m7100::BadVersion, 0},
      {"version 0", std::string("\0\0\0\0", 4) + plain.substr(4), m7100::BadVersion, 0},
  };
  // A length below 4 could not even cover the length field itself.
  for (std::uint32_t length = 0; length < 4; ++length) {
    std::string bytes = plain;
    PutU32(bytes, 4, length);
    cases.push_back({"chunk length below 4", bytes, m7100::StructSizeError, 0});
  }
  std::string beyond = plain;
  PutU32(beyond, 4, 5000);
  cases.push_back({"chunk length beyond the file", beyond, m7100::StructSizeError, 0});
  for (const Case& c : cases) {
    zep::ZepSettings settings;
    // Starts from values that differ from the defaults, and from three channels, so a reader that
    // left old contents in place would be noticed.
    settings.currentPoint = 99;
    std::vector<AcSensor> channels(3);
    EXPECT_EQ(ReadSettings(c.bytes, settings, channels), c.code) << c.name;
    if (c.code == 0) {
      EXPECT_EQ(channels.size(), c.channels) << c.name;
      EXPECT_EQ(settings, zep::ZepSettings()) << c.name;
    }
  }
}

TEST(ZepProjectFile, ScriptIsWrittenAsVersionFiveAndReadAsFiveOrSixOnly) {
  TempDir dir;
  const std::wstring folder = dir.WFile(L"p");
  zep::Project made;
  made.Create(folder);
  const std::string script = ReadFileBytes(dir.File("p/script"));
  ASSERT_GE(script.size(), 8u);
  EXPECT_EQ(U32At(script, 0), 5u);
  EXPECT_EQ(U32At(script, 4), 0u);
  // Versions 3, 4 and 7 are refused although the rest of the file is intact; only the version word
  // is changed.
  for (std::uint32_t version : {5u, 6u, 3u, 4u, 7u}) {
    std::string bytes = script;
    PutU32(bytes, 0, version);
    WriteFileBytes(dir.File("p/script"), bytes);
    zep::Project project;
    const int code = CodeOf([&] { project.Open(folder); });
    EXPECT_EQ(code, version == 5 || version == 6 ? 0 : m7100::BadVersion) << version;
    // A file of another version is not damaged: it stays as it is.
    EXPECT_EQ(ReadFileBytes(dir.File("p/script")), bytes) << version;
    EXPECT_FALSE(std::filesystem::exists(dir.File("p/script.damaged"))) << version;
  }
}

// A first word that no program writes as a version (0, or random bytes) is damage: the
// file is set aside and its backup loaded, or the open is refused as damaged, saying so.
TEST(ZepProjectFile, AScriptWhoseVersionWordIsNoVersionIsDamagedNotOfAnotherVersion) {
  g_TextsMessages.BindTexts();
  TempDir dir;
  const std::wstring folder = dir.WFile(L"p");
  for (std::uint32_t word : {0u, 0x7AD1028Fu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(word);
    std::filesystem::remove_all(dir.File("p"));
    zep::Project made;
    made.Create(folder);
    // Closed before the file is read and replaced, so the project that made it no longer holds it.
    made.Close();
    const std::string good = ReadFileBytes(dir.File("p/script"));
    std::string bytes = good;
    PutU32(bytes, 0, word);
    // The first round puts the script right again from its backup, so each round writes the
    // damaged bytes anew and clears what the round before left.
    for (bool withBackup : {true, false}) {
      SCOPED_TRACE(withBackup);
      std::filesystem::remove(dir.File("p/script.damaged"));
      std::filesystem::remove(dir.File("p/script.backup"));
      if (withBackup) WriteFileBytes(dir.File("p/script.backup"), good);
      WriteFileBytes(dir.File("p/script"), bytes);
      zep::Project project;
      std::string what;
      const int code = CodeOf([&] {
        // Catches inside CodeOf to keep the message, then throws on so that CodeOf still sees the
        // code.
        try {
          project.Open(folder);
        } catch (const zep::Exception& e) {
          what = e.what();
          throw;
        }
      });
      EXPECT_EQ(ReadFileBytes(dir.File("p/script.damaged")), bytes);
      if (withBackup) {
        EXPECT_EQ(code, 0);
      } else {
        EXPECT_EQ(code, m7100::CorruptedData);
        EXPECT_NE(what.find(dir.File("p/script") + " is damaged (Corrupted Data). It was kept as " +
                            dir.File("p/script.damaged")),
                  std::string::npos)
            << what;
      }
    }
  }
}

TEST(ZepProjectFile, AnEmptyFolderOpensWithTheDefaultItemPair) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("p"));
  zep::Project project;
  // Opens a folder in which Create never ran. The default pair must be linked, the measurement
  // with id 2 under the place with id 1, and the project must not count as modified.
  project.Open(dir.WFile(L"p"));
  EXPECT_EQ(project.GetSettings(), zep::ZepSettings());
  EXPECT_EQ(project.GetPlaceItem().id, 1u);
  EXPECT_EQ(project.GetPlaceItem().parentId, 0u);
  EXPECT_EQ(project.GetPlaceItem().node.nodeType, static_cast<std::uint32_t>(kNodeMeasPlace));
  EXPECT_EQ(project.GetMeasItem().id, 2u);
  EXPECT_EQ(project.GetMeasItem().parentId, 1u);
  EXPECT_EQ(project.GetMeasItem().node.nodeType, static_cast<std::uint32_t>(kNodeMeasurement));
  EXPECT_EQ(project.GetMeasItem().node.measurement.definition.type, static_cast<MeasType>(kMeasFrf));
  EXPECT_TRUE(project.GetChannels().empty());
  EXPECT_TRUE(project.GetRecordTable().empty());
  EXPECT_FALSE(project.IsModified());
}

TEST(ZepProjectFile, ADamagedFileIsSetAsideAndItsBackupRead) {
  TempDir dir;
  const std::wstring folder = dir.WFile(L"p");
  {
    zep::Project project;
    project.Create(folder);
    project.SetCurrentPoint(7);
    // Each change is written to disk at once and the file before it becomes the backup, which is
    // why 7 and not 8 is expected after the damage.
    project.SetCurrentPoint(8);  // the backup holds 7
  }
  // The version word is whole, but the file ends after two of the four bytes of the chunk length.
  WriteFileBytes(dir.File("p/zep"), std::string("\x01\x00\x00\x00\x1E\x00", 6));
  zep::Project project;
  project.Open(folder);
  EXPECT_EQ(project.GetSettings().currentPoint, 7u);
  EXPECT_TRUE(std::filesystem::exists(dir.File("p/zep.damaged")));
  // Opening also writes the file anew from the backup, at its full 36 bytes, so the next open
  // finds it in place.
  EXPECT_EQ(ReadFileBytes(dir.File("p/zep")).size(), 36u);
}

TEST(ZepProjectFile, SettingsChangesKeepOrDeleteTheDataAsTheirMeaningAsks) {
  TempDir dir;
  zep::Project project;
  zeptest::MakeProject(project, dir.WFile(L"p"), kMeasAps);
  std::filesystem::create_directories(dir.File("p/data"));
  zep::ZepSettings settings = project.GetSettings();
  // The animation frequency has no bearing on the stored data, which stay. A new reference
  // direction, changed below, makes the project delete its data folder.
  settings.animationFrequency = 60.0;
  project.SetSettings(settings);
  EXPECT_TRUE(project.HasDataFolder());
  settings.referenceDirection = 4;
  project.SetSettings(settings);
  EXPECT_FALSE(project.HasDataFolder());
  // Read through a second project before Save is called, so it shows that SetSettings has already
  // written the file.
  zep::Project reread;
  reread.Open(dir.WFile(L"p"));
  EXPECT_EQ(reread.GetSettings(), settings);
  project.Save();
  EXPECT_FALSE(project.IsModified());
  EXPECT_FALSE(project.IsDataChanged());
  MeasurementSetup wrong = project.GetMeasItem().node.measurement;
  // The project was made for another measurement type, and a setup of a different type is refused
  // rather than converted.
  ASSERT_TRUE(wrong.definition.SetType(kMeasSpectrum));
  EXPECT_EQ(CodeOf([&] { project.SetMeasurementSetup(wrong); }), m7100::CompatibilityError);
}

// A damaged file without a backup is set aside at the first open, which fails; every
// later open fails too, instead of opening with default items as a new project would.
TEST(ZepProjectFile, ADamagedFileWithoutBackupKeepsTheProjectRefused) {
  for (const char* file : {"script", "zep"}) {
    SCOPED_TRACE(file);
    TempDir dir;
    const std::wstring folder = dir.WFile(L"p");
    {
      zep::Project project;
      zeptest::MakeProject(project, folder, kMeasOrda);
    }
    const std::string path = dir.File(std::string("p/") + file);
    // Without this the open would recover from the backup and succeed.
    std::filesystem::remove(path + ".backup");
    WriteFileBytes(path, std::string("\x01\x00\x00", 3));
    const std::string other = ReadFileBytes(dir.File(std::strcmp(file, "zep") == 0 ? "p/script" : "p/zep"));
    zep::Project first;
    EXPECT_NE(CodeOf([&] { first.Open(folder); }), 0);
    ASSERT_TRUE(std::filesystem::exists(path + ".damaged"));
    // The damaged file is no longer in its place by now, so these opens see only the .damaged
    // copy. That copy has to be enough to refuse the project, and a second try must not change the
    // outcome.
    for (int again = 0; again < 2; ++again) {
      zep::Project project;
      EXPECT_EQ(CodeOf([&] { project.Open(folder); }), m7100::CorruptedData) << again;
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(ReadFileBytes(path + ".damaged"), std::string("\x01\x00\x00", 3));
    // The refusal must not touch the other, good file of the project.
    EXPECT_EQ(ReadFileBytes(dir.File(std::strcmp(file, "zep") == 0 ? "p/script" : "p/zep")), other);
  }
}

TEST(ZepProjectFile, ACutScriptIsSetAsideAndTheBackupGivesTheItemsBack) {
  TempDir dir;
  const std::wstring folder = dir.WFile(L"p");
  ProjectItem measurement;
  {
    zep::Project project;
    zeptest::MakeProject(project, folder, kMeasOrda);
    // After this Save the backup equals the script byte for byte, which the last check of the loop
    // needs.
    project.Save();
    measurement = project.GetMeasItem();
  }
  const std::string script = ReadFileBytes(dir.File("p/script"));
  // The cuts leave an empty file, part of the version word, just the first two words, a piece of
  // the contents, and everything but the last byte. All must be noticed as damage, even the last,
  // where a single byte is missing.
  for (std::size_t length : {std::size_t{0}, std::size_t{3}, std::size_t{8}, std::size_t{40}, script.size() - 1}) {
    WriteFileBytes(dir.File("p/script"), script.substr(0, length));
    // Removed so that the .damaged file checked below is the one of this round.
    std::filesystem::remove(dir.File("p/script.damaged"));
    zep::Project project;
    ASSERT_EQ(CodeOf([&] { project.Open(folder); }), 0) << length;
    EXPECT_EQ(project.GetMeasItem(), measurement) << length;
    EXPECT_EQ(ReadFileBytes(dir.File("p/script.damaged")), script.substr(0, length)) << length;
    EXPECT_EQ(ReadFileBytes(dir.File("p/script")), script) << length;
  }
}
