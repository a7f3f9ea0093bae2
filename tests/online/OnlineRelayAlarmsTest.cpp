// Relay alarms of an output board: zones of the thresholds, the combination of alarms,
// delays and latch, against a board played on a pseudo-terminal.

#include "online/OnlineRelayAlarms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "common/SerialPeer.h"
#include "datamodel/measdef/MeasDef.h"
#include "core/values/ValueFunctions.h"
#include "files/ProjectItem.h"
#include "online/OnlineRelayAlarm.h"
#include "online/OnlineValueBuffers.h"
#include "online/SerialComClient.h"
#include "platform/base/Clock.h"

namespace {

using online_test::Assign;
using online_test::Thresholds;
constexpr double kUnset = online_test::kUnsetThreshold;

ExtensionEntry Relay(std::uint32_t index, int onDelay = 0, int offDelay = 0, bool latch = false, std::uint32_t mode = 1,
                     std::uint32_t normalState = 1) {
  ExtensionEntry e;
  e.relay = index;
  e.onDelay = onDelay;
  e.offDelay = offDelay;
  e.latch = latch ? 1 : 0;
  e.mode = mode;
  e.normalState = normalState;
  return e;
}

// A one-value measurement whose item carries the relay setup.
struct Measured : online_test::ValueBuffer {
  Measured(const AlarmThresholds& thresholds, std::vector<RelayAssignment> relays)
      : ValueBuffer(77, &thresholds, std::move(relays)) {}
};

TEST(OnlineRelayZones, FirstMatchingZoneDecidesAndThresholdsIncludeTheirValue) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    AlarmThresholds t;
    double value;
    int zone;
  } cases[] = {
      {Thresholds(kUnset, 7.1, kUnset, kUnset), 7.1, 2},
      {Thresholds(kUnset, 7.1, kUnset, kUnset), 7.0999, 0},
      {Thresholds(kUnset, 7.1, kUnset, 11.0), 12.0, 4},
      {Thresholds(kUnset, 7.1, kUnset, 11.0), 11.0, 4},
      {Thresholds(kUnset, 7.1, kUnset, 11.0), 10.0, 2},
      {Thresholds(2.0, kUnset, 1.0, kUnset), 1.0, 3},
      {Thresholds(2.0, kUnset, 1.0, kUnset), 1.5, 1},
      {Thresholds(2.0, 7.1, 1.0, 11.0), 5.0, 0},
      {Thresholds(nan, nan, inf, -inf), 0.0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(OnlineRelayAlarm::Zone(c.value, c.t), c.zone) << c.value;
}

// An on-line pair with the no-value mark in either half (an amplitude or a phase that was not measured) holds no
// complex value: it decides nothing, where its magnitude would stand in the highest zone.
TEST(OnlineRelayAlarmCommonValue, APairWithTheNoValueMarkDecidesNothing) {
  const AlarmThresholds thresholds = Thresholds(kUnset, 7.0, kUnset, kUnset);
  const RelayAssignment assignment = Assign(8, {0, 0, 1, 0, 0});
  const double none = m7100::UndefinedValue();
  struct Case {
    double re, im;
    OnlineRelayAlarm::Result result;
  } cases[] = {
      {9.0, 0.0, OnlineRelayAlarm::kActive},    {3.0, 4.0, OnlineRelayAlarm::kInactive},
      {none, none, OnlineRelayAlarm::kNoValue}, {none, 0.0, OnlineRelayAlarm::kNoValue},
      {0.0, none, OnlineRelayAlarm::kNoValue},
  };
  Measured m(thresholds, {assignment});
  OnlineRelayAlarmCommon alarm(*m.buffer, thresholds, assignment);
  for (const Case& c : cases) {
    m.Set(0.0);
    m.buffer->GetOnlineValues()[0] = {c.re, c.im};
    EXPECT_EQ(alarm.evaluate(), c.result) << c.re << " " << c.im;
  }
}

TEST(OnlineRelayAlarmsSetup, AlarmsComeOnlyFromKnownRelaysWithZonesAndSetThresholds) {
  OnlineRelayAlarms list;
  EXPECT_TRUE(list.addRelays(Relay(1)));
  EXPECT_TRUE(list.addRelays(Relay(2)));
  EXPECT_TRUE(list.addRelays(Relay(3)));
  EXPECT_FALSE(list.addRelays(Relay(3)));
  // Relay 1 gets an alarm; relay 9 is unknown; relay 2's zones are all off.
  Measured named(Thresholds(kUnset, 5.0, kUnset, kUnset),
                 {Assign(1, {0, 0, 1, 0, 0}), Assign(9, {0, 0, 1, 0, 0}), Assign(2, {0, 0, 0, 0, 0})});
  EXPECT_TRUE(list.addBuffer(named.buffer.get()));
  // No threshold set: no alarm at all, also not for relay 3.
  Measured unset(Thresholds(kUnset, std::nan(""), kUnset, std::numeric_limits<double>::infinity()),
                 {Assign(3, {1, 1, 1, 1, 1})});
  EXPECT_TRUE(list.addBuffer(unset.buffer.get()));
  EXPECT_TRUE(list.addBuffer(nullptr));
  ASSERT_EQ(list.relays().size(), 3u);
  EXPECT_EQ(list.findRelay(1)->alarms().size(), 1u);
  list.removeRelaysWithoutAlarms();
  ASSERT_EQ(list.relays().size(), 1u);
  EXPECT_EQ(list.relays()[0]->index(), 1);
  EXPECT_EQ(list.relays()[0]->command(), "REL:01,0;");
}

// Steps relays against a board that answers "ACK;" unless told otherwise.
class OnlineRelayStep : public pm::test::SerialFixture {
 protected:
  void SetUp() override {
    SerialFixture::SetUp();
    peer_ = &AddPeer(11);
    SerialComSettings settings;
    settings.port = 11;
    client_.SetPort(L"M5200_ONLINE_BOARD", settings);
    ASSERT_TRUE(client_.ReservePort(false, true, false));
  }
  // One board cycle (a second and the exchange time); the commands it sent.
  std::vector<std::string> Cycle(OnlineRelay& relay) {
    const std::size_t before = peer_->Commands().size();
    relay.step(client_, slot_);
    clock_.AdvanceMs(1001);
    const std::vector<std::string> all = peer_->Commands();
    return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
  }

  pm::ManualClock clock_;
  pm::ClockScope scope_{clock_};
  pm::test::SerialPeer* peer_ = nullptr;
  // The client goes before the fixture's registry, which owns the port the client points to.
  void TearDown() override {
    clientHolder_.reset();
    SerialFixture::TearDown();
  }

  std::optional<SerialComClient> clientHolder_{std::in_place};
  SerialComClient& client_ = *clientHolder_;
  OnlineRelayStatus slot_;
};

TEST_F(OnlineRelayStep, OnDelayLetsShortAlarmsPassAndSetsTheRelayOnceItRanOut) {
  using Commands = std::vector<std::string>;
  for (int alarmSeconds : {4, 6}) {
    OnlineRelayAlarms list;
    list.addRelays(Relay(5, 5));
    Measured m(Thresholds(kUnset, 7.0, kUnset, kUnset), {Assign(5, {0, 0, 1, 0, 0})});
    list.addBuffer(m.buffer.get());
    OnlineRelay& relay = *list.findRelay(5);
    m.Set(1.0);
    EXPECT_EQ(Cycle(relay), Commands{"REL:05,0;"});  // the resting state goes out first
    m.Set(8.0);
    std::vector<std::string> sent;
    for (int s = 0; s < alarmSeconds; ++s) {
      const Commands now = Cycle(relay);
      sent.insert(sent.end(), now.begin(), now.end());
      if (s == 5) {
        EXPECT_EQ(now, Commands{"REL:05,1;"});
      }
    }
    if (alarmSeconds == 4) {
      EXPECT_TRUE(sent.empty());
    }
    if (alarmSeconds == 6) {
      EXPECT_EQ(sent, Commands{"REL:05,1;"});
    }
    EXPECT_EQ(relay.outputState(), alarmSeconds == 6 ? OnlineRelay::kSet : OnlineRelay::kReleased);
    EXPECT_EQ(slot_.state, relay.outputState());
    EXPECT_EQ(slot_.status, 1);
  }
}

TEST_F(OnlineRelayStep, LatchedRelayHoldsUntilTheStatesAreResetAndOffDelayHoldsItsTime) {
  using Commands = std::vector<std::string>;
  struct Case {
    bool latch;
    int onDelay;
    int offDelay;
    Commands afterEnd[3];  // three cycles after the alarm ended
  } cases[] = {
      {true, 0, 0, {{}, {}, {}}},
      {false, 0, 0, {{"REL:06,0;"}, {}, {}}},
      {false, 0, 2, {{}, {}, {"REL:06,0;"}}},
      {false, -5, -5, {{"REL:06,0;"}, {}, {}}},  // negative delays act as none
  };
  for (const Case& c : cases) {
    OnlineRelayAlarms list;
    list.addRelays(Relay(6, c.onDelay, c.offDelay, c.latch));
    Measured m(Thresholds(kUnset, 7.0, kUnset, kUnset), {Assign(6, {0, 0, 1, 0, 0})});
    list.addBuffer(m.buffer.get());
    OnlineRelay& relay = *list.findRelay(6);
    m.Set(9.0);
    EXPECT_EQ(Cycle(relay), Commands{"REL:06,1;"});
    m.Set(1.0);
    for (const Commands& expected : c.afterEnd) EXPECT_EQ(Cycle(relay), expected) << c.latch << c.offDelay;
    if (c.latch) {
      list.resetStates();
      EXPECT_EQ(Cycle(relay), Commands{"REL:06,0;"});
    }
  }
}

TEST_F(OnlineRelayStep, CombineModeAndNormalStateDecideTheOutput) {
  using Commands = std::vector<std::string>;
  struct Case {
    std::uint32_t mode;
    std::uint32_t normalState;
    double first;
    double second;
    const char* command;
  } cases[] = {
      {0, 1, 9.0, 1.0, "REL:07,0;"},  // mode 0: one value out of its zones releases
      {0, 1, 9.0, 9.0, "REL:07,1;"},
      {1, 1, 1.0, 9.0, "REL:07,1;"},  // other modes: one value in its zones raises
      {1, 1, 1.0, 1.0, "REL:07,0;"},
      {1, 2, 1.0, 1.0, "REL:07,1;"},  // normal state 2: held set while all is fine
      {1, 2, 9.0, 1.0, "REL:07,0;"},
  };
  for (const Case& c : cases) {
    OnlineRelayAlarms list;
    list.addRelays(Relay(7, 0, 0, false, c.mode, c.normalState));
    Measured a(Thresholds(kUnset, 7.0, kUnset, kUnset), {Assign(7, {0, 0, 1, 0, 0})});
    Measured b(Thresholds(kUnset, 7.0, kUnset, kUnset), {Assign(7, {0, 0, 1, 0, 0})});
    list.addBuffer(a.buffer.get());
    list.addBuffer(b.buffer.get());
    a.Set(c.first);
    b.Set(c.second);
    EXPECT_EQ(Cycle(*list.findRelay(7)), Commands{c.command}) << c.mode << " " << c.first << " " << c.second;
  }
}

TEST_F(OnlineRelayStep, NoValueChangesNothingAndAnUnacknowledgedCommandIsSentAgain) {
  using Commands = std::vector<std::string>;
  OnlineRelayAlarms list;
  list.addRelays(Relay(8));
  Measured m(Thresholds(kUnset, 7.0, kUnset, kUnset), {Assign(8, {0, 0, 1, 0, 0})});
  list.addBuffer(m.buffer.get());
  OnlineRelay& relay = *list.findRelay(8);
  m.Set(9.0, 0x100);  // a record with a bad status
  EXPECT_EQ(Cycle(relay), Commands{});
  EXPECT_EQ(relay.outputState(), OnlineRelay::kNothingSent);
  // Refused with a final code: the port stays, the state stays, the next step repeats.
  peer_->SetScript([](const std::string&) { return std::string("ERR:4;"); });
  m.Set(9.0);
  EXPECT_EQ(Cycle(relay), Commands{"REL:08,1;"});
  EXPECT_EQ(relay.outputState(), OnlineRelay::kNothingSent);
  EXPECT_EQ(slot_.status, 3);
  EXPECT_EQ(slot_.errorCode, 4);
  peer_->SetScript([](const std::string&) { return std::string("ACK;"); });
  EXPECT_EQ(Cycle(relay), Commands{"REL:08,1;"});
  EXPECT_EQ(relay.outputState(), OnlineRelay::kSet);
  EXPECT_EQ(Cycle(relay), Commands{});
  // Without the port only the status slot follows the client.
  client_.ReturnPort(false);
  m.Set(1.0);
  EXPECT_EQ(Cycle(relay), Commands{});
  EXPECT_EQ(slot_.state, OnlineRelay::kSet);
}

}  // namespace
