/*
 * Exports fixture records to WAV files and checks them with a separate reader script, so that
 * writer and test do not share the same code. A test writes a record, changes the process-wide
 * export settings where needed, calls Export and then looks at the return code, the clip flag and
 * the samples that Read returns as JSON. RecordToWavTest does this for a table of settings, each
 * with a function that computes the expected samples. The other tests cover unusual records,
 * refusals, overwriting, cancelling and kills, above all that no partial file is left under the
 * target's name.
 */
#include "records/RecordConverter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/KillAtEachCall.h"
#include "core/MainLogCapture.h"
#include "core/fs/LongProcessListener.h"
#include "records/RecordFixtures.h"
#include "records/WavExportSettings.h"
#include "settings/InstrumentGlobals.h"

namespace {

using pm::test::FixtureCodes;
using pm::test::kMvPerCount;
using pm::test::kSlot2Code;
using pm::test::Narrow;
using pm::test::RecordSpec;
using pm::test::TempDir;
using pm::test::WriteFixtureRecord;

// Passes progress calls on to a function that a test can set; without one they do nothing, and
// done and total can still be read afterwards.
struct Listener : m7100::ILongProcessListener {
  std::function<void()> onProgress;
  void OnProgress() override {
    if (onProgress) onProgress();
  }
};

// The cases are filled in by position, so the order of these fields must match the table below.
struct WavCase {
  const char* what;
  // 1 gives 16-bit samples; the test expects 24 bits for 0.
  std::int32_t encoding = 0;
  // 0 takes rangeValue in volts as full scale, 1 keeps the native 13 800 mV and 2 fits the range
  // to the record's peak.
  std::int32_t rangeType = 1;
  double rangeValue = 1.5;
  bool mixer = false;
  double gain2 = 1.0;  // "ac3"
  // The number of names is also the number of channels expected in the file.
  std::vector<std::string> names;
  std::vector<double> sensitivities;
  // Channel scale; < 0: 1.15 * the peak of slot 2.
  double scale;
  // The expected samples of a frame from slot 0's and slot 2's codes.
  std::function<std::vector<std::int64_t>(std::int32_t, std::int32_t)> samples;
};

class RecordConverterTest : public ::testing::Test {
 protected:
  // The export settings and the encoding are shared by the whole process. They are reset before
  // and after each test, so that no test depends on what an earlier one has set.
  void SetUp() override {
    source_ = dir_.WFile(L"records");
    target_ = dir_.WFile(L"wav");
    std::filesystem::create_directories(dir_.File("records"));
    std::filesystem::create_directories(dir_.File("wav"));
    GetWavExportSettings() = WavExportSettings();
    GetInstrumentGlobals().wavEncoding = 0;
  }
  void TearDown() override {
    GetWavExportSettings() = WavExportSettings();
    GetInstrumentGlobals().wavEncoding = 0;
  }

  // The question has to be set before Run, and the clip flag is read after it. With no question
  // given, the job gets an empty function and must keep an existing target.
  int Export(const std::vector<std::wstring>& names, bool* clipped = nullptr,
             RecordConverter::OverwriteQuestion question = {}, m7100::ILongProcessListener* listener = nullptr) {
    RecordConverter job(source_, target_, names, listener);
    job.SetOverwriteQuestion(std::move(question));
    const int code = job.Run();
    if (clipped != nullptr) *clipped = job.IsClipped();
    return code;
  }
  // Follows target_, so a test that changes the folder before Export also reads from the new one.
  std::string WavPath(const std::wstring& name) const { return Narrow(target_ + L"/" + name + L".wav"); }
  Json::Value Read(const std::wstring& name) { return pm::test::RunReader("read_wav.py", WavPath(name), dir_); }

  TempDir dir_;
  std::wstring source_;
  std::wstring target_;
};

// llround takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
std::int64_t Round(double v) { return static_cast<std::int64_t>(std::llround(v)); }

class RecordToWavTest : public RecordConverterTest, public ::testing::WithParamInterface<WavCase> {};

TEST_P(RecordToWavTest, AnOutsideReaderFindsTheExpectedFile) {
  const WavCase& c = GetParam();
  RecordSpec spec;
  WriteFixtureRecord(source_, L"rec", spec);
  WavExportSettings& settings = GetWavExportSettings();
  settings.rangeType = c.rangeType;
  settings.rangeValue = c.rangeValue;
  settings.mixer = c.mixer;
  // The gains count from 0, so "ac3" is factors[2].
  settings.factors[2] = c.gain2;
  GetInstrumentGlobals().wavEncoding = static_cast<std::uint32_t>(c.encoding);
  // Starts as true, so the check below proves that the export reported no clipping.
  bool clipped = true;
  ASSERT_EQ(Export({L"rec"}, &clipped), 0);
  EXPECT_FALSE(clipped);

  const Json::Value wav = Read(L"rec");
  const int bits = c.encoding == 1 ? 16 : 24;
  const auto channels = static_cast<int>(c.names.size());
  EXPECT_EQ(wav["riff"].asString(), "RIFF");
  // The RIFF size leaves out the eight bytes of the identifier and of the size field itself.
  EXPECT_EQ(wav["riffSize"].asInt64(), wav["fileSize"].asInt64() - 8);
  // 0xFFFE is the extensible format tag, with which the sub-format GUID, checked next, says that
  // the samples are PCM.
  EXPECT_EQ(wav["fmt"]["tag"].asInt(), 0xFFFE);
  EXPECT_TRUE(wav["fmt"]["pcmGuid"].asBool());
  EXPECT_EQ(wav["fmt"]["rate"].asInt(), 65536);
  EXPECT_EQ(wav["fmt"]["channels"].asInt(), channels);
  EXPECT_EQ(wav["fmt"]["bits"].asInt(), bits);
  EXPECT_EQ(wav["fmt"]["validBits"].asInt(), bits);
  EXPECT_EQ(wav["fmt"]["blockAlign"].asInt(), channels * bits / 8);
  // Three blocks of 8192 frames: with two 24-bit channels that is 3 * 8192 * 6 = 147 456 bytes.
  EXPECT_EQ(wav["dataSize"].asInt64(), 3LL * 8192 * channels * bits / 8);
  ASSERT_EQ(wav["chnl"].size(), c.names.size());
  // The automatic range puts the peak at 12000 of 13800, so full scale is 13800 / 12000 = 1.15
  // times the peak, here about 1150 mV.
  const double expectedScale = c.scale >= 0 ? c.scale : 1.15 * kSlot2Code * kMvPerCount;
  for (int i = 0; i < channels; ++i) {
    EXPECT_NEAR(wav["chnl"][i]["scale"].asDouble(), expectedScale, 1e-9 * expectedScale) << c.what;
    EXPECT_EQ(wav["chnl"][i]["sensitivity"].asDouble(), c.sensitivities[i]) << c.what;
    EXPECT_EQ(wav["chnl"][i]["name"].asString(), c.names[i]) << c.what;
  }
  const Json::Value& frames = wav["frames"];
  ASSERT_EQ(frames.size(), 3u * 8192u);
  int wrong = 0;
  // The count is tested once per frame, so the loop ends after the frame with the fifth mismatch
  // and a broken export does not flood the log.
  for (Json::ArrayIndex s = 0; s < frames.size() && wrong < 5; ++s) {
    const auto codes = FixtureCodes(spec, s);
    const std::vector<std::int64_t> expected = c.samples(codes.first, codes.second);
    for (int ch = 0; ch < channels; ++ch)
      if (frames[s][ch].asInt64() != expected[ch]) {
        ADD_FAILURE() << c.what << ": frame " << s << " channel " << ch << " is " << frames[s][ch].asInt64()
                      << ", expected " << expected[ch];
        ++wrong;
      }
  }
}

// J of the automatic range: the peak (slot 2, 1000 mV) ends at 12000 of 13800 mV.
const double kAutoJ = 12000.0 / (kSlot2Code * kMvPerCount);

// A slot with gain 0 gets no channel. The mixer adds the chosen slots into one channel, given in
// mV with sensitivity 1, whatever units the sensors have.
INSTANTIATE_TEST_SUITE_P(
    Settings, RecordToWavTest,
    ::testing::Values(
        WavCase{"native 24 bit", 0, 1, 1.5, false, 1.0, {"mm/s", "g"}, {100.0, 100.0}, 13800.0,
                [](std::int32_t a, std::int32_t b) { return std::vector<std::int64_t>{a, b}; }},
        WavCase{"native 16 bit", 1, 1, 1.5, false, 1.0, {"mm/s", "g"}, {100.0, 100.0}, 13800.0,
                [](std::int32_t a, std::int32_t b) {
                  // The positive limits map onto each other, 8 388 607 to 32 767; slot 2's 607 870
                  // becomes 2374.
                  return std::vector<std::int64_t>{Round(a * 32767.0 / 8388607.0), Round(b * 32767.0 / 8388607.0)};
                }},
        // J = 9.2; the 1000 mV slot is stored as 607 870 counts (999.9999 mV): 5 592 404.
        WavCase{"fixed 1.5 V", 0, 0, 1.5, false, 1.0, {"mm/s", "g"}, {100.0, 100.0}, 1500.0,
                [](std::int32_t a, std::int32_t b) {
                  // The literal below is 607 870 * 9.2, with 9.2 = 13800 / 1500, and holds only
                  // for this code.
                  EXPECT_EQ(b, 607870);
                  return std::vector<std::int64_t>{Round(a * 9.2), 5592404};
                }},
        WavCase{"fixed range of 0 V is automatic", 0, 0, 0.0, false, 1.0, {"mm/s", "g"}, {100.0, 100.0}, -1.0,
                [](std::int32_t a, std::int32_t b) {
                  (void)b;
                  // A full scale of 0 V would give no finite factor, so the same result as for the
                  // automatic range is expected.
                  return std::vector<std::int64_t>{Round(a * kAutoJ), 7294441};
                }},
        WavCase{"automatic", 0, 2, 1.5, false, 1.0, {"mm/s", "g"}, {100.0, 100.0}, -1.0,
                [](std::int32_t a, std::int32_t b) {
                  (void)b;
                  return std::vector<std::int64_t>{Round(a * kAutoJ), 7294441};
                }},
        WavCase{"ac3 = 0 leaves slot 2 out", 0, 1, 1.5, false, 0.0, {"mm/s"}, {100.0}, 13800.0,
                [](std::int32_t a, std::int32_t) { return std::vector<std::int64_t>{a}; }},
        WavCase{"mixer with ac3 = 0", 0, 0, 1.5, true, 0.0, {"mV"}, {1.0}, 1500.0,
                [](std::int32_t a, std::int32_t) { return std::vector<std::int64_t>{Round(a * 9.2)}; }},
        WavCase{"mixer of both", 0, 1, 1.5, true, 1.0, {"mV"}, {1.0}, 13800.0,
                [](std::int32_t a, std::int32_t b) { return std::vector<std::int64_t>{a + b}; }}),
    [](const ::testing::TestParamInfo<WavCase>& info) {
      std::string name;
      for (const char* ch = info.param.what; *ch != '\0'; ++ch)
        name += *ch == '+' ? "plus" : *ch == '-' ? "minus" : std::isalnum(static_cast<unsigned char>(*ch)) ? std::string(1, *ch) : "_";
      return name;
    });

TEST_F(RecordConverterTest, NativeExtremesComeBackAndSetTheClipFlag) {
  RecordSpec spec;
  spec.blocks = 1;
  // The keys are sample numbers. The values are the largest and smallest 24-bit codes and the one
  // next to the smallest; they must come through unchanged even though the clip flag is set.
  spec.slot0Codes = {{5, 8388607}, {6, -8388608}, {7, -8388607}};
  WriteFixtureRecord(source_, L"rec", spec);
  bool clipped = false;
  ASSERT_EQ(Export({L"rec"}, &clipped), 0);
  EXPECT_TRUE(clipped);
  const Json::Value frames = Read(L"rec")["frames"];
  ASSERT_EQ(frames.size(), 8192u);
  EXPECT_EQ(frames[5][0].asInt(), 8388607);
  EXPECT_EQ(frames[6][0].asInt(), -8388608);
  EXPECT_EQ(frames[7][0].asInt(), -8388607);
}

TEST_F(RecordConverterTest, FixedRangeBelowAPeakClips) {
  WriteFixtureRecord(source_, L"rec", RecordSpec{});
  GetWavExportSettings().rangeType = 0;
  // The factor is 13800 / 500 = 27.6, which would take 607 870 to 16 777 212. The sample must stop
  // at the 24-bit maximum and not wrap round.
  GetWavExportSettings().rangeValue = 0.5;  // 1000 mV do not fit
  bool clipped = false;
  ASSERT_EQ(Export({L"rec"}, &clipped), 0);
  EXPECT_TRUE(clipped);
  EXPECT_EQ(Read(L"rec")["frames"][0][1].asInt(), 8388607);
}

TEST_F(RecordConverterTest, SilentRecordAutomaticRangeKeepsTheNativeScale) {
  RecordSpec spec;
  spec.silent = true;
  spec.blocks = 2;
  WriteFixtureRecord(source_, L"rec", spec);
  // With a peak of 0 the automatic factor would be a division by zero, so the native 13 800 mV has
  // to remain.
  GetWavExportSettings().rangeType = 2;
  ASSERT_EQ(Export({L"rec"}), 0);
  const Json::Value wav = Read(L"rec");
  EXPECT_EQ(wav["chnl"][0]["scale"].asDouble(), 13800.0);
  for (const Json::Value& frame : wav["frames"]) {
    ASSERT_EQ(frame[0].asInt(), 0);
    ASSERT_EQ(frame[1].asInt(), 0);
  }
}

TEST_F(RecordConverterTest, HeadFirstBlocksGiveTheSameSamples) {
  RecordSpec spec;
  spec.headFirst = true;
  spec.blocks = 2;
  WriteFixtureRecord(source_, L"rec", spec);
  ASSERT_EQ(Export({L"rec"}), 0);
  const Json::Value frames = Read(L"rec")["frames"];
  ASSERT_EQ(frames.size(), 2u * 8192u);
  // 997 shares no factor with the block length, so the 17 samples checked fall on different places
  // within groups and blocks.
  for (Json::ArrayIndex s = 0; s < frames.size(); s += 997) {
    EXPECT_EQ(frames[s][0].asInt(), pm::test::Slot0Code(s)) << s;
    EXPECT_EQ(frames[s][1].asInt(), kSlot2Code) << s;
  }
}

TEST_F(RecordConverterTest, SeveralRecordsAndNonAsciiNamesAndProgress) {
  WriteFixtureRecord(source_, L"Messung_ä€", RecordSpec{});
  WriteFixtureRecord(source_, L"second", RecordSpec{});
  // A record without data between two good ones is passed over: it gets no file, adds nothing to
  // the total and does not stop the job.
  ASSERT_EQ(CreateRecorderProject(source_, L"empty"), m7100::NoError);
  // Must be set before Export, which hands target_ to the job.
  target_ = dir_.WFile(L"Ziel_ü");
  std::filesystem::create_directories(Narrow(target_));
  Listener listener;
  ASSERT_EQ(Export({L"Messung_ä€", L"empty", L"second"}, nullptr, {}, &listener), 0);
  EXPECT_EQ(Read(L"Messung_ä€")["frames"].size(), 3u * 8192u);
  EXPECT_EQ(Read(L"second")["frames"].size(), 3u * 8192u);
  EXPECT_FALSE(std::filesystem::exists(WavPath(L"empty")));
  EXPECT_EQ(listener.done.load(), listener.total.load());
  // Progress counts bytes of the source: two records of three blocks make 301 152.
  EXPECT_EQ(listener.total.load(), 2u * 3u * 50192u);
}

TEST_F(RecordConverterTest, SamplesAreTakenInTheSlotTablesOrder) {
  // A converted old record: AC 1 and 2 on, the boards' slot order 0, 2, 1, 3 puts
  // channel 2's sample before channel 1's.
  ASSERT_EQ(CreateRecorderProject(source_, L"old"), m7100::NoError);
  m7100::ProjectRecorder project;
  ASSERT_EQ(project.Open(source_, L"old"), m7100::NoError);
  RecordingSetup setup = pm::test::FixtureSetup();
  setup.channels.acOn[0] = 0;
  setup.channels.acOn[1] = 1;
  setup.channels.acOn[2] = 1;
  // The table gives the channel for each place in a group. With 0 and 3 off, channel 2 comes first
  // and channel 1 second.
  const std::int32_t slots[4] = {0, 2, 1, 3};
  std::copy(slots, slots + 4, setup.channelNumbers);
  setup.acSensors[1].unit = m7100::kUnitMicrometer;
  ASSERT_EQ(project.StartRecording(setup, FILETIME{}, 60), m7100::NoError);
  std::vector<BYTE> frame = pm::test::MakeFrame(setup, 0);
  for (int g = 0; g < 1024; ++g)
    for (int k = 0; k < 8; ++k) {
      // This frame's samples begin at byte 0, not behind a 16-byte head, so no offset is added.
      // Different values for the two channels make a swap visible.
      pm::test::PutSample(frame.data() + g * 49 + k * 6, -2000);     // channel 2
      pm::test::PutSample(frame.data() + g * 49 + k * 6 + 3, 1000);  // channel 1
    }
  ASSERT_TRUE(project.WriteData(frame.data(), static_cast<std::uint32_t>(frame.size())));
  // The record is finished and closed before the export opens it.
  project.Finish(RecorderTail());
  project.Close();

  ASSERT_EQ(Export({L"old"}), 0);
  const Json::Value wav = Read(L"old");
  ASSERT_EQ(wav["chnl"].size(), 2u);
  // The WAV channels follow the channel numbers, not the slot order: channel 1 comes first with
  // its own unit and its own samples.
  EXPECT_EQ(wav["chnl"][0]["name"].asString(), "µm");
  EXPECT_EQ(wav["chnl"][1]["name"].asString(), "g");
  ASSERT_EQ(wav["frames"].size(), 8192u);
  EXPECT_EQ(wav["frames"][100][0].asInt(), 1000);
  EXPECT_EQ(wav["frames"][100][1].asInt(), -2000);
}

TEST_F(RecordConverterTest, PartialLastBlockIsLeftOut) {
  RecordSpec spec;
  spec.blocks = 2;
  WriteFixtureRecord(source_, L"rec", spec);
  // The 30 000 extra bytes are less than one block of 50 192, so only the two whole blocks count.
  std::filesystem::resize_file(Narrow(source_ + L"/rec/data"), 2u * 50192u + 30000u);
  ASSERT_EQ(Export({L"rec"}), 0);
  EXPECT_EQ(Read(L"rec")["frames"].size(), 2u * 8192u);
}

TEST_F(RecordConverterTest, NoRecordWithDataIsUnknown) {
  ASSERT_EQ(CreateRecorderProject(source_, L"empty"), m7100::NoError);
  // Records without data are passed over when another one can be exported; if none is left, the
  // job reports this code.
  EXPECT_EQ(Export({L"empty", L"missing"}), m7100::Unknown);
}

// A WAV file without channels is refused by its readers: with no channel chosen, whether
// every gain is 0 with or without the mixer, the export is refused and writes nothing.
TEST_F(RecordConverterTest, NoChannelChosenIsRefusedAndWritesNothing) {
  WriteFixtureRecord(source_, L"rec", RecordSpec{});
  for (const bool mixer : {false, true}) {
    SCOPED_TRACE(mixer ? "mixer" : "one channel each");
    GetWavExportSettings().mixer = mixer;
    for (double& factor : GetWavExportSettings().factors) factor = 0.0;
    EXPECT_EQ(Export({L"rec"}), m7100::NoData);
    EXPECT_TRUE(std::filesystem::is_empty(Narrow(target_))) << "neither the file nor its .tmp";
  }
}

TEST_F(RecordConverterTest, BadFrameHeadFailsAndLeavesNothing) {
  RecordSpec spec;
  // Block 0 is good, so the fault shows up only after a sound block. The output begun for it must
  // go, and the job must stop before "next".
  spec.badBlock = 1;
  WriteFixtureRecord(source_, L"rec", spec);
  WriteFixtureRecord(source_, L"next", RecordSpec{});
  EXPECT_EQ(Export({L"rec", L"next"}), m7100::Conversion);
  EXPECT_TRUE(std::filesystem::is_empty(Narrow(target_))) << "neither the file, its .tmp nor the next record";
}

TEST_F(RecordConverterTest, DamagedHeaderIsRefusedBeforeAnyDivision) {
  struct Fault {
    const char* what;
    std::function<void(RecordingSetup&)> change;
  };
  const std::vector<Fault> faults = {
      {"sample rate 0", [](RecordingSetup& s) { s.channels.sampleRate = 0; }},
      {"no groups", [](RecordingSetup& s) { s.groupsPerBlock = 0; }},
      {"slot entry 7", [](RecordingSetup& s) { s.channelNumbers[1] = 7; }},
      {"slot entry twice", [](RecordingSetup& s) { s.channelNumbers[1] = 0; }},
      {"head of 3 bytes", [](RecordingSetup& s) { s.headBytes = 3; }},
  };
  for (const Fault& f : faults) {
    const std::wstring name = L"rec_" + std::to_wstring(&f - faults.data());
    WriteFixtureRecord(source_, name, RecordSpec{});
    // The record is written whole and its stored setup changed afterwards, so the changed field is
    // the one thing wrong with it.
    pm::test::ChangeRecordSetup(source_, name, f.change);
    pm::test::MainLogCapture log;
    EXPECT_EQ(Export({name}), m7100::Conversion) << f.what;
    EXPECT_FALSE(log.Lines().empty()) << f.what << ": logged";
  }
  EXPECT_TRUE(std::filesystem::is_empty(Narrow(target_)));
}

TEST_F(RecordConverterTest, MoreThan4GiBIsNoSpaceAndWritesNothing) {
  WriteFixtureRecord(source_, L"rec", RecordSpec{});
  // 87 382 blocks of 49 152 WAV bytes pass 4 GiB; the data file is sparse.
  std::filesystem::resize_file(Narrow(source_ + L"/rec/data"), 87382ULL * 50192ULL);
  EXPECT_EQ(Export({L"rec"}), m7100::NoSpace);
  EXPECT_TRUE(std::filesystem::is_empty(Narrow(target_)));
}

TEST_F(RecordConverterTest, ExistingTargetIsKeptUnlessTheQuestionSaysYes) {
  WriteFixtureRecord(source_, L"rec", RecordSpec{});
  pm::test::WriteFileBytes(WavPath(L"rec"), "old contents");
  std::vector<std::wstring> asked;
  {
    pm::test::MainLogCapture log;
    // With no question set, the old file stays, the job still returns 0, and the log's last line
    // tells that the file was not overwritten.
    EXPECT_EQ(Export({L"rec"}), 0);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Exists, not overwritten: "), std::string::npos) << lines.back();
  }
  EXPECT_EQ(Export({L"rec"}, nullptr, [&](const std::wstring& n) { asked.push_back(n); return false; }), 0);
  EXPECT_EQ(pm::test::ReadFileBytes(WavPath(L"rec")), "old contents");
  EXPECT_EQ(Export({L"rec"}, nullptr, [&](const std::wstring& n) { asked.push_back(n); return true; }), 0);
  // One question for each of the two exports that had one, with the record's name and no folder or
  // extension.
  EXPECT_EQ(asked, (std::vector<std::wstring>{L"rec", L"rec"}));
  EXPECT_EQ(Read(L"rec")["frames"].size(), 3u * 8192u);
  EXPECT_FALSE(std::filesystem::exists(WavPath(L"rec") + ".tmp"));
}

TEST_F(RecordConverterTest, CancelLeavesTheOldTargetAndNoTemporary) {
  WriteFixtureRecord(source_, L"rec", RecordSpec{});
  pm::test::WriteFileBytes(WavPath(L"rec"), "old contents");
  Listener listener;
  listener.onProgress = [&] {
    // Waits until some progress has been counted, so that the cancel comes during the export. The
    // job returns 0, and only the files show that it was cancelled.
    if (listener.done.load() > 0) listener.cancel = true;
  };
  EXPECT_EQ(Export({L"rec"}, nullptr, [](const std::wstring&) { return true; }, &listener), 0);
  EXPECT_EQ(pm::test::ReadFileBytes(WavPath(L"rec")), "old contents");
  EXPECT_FALSE(std::filesystem::exists(WavPath(L"rec") + ".tmp"));
}

TEST_F(RecordConverterTest, KilledAtAnyFileCallLeavesTheOldOrTheNewTarget) {
  RecordSpec spec;
  spec.blocks = 1;
  WriteFixtureRecord(source_, L"rec", spec);
  ASSERT_EQ(Export({L"rec"}), 0);
  // A complete export serves as the reference, so the check below can tell a finished target from
  // a partial one.
  const std::string whole = pm::test::ReadFileBytes(WavPath(L"rec"));
  const unsigned kills = pm::test::KillAtEachCall(
      dir_.File("kills"),
      [&](const std::string& root) {
        std::filesystem::create_directories(root + "/wav");
        // Every run gets its own copy of the record and an old target, so that one kill cannot
        // affect the next run.
        std::filesystem::copy(dir_.File("records"), root + "/records", std::filesystem::copy_options::recursive);
        pm::test::WriteFileBytes(root + "/wav/rec.wav", "old contents");
      },
      [](const std::string& root) {
        const std::wstring w = pm::Utf8ToWide(root);
        RecordConverter job(w + L"/records", w + L"/wav", {L"rec"}, nullptr);
        // Without this yes the old target would be kept, and the completed run could not match the
        // reference.
        job.SetOverwriteQuestion([](const std::wstring&) { return true; });
        return job.Run() == 0;
      },
      [&](const pm::test::KillRun& run) {
        const std::string now = pm::test::ReadFileBytes(run.root + "/wav/rec.wav");
        // Whatever call is hit, the target must be entirely old or entirely new, never missing or
        // half written.
        EXPECT_TRUE(now == "old contents" || now == whole) << "killed at call " << run.killedAt;
        if (run.killedAt == 0) {
          EXPECT_EQ(now, whole);
        }
      });
  EXPECT_GT(kills, 5u);
}

}  // namespace
