// The ZEP model window and the animation window side by side in a desktop window on a real X
// server (a virtual one that xvfb-run starts around this program): xdotool drags across each
// window with the left button held, which moves the view by the mouse's travel, and turns
// the wheel one step forward over a point, which zooms by 1.2 about that point.

#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <fstream>
#include <string>

#include "common/RunProgram.h"
#include "common/TempDir.h"
#include "controls/DesktopScene.h"
#include "controls/layout/MainLayout.h"
#include "zep/Animation.h"
#include "zepview/AnimationWnd.h"
#include "zepview/ZepWindow.h"

namespace {

using pm::test::RunProgram;

class StillAnimation : public Animation {
 public:
  double GetValueAt(int, double&) override { return 0.0; }
  double GetAmplitude(int) override { return 0.0; }
  void ClearData() override {}
  void OnModelLoaded() override {}
};

MeshModel Square() {
  MeshModel model;
  model.vertices = {{"a", -1, -1, 0}, {"b", 1, -1, 0}, {"c", 1, 1, 0}, {"d", -1, 1, 0}};
  model.edges = {{"a", "b"}, {"b", "c"}, {"c", "d"}, {"d", "a"}};
  model.dirs = {{1, "a", 0, 0}, {2, "c", 1.5, 0.5}};
  model.hasCamera = true;
  model.azimuth = 0;
  model.elevation = 0;
  model.scale = 80;
  return model;
}

void Xdotool(const std::string& window, std::vector<std::string> steps) {
  std::vector<std::string> args{"xdotool"};
  for (std::string& s : steps) {
    if (s == "@") s = window;
    args.push_back(std::move(s));
  }
  RunProgram(args);
}

// In the desktop window's coordinates.
POINT InDesktop(CWnd& wnd, POINT client) {
  wnd.ClientToScreen(&client);
  return client;
}

TEST(ModelViewXvfb, ADragMovesAndAWheelStepZoomsAboutThePointer) {
  pm::test::DesktopScene<> scene;
  ASSERT_TRUE(scene.Open(L"Panel Mirror model views"));
  pm::test::TempDir dir;
  {
    Json::Value value;
    Square().ToJson(value);
    std::ofstream(dir.File("mesh"), std::ios::binary) << Json::writeString(Json::StreamWriterBuilder(), value);
  }
  zep::ZepWindow zepWnd(&scene.page, CRect(20, 20, 420, 320));
  zepWnd.LoadModel(dir.WFile(L"mesh"));
  StillAnimation animation;
  animation.SetModel(L"square", Square(), AnimationParameters());
  zep::AnimationWnd animationWnd(&scene.page, CRect(440, 20, 840, 320), &animation);
  animationWnd.SetShowLegend(true);
  pm::test::Pump(scene.display, 300);
  const std::string window = scene.WindowId();

  for (zep::ModelView* view : {static_cast<zep::ModelView*>(&zepWnd), static_cast<zep::ModelView*>(&animationWnd)}) {
    SCOPED_TRACE(view == &zepWnd ? "model window" : "animation window");
    const double shiftX = view->GetShiftX();
    const double shiftY = view->GetShiftY();
    const POINT from = InDesktop(*view, {100, 100});
    const POINT to = InDesktop(*view, {160, 70});
    Xdotool(window, {"mousemove", "--window", "@", std::to_string(from.x), std::to_string(from.y), "mousedown", "1"});
    pm::test::Pump(scene.display, 150);
    Xdotool(window, {"mousemove", "--window", "@", std::to_string(from.x + 30), std::to_string(from.y - 10)});
    pm::test::Pump(scene.display, 150);
    Xdotool(window, {"mousemove", "--window", "@", std::to_string(to.x), std::to_string(to.y), "mouseup", "1"});
    EXPECT_TRUE(pm::test::PumpUntil(
        scene.display, [&] { return view->GetShiftX() == shiftX + 60 && CWnd::GetCapture() == nullptr; }, 5000));
    EXPECT_DOUBLE_EQ(view->GetShiftX(), shiftX + 60);
    EXPECT_DOUBLE_EQ(view->GetShiftY(), shiftY - 30);

    // One wheel step forward over (250, 200) of the focused view: the model point under it
    // stays. (The wheel goes to the focus window.)
    view->SetFocus();
    const POINT over{250, 200};
    const double scale = view->GetScale();
    const Point3 c = view->GetCentroid();
    const double ca = std::cos(view->GetAzimuth());
    const double sa = std::sin(view->GetAzimuth());
    // The model point in the view's plane under the pointer (elevation 0 on both: z unseen,
    // so any z will do; azimuth turns x and y).
    const double x2 = (over.x - view->GetStoredWidth() / 2.0 - view->GetShiftX()) / scale;
    const double y2 = (over.y - view->GetStoredHeight() / 2.0 - view->GetShiftY()) / scale;
    const Point3 under{c.x + x2 * ca - y2 * sa, c.y + x2 * sa + y2 * ca, c.z};
    const POINT at = InDesktop(*view, over);
    Xdotool(window, {"mousemove", "--window", "@", std::to_string(at.x), std::to_string(at.y), "click", "4"});
    EXPECT_TRUE(pm::test::PumpUntil(scene.display, [&] { return view->GetScale() != scale; }, 5000));
    EXPECT_DOUBLE_EQ(view->GetScale(), scale * 1.2);
    if (std::fabs(view->GetElevation()) < 1e-12) {
      EXPECT_NEAR(view->Project(under).x, over.x, 1e-6);
      EXPECT_NEAR(view->Project(under).y, over.y, 1e-6);
    }
  }
  pm::test::Pump(scene.display, 200);
}

}  // namespace
