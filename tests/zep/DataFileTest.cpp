/*
 * These tests drive a project's data file from outside: they store records, then look at the
 * bytes, the record table, the component index or a freshly opened project. A record goes from a
 * binder through AddRecord into the file, and Open scans the file to rebuild the table and index.
 * Frequency responses also share a reference record under direction 1, which later stores update.
 * Other cases interrupt the writing at each file call, cut or alter the file, or offer records
 * that must be refused. Reopening matters throughout, because it shows what reached the disk and
 * not just what the first project held in memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "buffers/DataBuffer.h"
#include "common/KillAtEachCall.h"
#include "common/TempDir.h"
#include "core/log/Ret.h"
#include "files/MeasPlaceSetup.h"
#include "zep/Binder.h"
#include "zep/Project.h"
#include "zep/ZepException.h"
#include "zep/ZepFixture.h"

using pm::test::ReadFileBytes;
using pm::test::TempDir;
using pm::test::WriteFileBytes;
using zeptest::DoubleAt;
using zeptest::U32At;

namespace {

// Gives 0 when the work finishes and the code when it throws zep::Exception, so one comparison
// covers success and refusal. Other exception types pass through and fail the test.
int CodeOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const zep::Exception& e) {
    return e.GetCode();
  }
  return 0;
}

void StoreAps(zep::Project& project, std::uint32_t direction, double amplitude, double phase, std::uint32_t count) {
  zep::BinderAps binder(project.GetMeasItem());
  zeptest::FillHeader(binder, count);
  binder.GetArray(0)[0] = amplitude;
  binder.GetArray(1)[0] = phase;
  // An amplitude-phase record has no input amplitudes, so null is passed where a frequency
  // response must hand over its own.
  project.AddRecord(direction, binder, nullptr, MeasPlaceSetup());
}

// An amplitude-phase project with a record of direction 5 (2.5, 90 degrees, 300
// averages) and, when asked, one of direction 6 (1.25, 10 degrees, 4 averages).
void MakeApsProject(const std::string& folder, bool withSecond) {
  zep::Project project;
  zeptest::MakeProject(project, pm::Utf8ToWide(folder), kMeasAps);
  StoreAps(project, 5, 2.5, 90.0, 300);
  if (withSecond) StoreAps(project, 6, 1.25, 10.0, 4);
}

// Fills a frequency-response binder from a seed: Re, Im, coherence and input amplitudes.
void FillFresp(zep::BinderFresp& binder, double seed) {
  zeptest::FillHeader(binder, 4);
  const std::uint32_t n = binder.GetArrayLength();
  double* re = binder.GetArray(0);
  double* im = binder.GetArray(1);
  double* coh = binder.GetArray(2);
  double* in = binder.GetDerivedValue();
  for (std::uint32_t i = 0; i < n; ++i) {
    re[i] = seed + 0.01 * i;
    im[i] = -seed + 0.02 * i;
    coh[i] = 0.5 + 0.1 * seed;
    in[i] = (i % 2 == 0 ? -1.0 : 1.0) * (seed + 0.001 * i);
  }
}

}  // namespace

// A direction measured again, killed before each of its file calls: the next start loads
// the old record or the new one whole (amplitude, phase and averages of one measurement),
// never parts of both; the other direction stays as it was.
TEST(ZepDataFile, ARecordMeasuredAgainIsOldOrNewWhereverAKillStopsIt) {
  TempDir dir(TempDir::Place::Memory);
  // The first function prepares the folder, the second is the work that gets killed, and the third
  // checks what the kill left behind.
  const unsigned kills = pm::test::KillAtEachCall(
      dir.path(),
      [](const std::string& root) { MakeApsProject(root + "/p", true); },
      [](const std::string& root) {
        zep::Project project;
        project.Open(pm::Utf8ToWide(root + "/p"));
        StoreAps(project, 5, 3.75, -45.0, 7);
        return true;
      },
      [](const pm::test::KillRun& run) {
        SCOPED_TRACE(run.killedAt);
        zep::Project project;
        ASSERT_EQ(CodeOf([&] { project.Open(pm::Utf8ToWide(run.root + "/p")); }), 0);
        EXPECT_FALSE(project.HasDamagedData());
        zep::BinderAps loaded(project.GetMeasItem());
        ASSERT_EQ(CodeOf([&] { project.LoadRecord(5, loaded); }), 0);
        const double amplitude = loaded.GetArrayConst(0)[0];
        const double phase = loaded.GetArrayConst(1)[0];
        const std::uint32_t averages = loaded.GetHeaderConst().averages;
        // All three values are compared as one set, so an amplitude of 3.75 beside 300 averages
        // matches neither set and fails.
        const bool old = amplitude == 2.5 && phase == 90.0 && averages == 300u;
        const bool fresh = amplitude == 3.75 && phase == -45.0 && averages == 7u;
        EXPECT_TRUE(old || fresh) << amplitude << " " << phase << " " << averages;
        // Zero marks the run in which the work was not cut short, so only the new record is
        // accepted there.
        if (run.killedAt == 0) {
          EXPECT_TRUE(fresh);
        }
        zep::BinderAps other(project.GetMeasItem());
        ASSERT_EQ(CodeOf([&] { project.LoadRecord(6, other); }), 0);
        EXPECT_EQ(other.GetArrayConst(0)[0], 1.25);
        EXPECT_EQ(other.GetArrayConst(1)[0], 10.0);
        // Opening has to clear away the temporary file a killed store may leave; this is checked
        // after the loads, through the path the store would use next.
        EXPECT_FALSE(std::filesystem::exists(run.root + "/p/data/Data_00002.bin.tmp"));
      });
  // The lower bound keeps the test from passing emptily if the work made hardly any file calls to
  // be killed at.
  EXPECT_GE(kills, 4u);
}

// The settings dialog's OK saves the ZEP settings and the measurement setup; killed at
// each file call, the next open finds both old or both new, and the stored record stays.
TEST(ZepDataFile, SettingsAndSetupAppliedTogetherAreFoundBothOldOrBothNew) {
  TempDir dir(TempDir::Place::Memory);
  const unsigned kills = pm::test::KillAtEachCall(
      dir.path(),
      [](const std::string& root) { MakeApsProject(root + "/p", false); },
      [](const std::string& root) {
        zep::Project project;
        project.Open(pm::Utf8ToWide(root + "/p"));
        zep::ZepSettings settings = project.GetSettings();
        // Both values are switched away from whatever they were, so old and new can be told apart
        // without knowing the defaults.
        settings.blinkUnmeasured = settings.blinkUnmeasured ? 0 : 1;
        MeasurementSetup setup = project.GetMeasItem().node.measurement;
        setup.evalSettings.amplitudeMode = setup.evalSettings.amplitudeMode == 2 ? 1 : 2;
        project.ApplySettings(setup, settings);
        return true;
      },
      [](const pm::test::KillRun& run) {
        SCOPED_TRACE(run.killedAt);
        // A second project made the same way supplies the values from before the change. Both
        // differences must agree: one changed value beside one unchanged value is the mixture
        // being ruled out.
        zep::Project fresh;
        zeptest::MakeProject(fresh, pm::Utf8ToWide(run.root + "/ref"), kMeasAps);
        zep::Project project;
        ASSERT_EQ(CodeOf([&] { project.Open(pm::Utf8ToWide(run.root + "/p")); }), 0);
        const bool newSettings = project.GetSettings().blinkUnmeasured != fresh.GetSettings().blinkUnmeasured;
        const bool newSetup = project.GetMeasItem().node.measurement.evalSettings.amplitudeMode !=
                              fresh.GetMeasItem().node.measurement.evalSettings.amplitudeMode;
        EXPECT_EQ(newSettings, newSetup);
        if (run.killedAt == 0) {
          EXPECT_TRUE(newSettings);
        }
        zep::BinderAps loaded(project.GetMeasItem());
        ASSERT_EQ(CodeOf([&] { project.LoadRecord(5, loaded); }), 0);
        EXPECT_EQ(loaded.GetArrayConst(0)[0], 2.5);
        // Once the project is open, neither the finished set nor its temporary form may remain, or
        // a later open would meet it again.
        EXPECT_FALSE(std::filesystem::exists(run.root + "/p/settings"));
        EXPECT_FALSE(std::filesystem::exists(run.root + "/p/settings.tmp"));
      });
  EXPECT_GE(kills, 8u);
}

// A project created from an open one (the copy of a project) killed at each file call:
// the copy is found with both the settings and the setup of its source, or with neither.
TEST(ZepDataFile, ACopyIsFoundWithTheSettingsAndSetupOfItsSourceOrWithNeither) {
  TempDir dir(TempDir::Place::Memory);
  const unsigned kills = pm::test::KillAtEachCall(
      dir.path(),
      [](const std::string& root) {
        MakeApsProject(root + "/p", false);
        zep::Project project;
        project.Open(pm::Utf8ToWide(root + "/p"));
        zep::ZepSettings settings = project.GetSettings();
        // The scale of 0.75 marks the source's settings, as the type kMeasAps marks its setup; the
        // check recognises the copy's origin by these two values.
        settings.vibrationScale = 0.75;
        project.SetSettings(settings);
      },
      [](const std::string& root) {
        zep::Project project;
        project.Open(pm::Utf8ToWide(root + "/p"));
        // Create on a project that is already open carries its settings and setup into the new
        // folder.
        project.Create(pm::Utf8ToWide(root + "/c"));
        return true;
      },
      [](const pm::test::KillRun& run) {
        SCOPED_TRACE(run.killedAt);
        zep::Project copy;
        // The copy has to open at every kill point, even where neither part arrived.
        ASSERT_EQ(CodeOf([&] { copy.Open(pm::Utf8ToWide(run.root + "/c")); }), 0);
        const bool sourceSettings = copy.GetSettings().vibrationScale == 0.75;
        const bool sourceSetup = copy.GetMeasItem().node.measurement.definition.type == kMeasAps;
        EXPECT_EQ(sourceSettings, sourceSetup);
        if (run.killedAt == 0) {
          EXPECT_TRUE(sourceSettings);
        }
        EXPECT_FALSE(std::filesystem::exists(run.root + "/c/settings"));
      });
  EXPECT_GE(kills, 6u);
}

// What a copy from another system brings into the set that saves the settings with the
// setup (a name that is no UTF-8, holds "\\" or a control character) or under the set's
// name (a plain file) never keeps the project from opening, nor from opening again; what
// cannot be finished is kept beside, and the settings save again.
TEST(ZepDataFile, AProjectOpensWhateverItsSettingsSetHolds) {
  for (const char* stray : {"/odd\xff", "/a\\b", "/a\x01", ""}) {
    SCOPED_TRACE(stray);
    TempDir dir;
    MakeApsProject(dir.File("p"), false);
    const std::string set = dir.File("p/settings");
    // The folder is made only when the stray entry has a name of its own. Otherwise the file is
    // written at the set's own path, where a folder would be in the way.
    if (*stray != '\0') std::filesystem::create_directories(set);
    WriteFileBytes(set + stray, "from elsewhere");
    // Two rounds are needed: the first open meets the stray entry, the second shows that setting
    // it aside lasted and that the settings saved in between did not bring the trouble back.
    for (const double scale : {0.5, 0.25}) {
      zep::Project project;
      ASSERT_EQ(CodeOf([&] { project.Open(dir.WFile(L"p")); }), 0);
      zep::BinderAps loaded(project.GetMeasItem());
      ASSERT_EQ(CodeOf([&] { project.LoadRecord(5, loaded); }), 0);
      EXPECT_EQ(loaded.GetArrayConst(0)[0], 2.5);
      zep::ZepSettings settings = project.GetSettings();
      settings.vibrationScale = scale;
      EXPECT_EQ(CodeOf([&] { project.ApplySettings(project.GetMeasItem().node.measurement, settings); }), 0);
    }
    zep::Project project;
    ASSERT_EQ(CodeOf([&] { project.Open(dir.WFile(L"p")); }), 0);
    EXPECT_EQ(project.GetSettings().vibrationScale, 0.25);
    // The foreign content must survive unchanged under the backup name, not be deleted to make the
    // open succeed.
    EXPECT_EQ(ReadFileBytes(dir.File("p/settings_back01") + stray), "from elsewhere");
  }
}

TEST(ZepDataFile, AnAmplitudePhaseRecordIsStoredInTheDocumentedLayoutAndRewrittenInPlace) {
  TempDir dir;
  zep::Project project;
  zeptest::MakeProject(project, dir.WFile(L"p"), kMeasAps);
  StoreAps(project, 5, 2.5, 90.0, 300);
  const std::string path = dir.File("p/data/Data_00002.bin");
  const std::string bytes = ReadFileBytes(path);
  ASSERT_GT(bytes.size(), 131u);
  EXPECT_EQ(U32At(bytes, 0), 2u);
  EXPECT_EQ(bytes[29], 1);
  EXPECT_EQ(bytes[30], 1);
  EXPECT_EQ(bytes[31], 0);
  // One value with a payload of 16 bytes: an amplitude and a phase, each a double of 8 bytes.
  EXPECT_EQ(U32At(bytes, 53), 1u);
  EXPECT_EQ(U32At(bytes, 57), 16u);
  EXPECT_EQ(U32At(bytes, 82), 5u);
  // An average count of 300 does not fit in one byte, so this also checks that the field is read
  // across its bytes.
  EXPECT_EQ(U32At(bytes, 87), 300u);
  // Plain char may be signed, in which case this byte would compare as -1 without the cast.
  EXPECT_EQ(static_cast<unsigned char>(bytes[24]), 255u);
  // The channel block is found through an offset stored at byte 131 and counted from that same
  // place. The block takes 54 bytes and the two doubles follow it directly, ending the file.
  const std::size_t channel = 131 + U32At(bytes, 131);
  EXPECT_EQ(U32At(bytes, channel), 54u);
  EXPECT_EQ(U32At(bytes, channel + 17), 36u);
  ASSERT_EQ(bytes.size(), channel + 54 + 16);
  EXPECT_EQ(DoubleAt(bytes, channel + 54), 2.5);
  EXPECT_EQ(DoubleAt(bytes, channel + 62), 90.0);

  const auto& list = project.GetRecordIndex().FindRecords(5);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].amplitude, 2.5);
  // The file and the binder keep the phase in degrees, while the index holds radians: 90 degrees
  // becomes half of pi.
  EXPECT_EQ(list[0].phase, 1.5707963267948966);
  EXPECT_EQ(list[0].frequency, 24.5);

  StoreAps(project, 5, 3.75, -45.0, 7);
  // Measuring direction 5 again replaces its record instead of appending one, so the size stays
  // the same although every value differs.
  EXPECT_EQ(ReadFileBytes(path).size(), bytes.size());
  zep::Project reopened;
  reopened.Open(dir.WFile(L"p"));
  zep::BinderAps loaded(reopened.GetMeasItem());
  reopened.LoadRecord(5, loaded);
  EXPECT_EQ(loaded.GetArrayConst(0)[0], 3.75);
  EXPECT_EQ(loaded.GetArrayConst(1)[0], -45.0);
  EXPECT_EQ(loaded.GetHeaderConst().averages, 7u);
  // A direction can have an entry in the record table and still no data; loading it reports
  // NoData, so presence in the table must not be taken as proof of a record.
  EXPECT_EQ(CodeOf([&] { reopened.LoadRecord(6, loaded); }), m7100::NoData);
  EXPECT_EQ(reopened.GetRecordTable().count(6), 1u);
}

TEST(ZepDataFile, FrequencyResponsesAverageTheReferenceRecordAtTheStartOfTheFile) {
  TempDir dir;
  zep::Project project;
  zeptest::MakeProject(project, dir.WFile(L"p"), kMeasFrf);
  const MeasDef& def = project.GetMeasItem().node.measurement.definition;
  ASSERT_EQ(def.GetAbscissaStep(), 0.5);
  const std::uint32_t n = static_cast<std::uint32_t>(def.GetValueCount());
  ASSERT_GT(n, 100u);

  zep::BinderFresp first(project.GetMeasItem());
  FillFresp(first, 1.0);
  project.AddRecord(2, first, first.GetFirstCharacteristic(), MeasPlaceSetup());
  zep::RecordFresp reference(n);
  reference.GetMeasDef() = def;
  project.LoadRecord(1, reference);
  // Storing direction 2 also creates the reference as direction 1, and the reference comes first
  // in the file.
  EXPECT_EQ(project.GetRecordTable().at(1).headerPos, 0u);
  EXPECT_GT(project.GetRecordTable().at(2).headerPos, 0u);
  EXPECT_EQ(reference.GetHeaderConst().averages, 1u);
  for (std::uint32_t i : {0u, 1u, 100u, n - 1}) {
    // With one contribution the reference holds the magnitudes of the input amplitudes as its real
    // part, the coherence as it was and an imaginary part of zero.
    EXPECT_EQ(reference.GetArrayConst(0)[i], std::fabs(first.GetFirstCharacteristic()[i])) << i;
    EXPECT_EQ(reference.GetArrayConst(2)[i], 0.6) << i;
    EXPECT_EQ(reference.GetArrayConst(1)[i], 0.0) << i;
  }

  zep::BinderFresp second(project.GetMeasItem());
  FillFresp(second, 3.0);
  project.AddRecord(3, second, second.GetFirstCharacteristic(), MeasPlaceSetup());
  project.LoadRecord(1, reference);
  EXPECT_EQ(reference.GetHeaderConst().averages, 2u);
  // Worked by hand at line 100: input amplitudes 1.1 and 3.1, coherences 0.6 and 0.8.
  EXPECT_NEAR(reference.GetArrayConst(0)[100], std::sqrt((1.1 * 1.1 + 3.1 * 3.1) / 2), 1e-12);
  EXPECT_NEAR(reference.GetArrayConst(2)[100], 0.7, 1e-12);

  // The component of direction 2 at 50 Hz: line 100, scaled by the reference amplitude.
  const double scale = reference.GetArrayConst(0)[100];
  const double re = (1.0 + 0.01 * 100) * scale;
  const double im = (-1.0 + 0.02 * 100) * scale;
  const auto& list = project.GetRecordIndex().FindRecords(2);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_NEAR(list[0].amplitude, std::hypot(re, im), 1e-12);
  EXPECT_NEAR(list[0].phase, std::atan2(im, re), 1e-12);
  EXPECT_EQ(list[0].frequency, 50.0);
  const auto& referenceList = project.GetRecordIndex().FindRecords(1);
  ASSERT_EQ(referenceList.size(), 1u);
  EXPECT_EQ(referenceList[0].phase, 0.0);
  EXPECT_NEAR(referenceList[0].amplitude, scale, 1e-12);

  // Closed, reopened, scanned: the same table and index.
  const auto table = project.GetRecordTable();
  const auto index = project.GetRecordIndex().GetMap();
  project.Close();
  zep::Project reopened;
  reopened.Open(dir.WFile(L"p"));
  ASSERT_EQ(reopened.GetRecordTable().size(), table.size());
  for (const auto& [direction, entry] : table) {
    const zep::RecordEntry& again = reopened.GetRecordTable().at(direction);
    EXPECT_EQ(again.headerPos, entry.headerPos);
    EXPECT_EQ(again.channelPos[0], entry.channelPos[0]);
    EXPECT_EQ(again.channelPos[1], entry.channelPos[1]);
    EXPECT_EQ(again.dataPos, entry.dataPos);
  }
  const auto& reindexed = reopened.GetRecordIndex().GetMap();
  ASSERT_EQ(reindexed.size(), index.size());
  for (const auto& [direction, components] : index) {
    ASSERT_EQ(reindexed.at(direction).size(), components.size());
    for (std::size_t i = 0; i < components.size(); ++i) {
      EXPECT_EQ(reindexed.at(direction)[i].amplitude, components[i].amplitude);
      EXPECT_EQ(reindexed.at(direction)[i].phase, components[i].phase);
    }
  }
}

TEST(ZepDataFile, AReferenceThatStoppedAveragingIsLeftButTheDirectionIsStored) {
  TempDir dir;
  zep::Project project;
  zeptest::MakeProject(project, dir.WFile(L"p"), kMeasFrf);
  zep::BinderFresp binder(project.GetMeasItem());
  FillFresp(binder, 1.0);
  project.AddRecord(2, binder, binder.GetFirstCharacteristic(), MeasPlaceSetup());
  project.Close();
  const std::string path = dir.File("p/data/Data_00002.bin");
  std::string bytes = ReadFileBytes(path);
  // The reference starts at byte 0, so bytes 87 to 90 are its average count; all four set to 0xFF
  // make it the largest 32-bit value, which cannot be raised by one without overflowing.
  for (int i = 0; i < 4; ++i) bytes[87 + i] = '\xFF';
  WriteFileBytes(path, bytes);
  zep::Project reopened;
  reopened.Open(dir.WFile(L"p"));
  const std::uint64_t secondStart = reopened.GetRecordTable().at(2).headerPos;
  zep::BinderFresp other(reopened.GetMeasItem());
  FillFresp(other, 5.0);
  reopened.AddRecord(7, other, other.GetFirstCharacteristic(), MeasPlaceSetup());
  const std::string after = ReadFileBytes(path);
  // Everything before the second record belongs to the reference and must stay byte for byte,
  // while direction 7 is still appended behind.
  EXPECT_EQ(after.substr(0, secondStart), bytes.substr(0, secondStart));
  EXPECT_TRUE(reopened.HasRecordData(7));
  EXPECT_GT(after.size(), bytes.size());
}

TEST(ZepDataFile, ARefusedRecordChangesNoFile) {
  TempDir dir;
  const std::wstring folder = dir.WFile(L"p");
  zep::Project project;
  zeptest::MakeProject(project, folder, kMeasFrf);
  zep::BinderFresp stored(project.GetMeasItem());
  FillFresp(stored, 1.0);
  project.AddRecord(2, stored, stored.GetFirstCharacteristic(), MeasPlaceSetup());
  const auto before = zeptest::Snapshot(dir.File("p"));

  struct Case {
    const char* name;
    // Each case gets a valid binder, direction and amplitude switch by reference and spoils one of
    // them, so the expected code can be traced to a single cause.
    std::function<void(zep::BinderFresp&, std::uint32_t&, bool&)> spoil;
    int code;
  };
  const Case cases[] = {
      {"status word set", [](zep::BinderFresp& b, std::uint32_t&, bool&) { b.GetHeader().status = 4; },
       m7100::CorruptedData},
      {"other channel unit",
       [](zep::BinderFresp& b, std::uint32_t&, bool&) { b.GetChannel(1).unit = m7100::Unit{13, m7100::kNoPrefix}; },
       m7100::CompatibilityError},
      {"other item id", [](zep::BinderFresp& b, std::uint32_t&, bool&) { b.GetHeader().itemId = 9; },
       m7100::CompatibilityError},
      {"other line count",
       [](zep::BinderFresp& b, std::uint32_t&, bool&) {
         const std::int32_t lines = 800;
         b.GetMeasDef().SetLines(&lines);
       },
       m7100::CompatibilityError},
      {"value count disagrees", [](zep::BinderFresp& b, std::uint32_t&, bool&) { b.GetHeader().valueCount = 3; },
       m7100::CompatibilityError},
      {"no input amplitudes", [](zep::BinderFresp&, std::uint32_t&, bool& amplitudes) { amplitudes = false; },
       m7100::InvalidArgument},
      {"at the reference direction", [](zep::BinderFresp&, std::uint32_t& direction, bool&) { direction = 1; },
       m7100::InvalidArgument},
  };
  for (const Case& c : cases) {
    zep::BinderFresp binder(project.GetMeasItem());
    FillFresp(binder, 2.0);
    // Direction 3 has no record yet, so without the spoiling the store would add one and the
    // snapshot would differ.
    std::uint32_t direction = 3;
    bool amplitudes = true;
    c.spoil(binder, direction, amplitudes);
    EXPECT_EQ(CodeOf([&] {
                project.AddRecord(direction, binder, amplitudes ? binder.GetFirstCharacteristic() : nullptr,
                                  MeasPlaceSetup());
              }),
              c.code)
        << c.name;
    // The whole folder is compared after each case, which means the checks must come before the
    // first write, including any update of the reference.
    EXPECT_EQ(zeptest::Snapshot(dir.File("p")), before) << c.name;
  }
}

TEST(ZepDataFile, RecordsThatDisagreeWithTheirHeadersAreRefusedWhenScanned) {
  TempDir dir;
  zep::Project project;
  zeptest::MakeProject(project, dir.WFile(L"p"), kMeasAps);
  StoreAps(project, 1, 1.0, 10.0, 1);
  project.Close();
  const std::string path = dir.File("p/data/Data_00002.bin");
  const std::string good = ReadFileBytes(path);
  struct Case {
    const char* name;
    std::size_t at;
    std::uint32_t value;
    int code;
  };
  const Case cases[] = {
      {"value count", 53, 2, m7100::CompatibilityError},
      {"payload size", 57, 24, m7100::CompatibilityError},
      {"status word", 61, 1, m7100::CorruptedData},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    // The value is written with its lowest byte first: 24 becomes the bytes 24, 0, 0, 0.
    for (int i = 0; i < 4; ++i) bytes[c.at + i] = static_cast<char>((c.value >> (8 * i)) & 0xFF);
    WriteFileBytes(path, bytes);
    zep::Project reopened;
    EXPECT_EQ(CodeOf([&] { reopened.Open(dir.WFile(L"p")); }), c.code) << c.name;
  }
}

TEST(ZepDataFile, AFileCutAtAnyByteKeepsItsWholeRecordsAndTheNextStoreSetsTheTailAside) {
  TempDir dir;
  const std::wstring folder = dir.WFile(L"p");
  std::vector<std::uint64_t> ends;
  {
    zep::Project project;
    zeptest::MakeProject(project, folder, kMeasAps);
    for (std::uint32_t d = 1; d <= 3; ++d) {
      StoreAps(project, d, d * 1.5, d * 10.0, d);
    }
    // A record ends 16 bytes after its data position, behind the amplitude and the phase.
    for (std::uint32_t d = 1; d <= 3; ++d) ends.push_back(project.GetRecordTable().at(d).dataPos + 16);
  }
  const std::string path = dir.File("p/data/Data_00002.bin");
  const std::string full = ReadFileBytes(path);
  ASSERT_EQ(full.size(), ends.back());
  for (std::size_t cut = 0; cut < full.size(); ++cut) {
    WriteFileBytes(path, full.substr(0, cut));
    zep::Project project;
    ASSERT_EQ(CodeOf([&] { project.Open(folder); }), 0) << cut;
    std::set<std::uint32_t> expected;
    // A record counts only if its last byte lies before the cut; a cut exactly at its end keeps
    // it.
    for (std::uint32_t d = 1; d <= 3; ++d)
      if (ends[d - 1] <= cut) expected.insert(d);
    EXPECT_EQ(project.GetIdsWithData(), expected) << cut;
    // An empty file and a cut exactly between two records look like ordinary shorter files, so no
    // damage is reported. The end of the third record is missing from this list because the loop
    // stops one byte before it.
    const bool atBoundary = cut == 0 || cut == ends[0] || cut == ends[1];
    EXPECT_EQ(project.HasDamagedData(), !atBoundary) << cut;
  }
  // The cut falls 40 bytes into the third record, leaving two whole records and a tail.
  const std::size_t cut = ends[1] + 40;
  WriteFileBytes(path, full.substr(0, cut));
  zep::Project project;
  project.Open(folder);
  StoreAps(project, 9, 4.0, 5.0, 1);
  // The copy set aside is the complete cut file, not just its tail. The new record then takes the
  // place after the second one, so the next scan finds no damage.
  EXPECT_EQ(ReadFileBytes(path + ".damaged"), full.substr(0, cut));
  const std::string now = ReadFileBytes(path);
  EXPECT_EQ(now.substr(0, ends[1]), full.substr(0, ends[1]));
  zep::Project reopened;
  reopened.Open(folder);
  EXPECT_FALSE(reopened.HasDamagedData());
  EXPECT_EQ(reopened.GetIdsWithData(), (std::set<std::uint32_t>{1, 2, 9}));
}

TEST(ZepDataFile, StoringSetsBothFlagsAndTheMeasuredState) {
  TempDir dir;
  zep::Project project;
  zeptest::MakeProject(project, dir.WFile(L"p"), kMeasAps);
  project.Save();
  StoreAps(project, 4, 2.0, 30.0, 1);
  EXPECT_TRUE(project.IsModified());
  EXPECT_TRUE(project.IsDataChanged());
  zep::Project reopened;
  // The project is not saved after the store, so the measured state found here must have been
  // written by AddRecord itself.
  reopened.Open(dir.WFile(L"p"));
  const MeasurementSetup& setup = reopened.GetMeasItem().node.measurement;
  EXPECT_EQ(setup.stateFlags & 1, 1);
  EXPECT_EQ(setup.currentValue.value, 2.0);
  // For an amplitude-phase measurement the current value carries the phase in degrees as its
  // minimum and the frequency as its auxiliary value.
  EXPECT_EQ(setup.currentValue.minimum, 30.0);
  EXPECT_EQ(setup.currentValue.auxiliary, 24.5);
  EXPECT_EQ(reopened.GetChannels().size(), 1u);
}

TEST(ZepDataFile, ADefinitionAskingForHugeRecordsAllocatesNothingAndIsRefused) {
  TempDir dir;
  const std::wstring folder = dir.WFile(L"p");
  {
    zep::Project project;
    MeasurementSetup setup = zeptest::SetupOfType(project, kMeasFrf);
    const std::int32_t lines = 1 << 28;
    setup.definition.SetLines(&lines);
    // A frequency response keeps three doubles for each value, 24 bytes, and the assertion makes
    // sure that one such record would exceed 32 MiB.
    ASSERT_GT(static_cast<std::uint64_t>(setup.definition.GetValueCount()) * 24, 32u << 20);
    project.Create(folder);
    project.SetMeasurementSetup(setup);
  }
  std::filesystem::create_directories(dir.File("p/data"));
  zep::Project project;
  // No record was ever stored, so the refusal has to come from the definition alone; setting it
  // was accepted, and opening is where the size is judged.
  EXPECT_EQ(CodeOf([&] { project.Open(folder); }), m7100::CompatibilityError);
}
