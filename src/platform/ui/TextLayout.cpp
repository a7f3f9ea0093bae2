#include "platform/ui/TextLayout.h"

#include "platform/ui/Dc.h"

namespace pm {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Lines of one paragraph broken at blanks so that each fits maxWidth.
void BreakParagraph(std::wstring_view para, int maxWidth, const MeasureText& measure, std::vector<TextLine>& out) {
  std::size_t pos = 0;
  if (para.empty()) {
    out.push_back(TextLine{});
    return;
  }
  while (pos < para.size()) {
    // Grow the line word by word while it fits; the first word always goes in.
    std::size_t end = pos;
    std::size_t lastFit = std::wstring_view::npos;
    while (end < para.size()) {
      std::size_t wordEnd = end;
      while (wordEnd < para.size() && IsBlank(para[wordEnd])) ++wordEnd;
      while (wordEnd < para.size() && !IsBlank(para[wordEnd])) ++wordEnd;
      const int width = measure(para.substr(pos, wordEnd - pos));
      if (width > maxWidth && lastFit != std::wstring_view::npos) break;
      lastFit = wordEnd;
      end = wordEnd;
      if (width > maxWidth) break;
    }
    std::wstring_view line = para.substr(pos, lastFit - pos);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    out.push_back(TextLine{std::wstring(line), 0});
    pos = lastFit;
    // The blanks at a break belong to neither line.
    while (pos < para.size() && IsBlank(para[pos])) ++pos;
  }
}

}  // namespace

std::wstring StripPrefixes(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&') {
      if (i + 1 < text.size() && text[i + 1] == L'&') {
        out.push_back(L'&');
        ++i;
      }
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

std::wstring EllipsisToWidth(std::wstring_view text, int maxWidth, const MeasureText& measure) {
  if (measure(text) <= maxWidth) return std::wstring(text);
  std::size_t low = 0;
  std::size_t high = text.size();
  // Longest prefix n with measure(prefix + "...") <= maxWidth (widths grow with n).
  while (low < high) {
    const std::size_t mid = (low + high + 1) / 2;
    std::wstring candidate(text.substr(0, mid));
    candidate += L"...";
    if (measure(candidate) <= maxWidth) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  std::wstring result(text.substr(0, low));
  result += L"...";
  return result;
}

std::vector<TextLine> LayoutTextLines(std::wstring_view text, UINT format, int maxWidth, const MeasureText& measure) {
  std::wstring work = (format & DT_NOPREFIX) != 0 ? std::wstring(text) : StripPrefixes(text);
  std::vector<TextLine> lines;
  if ((format & DT_SINGLELINE) != 0) {
    std::wstring one;
    for (wchar_t c : work) {
      if (c != L'\r' && c != L'\n') one.push_back(c);
    }
    lines.push_back(TextLine{std::move(one), 0});
  } else {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= work.size(); ++i) {
      if (i < work.size() && work[i] != L'\r' && work[i] != L'\n') continue;
      std::wstring_view para(work.data() + start, i - start);
      if ((format & DT_WORDBREAK) != 0) {
        BreakParagraph(para, maxWidth, measure, lines);
      } else {
        lines.push_back(TextLine{std::wstring(para), 0});
      }
      if (i < work.size() && work[i] == L'\r' && i + 1 < work.size() && work[i + 1] == L'\n') ++i;
      start = i + 1;
    }
    // A text that ends in a line break has no empty line after it.
    if (lines.size() > 1 && lines.back().text.empty() && !work.empty() &&
        (work.back() == L'\n' || work.back() == L'\r')) {
      lines.pop_back();
    }
  }
  for (TextLine& line : lines) {
    if ((format & DT_END_ELLIPSIS) != 0) line.text = EllipsisToWidth(line.text, maxWidth, measure);
    line.width = measure(line.text);
  }
  return lines;
}

}  // namespace pm
