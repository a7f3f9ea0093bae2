// Whole frames of both windows against pictures kept beside the tests: dense models with
// direction and vertex labels, a selection, the reference mark, measured, hidden and
// blinking directions, the ring, deflected vertices and the legend. Any change to the
// drawing path must leave every pixel as it was; a deliberate change of the picture
// rewrites the files with PM_WRITE_FRAME_PICTURES=1 (and is then looked at before commit).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "ZepViewScene.h"
#include "platform/ui/ImageFile.h"
#include "zepview/AnimationWnd.h"
#include "zepview/ZepWindow.h"

namespace pm::test {
namespace {

using zep::AnimationWnd;
using zep::ZepWindow;

std::filesystem::path PicturePath(const std::string& name) {
  return std::filesystem::path(PM_SOURCE_DIR) / "tests" / "zepview" / "frames" / (name + ".png");
}

bool WritingPictures() {
  const char* flag = std::getenv("PM_WRITE_FRAME_PICTURES");
  return flag != nullptr && std::string(flag) == "1";
}

// A ring of 24 points around a 5 x 5 grid, edges along the ring and the grid rows, one to a
// point that does not exist, a point named twice, and two or three directions on most
// points (numbers 1 to 70) at angles all round.
MeshModel DenseModel() {
  MeshModel model;
  for (int i = 0; i < 24; ++i) {
    const double a = 2 * kPi * i / 24;
    model.vertices.push_back({"r" + std::to_string(i), std::cos(a), std::sin(a), 0.3 * std::sin(3 * a)});
    model.edges.push_back({"r" + std::to_string(i), "r" + std::to_string((i + 1) % 24)});
  }
  for (int i = 0; i < 25; ++i) {
    model.vertices.push_back({"g" + std::to_string(i), -0.5 + 0.25 * (i % 5), -0.5 + 0.25 * (i / 5), 0.1 * (i % 3)});
    if (i % 5 != 4) model.edges.push_back({"g" + std::to_string(i), "g" + std::to_string(i + 1)});
  }
  model.vertices.push_back({"g12", 0.05, 0.05, 0.4});  // the second g12: a dot, no edges
  model.edges.push_back({"g0", "missing"});
  int id = 1;
  for (int i = 0; i < 49 && id <= 70; ++i) {
    const std::string name = i < 24 ? "r" + std::to_string(i) : "g" + std::to_string(i - 24);
    for (int k = 0; k < 1 + i % 3 && id <= 70; ++k, ++id) {
      model.dirs.push_back({id, name, 0.7 * id, 0.4 * std::sin(id)});
    }
  }
  return WithCamera(model, -0.4, 1.0, 120);
}

class FramePicture : public ZepViewScene {
 protected:
  // The window's picture against the file of the name (or written to it).
  void ExpectPicture(CWnd& wnd, const std::string& name) {
    const Surface now = Shot(wnd);
    const std::filesystem::path path = PicturePath(name);
    if (WritingPictures()) {
      std::filesystem::create_directories(path.parent_path());
      ASSERT_TRUE(keys.ui.SaveWindowPng(wnd, path.wstring()));
      return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no picture " << path;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Surface kept;
    ASSERT_EQ(DecodeImage(bytes, kept), ImageError::None) << path;
    ASSERT_EQ(kept.Width(), now.Width());
    ASSERT_EQ(kept.Height(), now.Height());
    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < now.Height(); ++y) {
      for (int x = 0; x < now.Width(); ++x) {
        if (now.ColorAt(x, y) == kept.ColorAt(x, y)) continue;
        if (differing++ < 5) first << " (" << x << ", " << y << ")";
      }
    }
    EXPECT_EQ(differing, 0) << name << ": pixels that differ, first at" << first.str();
    if (differing != 0) Save(wnd, L"differs-" + std::wstring(name.begin(), name.end()) + L".png");
  }

  std::unique_ptr<ZepWindow> OpenModel() {
    auto view = std::make_unique<ZepWindow>(&keys.page, CRect(0, 0, 400, 300));
    view->LoadModel(WriteModel(DenseModel()));
    keys.ui.RunUntilIdle();
    return view;
  }
};

TEST_F(FramePicture, TheModelWindowDrawsEveryStateAsBefore) {
  struct Case {
    const char* name;
    std::function<void(ZepWindow&)> set;
  };
  const Case cases[] = {
      {"labels-selection-ring",
       [&](ZepWindow& v) {
         v.SetShowDirectionLabels(true);
         v.SetShowVertexLabels(true);
         v.SetMeasuredIds({2, 3, 9, 30, 31, 44});
         v.SetReferenceId(9);
         v.SelectPoint(31);
         v.SelectPointDown();  // the ring on a neighbour
         keys.ui.AdvanceClock(250);
       }},
      {"hidden-blinking-larger-dots",
       [&](ZepWindow& v) {
         v.SetShowDirectionLabels(true);
         v.SetMeasuredIds({1, 4, 5, 6, 20, 21});
         v.SetSelectUnmeasuredOnly(true);
         v.SetBlinkUnmeasured(true);
         v.SetVertexRadius(3);
         v.SetSelectedVertexRadius(6);
         v.SelectPoint(7);
         keys.ui.AdvanceClock(250);  // the blinking directions and the ring shown
       }},
      {"zoomed-past-the-edges",
       [&](ZepWindow& v) {
         v.SetShowDirectionLabels(true);
         v.Zoom(2.5);
         v.Shift(-120, 40);
         v.SelectPoint(50);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = OpenModel();
    c.set(*view);
    view->UpdateWindow();
    ExpectPicture(*view, c.name);
  }
}

TEST_F(FramePicture, TheAnimationWindowDrawsDeflectionAndLegendAsBefore) {
  SineAnimation animation;
  animation.SetModel(L"dense", DenseModel(), AnimationParameters());
  for (int id = 1; id <= 70; ++id) animation.waves[id] = {0.2 + 0.01 * id, 1.0 + id % 4};
  AnimationWnd wnd(&keys.page, CRect(0, 0, 400, 300), &animation);
  wnd.SetShowDirectionLabels(true);
  wnd.SetShowLegend(true);
  wnd.SetTime(0.125);
  wnd.UpdateWindow();
  ExpectPicture(wnd, "animation-legend");
}

}  // namespace
}  // namespace pm::test
