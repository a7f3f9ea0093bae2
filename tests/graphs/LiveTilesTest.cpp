// Text tiles and the binary graph: fitting fonts, redraws only on change, the flash of a
// renewed value, and the binary value text.

#include "LiveScene.h"
#include "buffers/values/DataBufferBinary.h"
#include "graphs/live/CGraphBinary.h"
#include "graphs/tiles/CGraphDisplay.h"
#include "graphs/tiles/CGraphDisplayTriple.h"
#include "controls/ThemeFonts.h"
#include "platform/ui/Dc.h"

namespace {

using pm::test::LiveScene;

class LiveTiles : public LiveScene {
 protected:
  // Pending messages are handled here, so the paint that follows creation is over before a test
  // starts to count draws.
  void MakeTile(CGraphDisplay& tile, const RECT& rect) {
    ASSERT_TRUE(tile.Create(&host, rect, 0));
    ui.RunUntilIdle();
  }
};

TEST_P(LiveTiles, FitFontTextThatFitsNoFontShowsADash) {
  // The second text has 30 characters for a tile 30 px wide, one pixel each, so no font can fit
  // it. The dash replaces the text as a whole; it is not cut short, which could pass for a
  // different number.
  struct Case {
    RECT rect;
    const wchar_t* text;
    const wchar_t* shown;
  } cases[] = {
      {{0, 0, 200, 60}, L"4.20", L"4.20"},
      {{0, 0, 30, 20}, L"123456789012345678901234567890", L"-"},
  };
  for (const Case& c : cases) {
    CGraphDisplay tile;
    tile.fitFont = true;
    MakeTile(tile, c.rect);
    tile.SetText(c.text);
    // The drawn text is read with no message loop in between, so SetText has to draw at once.
    EXPECT_EQ(tile.GetDrawnText(), CString(c.shown)) << c.text;
    tile.DestroyWindow();
  }
}

TEST_P(LiveTiles, SameTextDoesNotRepaint) {
  CGraphDisplay tile;
  MakeTile(tile, RECT{0, 0, 120, 40});
  tile.SetText(L"12.5");
  // Creation and the first SetText have drawn already, so the checks compare against this count. A
  // changed text must add exactly one draw and a repeated text none.
  const int draws = tile.GetDrawCount();
  tile.SetTextIfChanged(L"12.5");
  EXPECT_EQ(tile.GetDrawCount(), draws);
  tile.SetTextIfChanged(L"12.6");
  EXPECT_EQ(tile.GetDrawCount(), draws + 1);
  tile.SetTextIfChanged(L"12.6");
  EXPECT_EQ(tile.GetDrawCount(), draws + 1);
}

TEST_P(LiveTiles, FlashBlanksTheTileAndShowsTheTextAfterTheTimer) {
  CGraphDisplay tile;
  MakeTile(tile, RECT{0, 0, 120, 40});
  tile.SetText(L"old");
  // The tile is still blank after 100 ms and shows text after 200 ms. If the second flash
  // restarted the timer, the tile would still be blank at the last check, since 100 ms were not
  // enough the first time.
  tile.SetTextFlash(L"new");
  ui.AdvanceClock(100);
  ui.RunUntilIdle();
  EXPECT_TRUE(tile.IsBlanked());
  EXPECT_TRUE(tile.GetDrawnText().IsEmpty());
  // A second value inside the blank only replaces the text.
  tile.SetTextFlash(L"newer");
  ui.AdvanceClock(100);
  ui.RunUntilIdle();
  EXPECT_FALSE(tile.IsBlanked());
  EXPECT_EQ(tile.GetDrawnText(), CString(L"newer"));
}

TEST_P(LiveTiles, TinyFramedTileDrawsNoText) {
  CGraphDisplay tile;
  MakeTile(tile, RECT{0, 0, 12, 12});
  tile.SetText(L"too long to fit");
  auto shot = ui.Capture(tile);
  const COLORREF text = tile.textColour;
  // Every pixel is compared with the text colour, so even a clipped fragment of a letter would
  // fail.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_NE(shot.ColorAt(x, y), text);
}

TEST_P(LiveTiles, BinaryValueShowsOneForAnyNonZeroByte) {
  struct Case {
    BYTE value;
    const wchar_t* text;
  } cases[] = {{0, L"0"}, {7, L"1"}, {255, L"1"}};
  for (const Case& c : cases) {
    ProjectItem item;
    item.MakeMeasurement();
    item.id = 41;
    item.node.measurement.definition.SetType(kMeasBinary);
    auto buffer = m7100::CreateDataBufferForItem(&item, nullptr);
    ASSERT_NE(buffer, nullptr);
    // The cast is to a reference, so a buffer of another type throws and fails the test at this
    // point.
    auto& binary = dynamic_cast<m7100::DataBufferBinary&>(*buffer);
    // Value and header are set under one lock, so a reader sees the new byte and the notice of new
    // data together.
    binary.Lock();
    binary.SetByteValue(c.value);
    MeasHeader header;
    header.valueCount = 1;
    header.averages = 1;
    binary.NewData(header, true, false);
    binary.Unlock();
    CGraphBinary graph;
    PlaceGraph(graph, buffer.get());
    EXPECT_EQ(graph.GetValueText(), CString(c.text));
    EXPECT_FALSE(graph.CanShowProperties());
    EXPECT_EQ(graph.GetHeightClass(), 0);
    if (c.value == 7) Shot(graph, "binary-one");
    graph.DestroyWindow();
  }
}

TEST_P(LiveTiles, TripleShowsLabelValueAndUnitSideBySide) {
  CGraphDisplayTriple triple;
  ASSERT_TRUE(triple.Create(&host, L"Speed", L"rpm"));
  EXPECT_EQ(triple.Label().GetText(), CString(L"Speed"));
  // The unit gets a leading space from the triple itself, "rpm" becoming " rpm", so callers pass
  // it without one.
  EXPECT_EQ(triple.Unit().GetText(), CString(L" rpm"));
  EXPECT_TRUE(triple.Value().fitFont);
  for (CGraphDisplay* tile : {&triple.Label(), &triple.Value(), &triple.Unit()}) EXPECT_FALSE(tile->framed);
  EXPECT_EQ(triple.Label().format, 0x26u);
  EXPECT_EQ(triple.Value().format, 0x26u);
  EXPECT_EQ(triple.Unit().format, 0x24u);
  // The first four numbers are the x edges shared by neighbours, the last two are top and bottom:
  // label 10 to 90, value 90 to 250, unit 250 to 320, all from row 20 to 70.
  triple.Place(10, 90, 250, 320, 20, 70);
  ui.RunUntilIdle();
  struct Case {
    CGraphDisplay* tile;
    CRect rect;
  } cases[] = {{&triple.Label(), {10, 20, 90, 70}}, {&triple.Value(), {90, 20, 250, 70}},
               {&triple.Unit(), {250, 20, 320, 70}}};
  for (const Case& c : cases) {
    CRect r;
    c.tile->GetWindowRect(&r);
    // GetWindowRect answers in screen coordinates, while Place takes those of the host.
    host.ScreenToClient(&r);
    EXPECT_EQ(r, c.rect);
  }
  const COLORREF red = RGB(200, 0, 0);
  triple.SetTextColour(red);
  triple.SetValueText(L"1480");
  EXPECT_EQ(triple.Value().GetDrawnText(), CString(L"1480"));
  for (CGraphDisplay* tile : {&triple.Label(), &triple.Value(), &triple.Unit()}) EXPECT_EQ(tile->textColour, red);
  const int draws = triple.Value().GetDrawCount();
  triple.SetValueTextIfChanged(L"1480");
  EXPECT_EQ(triple.Value().GetDrawCount(), draws);
  // A longer sample is wider; the label measures its own text.
  ScreenMeasureDc measure;
  CDC* dc = measure.Dc();
  EXPECT_GT(CGraphDisplayTriple::FitTexts(dc, 6).cx, CGraphDisplayTriple::FitTexts(dc, 2).cx);
  EXPECT_GT(triple.MeasureLabel(dc).cx, triple.MeasureUnit(dc).cx);
  const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "other-live-graphs";
  std::filesystem::create_directories(dir);
  // The host is saved rather than a tile, because the three tiles are separate child windows and
  // only the host shows them side by side.
  EXPECT_TRUE(ui.SaveWindowPng(host, (dir / ("triple-scheme" + std::to_string(GetParam()) + ".png")).wstring()));
}

INSTANTIATE_TEST_SUITE_P(Schemes, LiveTiles, ::testing::Values(0, 1), pm::test::SchemeName);

}  // namespace
