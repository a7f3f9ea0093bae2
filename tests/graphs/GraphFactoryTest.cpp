// The graph factory: the type table, the min/max unwrap and the makers registered per kind.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

#include "../core/MainLogCapture.h"
#include "GraphScene.h"
#include "graphs/window/GraphClass.h"
#include "graphs/window/GraphFactory.h"

namespace pm::test {
namespace {

using GC = GraphClass;

// Every code 0..47 without and with views, written out from the table of kinds.
TEST(GraphFactoryTable, EveryCodeWithAndWithoutViews) {
  // Each pair holds the kind without views first and with views second. The two differ only for
  // codes 4, 13, 29 and 43, where a spectrum becomes a spectrum with views.
  const std::map<int, std::pair<GC, GC>> expected = {
      {0, {GC::None, GC::None}},
      {1, {GC::StaticWideband, GC::StaticWideband}},
      {2, {GC::Time, GC::Time}},
      {3, {GC::Orbit, GC::Orbit}},
      {4, {GC::Spectrum, GC::SpectrumViews}},
      {5, {GC::Spectrum, GC::Spectrum}},
      {6, {GC::StaticWideband, GC::StaticWideband}},
      {7, {GC::Time, GC::Time}},
      {8, {GC::None, GC::None}},
      {9, {GC::StaticOrda, GC::StaticOrda}},
      {10, {GC::StaticOrda, GC::StaticOrda}},
      {11, {GC::Fresp, GC::Fresp}},
      {12, {GC::StaticWideband, GC::StaticWideband}},
      {13, {GC::Spectrum, GC::SpectrumViews}},
      {14, {GC::Time, GC::Time}},
      {15, {GC::StaticWideband, GC::StaticWideband}},
      {16, {GC::StaticGaps, GC::StaticGaps}},
      {17, {GC::StaticWideband, GC::StaticWideband}},
      {18, {GC::Binary, GC::Binary}},
      {19, {GC::Octave, GC::Octave}},
      {20, {GC::StaticWideband, GC::StaticWideband}},
      {21, {GC::StaticWideband, GC::StaticWideband}},
      {22, {GC::Cepstrum, GC::Cepstrum}},
      {23, {GC::Kovan, GC::Kovan}},
      {24, {GC::StaticPhaseShift, GC::StaticPhaseShift}},
      {25, {GC::Record, GC::Record}},
      {26, {GC::StaticWideband, GC::StaticWideband}},
      {27, {GC::StaticUltrasound, GC::StaticUltrasound}},
      {28, {GC::StaticFOrbit, GC::StaticFOrbit}},
      {29, {GC::Spectrum, GC::SpectrumViews}},
      {30, {GC::None, GC::None}},
      {31, {GC::None, GC::None}},
      {32, {GC::Mca, GC::Mca}},
      {33, {GC::StaticOrda, GC::StaticOrda}},
      {34, {GC::Density, GC::Density}},
      {35, {GC::None, GC::None}},  // inner type 0 below
      {36, {GC::StaticWideband, GC::StaticWideband}},
      {37, {GC::StaticWideband, GC::StaticWideband}},
      {38, {GC::StaticWideband, GC::StaticWideband}},
      {39, {GC::StaticWideband, GC::StaticWideband}},
      {40, {GC::StaticWideband, GC::StaticWideband}},
      {41, {GC::StaticWideband, GC::StaticWideband}},
      {42, {GC::StaticWideband, GC::StaticWideband}},
      {43, {GC::Spectrum, GC::SpectrumViews}},
      {44, {GC::StaticWideband, GC::StaticWideband}},
      {45, {GC::StaticWideband, GC::StaticWideband}},
      {46, {GC::StaticWideband, GC::StaticWideband}},
      {47, {GC::None, GC::None}},
  };
  // The inner type is 0 throughout, which is why code 35 gives no graph here; its other inner
  // types are tried in the next test.
  for (const auto& [code, classes] : expected) {
    EXPECT_EQ(GraphClassFor(code, 0, false), classes.first) << "code " << code;
    EXPECT_EQ(GraphClassFor(code, 0, true), classes.second) << "code " << code << " with views";
  }
  // Codes below and above the table give no graph, even with an inner type of 4 that has a kind of
  // its own.
  EXPECT_EQ(GraphClassFor(-1, 4, true), GC::None);
  EXPECT_EQ(GraphClassFor(1000, 4, true), GC::None);
}

// Code 35 takes the kind of its inner type: 35 with 4 and views gives the spectrum with views, 35
// with 34 gives density. An inner 35 is not followed again and gives none. Code 34 is density
// whatever the inner type, even 99.
TEST(GraphFactoryTable, WrappingCodes) {
  struct Case {
    int type, inner;
    bool views;
    GC expected;
  } cases[] = {
      {35, 4, true, GC::SpectrumViews}, {35, 4, false, GC::Spectrum}, {35, 1, true, GC::StaticWideband},
      {35, 30, true, GC::None},         {35, 8, false, GC::None},     {35, 31, false, GC::None},
      {35, 0, false, GC::None},         {35, 47, false, GC::None},    {35, 34, false, GC::Density},
      {35, 35, true, GC::None},  // one unwrap only
      {34, 0, false, GC::Density},      {34, 4, true, GC::Density},   {34, 35, false, GC::Density},
      {34, 99, false, GC::Density},     {2, 4, true, GC::Time},  // inner type ignored elsewhere
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GraphClassFor(c.type, c.inner, c.views), c.expected)
        << c.type << "/" << c.inner << (c.views ? " views" : "");
  }
}

class GraphFactoryMakers : public GraphScene {
 protected:
  void TearDown() override {
    // The makers are shared by all tests and outlive each of them. Some capture a local of their
    // test by reference, so they have to go before another test could call them.
    GraphFactory::ClearMakers();
    GraphScene::TearDown();
  }
};

TEST_F(GraphFactoryMakers, TheRegisteredMakerOfTheKindMakesTheGraph) {
  std::vector<GC> made;
  for (GC kind : {GC::Spectrum, GC::SpectrumViews, GC::Time}) {
    // The kind is captured by value because the loop variable changes, the list by reference so
    // that the calls can be read back afterwards.
    GraphFactory::RegisterMaker(kind, [&made, kind] {
      made.push_back(kind);
      return std::make_unique<TestGraph>();
    });
  }
  // The three calls reach the makers by code 4, by code 35 with inner type 4, and by code 7; the
  // recorded order shows that each reached its own.
  EXPECT_NE(GraphFactory::Create(4, 0, false), nullptr);
  EXPECT_NE(GraphFactory::Create(35, 4, true), nullptr);
  EXPECT_NE(GraphFactory::Create(7, 0, true), nullptr);
  EXPECT_EQ(made, (std::vector<GC>{GC::Spectrum, GC::SpectrumViews, GC::Time}));
  // A type without a graph never reaches a maker.
  EXPECT_EQ(GraphFactory::Create(8, 0, false), nullptr);
  EXPECT_EQ(made.size(), 3u);

  // Registering a null maker takes the earlier one away, so code 2, a time type, now gives no
  // graph.
  GraphFactory::RegisterMaker(GC::Time, nullptr);
  EXPECT_FALSE(GraphFactory::HasMaker(GC::Time));
  EXPECT_EQ(GraphFactory::Create(2, 0, false), nullptr);
}

TEST_F(GraphFactoryMakers, AMissingOrFailingMakerGivesNoGraphAndALogLineNamingTheKind) {
  // The capture is set up before the factory calls, so that their log lines are collected.
  MainLogCapture log;
  EXPECT_EQ(GraphFactory::Create(11, 0, false), nullptr);
  // The exception must not leave the factory: the caller gets a null pointer and the log gets the
  // text of the exception. The lambda names its return type because its body only throws and has
  // nothing to deduce it from.
  GraphFactory::RegisterMaker(GC::Octave, []() -> std::unique_ptr<CGraph> { throw std::runtime_error("boom"); });
  EXPECT_EQ(GraphFactory::Create(19, 0, false), nullptr);
  const auto lines = log.Lines();
  // Looks for a part of a line, so whatever else the log puts on the line does not matter.
  const auto has = [&](const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(has("no maker for CGraphFresp"));
  EXPECT_TRUE(has("CGraphOctave failed: boom"));
}

}  // namespace
}  // namespace pm::test
