// The report's run-diagram pictures: PNG groups in the RTF of the landed report writer
// with the shipped templates, their pixels against the painter's layout, and a run
// measured on the demonstration board through the balancer core and the engine.

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "DemoEngineRig.h"
#include "PolarScene.h"
#include "balancing/BalReport.h"
#include "balancing/BalancerCore.h"
#include "balancing/MeasStatusCollector.h"
#include "common/TempDir.h"
#include "controls/BitmapBuffer.h"
#include "core/text/NiceNumbers.h"
#include "graphs/balancing/BalanceRunsPainter.h"
#include "graphs/balancing/RunVectorsPicture.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"
#include "projects/BalancerFixture.h"
#include "projects/ProjectBalancer.h"

namespace {

using namespace balancer_test;
using pm::test::ColourDistance;
using pm::test::PolarScene;
using pm::test::TempDir;

// Has to match the writer byte for byte, since the picture search and the prefix check both look
// for exactly this text. RTF goal sizes are in twips: 5760 are 4 inches, which 384 pixels fill at
// 96 dpi.
constexpr const char* kGroupStart = "{\\pict\\pngblip\\picwgoal5760\\pichgoal5760\r\n";

// The hex of every picture group of an RTF text, decoded to bytes.
std::vector<std::string> PictureBytes(const std::string& rtf) {
  // The hex digits must run unbroken from the group's start to the line break before its closing
  // brace. Two digits make a byte, so "8950" becomes 0x89 and 0x50, and a single digit left over
  // at the end is dropped. A group that is never closed ends the search, with the pictures found
  // so far returned.
  std::vector<std::string> pictures;
  for (std::size_t at = rtf.find(kGroupStart); at != std::string::npos; at = rtf.find(kGroupStart, at + 1)) {
    const std::size_t start = at + std::strlen(kGroupStart);
    const std::size_t end = rtf.find("\r\n}", start);
    if (end == std::string::npos) break;
    std::string bytes;
    for (std::size_t i = start; i + 1 < end; i += 2) bytes += static_cast<char>(std::stoi(rtf.substr(i, 2), nullptr, 16));
    pictures.push_back(bytes);
  }
  return pictures;
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class RunVectorsPictureTest : public PolarScene {
 protected:
  // The layout the painter gives a plane of the project in the report's 384 x 384 picture.
  PolarPlot ReportLayout(const m7100::ProjectBalancer& project, int plane) {
    // The plane is really painted, into a throwaway buffer, and the layout is read from the
    // painter afterwards. The size must stay that of the report's picture, or the points computed
    // from this layout would miss the circles in the decoded image.
    const ComplexSeries series = MakeRunSeries(project);
    BitmapBuffer buffer;
    EXPECT_TRUE(buffer.Create(384, 384));
    BalanceRunsPainter painter(series, project);
    painter.Save(buffer.GetDC());
    painter.DrawPlane(plane, RECT{0, 0, 384, 384});
    painter.Finish();
    return painter.Plot();
  }
  // The IR circle of the decoded picture: run colour around the layout's point.
  int RunPixelsAround(const pm::Surface& image, POINT p) {
    // Looks at 5 x 5 = 25 pixels and takes a channel distance of up to 8 as the run colour. The
    // tests ask for 20 hits, so five pixels may differ, while a circle drawn elsewhere fails.
    int n = 0;
    for (int y = p.y - 2; y <= p.y + 2; ++y)
      for (int x = p.x - 2; x <= p.x + 2; ++x)
        if (ColourDistance(image.ColorAt(x, y), BalanceRunsPainter::RunColour()) <= 8) ++n;
    return n;
  }

  TempDir dir;
};

TEST_F(RunVectorsPictureTest, TheVectorPlaceholderBecomesOnePngOfThePlanesDiagram) {
  m7100::ProjectBalancer project;
  MakeOnePlaneJob(project);
  BalReport report;
  report.SetPictureSource([&](int plane) { return MakeRunVectorsPicture(project, plane); });
  const std::string rtf = report.Render("a$&VECTOR 1&&b", project);
  // rfind from position 0 can only match at the very start, which makes this a prefix test: the
  // letter before the placeholder, then the picture group with nothing in between.
  EXPECT_EQ(rtf.rfind(std::string("a") + kGroupStart, 0), 0u);
  EXPECT_EQ(rtf.substr(rtf.size() - 4), "\r\n}b");
  const std::vector<std::string> pictures = PictureBytes(rtf);
  ASSERT_EQ(pictures.size(), 1u);
  pm::Surface image;
  ASSERT_EQ(pm::DecodeImage(pictures[0], image), pm::ImageError::None);
  EXPECT_EQ(image.Width(), 384);
  EXPECT_EQ(image.Height(), 384);
  const PolarPlot plot = ReportLayout(project, 0);
  // The scale turns an amplitude into a distance in pixels from the centre, so the expected point
  // comes from the fed vector and not from the picture under test.
  const POINT ir = plot.PointAtDegrees(kOneInitial.amplitude * plot.scale, kOneInitial.phase);
  EXPECT_GE(RunPixelsAround(image, ir), 20);
  pm::test::SaveScreen(image, "report-picture-one-plane");

  // The placeholder counts planes from 1, the picture source from 0. A one-plane job therefore has
  // nothing for VECTOR 0 or VECTOR 2, and both vanish to leave only the bar between them.
  EXPECT_EQ(report.Render("$&VECTOR 0&&|$&VECTOR 2&&", project), "|");
  EXPECT_TRUE(MakeRunVectorsPicture(project, -1).empty());
  EXPECT_TRUE(MakeRunVectorsPicture(project, 1).empty());
}

TEST_F(RunVectorsPictureTest, TheShippedTwoPlaneTemplateGetsBothPictures) {
  m7100::ProjectBalancer project;
  MakeTwoPlaneJob(project, 4);
  project.folder = dir.wpath();
  project.name = L"Rotor";
  ASSERT_EQ(project.Save(), m7100::NoError);
  BalReport report;
  report.SetTemplateFolders(dir.WFile(L"none"), (std::filesystem::path(PM_DATA_DIR) / "KT9template").wstring());
  report.SetPictureSource([&](int plane) { return MakeRunVectorsPicture(project, plane); });
  EXPECT_EQ(report.Render("$&VECTOR 3&&", project), "");
  ASSERT_TRUE(report.Write(dir.WFile(L"out"), project));
  const std::string rtf = pm::test::ReadFileBytes(dir.File("out/Rotor.rtf"));
  EXPECT_EQ(rtf.find("$&"), std::string::npos);
  EXPECT_EQ(Count(rtf, "\\pict"), 2u);
  const std::vector<std::string> pictures = PictureBytes(rtf);
  ASSERT_EQ(pictures.size(), 2u);
  // The pictures must stand in the document in plane order: the first is held against the first
  // run's vector of plane 0, the second against that of plane 1.
  for (int plane = 0; plane < 2; ++plane) {
    SCOPED_TRACE(plane);
    pm::Surface image;
    ASSERT_EQ(pm::DecodeImage(pictures[static_cast<std::size_t>(plane)], image), pm::ImageError::None);
    const PolarPlot plot = ReportLayout(project, plane);
    const Measured ir = kTwo[0][plane];
    EXPECT_GE(RunPixelsAround(image, plot.PointAtDegrees(ir.amplitude * plot.scale, ir.phase)), 20);
    pm::test::SaveScreen(image, "report-picture-plane" + std::to_string(plane + 1));
  }
}

TEST_F(RunVectorsPictureTest, ARunMeasuredOnTheDemonstrationBoardIsDrawnAtItsStoredVector) {
  BalancerSettings settings;
  settings.mode = 4;  // one plane
  settings.amplitudeMode = 3;
  ASSERT_EQ(CreateBalancerProject(dir.wpath(), L"job", settings), m7100::NoError);
  BalancerCore core;
  bool convertible = true;
  ASSERT_TRUE(core.OpenProject(dir.wpath(), L"job", convertible, nullptr));
  std::vector<BalancerChannelEntry> table(1);
  table[0].channel = 0;
  ASSERT_TRUE(core.GetProject().SetChannelTable(table.data()));
  core.UpdateSharedChannelPlane();
  core.Restart();

  pm::test::DemoEngineRig rig;
  std::vector<m7100::DataBuffer*> buffers;
  core.PrepareRun(buffers);
  ASSERT_EQ(buffers.size(), 1u);
  // The first callback is empty; the second really sleeps for the milliseconds asked, so this
  // measurement runs in real time.
  rig.Measure(
      buffers, [] {}, [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
  MeasStatusCollector status;
  double a = 0, p = 0, s = 0;
  int done = 0, wanted = 0;
  // Collecting comes before storing, and the project is read only after both, so the vector
  // checked below is the stored one and not the values returned here.
  ASSERT_TRUE(core.CollectMeasurements(0, a, p, s, status, done, wanted));
  ASSERT_TRUE(core.StoreMeasuredValues());
  const m7100::ProjectBalancer& project = core.GetProject();
  double amplitude = 0, phase = 0, speed = 0;
  ASSERT_TRUE(project.GetRunValuesChecked(0, 0, amplitude, phase, speed));
  EXPECT_GT(amplitude, 0.0);
  // 25 * 60 = 1500, and the tolerance of 15 is one percent of it.
  EXPECT_NEAR(speed, 1500.0, 15.0);  // the 25 Hz tone in the project's speed unit (rpm)

  const std::string png = MakeRunVectorsPicture(project, 0);
  pm::Surface image;
  ASSERT_EQ(pm::DecodeImage(png, image), pm::ImageError::None);
  const PolarPlot plot = ReportLayout(project, 0);
  // The outermost scale value is the amplitude rounded up with the painter's own mantissas.
  // Checking it first shows that the layout belongs to the measured run before its point is looked
  // for in the picture.
  EXPECT_DOUBLE_EQ(plot.maxValue, CeilToNiceNumber(amplitude, BalanceRunsPainter::kScaleMantissas, 11));
  const POINT ir = plot.PointAtDegrees(amplitude * plot.scale, phase);
  EXPECT_GE(RunPixelsAround(image, ir), 20) << amplitude << " " << phase;
  pm::test::SaveScreen(image, "report-picture-demonstration-run");
}

}  // namespace
