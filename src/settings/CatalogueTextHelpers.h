#pragma once
// Small helpers around the catalogue's texts: one-line forms, line counts, file-name
// cuts (the language code of a language file name), case changes of a text's beginning,
// number lists, and the texts of bearing-database and system error codes.

#include <string>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// Appends "," when the list is not empty, then the value in decimal.
void AppendIntToList(CString& list, int value);

// The target becomes the source with every line feed replaced by a blank and every
// carriage return removed.
void MakeSingleLine(const CString& source, CString& target);
CString GetSingleLine(const CString& text);

// 1 plus the number of line feeds (an empty or null text has 1 line).
int CountLines(const wchar_t* text);
// Occurrences of the part in the text, overlapping ones included; 0 when the part is
// missing or empty, or the text is empty.
int CountOccurrences(const wchar_t* text, const wchar_t* part);

// The first n characters (at most the text's length; n <= 0 changes nothing) in lower or
// upper case.
void LowerFirstChars(CString& text, int n);
void UpperFirstChars(CString& text, int n);

// Cut before the first "." (or "_") when it is not the text's first character.
void CutAtFirstDot(CString& text);
void CutAtFirstUnderscore(CString& text);

// Replaces the first occurrence of from by to; nothing when from does not occur.
void ReplaceFirstChar(CString& text, wchar_t from, wchar_t to);
// A copy with every "KT9" replaced by "PX6" (the instrument's name in the newer style).
CString ReplaceKT9WithPX6(const CString& text);

// The text of section "BearingDatabaseError" for codes 0 to 8; other codes give code 0's.
CString GetBearingDatabaseErrorText(int code);
// The system's message for the error code without its line end; empty for an unknown code.
CString GetSystemErrorText(DWORD code);

// What the user is told of a damaged file that was kept under another name with no backup
// to load in its place: its path, why it failed (an empty file says so rather than the
// code its read ended with) and where it was kept.
CString DamagedKeptAsText(const std::wstring& path, int code, const std::wstring& keptAs);
// The reason of a failed file call on the path as the user should read it: a file standing
// where a folder of the path (or the path itself as a folder) belongs, or, for a call that
// writes a file at the path, a folder standing there or at its safe save's ".tmp", is named as such (the system's own
// texts for these, "cannot find the path" and "access denied", would mislead); any other
// code gives the system's text.
CString PathFailureReason(const std::wstring& path, DWORD code, bool writesFile = false);
