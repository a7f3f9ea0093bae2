#pragma once
// Small text helpers on CString (and std::wstring where noted): joining, splitting,
// tests and edits, formatting, sorting and the registry's multi-string block.
// None of them touches the file system; path texts are in core/PathText.h.

#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// Joining. The separator (a blank for JoinWords) goes between two texts only when
// both are non-empty; the longer forms fold from the left.
CString JoinWords(const CString& a, const CString& b);
CString JoinWords3(const CString& a, const CString& b, const CString& c);
CString JoinWords4(const CString& a, const CString& b, const CString& c, const CString& d);
CString JoinWords5(const CString& a, const CString& b, const CString& c, const CString& d, const CString& e);
CString JoinWithSeparator(const CString& separator, const CString& a, const CString& b);
CString JoinWithSeparator3(const CString& separator, const CString& a, const CString& b, const CString& c);
CString JoinWithSeparator4(const CString& separator, const CString& a, const CString& b, const CString& c,
                           const CString& d);
CString JoinWithSeparator5(const CString& separator, const CString& a, const CString& b, const CString& c,
                           const CString& d, const CString& e);
// The texts with the separator between neighbours; empty for an empty list.
CString JoinTexts(const std::vector<CString>& list, const CString& separator);
// Appends "\n" when the text is not empty, then the line.
void AppendLine(CString& text, const CString& line);
CString QuoteText(const CString& text);

// printf-style formatting through the program's formatter; a null format gives an empty text.
template <class... A>
CString FormatString(const wchar_t* format, const A&... args) {
  CString out;
  if (format) out.Format(format, args...);
  return out;
}

// Splitting.
// Appends every maximal run of non-separator characters (never an empty one); the list
// is not emptied first. With no separators the whole text is one part (none when empty).
void SplitText(const CString& text, const CString& separators, std::vector<CString>& list);
// SplitText at "\n", then every appended line trimmed of white space at both ends
// (carriage returns included); a line of blanks stays as an empty entry.
void SplitTrimmedLines(const CString& text, std::vector<CString>& list);
// The parts between occurrences of the separator, empty parts kept: an empty text gives
// one empty part, a text ending with the separator a last empty part. An empty separator
// cannot cut anything: the whole text is the one part.
std::vector<CString> SplitByText(const CString& text, const CString& separator);
// SplitText, then each part read as a decimal integer (leading blanks skipped, reading
// stops at the first character that cannot continue the number). Parts that give no
// integer, or one outside the range of int, are skipped.
std::vector<int> ParseIntList(const CString& text, const CString& separators);
// The registry's multi-string form: every non-empty line (parts between "\n") as UTF-16LE
// code units and one zero unit, then one more zero unit. An empty text gives two zero bytes.
std::vector<BYTE> MakeMultiStringBlock(const CString& text);

// Tests and edits.
bool StartsWithText(const CString& text, const CString& prefix);
bool HasPrefix(const CString& text, const CString& prefix);
// True when the text ends with the character; an empty text counts as true.
bool EndsWithChar(const CString& text, wchar_t c);
bool HasLineBreak(const CString& text);
// Number of digits in the leading run of characters drawn from "0123456789+-.".
int CountLeadingDigits(const CString& text);
void RemoveChars(CString& text, const CString& characters);
CString WithoutChar(const CString& text, wchar_t c);
void TrimText(std::wstring& text);
std::wstring TrimmedText(const std::wstring& text);
// Sorts ascending without regard to case (see TextHelpers.cpp for the exact order).
void SortTexts(std::vector<CString>& list);
