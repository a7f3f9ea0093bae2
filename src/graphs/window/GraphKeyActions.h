#pragma once
// What a key mode makes of the arrows, the captions and the button panel for one graph and
// the record-preview strip. The graph window and the one-graph pages' GraphKeyModes share
// these; each adds what only it has (graph choice and record-time steps are the window's).
//
// Key modes: 0 none, 1 graph choice, 2 zoom, 3 axis move, 4 record time, 5 second cursor,
// 6 window shift, 7 window length, 8 record preview. Sub-modes: X, Y, Z in modes 2 and 3;
// first, second or both analysis windows in modes 6 and 7.

#include "platform/base/CString.h"

class CGraph;
class RecordPreviewStrip;

inline constexpr int kKeyModeCount = 9;
inline constexpr int kSubModeCount = 3;

// Whether the sub-mode of the mode suits the graph; every sub-mode without a graph, only 0 in
// mode 8 and in the modes without sub-modes.
bool GraphSubModePossible(CGraph* graph, int mode, int sub);
// Steps the sub-mode field along 0, 1, 2, 0 (a value outside -1 to 1 steps to 0) to the next
// sub-mode the graph allows in the mode, or until it is back at its start value.
void StepSubMode(int& field, CGraph* graph, int mode);

// Key mode 4: record mode with more than one record time to browse.
bool RecordTimeBrowsable();

// The arrows of the modes that act on the graph alone (2, 3, 5, 6, 7) and on the preview
// (8); false for every other mode, without a graph, or in mode 8 without a preview.
bool GraphCanArrowUp(CGraph* graph, RecordPreviewStrip* preview, int mode, int sub);
bool GraphCanArrowDown(CGraph* graph, RecordPreviewStrip* preview, int mode, int sub);
bool GraphCanArrowLeft(CGraph* graph, RecordPreviewStrip* preview, int mode);
bool GraphCanArrowRight(CGraph* graph, RecordPreviewStrip* preview, int mode);
// Run the arrow's action when it is possible; false when it is not.
bool GraphArrowUp(CGraph* graph, RecordPreviewStrip* preview, int mode, int sub, int steps);
bool GraphArrowDown(CGraph* graph, RecordPreviewStrip* preview, int mode, int sub, int steps);
bool GraphArrowLeft(CGraph* graph, RecordPreviewStrip* preview, int mode, int steps);
bool GraphArrowRight(CGraph* graph, RecordPreviewStrip* preview, int mode, int steps);

// The caption of the mode key for the graph (which must exist) in a possible mode: the
// sub-modes joined by "/\n". In modes 6 and 7 the channel count chooses the texts: one
// channel the plain text, two channels the numbered windows, any other count nothing.
CString KeyModeCaption(CGraph& graph, int mode, int channelCount);
// The label over the up and down buttons in the mode and sub-mode (the same channel rule).
CString KeyModeArrowLabel(int mode, int sub, int channelCount);

// What the button panel shows for a key mode.
struct KeyPanelState {
  int mode = 0;
  int sub = 0;
  CString caption;        // the sub-mode key's
  bool severalModes = false;
  int graphCount = 0;
  bool properties = false;
  bool up = false;
  bool down = false;
  bool left = false;
  bool right = false;
  CString arrowLabel;     // over up and down, shown when one of them is possible
  RecordPreviewStrip* preview = nullptr;
};
// Sets the mode, maximise and properties keys, then either hands the arrows to the preview
// (mode 8) or sets the four arrows with their pictures and the two labels.
void ShowKeyPanel(const KeyPanelState& state);
