#include "platform/ui/TextLayout.h"

#include "platform/ui/Dc.h"

namespace pm {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Lines of one paragraph broken at blanks so that each fits maxWidth.
void BreakParagraph(std::wstring_view para, int maxWidth, const MeasureText& measure, TextLines& out) {
  std::size_t pos = 0;
  if (para.empty()) {
    out.Append();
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
    out.Append().text.assign(line);
    pos = lastFit;
    // The blanks at a break belong to neither line.
    while (pos < para.size() && IsBlank(para[pos])) ++pos;
  }
}

void StripPrefixesInto(std::wstring_view text, std::wstring& out) {
  out.clear();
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
}

// Cuts text to the longest start that fits maxWidth with "..." after it, in place; candidate
// is working storage.
void EllipsisInPlace(std::wstring& text, int maxWidth, const MeasureText& measure, std::wstring& candidate) {
  if (measure(text) <= maxWidth) return;
  std::size_t low = 0;
  std::size_t high = text.size();
  // Longest prefix n with measure(prefix + "...") <= maxWidth (widths grow with n).
  while (low < high) {
    const std::size_t mid = (low + high + 1) / 2;
    candidate.assign(text, 0, mid);
    candidate += L"...";
    if (measure(candidate) <= maxWidth) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  text.resize(low);
  text += L"...";
}

}  // namespace

TextLine& TextLines::Append() {
  if (count_ == lines_.size()) lines_.emplace_back();
  TextLine& line = lines_[count_++];
  line.text.clear();
  line.width = 0;
  return line;
}

std::wstring StripPrefixes(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  StripPrefixesInto(text, out);
  return out;
}

std::wstring EllipsisToWidth(std::wstring_view text, int maxWidth, const MeasureText& measure) {
  std::wstring result(text);
  std::wstring candidate;
  EllipsisInPlace(result, maxWidth, measure, candidate);
  return result;
}

void LayoutTextLines(std::wstring_view text, UINT format, int maxWidth, const MeasureText& measure, TextLines& lines) {
  lines.clear();
  std::wstring& work = lines.work;
  if ((format & DT_NOPREFIX) != 0) {
    work.assign(text);
  } else {
    StripPrefixesInto(text, work);
  }
  if ((format & DT_SINGLELINE) != 0) {
    std::wstring& one = lines.Append().text;
    for (wchar_t c : work) {
      if (c != L'\r' && c != L'\n') one.push_back(c);
    }
  } else {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= work.size(); ++i) {
      if (i < work.size() && work[i] != L'\r' && work[i] != L'\n') continue;
      std::wstring_view para(work.data() + start, i - start);
      if ((format & DT_WORDBREAK) != 0) {
        BreakParagraph(para, maxWidth, measure, lines);
      } else {
        lines.Append().text.assign(para);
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
  for (std::size_t i = 0; i < lines.size(); ++i) {
    TextLine& line = lines[i];
    if ((format & DT_END_ELLIPSIS) != 0) EllipsisInPlace(line.text, maxWidth, measure, lines.candidate);
    line.width = measure(line.text);
  }
}

}  // namespace pm
