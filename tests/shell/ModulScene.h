#pragma once
// The module page tests' world: the page tests' scene (style 2 at 1225 x 864) with a module
// page that records what the base calls on it and can make one step of a detection start
// fail, and measurement definitions for the detection cases.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "buffers/DataBuffer.h"
#include "buffers/DataBufferHolder.h"
#include "controls/draw/WindowHelpers.h"
#include "datamodel/measdef/MeasDef.h"
#include "engine/MeasEngine.h"
#include "shell/ScreenModul.h"
#include "shell/ScreenScene.h"

namespace pm::test {

class ModulPage : public ScreenModul {
 public:
  int cleanups = 0;
  int stopped = 0;
  int polls = 0;
  std::vector<bool> restarts;
  std::optional<EngineStep> failAt;
  std::vector<std::string> engineMessages;  // what the engine said during a start
  // Keys the test lets the page install (the layouts under test run from here).
  std::function<void(ModulPage&)> keys;

  void Close(bool) override {}
  CString GetTitle() override { return L"Module"; }
  void SetupSoftKeys() override {
    if (keys) keys(*this);
  }
  void SetupButtons() override {}
  void UpdateHeader() override {}
  bool IsMeasuring() override { return GetEngine() != nullptr; }
  void StopMeasurement() override {
    if (IsMeasRunning()) StopMeas();
  }
  void OnMeasStopped() override {
    ++stopped;
    if (IsMeasRunning()) StopMeas();
  }
  void OnMeasCleanup() override { ++cleanups; }
  void OnRestart(bool valuesKnown) override { restarts.push_back(valuesKnown); }

 protected:
  bool RunEngineStep(EngineStep step, MeasEngine& engine, m7100::DataBuffer* buffer,
                     std::vector<CString>& messages) override {
    if (failAt && *failAt == step) {
      messages.push_back(L"The engine refused this step");
      return false;
    }
    const bool done = ScreenModul::RunEngineStep(step, engine, buffer, messages);
    for (const CString& line : messages) engineMessages.push_back(Narrow(line));
    return done;
  }
  void OnTimer(UINT_PTR id) override {
    if (id == kPollTimer) ++polls;
    ScreenModul::OnTimer(id);
  }
};

// Style 2 (soft keys) at 1225 x 864 unless a test asks for the classic buttons.
class ModulScene : public ScreenScene {
 protected:
  explicit ModulScene(int style = 2, int width = 1225, int height = 864) : ScreenScene(style, width, height) {}
  void TearDown() override {
    modul.DestroyWindow();
    ScreenScene::TearDown();
  }

  void OpenModul() {
    ASSERT_TRUE(modul.CreatePage(&main));
    modul.UpdateSoftKeys();
    ui.RunUntilIdle();
  }

  // A motor-current measurement with its speed and line frequency (Hz; 0 unset).
  static DataBufferHolder Mcsa(float speed, float line, std::uint32_t id = 10) {
    MeasDef def;
    def.SetType(kMeasMcsa);
    *def.GetMcsaSpeedPtr() = speed;
    *def.GetMcsaSupplyFrequencyPtr() = line;
    return DataBufferHolder::FromMeasDef(def, id);
  }
  static DataBufferHolder OfType(MeasType type, std::uint32_t id = 11) {
    MeasDef def;
    def.SetType(type);
    return DataBufferHolder::FromMeasDef(def, id);
  }

  // The buffer with one record, as a measurement leaves it.
  static void GiveRecord(m7100::DataBuffer& buffer) {
    buffer.Lock();
    const int n = std::max(1, buffer.GetMeasDef().GetValueCount());
    if (buffer.Allocate(n)) {
      MeasHeader header;
      header.itemId = buffer.GetItem().id;
      header.time = FILETIME{1, 0x01D00000u};
      header.measTime = header.time;
      header.valueCount = static_cast<std::uint32_t>(n);
      header.averages = 1;
      buffer.NewData(header, true, false);
    }
    buffer.Unlock();
  }
  // The files of a project's data folder.
  static int DataFiles(const std::filesystem::path& project) {
    int files = 0;
    if (!std::filesystem::is_directory(project / "data")) return 0;
    for (const auto& entry : std::filesystem::directory_iterator(project / "data")) files += entry.is_regular_file();
    return files;
  }

  // Records whether a window with the text is shown when the script gets there.
  void Look(const wchar_t* text, std::vector<std::string>& seen) {
    ui.ScriptCall([this, text, &seen] {
      if (FindChildWindow(&main, text) != nullptr) seen.push_back(Narrow(text));
    });
  }
  void Type(const wchar_t* text) {
    for (const wchar_t* c = text; *c; ++c) ui.ScriptChar(*c);
  }

  ModulPage modul;
};

}  // namespace pm::test
