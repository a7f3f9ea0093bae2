#pragma once
// How DrawText cuts a text into lines and places them, apart from any font: widths come
// from a measuring function, so the rules can be checked with made-up widths.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/WinTypes.h"

namespace pm {

using MeasureText = std::function<int(std::wstring_view)>;

struct TextLine {
  std::wstring text;
  int width = 0;
};

// The lines of one layout. Laying out into the same object again reuses the storage of the
// lines and texts it held, so that text drawn again and again allocates nothing.
class TextLines {
 public:
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const TextLine& operator[](std::size_t i) const { return lines_[i]; }
  TextLine& operator[](std::size_t i) { return lines_[i]; }
  const TextLine* begin() const { return lines_.data(); }
  const TextLine* end() const { return lines_.data() + count_; }
  TextLine& back() { return lines_[count_ - 1]; }
  void clear() { count_ = 0; }
  void pop_back() { --count_; }
  // A new empty line at the end (its text keeps the storage it had).
  TextLine& Append();

  // Working storage of the layout.
  std::wstring work;
  std::wstring candidate;

 private:
  std::vector<TextLine> lines_;
  std::size_t count_ = 0;
};

// "&&" becomes "&" and a single '&' is dropped (the mnemonic is not underlined).
std::wstring StripPrefixes(std::wstring_view text);

// The lines DrawText shows for the format (DT_SINGLELINE, DT_WORDBREAK, DT_NOPREFIX,
// DT_END_ELLIPSIS) in a box maxWidth pixels wide, into lines (what it held is replaced).
// Without DT_SINGLELINE the text breaks at CR, LF and CR LF; DT_WORDBREAK breaks further at
// blanks so that lines fit (a word wider than the box stays whole).
void LayoutTextLines(std::wstring_view text, UINT format, int maxWidth, const MeasureText& measure, TextLines& lines);

// The longest start of the text that fits maxWidth with "..." after it (the whole text when it fits).
std::wstring EllipsisToWidth(std::wstring_view text, int maxWidth, const MeasureText& measure);

}  // namespace pm
