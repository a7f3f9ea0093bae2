#pragma once
// The touch-friendly value field: one text on a coloured, optionally framed background that
// can be pressed; with an entry set, a press released over it runs the entry's edit action.

#include <cstdint>

#include "controls/ThemeFonts.h"
#include "platform/base/CString.h"
#include "platform/ui/Wnd.h"

namespace smart {

// How a display looks; copied into the display when it is created.
struct Style {
  std::uint8_t styleFlag = 0;  // 0 normal; others pick the highlighted colour tables
  bool wrap = false;           // lines broken to the content width instead of one line
  UINT textFormat = 0;         // DrawText alignment flags
  COLORREF textColour = RGB(0, 0, 0);
  CFont* font = nullptr;       // not owned
  float contentMargin = 0;     // percent of the smaller side of the window
  float frameWidth = 0;        // percent of the smaller side
  COLORREF frameColour = RGB(0, 0, 0);
  COLORREF backgroundColour = RGB(255, 255, 255);
  bool pressable = false;      // the background changes while the pointer holds the window
  COLORREF pressedColour = RGB(192, 192, 192);
  bool hidden = false;         // left out of common font fitting
};

class Display : public CWnd {
 public:
  class Entry {
   public:
    virtual ~Entry() = default;
    // Runs the edit action for the display pressed; true when a value was taken.
    virtual bool Execute(Display* display) = 0;
  };

  Display();
  ~Display() override;

  // A visible child (control id 1) with a copy of the style and the text.
  BOOL Create(CWnd* parent, const RECT& rect, const Style& style, const CString& text);

  void SetText(const CString& text, bool repaint);
  const CString& GetText() const { return text_; }
  Style& GetStyle() { return style_; }
  const Style& GetStyle() const { return style_; }

  void SetEntry(Entry* entry) { entry_ = entry; }
  Entry* GetEntry() const { return entry_; }
  // Runs the entry's edit action (when one is set) and repaints.
  void ActivateEntry();

  // The largest font of the 30-font table whose single line of the text fits the content
  // rectangle (the smallest when none does) becomes the style's font.
  void FitFont(const ThemeFontTable& table, const CString& text);
  // Lowers the index until the text fits the content rectangle in that font (wrapped when the
  // style wraps); empty and hidden displays leave it. Draws nothing.
  void FitCommonFont(CDC* dc, const ThemeFontTable& table, int& index);

  // The client rectangle less the margin and the frame on every side.
  virtual void GetContentRect(CRect& rect);
  // Marks drawn over the text by the kinds of display.
  virtual void PaintContent(CDC* dc) { (void)dc; }

  // The frame's or the margin's width in pixels for a percentage of the smaller side.
  int PercentOfSide(float percent) const;

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;

 private:
  CString text_;
  Style style_;
  Entry* entry_ = nullptr;
};

}  // namespace smart
