/*
 * Tests markers and the two containers around them. A MarkerList keeps its markers in the order
 * added and stores a pair as two indices into that order, so both have to be emptied together.
 * FindByKind hands out a reference into the list. MarkerSet is a simpler holder of positions and
 * colours with the same visibility switch.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "datamodel/records/Marker.h"

TEST(Marker, NewMarkerShowsWhereItBelongs) {
  const Marker marker(49.75, 0.5, 0, L"2x", 1);
  EXPECT_EQ(marker.nominalPosition, 49.75);
  EXPECT_EQ(marker.position, 49.75);
  EXPECT_EQ(marker.value, 0.5);
  EXPECT_EQ(marker.kind, 0);
  EXPECT_EQ(marker.text, L"2x");
  EXPECT_EQ(marker.style, 1);
}

TEST(Marker, LabelByKind) {
  struct Case {
    int kind;
    const wchar_t* label;
  };
  // Kinds 1 to 8 have a fixed label that wins over the marker's own text; the other kinds tried, a
  // negative one included, fall back to the text.
  const Case cases[] = {
      {0, L"own"},           {1, L"fL"},       {2, L"fL-fPP"},   {3, L"fL+fPP"},     {4, L"fRBPF-3*fL"},
      {5, L"fRBPF-fL"},      {6, L"fRBPF"},    {7, L"fRBPF+fL"}, {8, L"fRBPF+3*fL"},
      {9, L"own"},  // no fixed label beyond 8
      {-1, L"own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const Marker marker(10.0, 1.0, c.kind, L"own", 0);
    EXPECT_EQ(std::wstring(marker.GetLabel()), c.label);
  }
}

TEST(MarkerList, PairsRecordTheirIndices) {
  MarkerList list;
  EXPECT_TRUE(list.IsVisible());
  list.AddPair(Marker(45.0, 1.0, 2, L"", 1), Marker(55.0, 2.0, 3, L"", 1));
  ASSERT_EQ(list.GetMarkers().size(), 2u);
  ASSERT_EQ(list.GetPairs().size(), 1u);
  EXPECT_EQ(list.GetPairs()[0], MarkerList::Pair(0, 1));

  // A pair after a single marker points past it.
  list.Add(Marker(50.0, 3.0, 1, L"", 1));
  list.AddPair(Marker(700.0, 0.1, 5, L"", 1), Marker(800.0, 0.2, 7, L"", 1));
  ASSERT_EQ(list.GetPairs().size(), 2u);
  // Indices 0 and 1 belong to the first pair and 2 to the single marker, so the new pair is 3 and
  // 4.
  EXPECT_EQ(list.GetPairs()[1], MarkerList::Pair(3, 4));
  EXPECT_EQ(list.GetMarkers()[3].nominalPosition, 700.0);

  list.SetVisible(false);
  EXPECT_FALSE(list.IsVisible());
  list.Clear();
  EXPECT_TRUE(list.GetMarkers().empty());
  EXPECT_TRUE(list.GetPairs().empty());
}

TEST(MarkerList, FindByKind) {
  MarkerList list;
  list.Add(Marker(100.0, 1.0, 0, L"1x", 0));
  list.Add(Marker(50.0, 2.0, 1, L"", 1));
  list.Add(Marker(51.0, 3.0, 1, L"", 1));
  // The first of its kind, and changes through it stay in the list.
  Marker& line = list.FindByKind(1);
  EXPECT_EQ(line.value, 2.0);
  // Moving the line changes position only; nominalPosition keeps the 50.0 it was created with.
  line.position = 50.5;
  EXPECT_EQ(list.GetMarkers()[1].position, 50.5);
  EXPECT_EQ(list.GetMarkers()[1].nominalPosition, 50.0);

  try {
    // The const reference checks that the lookup also works on a read-only list, where a miss has
    // to raise instead of returning a default marker.
    const MarkerList& constList = list;
    constList.FindByKind(6);
    FAIL() << "an absent kind must raise";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "invalid vector subscript");
  }
  EXPECT_THROW(MarkerList().FindByKind(0), std::out_of_range);
}

TEST(MarkerSet, PointsAndVisibility) {
  MarkerSet set;
  EXPECT_TRUE(set.IsVisible());
  set.Add(12.5, 0);
  set.Add(25.0, 7);
  ASSERT_EQ(set.GetPoints().size(), 2u);
  EXPECT_EQ(set.GetPoints()[1].position, 25.0);
  EXPECT_EQ(set.GetPoints()[1].colour, 7);
  set.SetVisible(false);
  EXPECT_FALSE(set.IsVisible());
  set.Clear();
  EXPECT_TRUE(set.GetPoints().empty());
}
