#pragma once
// The program's general label: a static control with its own text colour and either a
// background brush or none (transparent: the parent's background shows through, so the
// parent repaints the area under the label whenever the text changes).

#include "platform/base/CString.h"
#include "platform/ui/Static.h"

class MyStaticDisplay : public CStatic {
 public:
  static constexpr UINT kControlId = 1;

  MyStaticDisplay() = default;
  ~MyStaticDisplay() override = default;

  // Creates the label window at (x, y) with the size; brush null makes it transparent.
  // The style gets child and clip-siblings added, and visible when visible is true.
  BOOL CreateAt(const CString& text, CWnd* parent, CFont* font, COLORREF textColour, CBrush* brush, int x, int y,
                int width, int height, DWORD style, bool visible);
  // New colour and brush (null: transparent); the label is repainted.
  void SetColours(COLORREF textColour, CBrush* brush);
  // Null means empty; the same text as stored does nothing.
  void SetText(const wchar_t* text);
  // Shows the stored text or an empty one; returns the previous flag.
  bool SetVisibleText(bool shown);
  // Places the label in the row from left to right that ends at bottom (or starts at
  // top); returns the row's other edge.
  int PlaceAbove(int left, int right, int bottom, int height);
  int PlaceBelow(int left, int right, int top, int height);

  const CString& GetStoredText() const { return text_; }
  bool IsTransparent() const { return transparent_; }

 protected:
  HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;

 private:
  // Invalidates, with erasing, the parent's area under the label (transparent only).
  void RefreshParentArea();

  bool transparent_ = true;
  COLORREF textColour_ = 0;
  CBrush* brush_ = nullptr;
  bool shown_ = true;
  CString text_;
};

// Top and bottom of a window's normal-placement rectangle (its parent's client
// coordinates); 0 without a window.
int GetPlacementTop(CWnd* wnd);
int GetPlacementBottom(CWnd* wnd);
