#pragma once
// A row of a list (MyListBox): a label with an optional value, second, right and prefix text,
// an id, a tag, a check mark, and optionally the value in memory it edits with a private copy
// of that value's bytes taken when the row was made.

#include <cstdint>
#include <vector>

#include "controls/lists/MyCell.h"

class CFont;

// What every row of one list shares: the aligned column widths, the range width, the fonts and
// the colour index.
struct ListRowContext {
  int labelColumnWidth = 0;
  int valueColumnWidth = 0;
  int rangeWidth = 0;
  // The widest label column the values of the list leave in the range (0: no limit).
  int labelLimit = 0;
  BYTE flag = 0;
  CFont* mainFont = nullptr;
  CFont* valueFont = nullptr;
  CFont* smallFont = nullptr;
  CFont* emphasisFont = nullptr;
  int colourIndex = 0;
  int fixedRowWidth = 0;
};

// The texts of a new row.
struct ListRowTexts {
  CString label;
  CString valueText;
  CString prefix;
  CString secondText;
  CString rightText;
  CString labelSuffix;
};

class MyListBoxCell : public MyCell {
 public:
  static constexpr int kTitleRow = 1;

  // Copies size bytes of initialBytes (when given) into the edit buffer and measures the row.
  MyListBoxCell(const ListRowTexts& texts, UINT id, void* boundValue, const void* initialBytes, unsigned size,
                int kind, bool enabled, std::uint64_t tag, ListRowContext* context);

  void Draw(CDC& dc, const RECT& rect, bool isCurrent) override;
  CString GetText() const override { return label; }

  // Measures the row again for its context (widths, display text, preferred size).
  void Measure();

  CString prefix;
  CString label;
  CString valueText;
  CString secondText;
  CString rightText;
  CString labelSuffix;
  std::vector<BYTE> editBuffer;
  void* boundValue = nullptr;
  unsigned valueSize = 0;
  int kind = 0;
  std::uint64_t tag = 0;
  int labelColumnWidth = 0;
  int valueColumnWidth = 0;
  BYTE lineBreak = 0;
  CString displayText;
  ListRowContext* context = nullptr;
};
