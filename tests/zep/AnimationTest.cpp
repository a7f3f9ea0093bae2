/*
 * Checks the mesh animation: loading and saving its JSON document, scaling deflections, stepping
 * scale and speed, notifying the view, and playing recorded waveforms. The general rules are
 * tested through a stub with fixed amplitudes, the waveform rules through WavAnimation with
 * buffers built here. A document links direction ids to buffer ids, and these links are resolved
 * against whatever set of buffers is supplied, so an id can outlive its buffer. The animation
 * receives raw pointers, and the tests keep the buffers alive for as long as it uses them.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/signals/DataBufferTime.h"
#include "common/JsonText.h"
#include "files/ProjectItem.h"
#include "zep/Animation.h"
#include "zep/AnimationView.h"
#include "zep/WavAnimation.h"

namespace {

// Plays fixed amplitudes per direction and records the calls of the model's hooks.
class FixedAnimation : public Animation {
 public:
  // Leaves the time as it was, unlike the waveform version, which moves it to the sample it
  // played.
  double GetValueAt(int pointId, double& time) override {
    (void)time;
    return GetAmplitude(pointId);
  }
  // A direction that the test didn't list has amplitude 0 and so has no influence on the largest
  // one.
  double GetAmplitude(int pointId) override {
    const auto found = amplitudes.find(pointId);
    return found != amplitudes.end() ? found->second : 0.0;
  }
  void ClearData() override { calls->push_back("clear"); }
  void OnModelLoaded() override { calls->push_back("loaded"); }

  std::map<int, double> amplitudes;
  // Points to the object's own list unless a test redirects it. Sharing one list with the view is
  // what makes the order between model hooks and view calls visible. A copied object would still
  // point into the original's list.
  std::vector<std::string>* calls = &ownCalls;
  std::vector<std::string> ownCalls;
};

// Writes to a list it holds by reference, so that list has to outlive the view.
class RecordingView : public zep::AnimationView {
 public:
  explicit RecordingView(std::vector<std::string>& calls) : calls_(calls) {}
  void StopTimer() override { calls_.push_back("stop"); }
  void ResetView() override { calls_.push_back("reset"); }
  void FitView() override { calls_.push_back("fit"); }

 private:
  std::vector<std::string>& calls_;
};

// Builds the smallest model a test needs: the given vertices, and directions that differ only in
// their id.
MeshModel ModelWith(std::vector<MeshVertex> vertices, std::vector<int> directions) {
  MeshModel model;
  model.vertices = std::move(vertices);
  for (int id : directions) model.dirs.push_back({id, "a", 0.0, 0.0});
  return model;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A time waveform buffer of an item id holding the samples.
std::unique_ptr<m7100::DataBuffer> TimeBuffer(std::uint32_t id, const std::vector<double>& samples, int channel = 0) {
  ProjectItem item;
  item.MakeMeasurement();
  item.id = id;
  MeasDef& def = item.node.measurement.definition;
  // The type, sample count and channel go into the item first, because the factory builds the
  // buffer from the item's definition.
  EXPECT_TRUE(def.SetType(kMeasTime));
  const std::int32_t count = static_cast<std::int32_t>(samples.size());
  def.SetSampleCount(&count);
  const std::uint8_t ch = static_cast<std::uint8_t>(channel);
  def.SetChannel(&ch);
  auto buffer = m7100::CreateDataBufferForItem(&item, nullptr);
  EXPECT_TRUE(buffer != nullptr);
  // An empty list returns the buffer unfilled, which gives the tests a waveform without a record.
  if (samples.empty()) return buffer;
  buffer->Allocate(count);
  // The cast to a reference throws if the factory made another kind of buffer, so a wrong type
  // can't go on unnoticed.
  auto& time = dynamic_cast<m7100::DataBufferTime&>(*buffer);
  // Samples are written once there is room for them and before the buffer is told that new data
  // has arrived.
  for (std::size_t i = 0; i < samples.size(); ++i) time.GetSamples()[i] = samples[i];
  MeasHeader header;
  header.itemId = id;
  header.valueCount = static_cast<std::uint32_t>(count);
  buffer->NewData(header, true, false);
  buffer->PostRead();
  return buffer;
}

// Gives a borrowed pointer, or null if the buffer isn't a time waveform. Ownership stays with the
// unique_ptr.
m7100::DataBufferTime* AsTime(const std::unique_ptr<m7100::DataBuffer>& buffer) {
  return dynamic_cast<m7100::DataBufferTime*>(buffer.get());
}

}  // namespace

TEST(Animation, LoadsTheDocumentWithItsDefaults) {
  // Parameters are read leniently: the scale "80" given as text is ignored and stays at 50, while
  // the number 80 is taken, and a missing speed becomes 10. A negative speed such as -25 is a
  // valid value.
  struct Case {
    const char* json;
    const wchar_t* name;
    double scale;
    double speed;
    std::size_t vertices;
  } cases[] = {
      {R"({"model name":"Pump","model":{},"parameters":{}})", L"Pump", 50.0, 10.0, 0},
      {R"({"parameters":{"vibration scale":"80","playback speed":-25}})", L"", 50.0, -25.0, 0},
      {R"({"model name":"F\u00fcr","model":{"vertices":[{"id":"a"}]},"parameters":{"vibration scale":80}})",
       L"F\u00fcr", 80.0, 10.0, 1},
  };
  for (const Case& c : cases) {
    FixedAnimation animation;
    animation.Load(ParseJson(c.json));
    EXPECT_EQ(animation.GetName(), c.name) << c.json;
    EXPECT_EQ(animation.GetParameters().vibrationScale, c.scale) << c.json;
    EXPECT_EQ(animation.GetParameters().playbackSpeed, c.speed) << c.json;
    EXPECT_EQ(animation.GetModel().vertices.size(), c.vertices) << c.json;
    // Saves and reloads through real JSON text, so values that don't survive being written out
    // would show up.
    Json::Value saved;
    animation.SaveJson(saved);
    FixedAnimation again;
    again.Load(ParseJson(CompactJson(saved)));
    EXPECT_EQ(again.GetName(), animation.GetName());
    EXPECT_EQ(again.GetModel(), animation.GetModel());
    EXPECT_EQ(again.GetParameters().playbackSpeed, animation.GetParameters().playbackSpeed);
  }
  // Model data is read strictly, unlike the parameters: a coordinate given as text throws instead
  // of taking a default.
  FixedAnimation wrong;
  EXPECT_ANY_THROW(wrong.Load(ParseJson(R"({"model":{"vertices":[{"x":"far"}]}})")));
}

TEST(Animation, TheDeflectionFactorScalesTheLargestAmplitudeToThePercentOfTheRadius) {
  // The factor is radius × percent / largest amplitude. In the worked case that is 0.8 × 0.5 / 4 =
  // 0.1, and without vertices 1 × 0.5 / 4 = 0.125. If no finite amplitude above zero is left, the
  // factor is 0, which avoids a division by zero. One bad vertex or amplitude must not spoil the
  // rest.
  struct Case {
    const char* name;
    std::vector<MeshVertex> vertices;
    std::map<int, double> amplitudes;
    double factor;
  } cases[] = {
      {"worked case", {{"a", -0.8, 0, 0}, {"b", 0.8, 0, 0}}, {{1, 2.0}, {2, 4.0}}, 0.1},
      {"all amplitudes 0", {{"a", -0.8, 0, 0}, {"b", 0.8, 0, 0}}, {{1, 0.0}, {2, 0.0}}, 0.0},
      {"no vertices: radius 1", {}, {{1, 2.0}, {2, 4.0}}, 0.125},
      {"one vertex: radius 1", {{"a", 5, 5, 5}}, {{1, 2.0}, {2, 5.0}}, 0.1},
      {"non-finite vertices skipped", {{"a", -0.8, 0, 0}, {"b", 0.8, 0, 0}, {"c", kNaN, 0, 0}, {"d", kInf, 1, 1}},
       {{1, 2.0}, {2, 4.0}}, 0.1},
      {"non-finite amplitude skipped", {{"a", -0.8, 0, 0}, {"b", 0.8, 0, 0}}, {{1, kInf}, {2, 4.0}}, 0.1},
      {"only non-finite amplitudes", {{"a", -0.8, 0, 0}, {"b", 0.8, 0, 0}}, {{1, kNaN}, {2, kInf}}, 0.0},
  };
  for (const Case& c : cases) {
    FixedAnimation animation;
    animation.SetModel(L"m", ModelWith(c.vertices, {1, 2}), AnimationParameters());
    animation.amplitudes = c.amplitudes;
    const double factor = animation.GetDeflectionFactor();
    EXPECT_TRUE(std::isfinite(factor)) << c.name;
    EXPECT_NEAR(factor, c.factor, 1e-15) << c.name;
  }
}

TEST(Animation, StepsKeepScaleAndSpeedInTheirRanges) {
  // A scale step is a tenth of the current value but at least 1: 45 goes down by 4.5, while 5 goes
  // down by 1 to 4. Results stay between 0 and 1000, so 950 + 95 stops at 1000.
  struct Case {
    const char* name;
    // A pointer to the step method lets one loop drive both directions.
    void (Animation::*step)();
    double from;
    double to;
  } scale[] = {
      {"scale down from 50", &Animation::DecreaseVibrationScale, 50.0, 45.0},
      {"scale down from 45", &Animation::DecreaseVibrationScale, 45.0, 40.5},
      {"scale up from 50", &Animation::IncreaseVibrationScale, 50.0, 55.0},
      {"scale up from 55", &Animation::IncreaseVibrationScale, 55.0, 60.5},
      {"scale down from 5", &Animation::DecreaseVibrationScale, 5.0, 4.0},
      {"scale down from 1", &Animation::DecreaseVibrationScale, 1.0, 0.0},
      {"scale down from 0.5", &Animation::DecreaseVibrationScale, 0.5, 0.0},
      {"scale up from 950", &Animation::IncreaseVibrationScale, 950.0, 1000.0},
  };
  for (const Case& c : scale) {
    FixedAnimation animation;
    animation.SetParameters(L"", {c.from, 10.0});
    (animation.*c.step)();
    EXPECT_DOUBLE_EQ(animation.GetParameters().vibrationScale, c.to) << c.name;
  }
  // Speed steps work on the size and keep the sign: from -10, "up" gives -11 and "down" gives -9.
  // The smallest step is 0.001, which lets the speed leave 0 again and takes 0.0005 down to
  // exactly 0.
  const Case speed[] = {
      {"speed up from 995", &Animation::IncreaseSpeed, 995.0, 1000.0},
      {"speed down from 0.0005", &Animation::DecreaseSpeed, 0.0005, 0.0},
      {"speed down from -10", &Animation::DecreaseSpeed, -10.0, -9.0},
      {"speed up from -10", &Animation::IncreaseSpeed, -10.0, -11.0},
      {"speed up from 0", &Animation::IncreaseSpeed, 0.0, 0.001},
      {"speed down from 10", &Animation::DecreaseSpeed, 10.0, 9.0},
  };
  for (const Case& c : speed) {
    FixedAnimation animation;
    animation.SetParameters(L"", {50.0, c.from});
    (animation.*c.step)();
    EXPECT_DOUBLE_EQ(animation.GetParameters().playbackSpeed, c.to) << c.name;
  }
}

TEST(Animation, TheViewIsToldOfANewModelAndRefittedOnlyWhenTheScaleChanges) {
  std::vector<std::string> calls;
  RecordingView view(calls);
  FixedAnimation animation;
  animation.calls = &calls;
  // Attached before the model is set, so the full sequence is recorded: the timer stops before the
  // data is cleared, and the view is reset and fitted after the new model has loaded.
  animation.SetWindow(&view);
  animation.SetModel(L"m", MeshModel(), {50.0, 10.0});
  EXPECT_EQ(calls, (std::vector<std::string>{"stop", "clear", "loaded", "reset", "fit"}));
  calls.clear();
  // The speed changes from 10 to 20 but the scale stays at 50, so the picture has the same size
  // and the view is left alone.
  animation.SetParameters(L"m", {50.0, 20.0});
  EXPECT_TRUE(calls.empty());
  animation.SetParameters(L"m", {60.0, 20.0});
  EXPECT_EQ(calls, (std::vector<std::string>{"fit"}));
  calls.clear();
  animation.Clear();
  EXPECT_EQ(calls, (std::vector<std::string>{"stop", "clear"}));
  // After detaching, even a scale change from 60 to 70 must not reach the old view.
  animation.SetWindow(nullptr);
  calls.clear();
  animation.SetParameters(L"m", {70.0, 20.0});
  EXPECT_TRUE(calls.empty());
}

TEST(WavAnimation, SamplesTheWaveformAtTheTimeWrappedIntoTheRecord) {
  const std::vector<double> samples = {10, 11, 12, 13, 14, 15, 16, 17};
  const int n = static_cast<int>(samples.size());
  auto buffer = TimeBuffer(7, samples);
  const double dt = buffer->GetAbscissaStep();
  ASSERT_GT(dt, 0.0);
  WavAnimation animation;
  animation.AssignWaveform(3, AsTime(buffer));
  // The time is rounded to a sample number first and wrapped afterwards, with halves going away
  // from zero: -0.5 becomes -1 and then sample 7 of 8. Wrapping first would give 7.5, then 8, and
  // so sample 0. The last two times lie far beyond a 32-bit sample number, and both are multiples
  // of 8.
  struct Case {
    double time;
    int sample;
  } cases[] = {{0.0, 0},          {0.5 * dt, 1},      {-0.5 * dt, n - 1}, {-dt, n - 1},     {n * dt, 0},
               {2.4 * dt, 2},     {2.6 * dt, 3},      {-3.0 * n * dt, 0}, {1e15 * dt, 0},   {-1e18 * dt, 0}};
  for (const Case& c : cases) {
    // A copy is passed because the call writes back the time of the sample it chose, always within
    // the record.
    double time = c.time;
    EXPECT_EQ(animation.GetValueAt(3, time), samples[c.sample]) << c.time / dt;
    EXPECT_NEAR(time, c.sample * dt, 1e-12 * dt) << c.time / dt;
  }
  // A time that isn't finite has no sample, so the value is 0 and the time stays untouched. NaN
  // isn't equal to itself, hence the separate test for it.
  for (double bad : {kNaN, kInf, -kInf}) {
    double time = bad;
    EXPECT_EQ(animation.GetValueAt(3, time), 0.0);
    EXPECT_TRUE(std::isnan(bad) ? std::isnan(time) : time == bad);
  }
  // The amplitude is the largest sample, 17, and not half the distance between smallest and
  // largest, which would be 3.5.
  EXPECT_EQ(animation.GetAmplitude(3), 17.0);
}

TEST(WavAnimation, DirectionsWithoutAPlayableRecordGiveZeroAndKeepTheTime) {
  auto empty = TimeBuffer(8, {});
  auto cleared = TimeBuffer(9, {1, 2, 3});
  cleared->Reset();
  // These two checks secure the case itself: after a reset the count is still above zero while the
  // data is gone, so looking at the count alone would not be enough to refuse playback.
  ASSERT_GT(cleared->GetValueCount(), 0);
  ASSERT_FALSE(cleared->HasData());
  WavAnimation animation;
  animation.AssignWaveform(1, nullptr);
  animation.AssignWaveform(2, AsTime(empty));
  animation.AssignWaveform(4, AsTime(cleared));
  // The four directions cover a null buffer, one never filled, one reset, and a direction that was
  // never assigned.
  for (int direction : {1, 2, 4, 5}) {
    double time = 0.123;
    EXPECT_EQ(animation.GetValueAt(direction, time), 0.0) << direction;
    EXPECT_EQ(time, 0.123) << direction;
    EXPECT_EQ(animation.GetAmplitude(direction), 0.0) << direction;
  }
}

TEST(WavAnimation, BindsDirectionsByBufferIdAndKeepsIdsWithoutABuffer) {
  // Left out of the first set, so direction 3 starts with a known id but no buffer and gets one in
  // the second step.
  auto seven = TimeBuffer(7, {1, 2, 3, 4});
  auto other = TimeBuffer(8, {5, 6, 7, 8});
  auto later = TimeBuffer(8, {9, 9, 9, 9});
  ProjectItem statItem;
  statItem.MakeMeasurement();
  statItem.id = 9;
  // A measurement with its default type, so its id matches a link in the document but its buffer
  // can't be played as a waveform.
  auto notTime = m7100::CreateDataBufferForItem(&statItem, nullptr);
  ASSERT_NE(notTime, nullptr);
  // Ids may be numbers or numeric text, as "12" and "7" show. Direction 5 appears twice, and its
  // second link replaces the first.
  const Json::Value document = ParseJson(R"({"model name":"Fan","model":{},"parameters":{},
      "dirs to buffers":[{"dir id":"12","buf id":8},{"dir id":3,"buf id":7},{"dir id":4,"buf id":9},
                         {"dir id":5,"buf id":"7"},{"dir id":5,"buf id":8}]})");
  WavAnimation animation;
  animation.LoadProjectWaveforms(document, {other.get(), notTime.get(), later.get()});
  EXPECT_EQ(animation.GetName(), L"Fan");
  EXPECT_EQ(animation.GetWaveforms().at(12), AsTime(later)) << "the later of two equal ids";
  EXPECT_EQ(animation.GetWaveforms().at(3), nullptr) << "no buffer of id 7 in the set";
  EXPECT_EQ(animation.GetWaveforms().at(4), nullptr) << "id 9 is no time waveform";
  EXPECT_EQ(animation.GetWaveforms().at(5), AsTime(later)) << "the later element for a direction";
  EXPECT_EQ(animation.GetBufferIds(), (std::map<std::uint32_t, int>{{3, 7}, {4, 9}, {5, 8}, {12, 8}}));

  // Rebinds from the remembered ids without reading the document again: direction 3 finds id 7,
  // and direction 12 loses its buffer because id 8 isn't in this set.
  animation.BuildWaveformMap({seven.get()});
  EXPECT_EQ(animation.GetWaveforms().at(3), AsTime(seven));
  EXPECT_EQ(animation.GetWaveforms().at(12), nullptr);
  double time = 0.0;
  EXPECT_EQ(animation.GetValueAt(3, time), 1.0);
  EXPECT_EQ(animation.GetBufferIds().size(), 4u) << "ids without a buffer are kept for a later set";

  Json::Value saved;
  animation.SaveAnimationFile(saved);
  WavAnimation again;
  again.LoadProjectWaveforms(ParseJson(CompactJson(saved)), {seven.get()});
  EXPECT_EQ(again.GetBufferIds(), animation.GetBufferIds());
  EXPECT_EQ(again.GetWaveforms(), animation.GetWaveforms());
  // Links are saved in order of direction, so 3 comes first, and ids are written as numbers even
  // if they were read as text.
  EXPECT_EQ(CompactJson(saved["dirs to buffers"][0]), R"({"buf id":7,"dir id":3})");
}

// A member of the wrong type anywhere in the document (damaged or hand-edited) loads
// nothing: no exception reaches the page, and no binding or model of the document stays.
TEST(WavAnimation, ADamagedDocumentLoadsNothingAndSaysWhy) {
  auto seven = TimeBuffer(7, {1, 2, 3, 4});
  // Two documents have ids far outside the integer range, one has text in place of the model, and
  // one has a list in place of the name. Each also contains parts that are valid on their own,
  // which must not be kept either.
  const char* const kDamaged[] = {
      R"({"model name":"Fan","model":{},"dirs to buffers":[{"dir id":1e30,"buf id":7}]})",
      R"({"model name":"Fan","model":{},"dirs to buffers":[{"dir id":3,"buf id":-1e30}]})",
      R"({"model name":"Fan","model":"a","dirs to buffers":[{"dir id":3,"buf id":7}]})",
      R"({"model name":["Fan"],"model":{},"dirs to buffers":[{"dir id":3,"buf id":7}]})",
  };
  for (const char* text : kDamaged) {
    SCOPED_TRACE(text);
    WavAnimation animation;
    // A good document is loaded first, so the empty state checked below has to come from the
    // failed load clearing it.
    animation.LoadProjectWaveforms(
        ParseJson(R"({"model name":"Old","model":{},"dirs to buffers":[{"dir id":9,"buf id":7}]})"), {seven.get()});
    ASSERT_EQ(animation.GetBufferIds().size(), 1u);
    std::string why;
    // Starts as true, so the false expected below can only come from the call.
    bool loaded = true;
    EXPECT_NO_THROW(loaded = animation.LoadProjectWaveforms(ParseJson(text), {seven.get()}, &why));
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(animation.GetWaveforms().empty());
    EXPECT_TRUE(animation.GetBufferIds().empty());
    EXPECT_EQ(animation.GetName(), L"");
    EXPECT_TRUE(animation.GetModel().vertices.empty());
  }
  // A negative direction id binds; its document saves as it was read and loads again.
  WavAnimation negative;
  ASSERT_TRUE(negative.LoadProjectWaveforms(
      ParseJson(R"({"model name":"Fan","model":{},"dirs to buffers":[{"dir id":-1,"buf id":7}]})"), {seven.get()}));
  Json::Value saved;
  negative.SaveAnimationFile(saved);
  WavAnimation reloaded;
  EXPECT_TRUE(reloaded.LoadProjectWaveforms(ParseJson(CompactJson(saved)), {seven.get()}));
  EXPECT_EQ(reloaded.GetBufferIds(), negative.GetBufferIds());
  WavAnimation sound;
  EXPECT_TRUE(sound.LoadProjectWaveforms(
      ParseJson(R"({"model name":"Fan","model":{},"dirs to buffers":[{"dir id":3,"buf id":7}]})"), {seven.get()}));
  EXPECT_EQ(sound.GetWaveforms().at(3), AsTime(seven));
}

TEST(WavAnimation, MatchesAChannelMapOnlyWhenEveryDirectionPlaysThatChannel) {
  auto first = TimeBuffer(1, {1, 2}, 0);
  auto second = TimeBuffer(2, {1, 2}, 3);
  WavAnimation animation;
  // With no directions on either side there is nothing that differs, so the maps match.
  EXPECT_TRUE(animation.MatchesChannelMap({}));
  animation.AssignWaveform(10, AsTime(first));
  animation.AssignWaveform(11, AsTime(second));
  // Comparing the low byte makes 256 equal to 0 and 3 + 512 = 515 equal to 3. The number of
  // directions must agree as well, so a map that is merely a part of the other doesn't match.
  struct Case {
    const char* name;
    std::map<std::uint32_t, int> channels;
    bool matches;
  } cases[] = {
      {"equal", {{10, 0}, {11, 3}}, true},
      {"only the low byte counts", {{10, 256}, {11, 3 + 512}}, true},
      {"one fewer", {{10, 0}}, false},
      {"one more", {{10, 0}, {11, 3}, {12, 1}}, false},
      {"other channel", {{10, 0}, {11, 2}}, false},
      {"other direction", {{10, 0}, {13, 3}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(animation.MatchesChannelMap(c.channels), c.matches) << c.name;
  // The direction stays in the map with a null buffer, so both sides still have two entries, but
  // there is no channel left to compare.
  animation.AssignWaveform(11, nullptr);
  EXPECT_FALSE(animation.MatchesChannelMap({{10, 0}, {11, 3}})) << "a direction without a buffer";
}
