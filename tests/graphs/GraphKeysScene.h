#pragma once
// The scene of the key-mode tests: a graph whose abilities the test names (and which records
// every action it is asked for), a record-preview strip that records what it is told, and
// readers of the button panel and the two key labels.

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GraphWindowScene.h"
#include "boards/Instrument.h"
#include "boards/RecordPlayer.h"
#include "controls/MyStaticDisplay.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "graphs/window/RecordPreviewStrip.h"

namespace pm::test {

// Abilities, blank-separated: zx zy zz (zoom), px py pz (pan), cu (cursor up and down),
// cl (cursor left and right), a0 a1 b0 b1 (window parameter A or B of window 0 or 1).
class AbilityGraph : public WinGraph {
 public:
  explicit AbilityGraph(const std::string& abilities) : WinGraph(1) {
    std::istringstream in(abilities);
    for (std::string a; in >> a;) abilities_.insert(a);
  }
  bool Has(const std::string& a) const { return abilities_.count(a) != 0; }
  bool Window(char p, int w) const {
    const std::string k(1, p);
    return w == 2 ? Has(k + "0") && Has(k + "1") : Has(k + std::to_string(w));
  }

  bool CanZoomInX() override { return Has("zx"); }
  bool CanZoomOutX() override { return Has("zx"); }
  bool CanZoomInY() override { return Has("zy"); }
  bool CanZoomOutY() override { return Has("zy"); }
  bool CanZoomInZ() override { return Has("zz"); }
  bool CanZoomOutZ() override { return Has("zz"); }
  bool CanPanXBack() override { return Has("px"); }
  bool CanPanXForward() override { return Has("px"); }
  bool CanPanYUp() override { return Has("py"); }
  bool CanPanYDown() override { return Has("py"); }
  bool CanPanZUp() override { return Has("pz"); }
  bool CanPanZDown() override { return Has("pz"); }
  bool CanCursorUp() override { return Has("cu"); }
  bool CanCursorDown() override { return Has("cu"); }
  bool CanCursorLeft() override { return Has("cl"); }
  bool CanCursorRight() override { return Has("cl"); }
  bool CanChangeWindowParamA(int w) override { return Window('a', w); }
  bool CanIncreaseWindowParamA(int w) override { return Window('a', w); }
  bool CanDecreaseWindowParamA(int w) override { return Window('a', w); }
  bool CanChangeWindowParamB(int w) override { return Window('b', w); }
  bool CanIncreaseWindowParamB(int w) override { return Window('b', w); }
  bool CanDecreaseWindowParamB(int w) override { return Window('b', w); }

  void CursorLeft(int s) override { Log("CursorLeft", s); }
  void CursorRight(int s) override { Log("CursorRight", s); }
  void CursorUp(int s) override { Log("CursorUp", s); }
  void CursorDown(int s) override { Log("CursorDown", s); }
  void ZoomInX() override { Log("ZoomInX", 0); }
  void ZoomOutX() override { Log("ZoomOutX", 0); }
  void ZoomInY() override { Log("ZoomInY", 0); }
  void ZoomOutY() override { Log("ZoomOutY", 0); }
  void ZoomInZ() override { Log("ZoomInZ", 0); }
  void ZoomOutZ() override { Log("ZoomOutZ", 0); }
  void PanXBack(int s) override { Log("PanXBack", s); }
  void PanXForward(int s) override { Log("PanXForward", s); }
  void PanYUp(int s) override { Log("PanYUp", s); }
  void PanYDown(int s) override { Log("PanYDown", s); }
  void PanZUp() override { Log("PanZUp", 0); }
  void PanZDown() override { Log("PanZDown", 0); }
  void DecreaseWindowParamA(int s, int w) override { Log("DecA" + std::to_string(w), s); }
  void IncreaseWindowParamA(int s, int w) override { Log("IncA" + std::to_string(w), s); }
  void DecreaseWindowParamB(int s, int w) override { Log("DecB" + std::to_string(w), s); }
  void IncreaseWindowParamB(int s, int w) override { Log("IncB" + std::to_string(w), s); }

  // "Name:steps" of every action, in order.
  std::vector<std::string> log;

 private:
  void Log(const std::string& name, int steps) { log.push_back(name + ":" + std::to_string(steps)); }
  std::set<std::string> abilities_;
};

// A record-preview strip that records what it is told, with the answers the test sets.
class FakeStrip : public RecordPreviewStrip {
 public:
  bool Create(RecordPlayer* record, CWnd* parent, const RECT& rect) override {
    created = record != nullptr && parent != nullptr;
    placed = rect;
    return createResult;
  }
  void Show(bool active, bool focus) override {
    shown = true;
    this->active = active;
    this->focus = focus;
  }
  bool IsShown() const override { return shown; }
  void Redraw() override { ++redraws; }
  void UpdateKeys() override { ++keyUpdates; }
  void DestroyWindow() override { destroyed = true; }
  bool HasPreviousItem() const override { return hasPrevious; }
  void PreviousItem() override { log.push_back("PreviousItem"); }
  bool HasNextItem() const override { return hasNext; }
  void OnNextItemKey() override { log.push_back("OnNextItemKey"); }
  void NextItem() override { log.push_back("NextItem"); }
  bool CanStepBack() const override { return canStep; }
  bool CanStepForward() const override { return canStep; }
  void StepBackOrVolumeUp(int steps) override { log.push_back("StepBackOrVolumeUp:" + std::to_string(steps)); }
  void StepForwardOrVolumeDown(int steps) override {
    log.push_back("StepForwardOrVolumeDown:" + std::to_string(steps));
  }
  void StepPositionForward() override { log.push_back("StepPositionForward"); }
  void StepPositionBack() override { log.push_back("StepPositionBack"); }

  bool createResult = true;
  bool created = false;
  CRect placed;
  bool shown = false;
  bool active = false;
  bool focus = false;
  int redraws = 0;
  int keyUpdates = 0;
  bool destroyed = false;
  bool hasPrevious = true;
  bool hasNext = true;
  bool canStep = true;
  std::vector<std::string> log;
};

class GraphKeysScene : public GraphWindowScene {
 protected:
  void SetUp() override {
    GraphWindowScene::SetUp();
    for (GraphClass kind : {GraphClass::StaticWideband, GraphClass::Time, GraphClass::Spectrum}) {
      GraphFactory::RegisterMaker(kind, [this] { return std::make_unique<AbilityGraph>(abilities); });
    }
    savedBoards_ = GetInstrument().boards;
    ShowButtonLabels(true);
  }
  void TearDown() override {
    wnd.reset();
    SetRecordPreviewMaker(nullptr);
    GetInstrument().boards = savedBoards_;
    GraphWindowScene::TearDown();
  }

  // An open record for the window to preview, and a maker of fake strips (the last made is
  // strip); createResult false makes strips that fail to create.
  void OfferPreview(bool createResult = true) {
    GetInstrumentGlobals().recPreview = 1;  // the strip's height follows the option
    std::vector<BoardConfig>& boards = GetInstrument().boards;
    if (boards.empty()) boards.emplace_back();
    boards.front().record = std::make_shared<RecordPlayer>();
    SetRecordPreviewMaker([this, createResult] {
      auto made = std::make_unique<FakeStrip>();
      made->createResult = createResult;
      strip = made.get();
      return made;
    });
  }
  AbilityGraph* AddAble(const std::string& what, int channels = 1, bool select = false, bool withData = true) {
    abilities = what;
    WinGraph* g = Add(1, select, withData);
    if (channels == 2) {
      const std::uint8_t full = 1;
      buffers.back()->GetMeasDef().SetFullSpectrumFlag(&full);
    }
    return static_cast<AbilityGraph*>(g);
  }

  // The enabled buttons among 0 (sub-mode), 1 (mode), 3 (maximise), 4 (properties) as
  // digits, then the arrows as u, d, l, r: "04ud" for instance.
  static std::string Enabled() {
    const ButtonPanel& panel = GetStandardPanel();
    std::string out;
    for (int b : {0, 1, 3, 4}) {
      if (panel.GetEntry(b, 0).enabled != 0) out += static_cast<char>('0' + b);
    }
    const std::pair<int, char> arrows[] = {{14, 'u'}, {13, 'd'}, {11, 'l'}, {10, 'r'}};
    for (auto [b, c] : arrows) {
      if (panel.GetEntry(b, 0).enabled != 0) out += c;
    }
    return out;
  }
  static CString Caption() { return GetStandardPanel().GetEntry(0, 0).text; }
  static CString Label1() { return GetButtonLabel(1, 0).GetStoredText(); }
  static CString Label2() { return GetButtonLabel(2, 0).GetStoredText(); }
  // The panel as the previous page left it: everything enabled, labels set.
  static void DirtyPanel() {
    for (int b : {0, 1, 3, 4, 10, 11, 13, 14}) GetStandardPanel().SetButtonWithText(b, nullptr, L"x", 1, 0);
    SetButtonLabel1(L"old");
    SetButtonLabel2(L"old");
  }

  std::string abilities;
  FakeStrip* strip = nullptr;

 private:
  std::vector<BoardConfig> savedBoards_;
};

}  // namespace pm::test
