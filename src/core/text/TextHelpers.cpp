#include "core/text/TextHelpers.h"

#include <algorithm>
#include <locale>
#include <sstream>

#include "platform/base/TextCodec.h"

CString JoinWithSeparator(const CString& separator, const CString& a, const CString& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return a + separator + b;
}

CString JoinWithSeparator3(const CString& separator, const CString& a, const CString& b, const CString& c) {
  return JoinWithSeparator(separator, JoinWithSeparator(separator, a, b), c);
}

CString JoinWithSeparator4(const CString& separator, const CString& a, const CString& b, const CString& c,
                           const CString& d) {
  return JoinWithSeparator(separator, JoinWithSeparator3(separator, a, b, c), d);
}

CString JoinWithSeparator5(const CString& separator, const CString& a, const CString& b, const CString& c,
                           const CString& d, const CString& e) {
  return JoinWithSeparator(separator, JoinWithSeparator4(separator, a, b, c, d), e);
}

CString JoinWords(const CString& a, const CString& b) { return JoinWithSeparator(L" ", a, b); }

CString JoinWords3(const CString& a, const CString& b, const CString& c) { return JoinWithSeparator3(L" ", a, b, c); }

CString JoinWords4(const CString& a, const CString& b, const CString& c, const CString& d) {
  return JoinWithSeparator4(L" ", a, b, c, d);
}

CString JoinWords5(const CString& a, const CString& b, const CString& c, const CString& d, const CString& e) {
  return JoinWithSeparator5(L" ", a, b, c, d, e);
}

CString JoinTexts(const std::vector<CString>& list, const CString& separator) {
  CString out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += separator;
    out += list[i];
  }
  return out;
}

void AppendLine(CString& text, const CString& line) {
  if (!text.IsEmpty()) text += L'\n';
  text += line;
}

CString QuoteText(const CString& text) { return L'"' + text + L'"'; }

void SplitText(const CString& text, const CString& separators, std::vector<CString>& list) {
  const std::wstring& s = text.str();
  const std::wstring& seps = separators.str();
  std::size_t start = s.find_first_not_of(seps);
  while (start != std::wstring::npos) {
    const std::size_t end = s.find_first_of(seps, start);
    list.emplace_back(s.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
    if (end == std::wstring::npos) break;
    start = s.find_first_not_of(seps, end);
  }
}

void SplitTrimmedLines(const CString& text, std::vector<CString>& list) {
  const std::size_t first = list.size();
  SplitText(text, L"\n", list);
  for (std::size_t i = first; i < list.size(); ++i) list[i].Trim();
}

std::vector<CString> SplitByText(const CString& text, const CString& separator) {
  const std::wstring& s = text.str();
  const std::wstring& sep = separator.str();
  if (sep.empty()) return {text};
  std::vector<CString> parts;
  std::size_t start = 0;
  for (std::size_t hit = s.find(sep); hit != std::wstring::npos; hit = s.find(sep, start)) {
    parts.emplace_back(s.substr(start, hit - start));
    start = hit + sep.size();
  }
  parts.emplace_back(s.substr(start));
  return parts;
}

std::vector<int> ParseIntList(const CString& text, const CString& separators) {
  std::vector<CString> parts;
  SplitText(text, separators, parts);
  std::vector<int> values;
  for (const CString& part : parts) {
    std::wistringstream in(part.str());
    in.imbue(std::locale::classic());  // digits only, no grouping, whatever the global locale
    int value = 0;
    if (in >> value) values.push_back(value);
  }
  return values;
}

std::vector<BYTE> MakeMultiStringBlock(const CString& text) {
  std::vector<CString> lines;
  SplitText(text, L"\n", lines);
  std::vector<BYTE> block;
  const auto putUnit = [&block](char16_t unit) {
    block.push_back(static_cast<BYTE>(unit & 0xFF));
    block.push_back(static_cast<BYTE>(unit >> 8));
  };
  for (const CString& line : lines) {
    for (char16_t unit : pm::WideToUtf16(line.str())) putUnit(unit);
    putUnit(0);
  }
  putUnit(0);
  return block;
}

// The first occurrence of the prefix is at position 0 exactly when the text begins with it.
bool StartsWithText(const CString& text, const CString& prefix) { return text.str().starts_with(prefix.str()); }

// The first len(prefix) characters equal the prefix; a shorter text can never match, so
// this is the same test as StartsWithText.
bool HasPrefix(const CString& text, const CString& prefix) { return StartsWithText(text, prefix); }

bool EndsWithChar(const CString& text, wchar_t c) { return text.IsEmpty() || text.str().back() == c; }

bool HasLineBreak(const CString& text) { return text.Find(L'\n') >= 0; }

int CountLeadingDigits(const CString& text) {
  int digits = 0;
  for (wchar_t c : text.str()) {
    if (c >= L'0' && c <= L'9') {
      ++digits;
    } else if (c != L'+' && c != L'-' && c != L'.') {
      break;
    }
  }
  return digits;
}

void RemoveChars(CString& text, const CString& characters) {
  std::wstring& s = text.str();
  const std::wstring& set = characters.str();
  std::erase_if(s, [&set](wchar_t c) { return set.find(c) != std::wstring::npos; });
}

CString WithoutChar(const CString& text, wchar_t c) {
  CString out(text);
  out.Remove(c);
  return out;
}

// One notion of white space for the whole program: CString's trimming.
void TrimText(std::wstring& text) {
  CString trimmed(std::move(text));
  trimmed.Trim();
  text = std::move(trimmed.str());
}

std::wstring TrimmedText(const std::wstring& text) {
  std::wstring out(text);
  TrimText(out);
  return out;
}

// Order: code points compared after case folding (ASCII by fixed rules, other letters by
// towlower of the C.UTF-8 character type), so the result does not depend on any collation
// locale; letters fold to lower case, so "_" sorts before letters. Texts that differ only
// in case are ordered by their code points (upper case first), which keeps the result
// the same from run to run.
void SortTexts(std::vector<CString>& list) {
  std::sort(list.begin(), list.end(), [](const CString& a, const CString& b) {
    const int byCase = a.CompareNoCase(b);
    return byCase != 0 ? byCase < 0 : a.str() < b.str();
  });
}
