#pragma once
// A column of centred labels (the record-actual graph): each label a rectangle and a text.

#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CDC;

class TextLabelList {
 public:
  struct Label {
    RECT rect{};
    CString text;
  };

  // n labels with empty texts in place of the old ones.
  void Resize(int n);
  void ClearTexts();
  // The labels stacked rowHeight apart, centred vertically on the rectangle.
  void LayoutColumn(const RECT& rect, int rowHeight);
  // Each text centred in its rectangle, single line, no prefix processing.
  void Draw(CDC* dc) const;
  void Clear() { labels_.clear(); }
  std::vector<Label>& Labels() { return labels_; }
  const std::vector<Label>& Labels() const { return labels_; }

 private:
  std::vector<Label> labels_;
};
