/*
 * Exports time signals and orbits through WavConvertor and compares the files, read back by
 * read_wav.py, with samples computed here. Each file pairs a signal channel with a tacho marker
 * channel, and a signal value becomes value / (full scale / largest code), rounded. Encoding 0
 * gives 24-bit samples with the largest code 8388607, encoding 1 gives 16-bit samples with 32767.
 * The tests also cover values that have no number, clipping, names of orbit files, refused input
 * and the absolute peak of a buffer.
 */
#include "records/WavConvertor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "buffers/signals/DataBufferOrbit.h"
#include "buffers/signals/DataBufferTime.h"
#include "records/BufferFixtures.h"
#include "records/RecordFixtures.h"

namespace {

using pm::test::BufferMaker;
using pm::test::ExportQuestions;
using pm::test::SetSamples;
using pm::test::Narrow;
using pm::test::TempDir;

// A time signal of n values: v(i) = 3 sin(i / 10), tacho marks every 100th sample.
std::unique_ptr<m7100::DataBuffer> TimeSignal(BufferMaker& maker, std::uint32_t n) {
  auto buffer = maker.Make();
  auto& time = dynamic_cast<m7100::DataBufferTime&>(*buffer);
  for (std::uint32_t i = 0; i < n; ++i) {
    time.GetSamples()[i] = 3.0 * std::sin(i / 10.0);
    // No status byte is 0, so a convertor that tested for non-zero instead of bit 0 would mark
    // every sample.
    time.GetStatusBytes()[i] = static_cast<BYTE>(i % 100 == 0 ? 1 : 2);  // bit 1 is no mark
  }
  // Samples and status bytes are filled first; without this hand-over CanConvert refuses the
  // buffer.
  pm::test::HandOver(*buffer, pm::test::LocalTime(2024, 3, 5, 14, 7, 9));
  return buffer;
}

// Read takes a UTF-8 path, whereas the jobs get the wide form of the same name from dir_.WFile.
class WavConvertorTest : public ::testing::Test {
 protected:
  Json::Value Read(const std::string& path) { return pm::test::RunReader("read_wav.py", path, dir_); }
  TempDir dir_;
};

TEST_F(WavConvertorTest, TimeSignalGivesSignalAndMarkerChannels) {
  BufferMaker maker(kMeasTime, [](MeasDef& d) { SetSamples(d, 4096); });
  auto buffer = TimeSignal(maker, 4096);
  ASSERT_TRUE(WavConvertor::CanConvert(buffer.get()));
  WavConvertor job;
  ASSERT_TRUE(job.SetJob(buffer.get(), dir_.WFile(L"signal_ä.wav"), 5.0, 0));
  job.Run();
  std::int64_t done = 0, total = 0;
  job.GetProgress(done, total);
  // A time signal counts as one unit of work, done once its file is written.
  EXPECT_EQ(done, 1);
  EXPECT_EQ(total, 1);

  const Json::Value wav = Read(dir_.File("signal_ä.wav"));
  // 4096 frames * 2 channels * 3 bytes = 24576.
  EXPECT_EQ(wav["dataSize"].asInt(), 24576);
  EXPECT_EQ(wav["fmt"]["channels"].asInt(), 2);
  EXPECT_EQ(wav["fmt"]["bits"].asInt(), 24);
  EXPECT_EQ(wav["fmt"]["rate"].asInt(), buffer->GetCurrentMeasDef().GetSampleRate());
  EXPECT_GT(wav["fmt"]["rate"].asInt(), 0);
  ASSERT_EQ(wav["chnl"].size(), 2u);
  // The scale field carries the full scale given to SetJob, so a reader can turn codes back into
  // values; the name field carries the unit. The marker channel has a fixed full scale of 1 V.
  EXPECT_EQ(wav["chnl"][0]["scale"].asDouble(), 5.0);
  EXPECT_EQ(wav["chnl"][0]["sensitivity"].asDouble(), 1.0);
  m7100::Unit unit;
  ASSERT_TRUE(buffer->GetCurrentMeasDef().CopyUnitTo(unit));
  EXPECT_EQ(wav["chnl"][0]["name"].asString(), Narrow(unit.ToWString().GetString()));
  EXPECT_EQ(wav["chnl"][1]["scale"].asDouble(), 1.0);
  EXPECT_EQ(wav["chnl"][1]["name"].asString(), "V");
  const Json::Value& frames = wav["frames"];
  ASSERT_EQ(frames.size(), 4096u);
  for (Json::ArrayIndex i = 0; i < 4096; ++i) {
    // For i = 16 the value is 3 sin(1.6) = 2.99872, which at a full scale of 5 becomes about
    // 5031018.
    ASSERT_EQ(frames[i][0].asInt64(), std::llround(3.0 * std::sin(i / 10.0) / (5.0 / 8388607.0))) << i;
    ASSERT_EQ(frames[i][1].asInt(), i % 100 == 0 ? 8388607 : 0) << i;
  }
}

// Samples without a value are silence in both encodings, never a full-scale peak.
TEST_F(WavConvertorTest, SamplesWithoutAValueAreSilence) {
  // NaN and the largest double and float all stand for "no value". Scaled like ordinary numbers,
  // the two large ones would end up at the limit.
  const double kNoValues[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::max(),
                              static_cast<double>(std::numeric_limits<float>::max())};
  for (const std::int32_t encoding : {0, 1}) {
    SCOPED_TRACE(encoding);
    BufferMaker maker(kMeasTime, [](MeasDef& d) { SetSamples(d, 64); });
    auto buffer = TimeSignal(maker, 64);
    double* samples = dynamic_cast<m7100::DataBufferTime&>(*buffer).GetSamples();
    // Overwritten after the hand-over: the job reads the arrays as they are when it runs.
    for (int i = 0; i < 3; ++i) samples[10 + i] = kNoValues[i];
    WavConvertor job;
    ASSERT_TRUE(job.SetJob(buffer.get(), dir_.WFile(L"gaps.wav"), 5.0, encoding));
    job.Run();
    const Json::Value frames = Read(dir_.File("gaps.wav"))["frames"];
    ASSERT_EQ(frames.size(), 64u);
    for (Json::ArrayIndex i = 10; i < 13; ++i) EXPECT_EQ(frames[i][0].asInt(), 0) << i;
    // The neighbour, 3 sin(1.3), is still there, so only the gaps were silenced.
    EXPECT_NE(frames[13][0].asInt(), 0);
  }
}

// An infinity is beyond every full scale: it is written at the limit of its sign and sets the
// clip flag, as any value beyond full scale does. The tacho marker at the limit and the
// samples without a value set nothing.
TEST_F(WavConvertorTest, InfinitiesClipToTheLimitsWithTheClipFlag) {
  const double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    std::int32_t encoding;
    double value;
    std::int32_t sample;
    bool clipped;
  };
  // At a full scale of 5, 6.0 lies beyond and clips, while -2.0 fits: -2 / 5 * 8388607 =
  // -3355442.8, rounded to -3355443. The negative limit reaches one code further than the positive
  // one.
  const Case cases[] = {
      {0, kInf, 8388607, true},   {0, -kInf, -8388608, true}, {0, 6.0, 8388607, true},
      {0, -6.0, -8388608, true},  {1, kInf, 32767, true},     {1, -kInf, -32768, true},
      {0, std::numeric_limits<double>::quiet_NaN(), 0, false}, {0, std::numeric_limits<double>::max(), 0, false},
      {1, static_cast<double>(std::numeric_limits<float>::max()), 0, false},
      {0, -2.0, -3355443, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.encoding) + " " + std::to_string(c.value));
    BufferMaker maker(kMeasTime, [](MeasDef& d) { SetSamples(d, 200); });
    auto buffer = TimeSignal(maker, 200);
    double* samples = dynamic_cast<m7100::DataBufferTime&>(*buffer).GetSamples();
    // A small constant elsewhere makes sure that sample 50 alone can set the clip flag.
    for (int i = 0; i < 200; ++i) samples[i] = 0.5;  // the marks at 0 and 100 stay
    samples[50] = c.value;
    WavConvertor job;
    ASSERT_TRUE(job.SetJob(buffer.get(), dir_.WFile(L"inf.wav"), 5.0, c.encoding));
    job.Run();
    const Json::Value frames = Read(dir_.File("inf.wav"))["frames"];
    ASSERT_EQ(frames.size(), 200u);
    EXPECT_EQ(frames[50][0].asInt(), c.sample);
    // The marker stands at the largest code in every case, also in those that expect no clip flag.
    EXPECT_EQ(frames[100][1].asInt(), c.encoding == 0 ? 8388607 : 32767);
    EXPECT_EQ(job.WasClipped(), c.clipped);
  }
}

TEST_F(WavConvertorTest, SixteenBitAndTheCountCutToTheArrays) {
  BufferMaker maker(kMeasTime, [](MeasDef& d) { SetSamples(d, 1024); });
  auto buffer = TimeSignal(maker, 1024);
  auto& time = dynamic_cast<m7100::DataBufferTime&>(*buffer);
  // A header claiming more values than the arrays hold.
  const_cast<MeasHeader&>(buffer->GetHeader()).valueCount = time.GetCapacity() + 5000;
  WavConvertor job;
  ASSERT_TRUE(job.SetJob(buffer.get(), dir_.WFile(L"s16.wav"), 4.0, 1));
  job.Run();
  const Json::Value wav = Read(dir_.File("s16.wav"));
  EXPECT_EQ(wav["fmt"]["bits"].asInt(), 16);
  ASSERT_EQ(wav["frames"].size(), time.GetCapacity());
  EXPECT_EQ(wav["frames"][0][1].asInt(), 32767);
  // 3 sin(1.6) at a full scale of 4 gives 24564.8, rounded to 24565.
  EXPECT_EQ(wav["frames"][16][0].asInt(), std::lround(3.0 * std::sin(1.6) / (4.0 / 32767.0)));
}

// The two signals of an orbit go to separate files, with _A and _B added to the name before its
// extension. Nothing is written under the given name itself.
TEST_F(WavConvertorTest, OrbitGivesAFileForEachSignal) {
  struct Target {
    std::wstring given;
    std::wstring a, b;
  };
  // The dot in the folder name is a trap: a search for the extension over the whole path would
  // split out.d/x at the folder. In ".wav" the whole name counts as extension, unlike in
  // std::filesystem::path, which takes it as a stem.
  std::filesystem::create_directories(dir_.File("out.d"));
  const std::vector<Target> targets = {{L"x.wav", L"x_A.wav", L"x_B.wav"},
                                       {L"x", L"x_A", L"x_B"},
                                       {L"out.d/x", L"out.d/x_A", L"out.d/x_B"},
                                       {L"out.d/.wav", L"out.d/_A.wav", L"out.d/_B.wav"}};
  BufferMaker maker(kMeasOrbit, [](MeasDef& d) { SetSamples(d, 256); });
  auto buffer = maker.Make();
  auto& orbit = dynamic_cast<m7100::DataBufferOrbit&>(*buffer);
  for (int i = 0; i < 256; ++i) {
    // Different slopes and signs tell the signals apart: sample 100 is 1.0 in A and -2.0 in B. The
    // largest magnitude is 5.1, within the full scale of 10.
    orbit.GetChannelA()[i] = i / 100.0;
    orbit.GetChannelB()[i] = -i / 50.0;
    orbit.GetStatusBytes()[i] = i == 7 ? 1 : 0;
  }
  pm::test::HandOver(*buffer, pm::test::LocalTime(2024, 3, 5, 14, 7, 9));
  for (const Target& t : targets) {
    WavConvertor job;
    ASSERT_TRUE(job.SetJob(buffer.get(), dir_.WFile(t.given), 10.0, 0));
    job.Run();
    const Json::Value a = Read(Narrow(dir_.WFile(t.a)));
    const Json::Value b = Read(Narrow(dir_.WFile(t.b)));
    ASSERT_EQ(a["frames"].size(), 256u) << Narrow(t.given);
    ASSERT_EQ(b["frames"].size(), 256u) << Narrow(t.given);
    EXPECT_EQ(a["frames"][100][0].asInt(), std::lround(1.0 / (10.0 / 8388607.0)));
    EXPECT_EQ(b["frames"][100][0].asInt(), std::lround(-2.0 / (10.0 / 8388607.0)));
    // The pulse at sample 7 has to reach the marker channel of the B file too; it is not kept for
    // the first file alone.
    EXPECT_EQ(b["frames"][7][1].asInt(), 8388607);
    EXPECT_FALSE(std::filesystem::exists(Narrow(dir_.WFile(t.given)))) << Narrow(t.given);
  }
}

// The full scale ends up as a divisor, so it has to be finite and greater than 0. An infinite one
// would turn every finite sample into 0. SetJob refuses these values before anything runs.
TEST_F(WavConvertorTest, RefusesFullScalesThatDivideByNothing) {
  BufferMaker maker(kMeasTime, [](MeasDef& d) { SetSamples(d, 16); });
  auto buffer = TimeSignal(maker, 16);
  for (double scale : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    WavConvertor job;
    EXPECT_FALSE(job.SetJob(buffer.get(), dir_.WFile(L"x.wav"), scale, 0)) << scale;
  }
}

// The spectrum is refused although it holds data, the first time signal because nothing was handed
// over to it. An envelope time signal counts as a time signal.
TEST_F(WavConvertorTest, OnlyMeasuredTimeSignalsCanBeConverted) {
  EXPECT_FALSE(WavConvertor::CanConvert(nullptr));
  BufferMaker empty(kMeasTime, [](MeasDef& d) { SetSamples(d, 16); });
  EXPECT_FALSE(WavConvertor::CanConvert(empty.Make().get()));
  BufferMaker envelope(kMeasEnvTime, [](MeasDef& d) { SetSamples(d, 16); });
  EXPECT_TRUE(WavConvertor::CanConvert(TimeSignal(envelope, 16).get()));
  BufferMaker spectrum(kMeasSpectrum, nullptr);
  auto spec = spectrum.Make();
  pm::test::HandOver(*spec, pm::test::LocalTime(2024, 3, 5, 14, 7, 9));
  EXPECT_FALSE(WavConvertor::CanConvert(spec.get()));
}

TEST_F(WavConvertorTest, AFileThatCannotBeWrittenIsToldAndLeavesNothing) {
  BufferMaker maker(kMeasTime, [](MeasDef& d) { SetSamples(d, 64); });
  auto buffer = TimeSignal(maker, 64);
  WavConvertor job;
  ExportQuestions questions;
  questions.Attach(job);
  // SetJob does not look at the folder; the missing one shows only when Run tries to write. It is
  // told once, and the file does not count as done.
  ASSERT_TRUE(job.SetJob(buffer.get(), dir_.WFile(L"missing/x.wav"), 5.0, 0));
  job.Run();
  ASSERT_EQ(questions.texts.size(), 1u);
  EXPECT_EQ(questions.texts[0], L"Writing error");
  std::int64_t done = 0, total = 0;
  job.GetProgress(done, total);
  EXPECT_EQ(done, 0);
}

// 64 samples cover about one period. The positive extreme is 2.99872 at sample 16 and the negative
// one -2.99977 at sample 47, so a peak taken from the maximum alone would miss by 0.001, far more
// than the tolerance of 1e-12.
TEST(DataBufferAbsPeakTest, LargerOfTheAbsoluteExtremes) {
  BufferMaker maker(kMeasTime, [](MeasDef& d) { SetSamples(d, 64); });
  auto buffer = TimeSignal(maker, 64);
  buffer->PostRead();
  double peak = 0.0;
  for (int i = 0; i < 64; ++i) peak = std::max(peak, std::fabs(3.0 * std::sin(i / 10.0)));
  EXPECT_NEAR(DataBufferAbsPeak(buffer.get()), peak, 1e-12);
  EXPECT_NEAR(peak, 3.0 * 0.99992, 1e-4) << "the negative extreme at sample 47";
  EXPECT_EQ(DataBufferAbsPeak(nullptr), 0.0);
  BufferMaker emptyMaker(kMeasTime, [](MeasDef& d) { SetSamples(d, 64); });
  // Null and a buffer without data both give 0, which SetJob would refuse as a full scale.
  EXPECT_EQ(DataBufferAbsPeak(emptyMaker.Make().get()), 0.0) << "no value yet proposes no full scale";
}

}  // namespace
