#pragma once
// A small framed tile laid over the main window: up to two value lines, each optionally
// after a title ("title: value"), and a note in its lowest third; for example the progress
// of a running measurement. It takes no input; its owner redraws it when a text changes.

#include "controls/CWndDoubleBuffer.h"
#include "platform/base/CString.h"

class InfoWnd : public CWndDoubleBuffer {
 public:
  InfoWnd() = default;
  ~InfoWnd() override = default;

  // A disabled child of the main window at the top of the z-order.
  BOOL CreateOverMainWindow(const RECT& rect);
  // Moves the tile, keeping its size, so that its bottom right corner is at (x, y);
  // nothing when it already is.
  void MoveBottomRight(int x, int y);
  void SetValueFont(CFont* font) { valueFont_ = font; }
  void SetNoteFont(CFont* font) { noteFont_ = font; }
  // Null stores an empty text.
  void SetTitle(const wchar_t* text);
  void SetNote(const wchar_t* text);
  // "title: text" with a title, the text alone without one; null empties the line.
  void SetFirstValue(const wchar_t* text);
  void SetSecondValue(const wchar_t* text);
  // Paints the tile and copies it to the screen at once.
  void DrawTexts();
  void Close();

  const CString& GetTitle() const { return title_; }
  const CString& GetFirstValue() const { return firstValue_; }
  const CString& GetSecondValue() const { return secondValue_; }
  const CString& GetNote() const { return note_; }

  void Draw(CDC* dc) override;
  // The font a value line is drawn in: the value font, or the largest normal-weight theme
  // font in which the line fits when it is wider or higher than the tile.
  CFont* FontForLine(CDC* dc, const CString& line);

 private:
  CString ValueLine(const wchar_t* text) const;
  // One value line across the tile in the value font, or in the largest theme font it
  // fits when it is wider or higher than the tile.
  void DrawValueLine(CDC* dc, const CString& line, UINT verticalFormat);

  CString title_;
  CString firstValue_;
  CString secondValue_;
  CString note_;
  CFont* valueFont_ = nullptr;
  CFont* noteFont_ = nullptr;
};
