#pragma once
// The small framed notice over the page while something takes a noticeable time: one line,
// an optional smaller second line and an optional progress bar with the percentage. It
// never takes input and paints itself whenever a text changes.

#include <memory>

#include "controls/CWndDoubleBuffer.h"
#include "platform/base/CString.h"

class ProgresBar;

class CNotifyWnd : public CWndDoubleBuffer {
 public:
  // Makes, places and paints the notice: centred in the page area, or in its bottom-right
  // corner; with a progress bar below the text when asked.
  CNotifyWnd(const CString& text, bool atCorner, bool withProgress);
  ~CNotifyWnd() override;

  // A different text is stored and painted; the same text changes nothing. The size stays.
  void SetText(const CString& text);
  void SetSecondLine(const CString& text);
  // "%d%%" on the bar; nothing without one.
  void SetPercent(int percent);
  // Paints into the memory picture and copies it to the screen at once.
  void Repaint();

  const CString& GetText() const { return text_; }
  ProgresBar* GetBar() const { return bar_.get(); }
  int RepaintCount() const { return repaints_; }

  void OnResize(int width, int height) override;
  void Draw(CDC* dc) override;

 protected:
  // Hooks of notices that draw more; nothing here.
  virtual void OnBeforeText(CDC* /*dc*/) {}
  virtual void OnAfterText(CDC* /*dc*/) {}

 private:
  CString text_;
  CString secondLine_;
  std::unique_ptr<ProgresBar> bar_;
  int repaints_ = 0;
};
