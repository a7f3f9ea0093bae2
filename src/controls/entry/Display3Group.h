#pragma once
// Rows of label, value and unit standing one above the other with common column widths.
// When a text no longer fits, the group steps its fonts down the ladder (never up again).
// A group may begin right of another group's units (its left column) and lead to a next one.

#include <vector>

class Display3;

class Display3Group {
 public:
  static constexpr int kLargestFont = 29;

  Display3Group() = default;
  Display3Group(const Display3Group&) = delete;
  Display3Group& operator=(const Display3Group&) = delete;

  void Add(Display3* row) { members_.push_back(row); }
  void AddFurtherRow(Display3* row) { further_.push_back(row); }
  void SetNext(Display3Group* next) { next_ = next; }
  void SetLeftColumn(const std::vector<Display3*>& rows) { leftColumn_ = rows; }
  void Layout();
  void LayoutChain();

  const std::vector<Display3*>& Members() const { return members_; }
  int GetFontIndex() const { return fontIndex_; }
  int GetWidest() const { return widest_; }
  Display3Group* GetNext() const { return next_; }

 private:
  bool Fits();
  void Place();

  std::vector<Display3*> members_;
  std::vector<Display3*> further_;
  int fontIndex_ = kLargestFont;
  int widest_ = 0;
  std::vector<Display3*> leftColumn_;
  Display3Group* next_ = nullptr;
};
