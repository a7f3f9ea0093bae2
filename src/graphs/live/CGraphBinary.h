#pragma once
// The graph of a binary measurement: one large value text, "1" or "0".

#include "graphs/base/CGraph.h"

class CGraphBinary : public CGraph {
 public:
  CGraphBinary();

  bool CanShowProperties() override { return false; }
  void LayoutSignalWindows(int, int, int, int, int) override {}
  void Recompute() override;
  void BuildView() override {}
  void DrawData() override;
  virtual void UpdateValueText();
};
