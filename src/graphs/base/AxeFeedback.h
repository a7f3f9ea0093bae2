#pragma once
// The axis feedback objects of the graphs: what a dragged or wheel-zoomed axis hands its
// new range to. A plain group applies it to every axis of the group (ordinates of panes
// that must stay aligned); the abscissa of a live graph turns it into the shown index range
// of the buffer's index window; a trend hands it to its graph as a time range.

#include "graphs/axes/AxeFeedbackI.h"

class CGraph;
class TrendView;

class AxeFeedback : public AxeFeedbackI {
 public:
  void OnRangeChanged(Axe* axis, double newMin, double newMax) override;
};

class AxeFeedbackOrdinate : public AxeFeedback {};

class AxeFeedbackAbscissa : public AxeFeedback {
 public:
  void OnRangeChanged(Axe* axis, double newMin, double newMax) override;
  // wholeRecord: the measurement shows a triggered record whose whole length is a unit.
  void SetRange(TrendView* indexWindow, bool wholeRecord) {
    indexWindow_ = indexWindow;
    wholeRecord_ = wholeRecord;
  }

 private:
  TrendView* indexWindow_ = nullptr;
  bool wholeRecord_ = false;
};

class AxeFeedbackTrend : public AxeFeedback {
 public:
  void OnRangeChanged(Axe* axis, double newMin, double newMax) override;
  void SetGraph(CGraph* graph) { graph_ = graph; }

 private:
  CGraph* graph_ = nullptr;
};
