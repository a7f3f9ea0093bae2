/*
 * Translates a key mode and sub-mode into calls on a graph or on the record preview, and into the
 * texts and pictures of the button panel. The functions hold no state: callers pass in the mode,
 * the sub-mode and both targets each time. Each arrow has a test and an action, and the action
 * runs its own test first, so the two must choose the same operation for the same mode and
 * sub-mode. The texts follow the same numbering, and a panel refresh takes values already worked
 * out by the caller.
 */
#include "graphs/window/GraphKeyActions.h"

#include <algorithm>

#include "controls/keys/ButtonBitmaps.h"
#include "controls/keys/ButtonLabels.h"
#include "controls/keys/ButtonPanel.h"
#include "graphs/base/CGraph.h"
#include "graphs/base/RecordBrowse.h"
#include "graphs/window/RecordPreviewStrip.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMenus.h"

namespace {

constexpr int kSubModeButton = 0;
constexpr int kModeButton = 1;
constexpr int kMaxMinButton = 3;
constexpr int kPropertiesButton = 4;
constexpr int kRightButton = 10;
constexpr int kLeftButton = 11;
constexpr int kDownButton = 13;
constexpr int kUpButton = 14;

// "%s1", "%s2" or "%s1,2" by the window selector, filled with the text.
CString WindowCaption(const CString& text, int sub) {
  // The index is the sub-mode: with the text "Shift", 0 gives "Shift1", 1 gives "Shift2" and 2
  // gives "Shift1,2". A sub-mode outside 0 to 2 gives an empty string instead of reading past the
  // array.
  static const wchar_t* const kFormats[] = {L"%s1", L"%s2", L"%s1,2"};
  CString out;
  if (sub >= 0 && sub <= 2) out.Format(kFormats[sub], text);
  return out;
}

// Anything but 6 counts as 7 here and in CanChangeWindow, so callers must have narrowed the mode
// to these two first.
const CString& WindowText(int mode) { return mode == 6 ? g_TextsMeasDlg.WinShift : g_TextsMeasDlg.WinLength; }

bool CanChangeWindow(CGraph& g, int mode, int window) {
  return mode == 6 ? g.CanChangeWindowParamA(window) : g.CanChangeWindowParamB(window);
}

}  // namespace

bool GraphSubModePossible(CGraph* graph, int mode, int sub) {
  // Tested before the graph pointer, because the null case below would otherwise accept any
  // sub-mode in the preview mode too.
  if (mode == 8) return sub == 0;
  if (graph == nullptr) return true;
  CGraph& g = *graph;
  switch (mode) {
    case 1: return sub == 0 || sub == 1;
    case 2: return sub == 0 ? g.CanZoomX() : sub == 1 ? g.CanZoomY() : sub == 2 && g.CanZoomZ();
    case 3: return sub == 0 ? g.CanPanX() : sub == 1 ? g.CanPanY() : sub == 2 && g.CanPanZ();
    case 6:
    case 7:
      // Sub-mode 2 moves both windows at once, so it needs each of them to be changeable. If just
      // the second can change, 1 is possible while 0 and 2 are not.
      return sub == 0   ? CanChangeWindow(g, mode, 0)
             : sub == 1 ? CanChangeWindow(g, mode, 1)
                        : sub == 2 && CanChangeWindow(g, mode, 0) && CanChangeWindow(g, mode, 1);
    default: return sub == 0;
  }
}

// When a graph allows just Y, a start of 0 stops at 1. When it allows just X, the same start runs
// 1, 2, 0 and ends unchanged. A start outside 0 to 2 is never met again, so the step count ends
// the loop, leaving 2 if nothing was possible.
void StepSubMode(int& field, CGraph* graph, int mode) {
  const int start = field;
  for (int step = 0; step < kSubModeCount; ++step) {
    field = field >= -1 && field <= 1 ? field + 1 : 0;
    if (field == start || GraphSubModePossible(graph, mode, field)) return;
  }
}

bool RecordTimeBrowsable() {
  const RecordBrowse& b = GetRecordBrowse();
  // One free direction is enough: with a range of 5 to 8 and the current record at 5, the second
  // test holds. A range of 5 to 5 with the current record at 5 fails both.
  return b.recordMode && (b.current > b.rangeStart || b.current < b.rangeEnd);
}

// ---- Arrows

bool GraphCanArrowUp(CGraph* graph, RecordPreviewStrip* preview, int mode, int sub) {
  if (mode == 8) return preview != nullptr && preview->HasPreviousItem();
  if (graph == nullptr) return false;
  CGraph& g = *graph;
  switch (mode) {
    // Up zooms in along X and Z but out along Y, and GraphCanArrowDown holds the exact opposites.
    // A change of direction has to be made in both tests and both actions. Sub-modes other than 0
    // and 1 fall through to Z.
    case 2: return sub == 0 ? g.CanZoomInX() : sub == 1 ? g.CanZoomOutY() : g.CanZoomInZ();
    case 3: return sub == 0 ? g.CanPanXBack() : sub == 1 ? g.CanPanYUp() : g.CanPanZUp();
    case 5: return g.CanCursorUp();
    // Up makes the window parameter smaller and down makes it larger. The sub-mode is passed on as
    // the window selector, with 2 standing for both windows.
    case 6: return g.CanDecreaseWindowParamA(sub);
    case 7: return g.CanDecreaseWindowParamB(sub);
    default: return false;
  }
}

bool GraphCanArrowDown(CGraph* graph, RecordPreviewStrip* preview, int mode, int sub) {
  if (mode == 8) return preview != nullptr && preview->HasNextItem();
  if (graph == nullptr) return false;
  CGraph& g = *graph;
  switch (mode) {
    case 2: return sub == 0 ? g.CanZoomOutX() : sub == 1 ? g.CanZoomInY() : g.CanZoomOutZ();
    case 3: return sub == 0 ? g.CanPanXForward() : sub == 1 ? g.CanPanYDown() : g.CanPanZDown();
    case 5: return g.CanCursorDown();
    case 6: return g.CanIncreaseWindowParamA(sub);
    case 7: return g.CanIncreaseWindowParamB(sub);
    default: return false;
  }
}

bool GraphCanArrowLeft(CGraph* graph, RecordPreviewStrip* preview, int mode) {
  if (mode == 8) return preview != nullptr && preview->CanStepBack();
  // Outside the preview mode, left and right move the cursor whatever the mode is, so they keep
  // working while up and down zoom, pan or resize a window.
  return graph != nullptr && graph->CanCursorLeft();
}

bool GraphCanArrowRight(CGraph* graph, RecordPreviewStrip* preview, int mode) {
  if (mode == 8) return preview != nullptr && preview->CanStepForward();
  return graph != nullptr && graph->CanCursorRight();
}

bool GraphArrowUp(CGraph* graph, RecordPreviewStrip* preview, int mode, int sub, int steps) {
  // This test also covers the pointers: once it passes, the preview is non-null in mode 8 and the
  // graph is non-null in the other modes, so neither is checked again below.
  if (!GraphCanArrowUp(graph, preview, mode, sub)) return false;
  if (mode == 8) {
    preview->PreviousItem();
    return true;
  }
  CGraph& g = *graph;
  switch (mode) {
    case 2: sub == 0 ? g.DoZoomInX() : sub == 1 ? g.DoZoomOutY() : g.DoZoomInZ(); break;
    // The step count reaches the X and Y moves but not the Z move; zooming ignores it as well, so
    // a larger count still makes a single zoom call.
    case 3: sub == 0 ? g.DoPanXBack(steps) : sub == 1 ? g.DoPanYUp(steps) : g.DoPanZUp(); break;
    case 5: g.DoCursorUp(steps); break;
    case 6: g.DoDecreaseWindowParamA(steps, sub); break;
    case 7: g.DoDecreaseWindowParamB(steps, sub); break;
    default: return false;
  }
  return true;
}

bool GraphArrowDown(CGraph* graph, RecordPreviewStrip* preview, int mode, int sub, int steps) {
  if (!GraphCanArrowDown(graph, preview, mode, sub)) return false;
  if (mode == 8) {
    preview->OnNextItemKey();
    return true;
  }
  CGraph& g = *graph;
  switch (mode) {
    case 2: sub == 0 ? g.DoZoomOutX() : sub == 1 ? g.DoZoomInY() : g.DoZoomOutZ(); break;
    case 3: sub == 0 ? g.DoPanXForward(steps) : sub == 1 ? g.DoPanYDown(steps) : g.DoPanZDown(); break;
    case 5: g.DoCursorDown(steps); break;
    case 6: g.DoIncreaseWindowParamA(steps, sub); break;
    case 7: g.DoIncreaseWindowParamB(steps, sub); break;
    default: return false;
  }
  return true;
}

bool GraphArrowLeft(CGraph* graph, RecordPreviewStrip* preview, int mode, int steps) {
  if (!GraphCanArrowLeft(graph, preview, mode)) return false;
  if (mode == 8) {
    preview->StepBackOrVolumeUp(steps);
  } else {
    graph->DoCursorLeft(steps);
  }
  return true;
}

bool GraphArrowRight(CGraph* graph, RecordPreviewStrip* preview, int mode, int steps) {
  if (!GraphCanArrowRight(graph, preview, mode)) return false;
  if (mode == 8) {
    preview->StepForwardOrVolumeDown(steps);
  } else {
    graph->DoCursorRight(steps);
  }
  return true;
}

// ---- Captions

CString KeyModeCaption(CGraph& graph, int mode, int channelCount) {
  const TextsGraph& t = g_TextsGraph;
  CString caption;
  // A null third text leaves a two-part caption, such as "X/\nY"; otherwise the result is
  // "X/\nY/\nZ".
  auto joined = [&](const CString& a, const CString& b, const CString* c) {
    caption = a;
    caption += L"/\n";
    caption += b;
    if (c != nullptr) {
      caption += L"/\n";
      caption += *c;
    }
  };
  switch (mode) {
    case 1: joined(t.Select, t.Position, nullptr); break;
    case 2: joined(t.ZoomX, t.ZoomY, graph.HasDepthAxis() ? &t.ZoomZ : nullptr); break;
    case 3: joined(t.MoveX, t.MoveY, graph.HasDepthAxis() ? &t.MoveZ : nullptr); break;
    case 4: caption = t.Trend; break;
    case 5: caption = t.DeltaX; break;
    case 6:
    case 7: {
      const CString& text = WindowText(mode);
      const bool can0 = CanChangeWindow(graph, mode, 0);
      const bool can1 = CanChangeWindow(graph, mode, 1);
      // With one channel just the first window counts, so the caption stays empty when that window
      // cannot change, even if the second one could.
      if (channelCount == 1) {
        if (can0) caption = text;
      } else if (channelCount == 2) {
        // Both windows changeable lists all three sub-modes on separate lines. With just one
        // changeable, its own number is shown: can0 false and can1 true gives the text followed by
        // 2.
        if (can0 && can1) {
          caption.Format(L"%s1/\n%s2/\n%s1,2", text, text, text);
        } else if (can0 || can1) {
          caption = WindowCaption(text, can0 ? 0 : 1);
        }
      }
      break;
    }
    default: break;
  }
  return caption;
}

CString KeyModeArrowLabel(int mode, int sub, int channelCount) {
  const TextsGraph& t = g_TextsGraph;
  // The arrays hold pointers to the text fields, not copies, so a text changed in place later is
  // still picked up although the arrays are filled once.
  static const CString* const kZoom[] = {&t.ZoomX, &t.ZoomY, &t.ZoomZ};
  static const CString* const kMove[] = {&t.MoveX, &t.MoveY, &t.MoveZ};
  // Clamping keeps the array index valid: -1 reads the X text and 5 reads the Z text. The window
  // texts below take the unclamped value, for which WindowCaption returns an empty string when out
  // of range.
  const int s = std::clamp(sub, 0, 2);
  switch (mode) {
    case 1: return sub == 1 ? t.Position : t.Select;
    case 2: return *kZoom[s];
    case 3: return *kMove[s];
    case 4: return t.Trend;
    case 5: return t.DeltaX;
    case 6:
    case 7:
      if (channelCount == 1) return WindowText(mode);
      if (channelCount == 2) return WindowCaption(WindowText(mode), sub);
      return CString();
    default: return CString();
  }
}

// ---- Button panel

void ShowKeyPanel(const KeyPanelState& s) {
  ButtonPanel& panel = GetStandardPanel();
  ShowButtonLabels(true);
  panel.SetButtonWithText(kSubModeButton, nullptr, s.caption, 1, 0);
  panel.SetButtonWithText(kModeButton, nullptr, g_TextsButtons.ArrowSwitch, s.severalModes ? 1 : 0, 0);
  panel.SetButtonWithText(kMaxMinButton, nullptr, g_TextsButtons.MinMaxGraph, s.mode != 8 && s.graphCount >= 2 ? 1 : 0,
                          0);
  panel.SetButtonWithText(kPropertiesButton, nullptr, g_TextsButtons.GraphProperties, s.properties ? 1 : 0, 0);
  // The preview sets its own keys in this mode. Returning here keeps the code below from
  // overwriting them; the four keys set above are common to all modes.
  if (s.mode == 8) {
    if (s.preview != nullptr) s.preview->UpdateKeys();
    return;
  }
  // The up and down buttons carry up and down pictures just for graph choice and for zoom or move
  // along Y. In the remaining cases, such as X zoom (mode 2, sub-mode 0), the same two buttons
  // show left and right pictures, though they still trigger the up and down actions.
  const bool vertical = s.mode == 1 || ((s.mode == 2 || s.mode == 3) && s.sub == 1);
  panel.SetButtonWithText(kUpButton, GetButtonPicture(vertical ? ButtonPicture::kUp : ButtonPicture::kLeft),
                          CString(), s.up ? 1 : 0, 0);
  panel.SetButtonWithText(kDownButton, GetButtonPicture(vertical ? ButtonPicture::kDown : ButtonPicture::kRight),
                          CString(), s.down ? 1 : 0, 0);
  panel.SetButtonWithText(kLeftButton, GetButtonPicture(ButtonPicture::kLeft), CString(), s.left ? 1 : 0, 0);
  panel.SetButtonWithText(kRightButton, GetButtonPicture(ButtonPicture::kRight), CString(), s.right ? 1 : 0, 0);
  // A label appears only when at least one button of its pair is enabled; otherwise an empty
  // string clears what an earlier mode left there.
  SetButtonLabel2((s.up || s.down) && s.mode != 0 ? s.arrowLabel : CString());
  SetButtonLabel1(s.left || s.right ? g_TextsGraph.Cursor : CString());
}
