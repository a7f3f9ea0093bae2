#pragma once
// The line syntax of language files (UTF-16LE text; each line trimmed of white space at
// both ends before it is looked at):
//   section line   "[" name "]"   (characters before "[" and after "]" are ignored)
//   entry line     key "=" [ "*" ] text [ " #" note ]
// In the text the two characters backslash and n stand for a line break; a leading "*"
// marks the text as not yet translated.

#include <string>
#include <string_view>

struct TextEntry;

// The trimmed line (white space as CString::Trim sees it, CR and LF included).
std::wstring_view TrimLine(std::wstring_view line);

// A line holding "[" and, after it, "]" with at least one character between them: the
// name is the text between the first "[" and the first "]" after it.
bool ParseSectionLine(std::wstring_view line, std::wstring_view& name);

// A line whose first "=" is not its first character: the key before it (trimmed) and
// the text part after it.
bool ParseEntryLine(std::wstring_view line, std::wstring_view& key, std::wstring_view& textPart);

// The text part of an entry line applied to its entry: trimmed; everything from the
// first "#" on dropped as a note, the rest trimmed again; leading "*" characters removed
// and the untranslated flag set (cleared when there is none); backslash n turned into a
// line break. The result, even when empty, becomes the member's text, unless its printf
// placeholders differ from those of the default text: then the member gets the default
// text, the entry stays flagged, and the result is false.
bool UnescapeLineBreaks(TextEntry& entry, std::wstring_view textPart);

// The written entry line: key "=", "*" when flagged, the member's text with every line
// break written as backslash n, " #" and the note when there is one, CR LF.
void AppendEntryLine(std::wstring& out, const TextEntry& entry);

// True when both formats consume the same arguments in the same order, as the program's
// formatter reads them: one integer per "*" width or precision, then one argument per
// conversion, compared by kind (integer, floating point, text, character, pointer).
// Flags, widths, precisions and size prefixes may differ; "%%" and conversions the
// formatter copies as they stand consume nothing.
bool HaveSamePlaceholders(std::wstring_view a, std::wstring_view b);
