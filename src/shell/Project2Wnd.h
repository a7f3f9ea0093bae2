#pragma once
// The window that shows one open project inside a project module page
// (ScreenModulProject2). The page owns at most one while a project is open; it asks the
// window for its header texts, keys, menus and measurement buffers and tells it of the
// measurement's events through the operations below, which every module window provides.
//
// The window lays out its children by percent of its client area (the child layout) and
// gives every visible value display among its descendants one common font size, the
// largest in which all of their texts fit.
//
// User-interface thread only. OnTimerUpdate runs while the engine's threads fill the
// buffers; the window takes their locks itself for what it reads.

#include <vector>

#include "controls/layout/ChildLayout.h"
#include "platform/base/CString.h"
#include "platform/ui/Wnd.h"

class LayerWndRecPreview;
class MyListBox;
class ScreenModulProject2;
namespace m7100 {
class DataBuffer;
}

class Project2Wnd : public CWnd {
 public:
  // The owner is not used: the page creates the window as its child.
  Project2Wnd(CWnd* owner, const CString& projectName);
  ~Project2Wnd() override;
  Project2Wnd(const Project2Wnd&) = delete;
  Project2Wnd& operator=(const Project2Wnd&) = delete;

  // ---- Operations of the module window, in the page's order ----
  // Redraw for the current size and data.
  virtual void Refresh() = 0;
  // The area the window may use changed.
  virtual void OnLayoutChanged() = 0;
  // Once, after the window was placed and the header updated.
  virtual void OnProjectOpened() = 0;
  // The first and the second text of the page header.
  virtual CString GetHeaderText() = 0;
  virtual CString GetStatusText() = 0;
  // The window's soft keys and function buttons.
  virtual int SetupSoftKeys() = 0;
  virtual void SetupFunctionKeys() = 0;
  // Label of the key that opens the module menu (a catalogue text).
  virtual const CString* GetModuleMenuKeyText() = 0;
  // True: the window handled the module menu key and the menu is not opened.
  virtual bool OnModuleMenuKey() = 0;
  virtual void FillModuleMenu(MyListBox& menu) = 0;
  virtual void OnModuleMenuCommand(int id) = 0;
  virtual const CString* GetToolsMenuKeyText() = 0;
  virtual bool OnToolsMenuKey() = 0;
  virtual void FillToolsMenu(MyListBox& menu) = 0;
  virtual void OnToolsMenuCommand(int id) = 0;
  // Virtual-key codes 37 to 40 when no record preview is shown; true when handled.
  virtual bool OnArrowKey(int vk) = 0;
  virtual bool OnGraphKey1() = 0;
  virtual bool OnGraphKey4() = 0;
  virtual bool OnGraphKey2() = 0;
  // After the page toggled its record preview.
  virtual bool OnGraphKey3() = 0;
  // While nothing is measured; false lets the page close the project.
  virtual bool OnStopKey() = 0;
  virtual bool CanStartMeasurement() = 0;
  // First step of a start; false cancels it silently (the window told why).
  virtual bool PrepareMeasurement() = 0;
  // Trigger, speed and board modes, after the engine is open and the boards were reset.
  virtual void ConfigureInstrument() = 0;
  // Appends the buffers to measure, in order; the window keeps them.
  virtual void GetMeasurementBuffers(std::vector<m7100::DataBuffer*>& out) = 0;
  // The page's measurement timer, before the progress display.
  virtual void OnTimerUpdate() = 0;
  // After the engine was closed and deleted.
  virtual void OnMeasurementStopped() = 0;
  // Stores the project's data; the module windows call it themselves.
  virtual void SaveProject() = 0;
  // True refuses closing the project now.
  virtual bool IsBusy() = 0;
  // The record-preview overlay the window shows itself; null when none.
  virtual LayerWndRecPreview* GetPreview() = 0;

  CString GetProjectName() const { return projectName_; }
  // The parent page; null when the parent is no project module page.
  ScreenModulProject2* GetParentScreen() const;
  // Applies the child layout, then gives the visible value displays their common font.
  void LayoutDisplays();

 protected:
  void OnSize(UINT type, int cx, int cy) override;
  ChildLayout& GetChildLayout() { return childLayout_; }

 private:
  const CString projectName_;
  ChildLayout childLayout_;
};
