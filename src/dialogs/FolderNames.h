#pragma once
// The names of the language and colour-scheme files offered by the settings lists.

#include <string>
#include <vector>

#include "platform/base/CString.h"

// Empties the list and fills it with the names of the files (not folders) of the folder in
// listing order, each cut before its first '.'; with skipUnderscore names holding '_' (the
// brand variants of the language files) are left out. A missing or unreadable folder gives
// an empty list.
void ListFolderNames(std::vector<CString>& names, const std::wstring& folder, bool skipUnderscore);

// The position of the first name equal to the text (exact comparison), else -1.
int FindName(const std::vector<CString>& names, const CString& text);
