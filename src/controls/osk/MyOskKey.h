#pragma once
// The keys of the on-screen keyboard. Widths are in layout units (100 = one standard key);
// the keyboard gives each key its pixel rectangle when it is sized. Keys are plain objects
// owned by the keyboard, which asks them to press, release, repeat, fit the common font and
// paint.

#include "controls/ThemeFonts.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/Dc.h"

class MyOsk2;

class MyOskKey {
 public:
  explicit MyOskKey(int width) : width(width) {}
  virtual ~MyOskKey() = default;
  MyOskKey(const MyOskKey&) = delete;
  MyOskKey& operator=(const MyOskKey&) = delete;

  virtual bool IsRowSeparator() const { return false; }
  virtual void OnPress(MyOsk2& /*keyboard*/) {}
  virtual void OnRelease(MyOsk2& /*keyboard*/) {}
  virtual void OnRepeat(MyOsk2& /*keyboard*/) {}
  virtual bool IsHighlighted(const MyOsk2& /*keyboard*/) const { return false; }
  // Lowers fontIndex until the key's texts fit its rectangle.
  virtual void FitFont(CDC& /*dc*/, const ThemeFontTable& /*fonts*/, int& /*fontIndex*/) const {}
  virtual void Paint(CDC& /*dc*/, const MyOsk2& /*keyboard*/) const {}

  const RECT& GetRect() const { return rect; }
  void SetRect(const RECT& r) { rect = r; }
  bool Contains(POINT p) const { return p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom; }

  int width;
  RECT rect{0, 0, 0, 0};
};

class MyOskRowSeparator : public MyOskKey {
 public:
  MyOskRowSeparator() : MyOskKey(0) {}
  bool IsRowSeparator() const override { return true; }
};

// A blank spacer: a key face without a label, taking no input.
class MyOskEmptyKey : public MyOskKey {
 public:
  explicit MyOskEmptyKey(int width) : MyOskKey(width) {}
  void Paint(CDC& dc, const MyOsk2& keyboard) const override;
};

// Sends key-down and key-up messages of its virtual-key code.
class MyOskCodeKey : public MyOskKey {
 public:
  MyOskCodeKey(int width, WORD code, const CString& label) : MyOskKey(width), code(code), label(label) {}
  void OnPress(MyOsk2& keyboard) override;
  void OnRelease(MyOsk2& keyboard) override;
  void OnRepeat(MyOsk2& keyboard) override;
  bool IsHighlighted(const MyOsk2& keyboard) const override;
  void FitFont(CDC& dc, const ThemeFontTable& fonts, int& fontIndex) const override;
  void Paint(CDC& dc, const MyOsk2& keyboard) const override;

  WORD code;
  CString label;
};

// Types its first character; the others are offered in the pop-up when the key is held.
class MyOskSymbolsKey : public MyOskKey {
 public:
  MyOskSymbolsKey(int width, const CString& symbols) : MyOskKey(width), symbols(symbols) {}
  void OnPress(MyOsk2& keyboard) override;
  void OnRelease(MyOsk2& keyboard) override;
  void OnRepeat(MyOsk2& keyboard) override;
  bool IsHighlighted(const MyOsk2& keyboard) const override;
  void FitFont(CDC& dc, const ThemeFontTable& fonts, int& fontIndex) const override;
  void Paint(CDC& dc, const MyOsk2& keyboard) const override;

  CString symbols;
};

class MyOskShiftKey : public MyOskKey {
 public:
  explicit MyOskShiftKey(int width) : MyOskKey(width) {}
  void OnPress(MyOsk2& keyboard) override;
  void OnRelease(MyOsk2& keyboard) override;
  bool IsHighlighted(const MyOsk2& keyboard) const override;
  void FitFont(CDC& dc, const ThemeFontTable& fonts, int& fontIndex) const override;
  void Paint(CDC& dc, const MyOsk2& keyboard) const override;
};

// The mode key: letters or symbols.
class MyOskNumKey : public MyOskKey {
 public:
  explicit MyOskNumKey(int width) : MyOskKey(width) {}
  void OnPress(MyOsk2& keyboard) override;
  void OnRelease(MyOsk2& keyboard) override;
  bool IsHighlighted(const MyOsk2& keyboard) const override;
  void FitFont(CDC& dc, const ThemeFontTable& fonts, int& fontIndex) const override;
  void Paint(CDC& dc, const MyOsk2& keyboard) const override;
};

// The keyboards' brushes: key face, pressed key, key frame.
CBrush& OskKeyBrush();
CBrush& OskHighlightBrush();
CBrush& OskFrameBrush();
// A key face: filled with the highlight or key brush, framed, the text centred on one line.
void PaintKeyFace(CDC& dc, CFont* font, const RECT& rect, const CString& text, bool highlighted);
// A small hint in the key's top-left corner, 5 pixels in, in ladder font 5.
void DrawKeyHint(CDC& dc, const RECT& rect, const CString& text);
