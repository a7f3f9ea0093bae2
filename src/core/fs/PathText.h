#pragma once
// Path texts: cutting a path at its last separator or at the dot of its extension, and
// joining folder and name. Only text; nothing here looks at the file system.
// Both "/" and "\" are read as separators; joined paths use "/". The extension is
// searched in the name part only, so a dot in a folder name is never taken for one.

#include <utility>

#include "platform/base/CString.h"

// The text after the last separator; the whole path when there is none.
CString GetFileNamePart(const CString& path);
// The text before the last separator; empty when there is none.
CString GetFolderPart(const CString& path);
// (text before the last separator, text from it on, separator included);
// (empty, whole path) when there is none.
std::pair<CString, CString> SplitPathAtLastBackslash(const CString& path);
// The file name without folder and extension.
CString GetBaseName(const CString& path);
// (base, extension with its dot), cut at the last dot of the name part; (path, empty)
// when the name has no dot or only dots stand before its last one (".profile").
std::pair<CString, CString> SplitExtension(const CString& path);
// The text from the name's last dot on; empty when the name has none.
CString GetExtension(const CString& path);
// The text before the name's last dot; the whole path when the name has none.
CString RemoveExtension(const CString& path);
// SplitExtension's base followed by the new extension (given with its dot).
CString ReplaceExtension(const CString& path, const CString& extensionWithDot);
// The path up to and including the name's last dot, then the extension (given without
// dot); the path, "." and the extension when the name has no dot.
CString ChangeExtension(const CString& path, const CString& extension);
void ChangeExtensionInPlace(CString& path, const CString& extension);
// The name alone for an empty folder; folder + name when the folder ends with a
// separator; else folder + "/" + name.
CString JoinPathText(const CString& folder, const CString& name);
CString JoinPathText3(const CString& a, const CString& b, const CString& c);
// True when a folder joined with the name stays inside it: the name is not empty, not
// absolute (no leading separator, no drive "X:"), holds no control character and none of
// its parts is "..". Subfolders are allowed.
bool IsNameInsideFolder(const CString& name);
// True when the name is one entry of a folder: not empty, not "." or "..", without a
// separator ("/" or "\\") or a control character. Joined to a folder, it names something
// inside that folder, never the folder itself or one above it.
bool IsPlainName(const std::wstring& name);
// The text as one file name part of ours: every "/", "\\" and control character and every
// ".." becomes "_", so that a name taken from a measurement or an item stays inside the
// folder it is joined to.
CString MakeFileNamePart(const CString& text);
// The text after the last occurrence of the character; the whole text when it does not occur.
CString TextAfterLast(const CString& text, wchar_t c);
// Every "\" turned into "/": for names read from stored data before a path is made of them.
CString NormalizeSeparators(const CString& path);
