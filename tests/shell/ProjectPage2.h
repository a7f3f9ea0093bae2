#pragma once
// A project module page and its project window as a module would derive them, for the tests
// of the project module bases: projects are folders of the module folder holding
// "settings.txt" and, once measured, files in "data"; the window shows three value displays
// and hands out amplitude-phase buffers (type 10, 50 Hz fixed) on the AC channels it is
// told. Page and window write what they were asked into the page's log.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferHolder.h"
#include "controls/entry/smart/Display.h"
#include "controls/keys/SoftKeyBar.h"
#include "controls/keys/ButtonPanel.h"
#include "controls/lists/MyListBox.h"
#include "core/fs/UtilsError.h"
#include "datamodel/measdef/MeasDef.h"
#include "shell/Project2Wnd.h"
#include "shell/ScreenModulProject2.h"

namespace pm::test {

inline std::string ProjectNarrow(const CString& text) {
  std::string out;
  for (wchar_t c : std::wstring(text.GetString())) out.push_back(c < 128 ? static_cast<char>(c) : '?');
  return out;
}

inline const CString kWindowMenuKey = L"Rotor";
inline const CString kWindowToolsKey = L"Tools";

class TestProjectWnd : public Project2Wnd {
 public:
  TestProjectWnd(CWnd* owner, const CString& name, std::vector<std::string>& log)
      : Project2Wnd(owner, name), log_(log) {}

  // What the test lets the window answer.
  std::vector<int> channels{0, 1};
  // Waveforms of the high band (the boards then sample at their full rate) in place of the
  // amplitude-phase buffers: for the latency benchmark.
  bool fastWaveforms = false;
  // With more than one average, spectra of the high band in place of the waveforms (a waveform
  // averages only on a tacho trigger): many averages keep the engine measuring for a while.
  std::uint32_t fastAverages = 1;
  // Averages of the amplitude-phase buffers: many keep the engine measuring until stopped.
  std::uint32_t apsAverages = 4;
  bool prepare = true;
  bool busy = false;
  bool handlesStop = false;
  bool handlesArrows = false;
  bool handlesGraphKeys = false;
  bool canStart = true;
  // What it saw.
  int timerUpdates = 0;
  int stops = 0;
  bool engineGoneAtStop = false;
  bool progressAtEachUpdate = true;  // the progress display had not yet been stepped away
  smart::Display displays[3];
  // Where the window tells its destruction (it may outlive the page's log).
  std::vector<std::string>* destroyNotes = nullptr;

  BOOL CreateIn(CWnd* parent) {
    if (!Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), parent, 40)) return FALSE;
    const wchar_t* texts[3] = {L"1X  2.41 mm/s  37\xB0", L"Balance grade G2.5", L"Plane 1"};
    for (int i = 0; i < 3; ++i) {
      smart::Style style;
      style.styleFlag = i == 0 ? 1 : 0;
      style.backgroundColour = RGB(250, 250, 240);
      style.frameWidth = 1;
      style.frameColour = RGB(90, 90, 90);
      style.textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
      if (!displays[i].Create(this, CRect(0, 0, 10, 10), style, CString(texts[i]))) return FALSE;
      GetChildLayout().SetEntry(&displays[i], 5, 5 + 31.0f * i, 95, 31.0f * (i + 1), 15);
    }
    LayoutDisplays();
    return TRUE;
  }

  void Refresh() override { Note("Refresh"); }
  void OnLayoutChanged() override { Note("OnLayoutChanged"); }
  void OnProjectOpened() override { Note("OnProjectOpened"); }
  CString GetHeaderText() override { return L"Rotor " + GetProjectName(); }
  CString GetStatusText() override { return L"Run 1"; }
  int SetupSoftKeys() override {
    Note("SetupSoftKeys");
    // As a module window: Enter starts, Escape stops, through the page's key actions.
    if (ScreenModulProject2* page = GetParentScreen()) {
      GetSoftKeyBar().SetKey(6, &kWindowMenuKey, !page->IsMeasuring(), nullptr, &page->ftModuleMenu);
      GetSoftKeyBar().SetKey(8, &kWindowToolsKey, !page->IsMeasuring(), nullptr, &page->ftToolsMenu);
      GetSoftKeyBar().SetKey(10, nullptr, true, nullptr, &page->ftStop);
      GetSoftKeyBar().SetKey(15, nullptr, true, nullptr, &page->ftStart);
    }
    return 0;
  }
  void SetupFunctionKeys() override { Note("SetupFunctionKeys"); }
  const CString* GetModuleMenuKeyText() override { return &kWindowMenuKey; }
  bool OnModuleMenuKey() override { return Note("OnModuleMenuKey", false); }
  void FillModuleMenu(MyListBox& menu) override { menu.AddCommandItem(L"Balance", 3); }
  void OnModuleMenuCommand(int id) override { Note("OnModuleMenuCommand " + std::to_string(id)); }
  const CString* GetToolsMenuKeyText() override { return &kWindowToolsKey; }
  bool OnToolsMenuKey() override { return Note("OnToolsMenuKey", false); }
  void FillToolsMenu(MyListBox& menu) override { menu.AddCommandItem(L"Calculate", 4); }
  void OnToolsMenuCommand(int id) override { Note("OnToolsMenuCommand " + std::to_string(id)); }
  bool OnArrowKey(int vk) override { return Note("OnArrowKey " + std::to_string(vk), handlesArrows); }
  bool OnGraphKey1() override { return Note("OnGraphKey1", handlesGraphKeys); }
  bool OnGraphKey4() override { return Note("OnGraphKey4", handlesGraphKeys); }
  bool OnGraphKey2() override { return Note("OnGraphKey2", handlesGraphKeys); }
  bool OnGraphKey3() override { return Note("OnGraphKey3", handlesGraphKeys); }
  bool OnStopKey() override { return Note("OnStopKey", handlesStop); }
  bool CanStartMeasurement() override { return canStart; }
  bool PrepareMeasurement() override { return Note("PrepareMeasurement", prepare); }
  void ConfigureInstrument() override { Note("ConfigureInstrument"); }
  void GetMeasurementBuffers(std::vector<m7100::DataBuffer*>& out) override {
    Note("GetMeasurementBuffers");
    buffers_.clear();
    for (int channel : channels) {
      MeasDef def;
      const float high = 90000.0f;
      if (fastWaveforms && fastAverages > 1) {
        def.SetType(kMeasSpectrum);
        def.SetHighFrequency(&high);
        def.SetAverageCount(&fastAverages);
      } else if (fastWaveforms) {
        def.SetType(kMeasTime);
        const std::int32_t samples = 8192;
        def.SetHighFrequency(&high);
        def.SetSampleCount(&samples);
      } else {
        def.SetType(kMeasAps);
        def.settings.aps.fixedFrequency = 50.0;
        def.settings.aps.averages = apsAverages;
      }
      *def.GetChannelPtr() = static_cast<std::uint8_t>(channel);
      buffers_.push_back(DataBufferHolder::FromMeasDef(def, static_cast<std::uint32_t>(100 + channel)));
      out.push_back(buffers_.back().Get());
    }
  }
  void OnTimerUpdate() override {
    ++timerUpdates;
    // The page has not yet seen the engine's end when the window takes its results.
    ScreenModulProject2* page = GetParentScreen();
    if (page == nullptr || page->GetEngine() == nullptr) progressAtEachUpdate = false;
  }
  void OnMeasurementStopped() override {
    ++stops;
    ScreenModulProject2* page = GetParentScreen();
    engineGoneAtStop = page != nullptr && page->GetEngine() == nullptr;
    Note("OnMeasurementStopped");
  }
  void SaveProject() override {}
  bool IsBusy() override { return busy; }
  LayerWndRecPreview* GetPreview() override { return nullptr; }

  std::vector<DataBufferHolder>& Buffers() { return buffers_; }
  // Displays kept where the test puts them.
  void ClearLayout() { GetChildLayout().Clear(); }

 protected:
  void OnDestroy() override {
    ScreenModulProject2* page = GetParentScreen();
    if (destroyNotes != nullptr) {
      destroyNotes->push_back(page != nullptr && page->GetEngine() != nullptr ? "destroyed while measuring"
                                                                              : "destroyed");
    }
    Project2Wnd::OnDestroy();
  }

 private:
  bool Note(const std::string& call, bool result = true) {
    log_.push_back(call);
    return result;
  }

  std::vector<std::string>& log_;
  std::vector<DataBufferHolder> buffers_;
};

class TestProjectPage : public ScreenModulProject2 {
 public:
  std::vector<std::string> log;
  bool usesPreview = false;
  bool failCreate = false;
  std::set<std::wstring> failOpen;   // CreateProjectWindow throws
  // Runs first in CreateProjectWindow, as a module that asks for settings before the window.
  std::function<void()> whileOpening;
  std::set<std::wstring> failClear;  // ClearProjectData throws
  // Applied to every window the page makes, before it is handed over.
  std::function<void(TestProjectWnd&)> configure;

  TestProjectWnd* Window() const { return static_cast<TestProjectWnd*>(GetProjectWindow()); }
  std::filesystem::path Folder(const CString& name) { return std::filesystem::path(GetModuleFolder()) / name.str(); }

  bool UsesRecordPreview() override { return usesPreview; }
  std::wstring GetProjectFolderName() override { return L"KT9testproject"; }
  CString GetDefaultProjectName() override { return L"Rotor"; }
  CString GetProjectKindText() override { return L"Rotors"; }
  void CreateProject(const CString& name) override {
    log.push_back("CreateProject " + ProjectNarrow(name));
    if (failCreate) throw utils::UtilsError(L"The disc refused the folder", CString());
    std::filesystem::create_directories(Folder(name));
    std::ofstream(Folder(name) / "settings.txt") << "speed 1480";
  }
  void CopyProjectWithoutData(const CString& source, const CString& target) override {
    log.push_back("CopyProjectWithoutData " + ProjectNarrow(source) + " " + ProjectNarrow(target));
    if (std::filesystem::exists(Folder(target))) throw utils::UtilsError(L"Item exists", CString());
    std::filesystem::create_directories(Folder(target));
    std::filesystem::copy_file(Folder(source) / "settings.txt", Folder(target) / "settings.txt");
  }
  void RenameProject(const CString& oldName, const CString& newName) override {
    log.push_back("RenameProject " + ProjectNarrow(oldName) + " " + ProjectNarrow(newName));
    if (std::filesystem::exists(Folder(newName))) throw utils::UtilsError(L"Item exists", CString());
    std::filesystem::rename(Folder(oldName), Folder(newName));
  }
  void ClearProjectData(const CString& name) override {
    log.push_back("ClearProjectData " + ProjectNarrow(name));
    if (failClear.count(name.str()) != 0) throw utils::UtilsError(L"Data locked", CString());
    std::filesystem::remove_all(Folder(name) / "data");
  }
  std::unique_ptr<Project2Wnd> CreateProjectWindow(const CString& name) override {
    log.push_back("CreateProjectWindow " + ProjectNarrow(name));
    if (whileOpening) whileOpening();
    if (failOpen.count(name.str()) != 0) throw utils::UtilsError(L"Settings damaged", CString());
    auto window = std::make_unique<TestProjectWnd>(this, name, log);
    if (configure) configure(*window);
    if (!window->CreateIn(this)) throw utils::UtilsError(L"No window", CString());
    return window;
  }
  void CloseProject(bool force) override { log.push_back(force ? "CloseProject force" : "CloseProject"); }
  // Reads the data folder as a module reads its files; a "data" that is no folder throws,
  // as a careless module's reader would, and the page must survive it.
  bool HasMeasuredData(const CString& name) override {
    const std::filesystem::path data = Folder(name) / "data";
    if (!std::filesystem::exists(data)) return false;
    return std::filesystem::directory_iterator(data) != std::filesystem::directory_iterator();
  }
};

}  // namespace pm::test
