#pragma once
// The world of the model view tests: the classic key style of a 1280 x 1024 screen (theme,
// fonts, function buttons and key labels) with the page window as the views' parent, the
// ZEP colours of the scheme made distinct, models built from lists or written as files, an
// animation that swings every direction as a sine, and screenshots in screens/zepview/.

#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "controls/KeyStyleFixture.h"
#include "controls/Theme.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/FullRepaint.h"
#include "platform/ui/Surface.h"
#include "zep/Animation.h"
#include "zep/MeshModel.h"
#include "zepview/ModelView.h"

namespace pm::test {

inline constexpr double kPi = 3.14159265358979323846;

// The ZEP colours of the scheme in the tests, each one different.
inline constexpr COLORREF kBackground = RGB(0, 0, 0);
inline constexpr COLORREF kVertexColour = RGB(250, 250, 250);
inline constexpr COLORREF kSelectedVertexColour = RGB(250, 0, 0);
inline constexpr COLORREF kSuggestedColour = RGB(250, 250, 0);
inline constexpr COLORREF kEdgeColour = RGB(0, 0, 250);
inline constexpr COLORREF kDirColour = RGB(0, 150, 250);
inline constexpr COLORREF kMeasuredDirColour = RGB(0, 190, 0);
inline constexpr COLORREF kSelectedDirColour = RGB(250, 0, 250);
inline constexpr COLORREF kAxesColour = RGB(150, 150, 150);

inline std::string Narrow(const CString& text) { return pm::WideToUtf8(std::wstring(text.GetString())); }

inline std::wstring ZepScreenshot(const std::wstring& name) {
  const std::filesystem::path folder = std::filesystem::path(PM_SCREENS_DIR) / "zepview";
  std::filesystem::create_directories(folder);
  return (folder / name).wstring();
}

inline MeshModel MakeModel(std::vector<MeshVertex> vertices, std::vector<MeshEdge> edges,
                           std::vector<MeshDirection> dirs) {
  MeshModel model;
  model.vertices = std::move(vertices);
  model.edges = std::move(edges);
  model.dirs = std::move(dirs);
  return model;
}

inline MeshModel WithCamera(MeshModel model, double azimuth, double elevation, double scale, double shiftX = 0.0,
                            double shiftY = 0.0) {
  model.hasCamera = true;
  model.azimuth = azimuth;
  model.elevation = elevation;
  model.scale = scale;
  model.shift_x = shiftX;
  model.shift_y = shiftY;
  return model;
}

// Every direction swings as amplitude · sin(2π · frequency · t), by its number.
class SineAnimation : public Animation {
 public:
  struct Wave {
    double amplitude;
    double frequency;
  };
  std::map<int, Wave> waves;
  int valueCalls = 0;

  double GetValueAt(int id, double& time) override {
    ++valueCalls;
    const auto it = waves.find(id);
    if (it == waves.end()) return 0.0;
    return it->second.amplitude * std::sin(2.0 * kPi * it->second.frequency * time);
  }
  double GetAmplitude(int id) override {
    const auto it = waves.find(id);
    return it == waves.end() ? 0.0 : std::fabs(it->second.amplitude);
  }
  void ClearData() override { waves.clear(); }
  void OnModelLoaded() override {}
};

class ZepViewScene : public ::testing::Test {
 protected:
  void SetUp() override {
    ColourScheme scheme = GetTheme().GetSchemeColours();
    const std::pair<int, COLORREF> colours[] = {
        {Theme::kGraphBackgroundWord, kBackground}, {34, kVertexColour}, {35, kSelectedVertexColour},
        {36, kSuggestedColour}, {37, kEdgeColour}, {38, kDirColour}, {39, kMeasuredDirColour},
        {40, kSelectedDirColour}, {41, kAxesColour}};
    for (const auto& [word, colour] : colours) {
      scheme.graphColours[static_cast<std::size_t>(word - ColourScheme::kFirstWord)] = colour;
    }
    GetTheme().SetSchemeColours(scheme);
  }

  // The model as a file in the test's folder.
  std::wstring WriteModel(const MeshModel& model, const std::string& name = "mesh") {
    Json::Value value;
    model.ToJson(value);
    const std::string path = dir.File(name);
    std::ofstream(path, std::ios::binary) << Json::writeString(Json::StreamWriterBuilder(), value);
    return dir.WFile(std::wstring(name.begin(), name.end()));
  }

  Surface Shot(CWnd& wnd) { return keys.ui.Capture(wnd); }
  // What the display shows is what a full repaint of the windows draws.
  static void ExpectScreenAsRepainted(const std::string& step) {
    const CRect differing = ScreenDifferenceFromFullRepaint();
    EXPECT_TRUE(differing.IsRectEmpty()) << step << ": the screen differs from a full repaint in (" << differing.left
                                         << "," << differing.top << ")-(" << differing.right << ","
                                         << differing.bottom << ")";
  }
  void Save(CWnd& wnd, const std::wstring& name) { EXPECT_TRUE(keys.ui.SaveWindowPng(wnd, ZepScreenshot(name))); }
  // The pixel of a window point given in doubles (the drawing truncates).
  static COLORREF At(const Surface& s, zep::ViewPoint p) {
    return s.ColorAt(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  // A client point of a window on the screen (the main window sits at the screen's origin).
  static POINT OnScreen(CWnd& wnd, POINT client) {
    wnd.ClientToScreen(&client);
    return client;
  }

  KeyStyleFixture keys{1, 1280, 1024};
  TempDir dir;
};

}  // namespace pm::test
