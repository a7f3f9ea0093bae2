#pragma once
// The project window of the waveform animation page: one route project whose measuring
// place holds one time-waveform measurement per direction of a machine model. Two views
// share the client area: the graphs of the waveforms and the model moved by them. The graph
// cursors and the animation time follow each other. The settings dialog chooses the model,
// the channel of each direction, the waveform settings and the two animation parameters; a
// change of the first three replaces the place's measurements, after the user agreed when
// measured data would be lost.
//
// User-interface thread only; graphs and animation read the buffers under their locks.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/MeasurementSetup.h"
#include "shell/Project2Wnd.h"
#include "zep/WavAnimation.h"

class AnalyzerCore;
class CGraph;
class CGraphWnd;
class ScreenModul;
namespace zep {
class AnimationWnd;
}

class WavAnimationWnd : public Project2Wnd {
 public:
  // Module menu commands.
  enum Command { kViewTrend = 27, kViewActual = 28, kSaveData = 29, kClearData = 30, kSettings = 51 };

  WavAnimationWnd(CWnd* page, const CString& projectName, AnalyzerCore* core);
  ~WavAnimationWnd() override;

  // A visible child of the page with an empty rectangle; the page places it.
  BOOL CreateIn(CWnd* page);

  void Refresh() override;
  void OnLayoutChanged() override;
  void OnProjectOpened() override { EditSettings(); }
  CString GetHeaderText() override { return GetProjectName(); }
  CString GetStatusText() override { return CString(); }
  int SetupSoftKeys() override;
  void SetupFunctionKeys() override;
  const CString* GetModuleMenuKeyText() override;
  bool OnModuleMenuKey() override { return false; }
  void FillModuleMenu(MyListBox& menu) override;
  void OnModuleMenuCommand(int id) override;
  const CString* GetToolsMenuKeyText() override;
  bool OnToolsMenuKey() override;
  void FillToolsMenu(MyListBox&) override {}
  void OnToolsMenuCommand(int) override {}
  bool OnArrowKey(int vk) override;
  bool OnGraphKey1() override;
  bool OnGraphKey4() override;
  bool OnGraphKey2() override;
  bool OnGraphKey3() override;
  bool OnStopKey() override;
  bool CanStartMeasurement() override;
  bool PrepareMeasurement() override;
  void ConfigureInstrument() override;
  void GetMeasurementBuffers(std::vector<m7100::DataBuffer*>& out) override;
  void OnTimerUpdate() override;
  void OnMeasurementStopped() override {}
  void SaveProject() override {}
  bool IsBusy() override;
  LayerWndRecPreview* GetPreview() override { return nullptr; }

  // Runs the settings dialog and applies what it chose.
  void EditSettings();
  // Shows the view of the view mode over the whole client area.
  void ShowAnimation();
  void LinkGraphCursors();
  void ShowReferenceData();
  void ShowActualData();
  void OnGraphCursorMoved(CGraph* graph);
  void OnAnimationTimeChanged(double t);

  // The settings a dialog chose, applied as after OK (the dialog's seam for the tests).
  struct Choice {
    MeasurementSetup setup;
    std::wstring modelName;
    MeshModel model;
    std::map<std::uint32_t, int> channels;
    AnimationParameters parameters;
  };
  // False when the user kept the measurements (No to the question) or a direction has no
  // channel: nothing changed then.
  bool ApplySettings(const Choice& choice, const MeasurementSetup& before);

  bool IsGraphView() const;
  bool IsReferenceView() const;
  int GetViewMode() const { return viewMode_; }
  WavAnimation& GetAnimation() { return animation_; }
  CGraphWnd* GetGraphWindow() const { return graphWnd_.get(); }
  zep::AnimationWnd* GetAnimationWindow() const { return animationWnd_.get(); }
  const MeasurementSetup& GetSetup() const { return setup_; }

 protected:
  int OnCreate(LPCREATESTRUCT create) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  // Reports a document that cannot be read and keeps it aside in the extension.
  void SetAsideDamagedDocument(const Json::Value& document, const std::string& why);
  ScreenModul* Page() const;
  // The setup the dialog starts from: the first measurement's, else the window's.
  MeasurementSetup CurrentSetup() const;
  void RebuildMeasurements(const Choice& choice);
  void StoreDocument();
  void LeaveReferenceView();
  void SaveData();
  void SetIdleSoftKeys();
  void ClearPageTextOverModel();

  AnalyzerCore* core_;
  std::unique_ptr<CGraphWnd> graphWnd_;
  MeasurementSetup setup_;
  WavAnimation animation_;
  std::unique_ptr<zep::AnimationWnd> animationWnd_;
  int viewMode_ = 1;
};
