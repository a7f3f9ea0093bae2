#pragma once
// How DrawText cuts a text into lines and places them, apart from any font: widths come
// from a measuring function, so the rules can be checked with made-up widths.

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

// "&&" becomes "&" and a single '&' is dropped (the mnemonic is not underlined).
std::wstring StripPrefixes(std::wstring_view text);

// The lines DrawText shows for the format (DT_SINGLELINE, DT_WORDBREAK, DT_NOPREFIX,
// DT_END_ELLIPSIS) in a box maxWidth pixels wide. Without DT_SINGLELINE the text breaks at
// CR, LF and CR LF; DT_WORDBREAK breaks further at blanks so that lines fit (a word
// wider than the box stays whole).
std::vector<TextLine> LayoutTextLines(std::wstring_view text, UINT format, int maxWidth, const MeasureText& measure);

// The longest start of the text that fits maxWidth with "..." after it (the whole text when it fits).
std::wstring EllipsisToWidth(std::wstring_view text, int maxWidth, const MeasureText& measure);

}  // namespace pm
