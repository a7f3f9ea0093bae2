/*
 * Checks how a conversion over several names counts its progress and stops on an error or a
 * cancel, with fakes that touch no files. FakeCreator makes a FakeConverter for each name and
 * keeps it, so a test can change its result or its advance after the Conversion is built and
 * before Run. The converters write to one log and report to one listener, from which the tests
 * read the order and the counts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/fs/LongProcessListener.h"
#include "projects/Conversion.h"

namespace {

using m7100::Converter;
using m7100::ILongProcessListener;

// Counts the reports, so a test can tell a silent change of the numbers from a reported one.
class CountingListener : public ILongProcessListener {
 public:
  void OnProgress() override { ++reports; }
  int reports = 0;
};

// Advances the shared listener by a set amount in steps, may fail or ask for a cancel,
// and records that it ran.
class FakeConverter : public Converter {
 public:
  FakeConverter(const std::wstring& source, const std::wstring& target, ILongProcessListener* listener,
                std::vector<std::wstring>& log)
      : Converter(source, target, listener), log_(log) {}

  std::uint64_t GetWorkSize() override { return workSize; }
  // Logs first, so a failing converter still counts as run. The advance comes before the cancel
  // and so stays in the count; both are left out when there is no listener.
  int Run() override {
    log_.push_back(source_ + L">" + target_);
    if (listener_) listener_->Advance(advance);
    if (cancelDuring && listener_) listener_->cancel = true;
    return result;
  }

  std::uint64_t workSize = 100;
  std::uint64_t advance = 60;  // deliberately not the work size
  int result = 0;
  bool cancelDuring = false;

 private:
  // Refers to the creator's log, so the creator must outlive the running converters.
  std::vector<std::wstring>& log_;
};

class FakeCreator : public m7100::ConverterCreator {
 public:
  std::shared_ptr<Converter> Create(const std::wstring& source, const std::wstring& target,
                                    ILongProcessListener* listener) override {
    auto converter = std::make_shared<FakeConverter>(source, target, listener, log);
    made.push_back(converter);
    return converter;
  }
  std::vector<std::wstring> log;
  // Keeps the concrete type, through which the tests reach result, advance and cancelDuring.
  std::vector<std::shared_ptr<FakeConverter>> made;
};

TEST(ListenerTest, OperationsKeepTheirContract) {
  CountingListener listener;
  // The fields start with stray values, so that a reset Init left out would show.
  listener.cancel = true;
  listener.done = 7;
  listener.currentItem = 3;
  listener.Init(500);
  EXPECT_EQ(listener.total, 500u);
  EXPECT_EQ(listener.done, 0u);
  EXPECT_EQ(listener.currentItem, 0u);
  EXPECT_FALSE(listener.cancel) << "Init clears a cancel left over from an earlier run";
  EXPECT_EQ(listener.reports, 0) << "Init does not report";

  listener.Advance(40);
  EXPECT_EQ(listener.done, 40u);
  EXPECT_EQ(listener.reports, 1);
  listener.SetDone(40);
  EXPECT_EQ(listener.reports, 1) << "SetDone with the current value reports nothing";
  listener.SetDone(90);
  EXPECT_EQ(listener.done, 90u);
  EXPECT_EQ(listener.reports, 2);
  listener.AddTotal(25);
  EXPECT_EQ(listener.total, 525u);
  EXPECT_EQ(listener.reports, 2) << "AddTotal does not report";
}

struct ConversionFixture : ::testing::Test {
  std::shared_ptr<FakeCreator> creator = std::make_shared<FakeCreator>();
  CountingListener listener;
};

TEST_F(ConversionFixture, MakesOneConverterPerNameWithJoinedPaths) {
  m7100::Conversion conversion(L"/old", L"/new", {L"a", L"b"}, creator, &listener);
  // The converters exist before Run, which lets other tests adjust them first.
  ASSERT_EQ(conversion.GetConverters().size(), 2u);
  EXPECT_EQ(conversion.Run(), 0);
  EXPECT_EQ(creator->log, (std::vector<std::wstring>{L"/old/a>/new/a", L"/old/b>/new/b"}));
  EXPECT_EQ(listener.total, 200u);
  // Each converter advances 60 of its 100, so done goes 60, 100, 160, 200: Conversion sets it to
  // the running target after each one.
  EXPECT_EQ(listener.done, 200u) << "each converter's target set exactly, whatever it advanced";
}

TEST_F(ConversionFixture, EmptyListLeavesTheCountsAlone) {
  // Init would reset done to 0, so the kept 11 and 33 show that an empty list does not call it.
  listener.done = 11;
  listener.total = 33;
  m7100::Conversion conversion(L"/old", L"/new", {}, creator, &listener);
  EXPECT_EQ(conversion.Run(), 0);
  EXPECT_EQ(listener.done, 11u);
  EXPECT_EQ(listener.total, 33u);
}

TEST_F(ConversionFixture, SecondOfThreeFailingStopsWithItsCode) {
  m7100::Conversion conversion(L"/old", L"/new", {L"a", L"b", L"c"}, creator, &listener);
  creator->made[1]->result = 22;
  creator->made[1]->advance = 15;
  EXPECT_EQ(conversion.Run(), 22);
  EXPECT_EQ(creator->log.size(), 2u) << "the third never runs";
  EXPECT_EQ(listener.total, 300u);
  // The failing converter's 15 is not raised to its full 100, while the total still covers all
  // three.
  EXPECT_EQ(listener.done, 100u + 15u) << "the first's work size plus what the second advanced";
}

TEST_F(ConversionFixture, CancelDuringTheFirstEndsAfterIt) {
  m7100::Conversion conversion(L"/old", L"/new", {L"a", L"b"}, creator, &listener);
  creator->made[0]->cancelDuring = true;
  // A cancel is no error: the result is 0, and only the listener's cancel tells it from a full
  // run.
  EXPECT_EQ(conversion.Run(), 0);
  EXPECT_EQ(creator->log.size(), 1u);
  EXPECT_EQ(listener.done, 60u) << "done is not advanced to the cancelled converter's target";
}

TEST_F(ConversionFixture, RunsWithoutAListener) {
  m7100::Conversion conversion(L"/old", L"/new", {L"a", L"b"}, creator, nullptr);
  // A failure in the second converter shows that the order and the error code do not depend on a
  // listener.
  creator->made[1]->result = 5;
  EXPECT_EQ(conversion.Run(), 5);
  EXPECT_EQ(creator->log.size(), 2u);
}

}  // namespace
