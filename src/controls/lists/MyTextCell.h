#pragma once
// A single line of text in a grid (menu entries) and its centred, unfocusable heading. Both
// draw in the colours of the plain boxes, whatever the grid's colour index.

#include "controls/lists/MyCell.h"

class CFont;

class MyTextCell : public MyCell {
 public:
  MyTextCell(const CString& text, UINT id, bool canTakeFocus);

  void Draw(CDC& dc, const RECT& rect, bool isCurrent) override;
  CString GetText() const override { return text_; }

  virtual COLORREF GetTextColor(bool isCurrent) const;
  virtual CFont* GetFont() const;
  virtual UINT GetTextFormat() const;

 private:
  CString text_;
};

class MyHeaderCell : public MyTextCell {
 public:
  explicit MyHeaderCell(const CString& text);

  COLORREF GetTextColor(bool isCurrent) const override;
  CFont* GetFont() const override;
  UINT GetTextFormat() const override;
};
