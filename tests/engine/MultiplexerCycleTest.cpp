/*
 * Checks in tables how MultiplexerCycle chooses the next position, which modules start at an
 * address, and whether a speed check is needed there. Each cycle is built from a list of positions
 * and a list of modules, the latter given as address, mode and done flag. The caller holds the
 * current index and passes it in by reference; NextPosition moves it and reports whether the list
 * has wrapped. In plain operation done modules are passed over, while one module in a continuous
 * mode makes the whole cycle ignore the done flags.
 */
#include "engine/MultiplexerCycle.h"

#include <gtest/gtest.h>

namespace {

// Both index fields count within positions and are not multiplexer addresses: with positions 1, 2,
// 3, index 2 means address 3.
struct NextCase {
  const char* name;
  std::vector<int> positions;
  std::vector<CycleModul> modules;
  bool lowBinary;
  int index;
  bool result;
  int nextIndex;
  bool cycleCompleted;
};

TEST(MultiplexerCycle, NextPositionFollowsTheModulesModesAndDoneFlags) {
  // Starting at 7 with three positions, address 1 is done and address 2 has no module, so index 2
  // is chosen. If nothing is left, a valid index stays where it was, while 7 or -3 on two finished
  // positions ends at 1.
  const NextCase cases[] = {
      {"plain: the next unfinished position", {1, 2, 3}, {{1, 0, false}, {2, 0, true}, {3, 0, false}}, false, 0,
       true, 2, false},
      {"plain: wraps to an unfinished first position", {1, 2}, {{1, 0, false}, {2, 0, true}, {2, 0, false}}, false,
       1, true, 0, true},
      {"plain: a done position is skipped on the wrap", {1, 2, 3}, {{1, 0, true}, {2, 0, false}, {3, 0, true}},
       false, 2, true, 1, true},
      {"plain: nothing else left stops", {1, 2}, {{1, 0, true}, {2, 0, true}}, false, 0, false, 0, true},
      {"plain: only the current position left stops too", {1, 2}, {{1, 0, false}, {2, 0, true}}, false, 0, false,
       0, true},
      {"continuous mode: round robin over done modules", {1, 2}, {{1, 3, true}, {2, 0, true}}, false, 0, true, 1,
       false},
      {"continuous mode: the wrap completes a cycle", {1, 2}, {{1, 0, true}, {2, 4, true}}, false, 1, true, 0, true},
      {"binary input only: round robin", {0, 5}, {}, true, 1, true, 0, true},
      {"plain: an index past the list finds the first unfinished", {1, 2, 3}, {{1, 0, true}, {3, 0, false}},
       false, 7, true, 2, true},
      {"plain: an index past a finished list stops after one turn", {1, 2}, {{1, 0, true}, {2, 0, true}}, false, 7,
       false, 1, true},
      {"plain: a negative index stops after one turn", {1, 2}, {{1, 0, true}, {2, 0, true}}, false, -3, false, 1,
       true},
      {"no positions: nothing to measure", {}, {{1, 0, false}}, false, 0, false, 0, true},
  };
  for (const NextCase& c : cases) {
    const MultiplexerCycle cycle(c.positions, c.modules, c.lowBinary);
    int index = c.index;
    // Starts as the opposite of the expected value, so a call that fails to set it is noticed.
    bool completed = !c.cycleCompleted;
    EXPECT_EQ(cycle.NextPosition(index, completed), c.result) << c.name;
    EXPECT_EQ(index, c.nextIndex) << c.name;
    EXPECT_EQ(completed, c.cycleCompleted) << c.name;
  }
}

// The started entries are indices into modules, not addresses. The speed check depends on the
// whole cycle, not on the address of the row.
struct StartCase {
  const char* name;
  std::vector<int> positions;
  std::vector<CycleModul> modules;
  int address;
  std::vector<std::size_t> started;
  bool speedCheck;
};

TEST(MultiplexerCycle, ModulesStartedAtAPositionAndTheirSpeedCheck) {
  // The speed check needs two positions with work. In the third row module 0 is done, but module 2
  // still keeps address 1 busy beside address 2, so it is on; in the fourth only address 2 is left
  // and it is off.
  const StartCase cases[] = {
      {"one board, no multiplexer", {0}, {{0, 0, false}}, 0, {0}, false},
      {"three boards at two addresses", {1, 2}, {{1, 0, false}, {2, 0, false}, {1, 0, false}}, 1, {0, 2}, true},
      {"a finished module is not started again", {1, 2}, {{1, 0, true}, {2, 0, false}, {1, 0, false}}, 1, {2},
       true},
      {"one position with work: no speed check", {1, 2}, {{1, 0, true}, {2, 0, false}}, 2, {1}, false},
      {"continuous: every module, speed check with two positions", {1, 2}, {{1, 7, true}, {2, 0, true}}, 1, {0},
       true},
      {"continuous at one position: no speed check", {1}, {{1, 7, false}}, 1, {0}, false},
  };
  for (const StartCase& c : cases) {
    const MultiplexerCycle cycle(c.positions, c.modules, false);
    EXPECT_EQ(cycle.ModulesToStart(c.address), c.started) << c.name;
    EXPECT_EQ(cycle.SpeedCheckAtPosition(), c.speedCheck) << c.name;
  }
}

TEST(MultiplexerCycle, AddressesAndAutoRestart) {
  const std::vector<int> none;
  const std::vector<int> two{3, 9};
  const std::vector<CycleModul> modules{{3, 0, false}};
  // Without any positions, index 0 still gives a usable address, 0, and the board may restart by
  // itself. With two positions it may not.
  EXPECT_EQ(MultiplexerCycle(none, modules, false).AddressAt(0), 0);
  EXPECT_TRUE(MultiplexerCycle(none, modules, false).AutoRestart());
  EXPECT_EQ(MultiplexerCycle(two, modules, false).AddressAt(1), 9);
  EXPECT_FALSE(MultiplexerCycle(two, modules, false).AutoRestart());
}

}  // namespace
