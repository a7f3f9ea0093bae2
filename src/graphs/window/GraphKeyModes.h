#pragma once
// The key modes of a page with one graph and a record-preview strip but no graph window:
// the same modes, sub-modes, arrows and button panel as the graph window's, with the number
// of graphs in place of a shown list, no all-modes flag, and the window-shift and
// window-length modes only while the page allows them. It keeps no graph: every operation is
// given what the page shows now. Graph choice (mode 1) and record-time steps (mode 4) are
// left to the page.

#include "platform/base/CString.h"

class CGraph;
class RecordPreviewStrip;

class GraphKeyModes {
 public:
  // What the page shows: its graph (null when none), its preview strip (null when none) and
  // the number of graphs.
  struct Shown {
    CGraph* graph = nullptr;
    RecordPreviewStrip* preview = nullptr;
    int count = 0;
  };

  bool IsModePossible(int mode, const Shown& shown) const;
  bool IsSubModePossible(int sub, const Shown& shown) const;
  bool HasSeveralModes(const Shown& shown) const;
  bool HasSeveralSubModes(const Shown& shown) const;
  // Takes the next possible mode after the current one (the current one when none is);
  // entering or leaving mode 8 hands the keys to the preview or back to the graph.
  void NextMode(const Shown& shown);
  void NextSubMode(const Shown& shown);
  bool OnNextMode(const Shown& shown);
  bool OnNextSubMode(const Shown& shown);
  bool CanArrowUp(const Shown& shown) const;
  bool CanArrowDown(const Shown& shown) const;
  bool CanArrowLeft(const Shown& shown) const;
  bool CanArrowRight(const Shown& shown) const;
  bool OnArrowUp(int steps, const Shown& shown);
  bool OnArrowDown(int steps, const Shown& shown);
  bool OnArrowLeft(int steps, const Shown& shown);
  bool OnArrowRight(int steps, const Shown& shown);
  CString BuildModeCaption(const Shown& shown) const;
  // Makes the mode and sub-mode possible again first, then sets the button panel.
  void UpdateKeyLabels(const Shown& shown);
  bool CanToggleMaxMin(const Shown& shown) const { return keyMode_ != 8 && shown.count >= 2; }
  bool CanShowProperties(const Shown& shown) const;
  bool OpenProperties(const Shown& shown);
  // For keys that must be bound to something.
  void DoNothing() {}

  int GetKeyMode() const { return keyMode_; }
  void SetKeyMode(int mode) { keyMode_ = mode; }
  int GetSubMode() const { return const_cast<GraphKeyModes*>(this)->SubModeField(); }
  void SetSubMode(int sub) { SubModeField() = sub; }
  bool HasWindowParams() const { return windowParams_; }
  void SetWindowParams(bool on) { windowParams_ = on; }

 private:
  int& SubModeField();
  // The window modes act only while the page allows them.
  bool ModeActs(int mode) const { return (mode != 6 && mode != 7) || windowParams_; }
  void RefreshSubMode(const Shown& shown);

  bool windowParams_ = true;
  int keyMode_ = 0;
  int subModeZoom_ = 0;
  int subModeWindow_ = 0;
  int subModeOther_ = 0;
};
