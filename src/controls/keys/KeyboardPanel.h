#pragma once
// One strip of the soft-key bar: the background and the key outlines around its keys, open
// on the side that faces the screen edge, with separators between the keys.

#include <vector>

#include "platform/ui/Wnd.h"

class KeyboardPanel : public CWnd {
 public:
  // Strip kinds.
  static constexpr int kLeftStrip = 0;
  static constexpr int kBottomStrip = 1;
  static constexpr int kRightStrip = 2;

  KeyboardPanel() = default;
  ~KeyboardPanel() override;

  // The key boundaries (relative to the first, which is 0) and the kind, used when painting.
  void AddKeys(const std::vector<int>& positions, int kind);

  const std::vector<int>& GetPositions() const { return positions_; }
  int GetKind() const { return kind_; }

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;

 private:
  std::vector<int> positions_;
  int kind_ = kLeftStrip;
};
