#pragma once
// The mouse router of a graph: it knows the graph's plot windows in a fixed order, passes a
// press, a drag and a wheel turn to the first window whose area holds the point, and turns
// a click into a cursor position (or, in trend graphs, into the choice of a stored record).
// The windows are not owned; the graph replaces its view whenever it rebuilds it.

#include <cstdint>
#include <vector>

#include "platform/base/WinTypes.h"

class CWnd;
class MeasDef;
class SignalWindow;
class TrendView;
namespace m7100 {
class DataBuffer;
}

class View {
 public:
  View() = default;
  virtual ~View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // True when the click changed the cursor or the chosen record.
  virtual bool OnClick(POINT point) = 0;

  bool OnButtonDown(int x, int y);
  bool OnDrag(int startX, int startY, int currentX, int currentY);
  bool OnMouseWheel(int x, int y, double factor, bool zoomX, bool zoomY);
  void AddWindow(SignalWindow* window);
  const std::vector<SignalWindow*>& GetWindows() const { return windows_; }

 protected:
  // The first window whose area holds the point; null when none does.
  SignalWindow* WindowAt(int x, int y) const;
  // The first window that finds a cursor index at the point.
  bool FindIndex(POINT point, int& index) const;

  std::vector<SignalWindow*> windows_;
};

// Live graphs: a click sets the buffer's cursor.
class ViewDynamics : public View {
 public:
  ViewDynamics(const MeasDef* definition, TrendView* indexWindow) : definition_(definition), indexWindow_(indexWindow) {}
  bool OnClick(POINT point) override;

 protected:
  // Cursor to the index, the window follows it, and every window gets the shown range.
  void ApplyCursor(int index);

  const MeasDef* definition_;
  TrendView* indexWindow_;
};

// The spectrum views graph: a click also picks the record time of its time axis.
class ViewCombined : public ViewDynamics {
 public:
  ViewCombined(const MeasDef* definition, TrendView* indexWindow, CWnd* graphWindow)
      : ViewDynamics(definition, indexWindow), graphWindow_(graphWindow) {}
  bool OnClick(POINT point) override;

 private:
  CWnd* graphWindow_;
};

// Static trend graphs: a click chooses the stored record under the pointer.
class ViewTrends : public View {
 public:
  ViewTrends(CWnd* graphWindow, const m7100::DataBuffer* trendBuffer)
      : graphWindow_(graphWindow), trendBuffer_(trendBuffer) {}
  bool OnClick(POINT point) override;

 private:
  CWnd* graphWindow_;
  const m7100::DataBuffer* trendBuffer_;
};

// The graph window is told of a chosen record time. Posted, never sent: the receiver
// reloads its graphs, which deletes the view that is still running the click.
void PostRecordTimeChosen(CWnd* graphWindow);
