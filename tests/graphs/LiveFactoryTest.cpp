// The live graph kinds reach the graph factory through their one registration call.

#include <gtest/gtest.h>

#include <functional>

#include "graphs/live/CGraphBinary.h"
#include "graphs/live/CGraphDensity.h"
#include "graphs/live/CGraphFresp.h"
#include "graphs/live/CGraphOctave.h"
#include "graphs/live/CGraphOrbit.h"
#include "graphs/live/CGraphRecord.h"
#include "graphs/live/LiveGraphMakers.h"
#include "graphs/tiles/CGraphKovan.h"
#include "graphs/tiles/CGraphMca.h"
#include "graphs/window/GraphFactory.h"

namespace {

// Registers the live makers, then has the factory build a graph for each pairing of type code,
// inner type and views flag, 8 x 3 x 2 = 48 in all, and checks the class of each by a cast.
TEST(LiveFactory, EachCodeGivesItsClassWhateverTheInnerType) {
  RegisterLiveGraphMakers();
  struct Case {
    int type;
    // The cast also succeeds for a class derived from the expected one; the pointer is only
    // borrowed from the loop's unique_ptr.
    std::function<bool(CGraph*)> isKind;
  } cases[] = {
      {19, [](CGraph* g) { return dynamic_cast<CGraphOctave*>(g) != nullptr; }},
      {3, [](CGraph* g) { return dynamic_cast<CGraphOrbit*>(g) != nullptr; }},
      {11, [](CGraph* g) { return dynamic_cast<CGraphFresp*>(g) != nullptr; }},
      {34, [](CGraph* g) { return dynamic_cast<CGraphDensity*>(g) != nullptr; }},
      {18, [](CGraph* g) { return dynamic_cast<CGraphBinary*>(g) != nullptr; }},
      {23, [](CGraph* g) { return dynamic_cast<CGraphKovan*>(g) != nullptr; }},
      {32, [](CGraph* g) { return dynamic_cast<CGraphMca*>(g) != nullptr; }},
      {25, [](CGraph* g) { return dynamic_cast<CGraphRecord*>(g) != nullptr; }},
  };
  for (const Case& c : cases) {
    // 19 is also the octave code above, so a factory that chose by inner type would fail here, for
    // instance at 3/19.
    for (int inner : {0, 4, 19}) {
      for (bool views : {false, true}) {
        std::unique_ptr<CGraph> graph = GraphFactory::Create(c.type, inner, views);
        ASSERT_NE(graph, nullptr) << c.type << "/" << inner;
        EXPECT_TRUE(c.isKind(graph.get())) << c.type << "/" << inner;
      }
    }
  }
  // The makers are registered with the factory itself, not with a local object, so they would
  // otherwise outlast this test.
  GraphFactory::ClearMakers();
}

}  // namespace
