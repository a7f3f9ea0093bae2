// The KOVAN board: pie sectors in their colours, pictures loaded once and recoloured, a
// missing or damaged picture leaving its tile bare, the ISO tile's texts from the result's
// header, and bad results drawn as nothing.

#include <bit>
#include <cfloat>
#include <cmath>
#include <cwchar>
#include <fstream>
#include <limits>

#include "../engine/SpecialRig.h"
#include "LiveScene.h"
#include "analysis/limits/KovanEvaluation.h"
#include "buffers/values/DataBufferKovan.h"
#include "common/TempDir.h"
#include "controls/BitmapBuffer.h"
#include "engine/DataProcessorKovan.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "graphs/tiles/CGraphKovan.h"
#include "graphs/tiles/KovanPictures.h"
#include "settings/InstrumentGlobals.h"
#include "texts/EnumTexts.h"

namespace {

using pm::test::LiveScene;
using pm::test::TempDir;

// Feeds hand-made result records, and one made by the processor itself, into a KOVAN buffer and
// checks the board through its getters and by sampling captured pixels. Feed fills the result
// block and header and publishes them with NewData; Show then ties the graph to the buffer,
// rebuilds it and lets the pending UI work finish, so a capture belongs after Show. The pictures
// are handed to the graph by pointer, so each test declares them before the graph and they outlive
// it.
constexpr int kPictureSide = 24;

// A white square with a black cross, as the board's pictures are drawn.
void WritePicture(const std::wstring& path) {
  BitmapBuffer picture;
  ASSERT_TRUE(picture.Create(kPictureSide, kPictureSide));
  for (int y = 0; y < kPictureSide; ++y) {
    for (int x = 0; x < kPictureSide; ++x) {
      // The bars meet at index 12 of 0 to 23, so pixel (12, 2) is black and (2, 2) is white; the
      // recolouring test samples these two spots.
      const bool cross = x == kPictureSide / 2 || y == kPictureSide / 2;
      picture.SetPixelAt(x, y, cross ? RGB(0, 0, 0) : RGB(255, 255, 255));
    }
  }
  // A failed ASSERT leaves just this function; the calling test runs on without the file.
  ASSERT_TRUE(picture.SaveToFile(path));
}

// Holds what a board test needs: a temporary folder for pictures, one KOVAN buffer and a fixed
// header row. The row metric is a global, so TearDown puts the old value back, which googletest
// runs even when SetUp stopped at a failed ASSERT.
class LiveKovanGraph : public LiveScene {
 protected:
  void SetUp() override {
    LiveScene::SetUp();
    // Read after the scene's own SetUp, so the value kept is the one the scene works with;
    // TearDown undoes the two in reverse order.
    savedRow_ = GraphMetrics[14];
    GraphMetrics[14] = 84;
    for (int i = 0; i < KovanPictures::kCount; ++i) {
      // Only the paths are made here. Which files exist is up to the test, through WritePictures.
      files[static_cast<std::size_t>(i)] = folder.WFile(L"picture" + std::to_wstring(i) + L".bmp");
    }
    ProjectItem item;
    item.MakeMeasurement();
    item.id = 23;
    // The type has to be set before the factory call, since the item is what tells the factory
    // which buffer to build; the dynamic_cast below confirms the choice.
    item.node.measurement.definition.SetType(kMeasKovan);
    holder = m7100::CreateDataBufferForItem(&item, nullptr);
    ASSERT_NE(holder, nullptr);
    kovan = dynamic_cast<m7100::DataBufferKovan*>(holder.get());
    ASSERT_NE(kovan, nullptr);
  }
  void TearDown() override {
    GraphMetrics[14] = savedRow_;
    LiveScene::TearDown();
  }
  // All pictures but the one left out (kCount: none), and the damaged one as bytes that are no BMP.
  void WritePictures(int missing = KovanPictures::kCount, int damaged = KovanPictures::kCount) {
    for (int i = 0; i < KovanPictures::kCount; ++i) {
      const std::wstring& file = files[static_cast<std::size_t>(i)];
      if (i == missing) continue;
      if (i == damaged) {
        // Ten bytes that start with the BMP signature but end before the 14-byte file header is
        // complete. The hex escape stops at the g, which is no hex digit. The temporary stream
        // closes at the end of the statement, so the bytes are on file before a picture is loaded.
        std::ofstream(std::filesystem::path(file), std::ios::binary) << "BM\x10garbage";
        continue;
      }
      WritePicture(file);
    }
  }
  // One record in readable form, from which Feed writes the raw block and the header. The
  // bad-result cases fill it by position, so the order of the members matters. The default
  // energies add up to 100, which makes each of them its own share in percent.
  struct Result {
    double first = 0.4;    // g
    double second = 3.2;   // mm/s
    BYTE conditions[6] = {120, 60, 200, 30, 90, 10};  // machine, bearing, unbalance, looseness, misalignment, other
    // Misalignment stands before looseness here but after it in conditions. The block has the same
    // twist: bytes 19 and 20 against the doubles at 46 and 54.
    double energies[4] = {40, 20, 25, 15};  // unbalance, misalignment, looseness, other
    std::uint32_t zone = 2;
    float exceeded = 2.8f;  // mm/s
    BYTE machineClass = 0x42;  // group 2, flexible
    std::uint32_t status = 0;
  };
  void Feed(const Result& r) {
    kovan->Lock();
    // A test may feed twice, so the block is emptied first and nothing of the earlier record stays
    // in the bytes not written below.
    kovan->ClearResultBlock();
    auto& block = kovan->GetResultBlock();
    KovanWriteDouble(block, 0, r.first);
    KovanWriteDouble(block, 8, r.second);
    for (int i = 0; i < 6; ++i) block[static_cast<std::size_t>(16 + i)] = r.conditions[i];
    // The energies lie at 38, 46, 54 and 62, which are not multiples of eight, so they are written
    // through the helper and not through a double pointer.
    for (int i = 0; i < 4; ++i) KovanWriteDouble(block, static_cast<std::size_t>(38 + 8 * i), r.energies[i]);
    MeasHeader header;
    header.valueCount = 1;
    header.averages = 1;
    header.speed = 24.5;
    header.status = r.status;
    header.proc32 = r.zone;
    // The header field carries the bit pattern of the float; a plain conversion would cut 2.8 down
    // to 2.
    header.proc36 = std::bit_cast<std::uint32_t>(r.exceeded);
    header.proc40 = r.machineClass;
    // Called with the lock still held, so that a reader taking the same lock sees block and header
    // change together.
    kovan->NewData(header, true, false);
    kovan->Unlock();
  }
  void Show(CGraphKovan& graph) {
    PlaceGraph(graph, kovan);
    graph.Rebuild();
    ui.RunUntilIdle();
  }

  TempDir folder;
  KovanPictures::Files files;
  std::unique_ptr<m7100::DataBuffer> holder;
  // The typed view of the object that holder owns; it is valid as long as holder keeps that object
  // and must not be deleted.
  m7100::DataBufferKovan* kovan = nullptr;

 private:
  int savedRow_ = 0;
};

TEST_P(LiveKovanGraph, EachPieSectorAndItsLegendHaveTheirBrushColour) {
  WritePictures();
  KovanPictures pictures(files);
  Feed(Result{});
  CGraphKovan graph(&pictures);
  Show(graph);
  const auto shot = ui.Capture(graph);
  // Counter-clockwise from the top: unbalance 40 %, looseness 25 %, other 15 %, misalignment 20 %.
  const double shares[4] = {40, 25, 15, 20};
  const CRect& square = graph.GetPie().GetSquare();
  ASSERT_GT(square.Width(), 40);
  // A quarter of the width is half the radius of a circle filling the square, so the probes stay
  // clear of both centre and rim.
  const double radius = square.Width() / 4.0;
  double start = 3.14159265358979 / 2;
  for (int i = 0; i < 4; ++i) {
    // Half of a sector's angle is its share times pi. Unbalance with 40 % starts at 90 degrees,
    // has its middle at 162 and ends at 234, where looseness begins.
    const double middle = start + shares[i] / 100.0 * 3.14159265358979;
    start += shares[i] / 100.0 * 2 * 3.14159265358979;
    const int x = square.CenterPoint().x + static_cast<int>(std::lround(radius * std::cos(middle)));
    // Screen rows grow downwards while the angles turn counter-clockwise, hence the minus.
    const int y = square.CenterPoint().y - static_cast<int>(std::lround(radius * std::sin(middle)));
    EXPECT_EQ(shot.ColorAt(x, y), CGraphKovan::kSectorColours[i]) << "sector " << i;
    const CRect& legend = graph.GetLegendRects()[static_cast<std::size_t>(i)];
    ASSERT_FALSE(legend.IsRectEmpty());
    EXPECT_EQ(shot.ColorAt(legend.CenterPoint().x, legend.CenterPoint().y), CGraphKovan::kSectorColours[i]);
  }
  // The tiles: motor and bearing with their value texts, the fault tiles with their levels.
  const auto levels = graph.GetResult().GetLevels();
  EXPECT_EQ(levels[0], KovanResult::LevelOf(120));
  // Comparing with the whole mask asks for every bit of it, where a test for non-zero would pass
  // with one.
  EXPECT_EQ(graph.GetIsoDrawn() & DisplayIconIso::kDrewZone, DisplayIconIso::kDrewZone);
  EXPECT_FALSE(graph.IsSecondIsoTileDrawn());
  EXPECT_EQ(graph.GetHeightClass(), 4);
  EXPECT_FALSE(graph.CanShowProperties());
  Shot(graph, "kovan");
}

TEST_P(LiveKovanGraph, PicturesLoadOnceAndKeepOnlyTheirBlackDrawing) {
  WritePictures();
  KovanPictures pictures(files);
  Feed(Result{});
  // Each round makes and destroys a graph of its own on the shared pictures, so loading per window
  // would count three.
  for (int n = 0; n < 3; ++n) {
    CGraphKovan graph(&pictures);
    Show(graph);
    graph.DestroyWindow();
  }
  EXPECT_EQ(pictures.GetLoadCount(), 1);
  BitmapBuffer* motor = pictures.GetMotor();
  ASSERT_NE(motor, nullptr);
  const COLORREF background = GetTheme().colourSets[0].colour;
  EXPECT_EQ(pictures.GetBackground(), background);
  EXPECT_EQ(motor->GetPixelAt(2, 2), background);
  EXPECT_EQ(motor->GetPixelAt(kPictureSide / 2, 2), RGB(0, 0, 0));
  // The pointer fetched before is read again afterwards, so the recolouring must reach that same
  // bitmap. It also starts from paper that is no longer white, which a search for white pixels
  // would miss.
  pictures.SetBackground(RGB(10, 200, 30));
  EXPECT_EQ(motor->GetPixelAt(2, 2), RGB(10, 200, 30));
  EXPECT_EQ(motor->GetPixelAt(kPictureSide / 2, 2), RGB(0, 0, 0));
}

// The pictures the program ships: every tile shows its square, the paper in the curve colour
// and the drawing cut out of it in the tile's own colour.
TEST_P(LiveKovanGraph, TheShippedPicturesShowTheirDrawingInEveryTile) {
  // This local hides the fixture's temporary folder of the same name.
  const std::filesystem::path folder = std::filesystem::path(PM_DATA_DIR) / "skins" / "kovan";
  // The names stand in the order of KovanPictures::Picture, because the loops use the index as
  // that enum.
  const wchar_t* names[KovanPictures::kCount] = {L"unbalance", L"looseness", L"misalignment", L"other",
                                                 L"bearing",   L"motor",     L"iso"};
  KovanPictures::Files shipped;
  for (int i = 0; i < KovanPictures::kCount; ++i)
    shipped[static_cast<std::size_t>(i)] = (folder / (std::wstring(names[i]) + L".bmp")).wstring();
  KovanPictures pictures(shipped);
  Feed(Result{});
  CGraphKovan graph(&pictures);
  Show(graph);
  // Checked before the pixels, so that a file that fails to load is reported by its index and not
  // just as a bare tile.
  for (int i = 0; i < KovanPictures::kCount; ++i) {
    EXPECT_NE(pictures.Get(static_cast<KovanPictures::Picture>(i)), nullptr) << i;
  }
  const auto shot = ui.Capture(graph);
  const COLORREF paper = GetTheme().colourSets[0].colour;
  struct Tile {
    const char* name;
    DisplayIcon* tile;
  } tiles[] = {{"motor", &graph.GetMotorTile()},         {"bearing", &graph.GetBearingTile()},
               {"iso", &graph.GetIsoTile()},             {"unbalance", &graph.GetUnbalanceTile()},
               {"looseness", &graph.GetLoosenessTile()}, {"misalignment", &graph.GetMisalignmentTile()},
               {"other", &graph.GetOtherTile()}};
  for (const Tile& t : tiles) {
    SCOPED_TRACE(t.name);
    const CRect& icon = t.tile->GetIconRect();
    ASSERT_FALSE(icon.IsRectEmpty());
    int papers = 0;
    for (int y = icon.top; y < icon.bottom; ++y)
      for (int x = icon.left; x < icon.right; ++x) papers += shot.ColorAt(x, y) == paper ? 1 : 0;
    // An icon of 40 by 40 pixels has an area of 1600, so more than 320 and fewer than 1520 of them
    // must show the paper.
    const int area = icon.Width() * icon.Height();
    // A drawing, neither an empty square nor a square filled with ink.
    EXPECT_GT(papers, area / 5);
    EXPECT_LT(papers, area * 19 / 20);
  }
  Shot(graph, "kovan-shipped-pictures");
}

TEST_P(LiveKovanGraph, AMissingOrDamagedPictureLeavesItsTileBare) {
  // The motor file is not written at all and the other one is garbage, which puts both kinds of
  // failure on one board.
  WritePictures(KovanPictures::kMotor, KovanPictures::kOther);
  KovanPictures pictures(files);
  Feed(Result{});
  CGraphKovan graph(&pictures);
  Show(graph);
  EXPECT_EQ(pictures.GetMotor(), nullptr);
  EXPECT_EQ(pictures.GetOther(), nullptr);
  // The count stays at one although two pictures failed and were asked for again just above, so a
  // failure does not start another load.
  EXPECT_EQ(pictures.GetLoadCount(), 1);
  EXPECT_TRUE(graph.GetMotorTile().GetIconRect().IsRectEmpty());
  EXPECT_TRUE(graph.GetOtherTile().GetIconRect().IsRectEmpty());
  const CRect& icon = graph.GetBearingTile().GetIconRect();
  ASSERT_FALSE(icon.IsRectEmpty());
  // The same spot of the motor tile shows no picture.
  const auto shot = ui.Capture(graph);
  const COLORREF drawing = GetTheme().colourSets[0].colour;
  const CPoint probe(icon.left + 2, icon.top + 2);
  // The bearing tile is the control: it proves that this spot shows the paper colour when a
  // picture is there, which gives the motor check below its meaning.
  EXPECT_EQ(shot.ColorAt(probe.x, probe.y), drawing);
  const CRect& motorInner = graph.GetMotorTile().GetInnerRect();
  EXPECT_NE(shot.ColorAt(motorInner.left + 2, motorInner.top + 2), drawing);
  Shot(graph, "kovan-no-motor-picture");
}

TEST_P(LiveKovanGraph, IsoTileShowsGroupLimitAndZoneFromTheHeader) {
  WritePictures();
  KovanPictures pictures(files);
  Result r;
  // Zone and limit differ from the defaults of 2 and 2.8, so a value that was not taken from the
  // header would show.
  r.zone = 3;
  r.exceeded = 7.1f;
  Feed(r);
  CGraphKovan graph(&pictures);
  Show(graph);
  const KovanResult& result = graph.GetResult();
  EXPECT_EQ(result.GetStateCode(), 3);
  // The same byte as the default machineClass, which Feed passes on in proc40.
  const BYTE machineClass = 0x42;
  EXPECT_EQ(result.GetName(), FormatIsoMachineClass(&machineClass));
  EXPECT_NE(result.GetLimitText().Find(L"7.1"), -1) << result.GetLimitText().GetString();
  EXPECT_DOUBLE_EQ(result.GetIndexValue(), 24.5);
  EXPECT_FALSE(graph.IsSecondIsoTileDrawn());
  // A buffer message moves the ISO texts one line down.
  r.status = 0x80;
  Feed(r);
  // The graph already laid out is rebuilt, so the texts have to move on an existing board and not
  // just on a new one.
  graph.Rebuild();
  ui.RunUntilIdle();
  EXPECT_FALSE(graph.GetBufferMessage().IsEmpty());
  EXPECT_TRUE(graph.IsSecondIsoTileDrawn());
  EXPECT_EQ(graph.GetSecondIsoTile().GetRect().top - graph.GetIsoTile().GetRect().top,
            GetFontHeight(&GetTheme().SmallFont()));
  // It stays clear of the fault pictures below.
  EXPECT_LT(graph.GetSecondIsoTile().GetRect().bottom, graph.GetMisalignmentTile().GetRect().top);
  Shot(graph, "kovan-low-speed");
}

TEST_P(LiveKovanGraph, BadResultsDrawAsNothing) {
  KovanPictures pictures(files);  // no picture files at all
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Result result;
  } cases[] = {
      {"zeros", {0, 0, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0.0f, 0, 0}},
      {"nan", {nan, nan, {255, 255, 255, 255, 255, 255}, {nan, 1, 1, 1}, 9, std::nanf(""), 0xFF, 0}},
      {"huge", {DBL_MAX, FLT_MAX, {1, 1, 1, 1, 1, 1}, {DBL_MAX, inf, -inf, FLT_MAX}, 4, FLT_MAX, 4, 0}},
  };
  // The energies add up to zero in the first case, contain a NaN in the second, and in the third
  // hold infinities of both signs, whose sum is NaN. None of these can be divided into shares.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Feed(c.result);
    CGraphKovan graph(&pictures);
    Show(graph);
    const KovanResult& result = graph.GetResult();
    for (double share : result.GetValues()) EXPECT_TRUE(std::isfinite(share));
    EXPECT_TRUE(graph.GetPie().GetAngles().empty());
    // DBL_MAX is a finite number, yet it must read as a dash just like zero and NaN.
    EXPECT_EQ(result.GetFirstValueText().Left(1), CString(L"-"));
    // The zone of 9 in the nan case must not come through as a state.
    EXPECT_LE(result.GetStateCode(), 4);
    // Without pictures the fault tiles keep half a header row for each picture, so their bars still show.
    EXPECT_EQ(graph.GetUnbalanceTile().GetRect().Height(), GraphMetrics[14]);
    EXPECT_EQ(graph.GetOtherTile().GetRect().Height(), GraphMetrics[14]);
    // Nothing is compared for these sizes; layout and drawing just have to get through an empty, a
    // one-pixel and a very small window.
    for (const RECT& size : {RECT{0, 0, 0, 0}, RECT{0, 0, 1, 1}, RECT{0, 0, 60, 30}}) {
      graph.PlaceAndShow(size, 0);
      ui.RunUntilIdle();
    }
    graph.DestroyWindow();
  }
}

TEST_P(LiveKovanGraph, WithoutABufferTheBoardIsLaidOutEmpty) {
  WritePictures();
  KovanPictures pictures(files);
  CGraphKovan graph(&pictures);
  graph.frameOn = false;
  PlaceGraph(graph, nullptr);
  graph.Rebuild();
  ui.RunUntilIdle();
  EXPECT_TRUE(graph.IsDataValid());
  EXPECT_TRUE(graph.GetResult().GetSeverityText().IsEmpty());
  EXPECT_EQ(graph.GetResult().GetStateCode(), 0);
  EXPECT_TRUE(graph.GetResult().GetLimitText().IsEmpty());
  EXPECT_TRUE(graph.GetPie().GetAngles().empty());
  // The square is placed even without angles, so the layout of the pie does not hang on data.
  EXPECT_FALSE(graph.GetPie().GetSquare().IsRectEmpty());
  Shot(graph, "kovan-empty");
}

// The KOVAN processor's own result: orders 1, 2 and 5 of a 25 Hz speed, 3.20 mm/s in all.
TEST_P(LiveKovanGraph, TheProcessorsResultShowsItsVelocityAndShares) {
  WritePictures();
  KovanPictures pictures(files);
  // The second figure matches the 65536 by which the signal below turns sample numbers into
  // seconds; change them together.
  specialtest::Rig rig{8192, 65536};
  auto buffer = specialtest::MakeBuffer(kMeasKovan, nullptr, 23);
  DataProcessorKovan processor;
  processor.acChannels = {0};
  processor.acFactors = {1.0};
  processor.acOrders = {0};
  processor.SetPlaceSpeedFlag(true);
  ASSERT_TRUE(processor.BindSubProcessors(buffer.get(), true, false));
  processor.BindOutput(buffer.get(), 1, 0.0);
  rig.modul.speed = 25.0;
  rig.feed.Setup(0, 0);
  ASSERT_TRUE(processor.PrepareAll(&rig.feed.streams, 0));
  rig.signal = [](int c, long n) {
    if (c != 0) return 0.0;
    const double t = static_cast<double>(n) / 65536;
    const double w = 2 * specialtest::kPi * 25;
    // The factor of root two makes 3, 1 and 0.5 RMS values, and their total is the root of 9 + 1 +
    // 0.25, about 3.20.
    return std::sqrt(2.0) * (3.0 * std::sin(w * t) + 1.0 * std::sin(2 * w * t + 1.0) + 0.5 * std::sin(5 * w * t + 2.0));
  };
  ASSERT_GT(rig.RunUntilNewData(processor, *buffer, 40), 0);  // the filters settle in the first cycle
  ASSERT_GT(rig.RunUntilNewData(processor, *buffer, 40), 0);

  GetInstrumentGlobals().unitsType = 0;  // mm/s
  CGraphKovan graph(&pictures);
  PlaceGraph(graph, buffer.get());
  graph.Rebuild();
  ui.RunUntilIdle();
  const KovanResult& result = graph.GetResult();
  const CString velocity = result.GetSecondValueText();
  // wcstod stops at the first character that is no part of a number, so the unit behind the value
  // does no harm.
  EXPECT_NEAR(std::wcstod(velocity.GetString(), nullptr), 3.20, 0.05) << velocity.GetString();
  EXPECT_NE(velocity.Find(L"mm/s"), -1);
  // Energies 9 at 1x, 1 at 2x, 0.25 at 5x: unbalance 3 and looseness about 3.2 share nearly all, misalignment
  // nothing, and the pie shares out the whole.
  const auto shares = result.GetValues();
  // The shares come as unbalance, misalignment, looseness and other, which is not the order of the
  // pie sectors.
  EXPECT_EQ(shares[1], 0.0);
  // 3 of about 6.2 is some 48 % and 3.2 some 52 %, so 40 leaves room for a small rest in other.
  EXPECT_GT(shares[0], 40.0);
  EXPECT_GT(shares[2], 40.0);
  EXPECT_NEAR(shares[0] + shares[1] + shares[2] + shares[3], 100.0, 1e-9);
  // Four angles are expected although one share is zero.
  EXPECT_EQ(graph.GetPie().GetAngles().size(), 4u);
  EXPECT_DOUBLE_EQ(result.GetIndexValue(), 25.0);
  Shot(graph, "kovan-measured");
  graph.DestroyWindow();
}

// Each test runs once with 0 and once with 1. The paper colour is therefore read from GetTheme and
// not written as a number.
INSTANTIATE_TEST_SUITE_P(Schemes, LiveKovanGraph, ::testing::Values(0, 1), pm::test::SchemeName);

}  // namespace
