/*
 * Takes apart and writes the lines of a language file: section headers and entries of the form
 * key=text. ParseEntryLine splits an entry, UnescapeLineBreaks turns its text part into the
 * entry's text, and AppendEntryLine writes the same form back. A text is accepted when it consumes
 * the same kinds of arguments in the same order as the default text, since a format string reads
 * its arguments by position.
 */
#include "settings/LanguageFileText.h"

#include <algorithm>

#include "platform/base/CString.h"
#include "settings/TextSection.h"

namespace {

constexpr std::wstring_view kLineBreakEscape = L"\\n";

bool IsBlank(wchar_t c) { return pm::detail::IsSpaceChar(c); }

// The kinds of arguments a format consumes, one letter per argument.
std::string ArgumentKinds(std::wstring_view format) {
  // A width or precision given as * takes an integer argument of its own, so "%-*.*f" gives "iif",
  // "%s: %5d" gives "si" and "100%%" gives nothing.
  std::string kinds;
  std::size_t i = 0;
  const auto at = [&](std::size_t k) { return k < format.size() ? format[k] : L'\0'; };
  while (i < format.size()) {
    if (format[i++] != L'%') continue;
    while (at(i) == L'-' || at(i) == L'+' || at(i) == L' ' || at(i) == L'#' || at(i) == L'0') ++i;
    if (at(i) == L'*') {
      kinds += 'i';
      ++i;
    } else {
      while (at(i) >= L'0' && at(i) <= L'9') ++i;
    }
    if (at(i) == L'.') {
      ++i;
      if (at(i) == L'*') {
        kinds += 'i';
        ++i;
      } else {
        while (at(i) >= L'0' && at(i) <= L'9') ++i;
      }
    }
    for (;;) {  // size prefixes: h hh l ll w I I32 I64 L z j t
      const wchar_t c = at(i);
      if (c == L'h' || c == L'l' || c == L'w' || c == L'L' || c == L'z' || c == L'j' || c == L't') {
        ++i;
      } else if (c == L'I') {
        ++i;
        if ((at(i) == L'6' && at(i + 1) == L'4') || (at(i) == L'3' && at(i + 1) == L'2')) i += 2;
      } else {
        break;
      }
    }
    if (i >= format.size()) break;
    switch (format[i++]) {
      case L'd': case L'i': case L'u': case L'o': case L'x': case L'X':
        kinds += 'i';
        break;
      case L'e': case L'E': case L'f': case L'F': case L'g': case L'G': case L'a': case L'A':
        kinds += 'f';
        break;
      case L's': case L'S':
        kinds += 's';
        break;
      case L'c': case L'C':
        kinds += 'c';
        break;
      case L'p':
        kinds += 'p';
        break;
      default:  // "%%" and conversions copied as they stand
        break;
    }
  }
  return kinds;
}

}  // namespace

std::wstring_view TrimLine(std::wstring_view line) {
  std::size_t begin = 0;
  std::size_t end = line.size();
  while (begin < end && IsBlank(line[begin])) ++begin;
  while (end > begin && IsBlank(line[end - 1])) --end;
  return line.substr(begin, end - begin);
}

bool ParseSectionLine(std::wstring_view line, std::wstring_view& name) {
  const std::size_t open = line.find(L'[');
  if (open == std::wstring_view::npos) return false;
  // Text outside the brackets is ignored, and "[]" is no section.
  const std::size_t close = line.find(L']', open + 1);
  if (close == std::wstring_view::npos || close == open + 1) return false;
  name = line.substr(open + 1, close - open - 1);
  return true;
}

bool ParseEntryLine(std::wstring_view line, std::wstring_view& key, std::wstring_view& textPart) {
  // The first = splits the line, so "a = x=y" gives the key "a" and the text part " x=y", which
  // UnescapeLineBreaks trims later.
  const std::size_t equals = line.find(L'=');
  if (equals == std::wstring_view::npos || equals == 0) return false;
  key = TrimLine(line.substr(0, equals));
  textPart = line.substr(equals + 1);
  return true;
}

// The note from # on is cut first, then the leading stars that mark an untranslated text are
// removed, then each \n escape becomes a line feed: "**Speed\nrpm # note" stores "Speed", a line
// feed and "rpm", and marks the entry untranslated.
bool UnescapeLineBreaks(TextEntry& entry, std::wstring_view textPart) {
  std::wstring_view part = TrimLine(textPart);
  const std::size_t note = part.find(L'#');
  if (note != std::wstring_view::npos) part = TrimLine(part.substr(0, note));
  // For an empty text or one of stars alone the search gives npos; the minimum turns that into the
  // length, so remove_prefix stays in range.
  const std::size_t stars = std::min(part.find_first_not_of(L'*'), part.size());
  const bool untranslated = stars > 0;
  part.remove_prefix(stars);

  std::wstring text;
  text.reserve(part.size());
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (part.substr(i, kLineBreakEscape.size()) == kLineBreakEscape) {
      text += L'\n';
      ++i;
    } else {
      text += part[i];
    }
  }
  // A mismatch, such as "%s" where the default has "%d", stores the default text instead and marks
  // the entry untranslated.
  if (!HaveSamePlaceholders(text, entry.defaultText)) {
    *entry.target = entry.defaultText;
    entry.untranslated = true;
    return false;
  }
  entry.target->str() = std::move(text);
  entry.untranslated = untranslated;
  return true;
}

void AppendEntryLine(std::wstring& out, const TextEntry& entry) {
  out += entry.key;
  out += L'=';
  // One star is enough, as UnescapeLineBreaks strips a run of any length.
  if (entry.untranslated) out += L'*';
  for (const wchar_t c : entry.target->str()) {
    if (c == L'\n') out += kLineBreakEscape;
    else out += c;
  }
  if (entry.comment) {
    out += L" #";
    out += entry.comment;
  }
  out += L"\r\n";
}

bool HaveSamePlaceholders(std::wstring_view a, std::wstring_view b) { return ArgumentKinds(a) == ArgumentKinds(b); }
