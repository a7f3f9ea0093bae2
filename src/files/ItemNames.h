#pragma once
// Names of the files and folders that belong to a project item inside a project folder
// (all numbered by the item id in five digits), the time-stamp names of the records and
// images inside them, and the two orders of folder listings. The items' default names
// are ProjectItem::FormatName.

#include <string>
#include <vector>

#include "platform/base/FileFind.h"
#include "platform/base/WinTime.h"

// The pattern formatted with the number (at most 254 characters) joined to the folder.
std::wstring MakeNumberedPath(const std::wstring& folder, const wchar_t* pattern, unsigned number);

std::wstring MakeDataFilePath(const std::wstring& folder, unsigned id);       // "Data_%05d.bin"
std::wstring MakeRecordsFolderPath(const std::wstring& folder, unsigned id);  // "Records_%05d"
std::wstring MakeRefFilePath(const std::wstring& folder, unsigned id);        // "Ref_%05d.bin"
std::wstring MakeNoticesFilePath(const std::wstring& folder, unsigned id);    // "Notices_%05d.txt"

std::wstring MakeDataFolderPath(const std::wstring& folder);       // "data"
std::wstring MakeRecordsFolderPathIn(const std::wstring& folder);  // "records"
std::wstring MakeImagesFolderPath(const std::wstring& folder);     // "images"
std::wstring MakeRefFolderPath(const std::wstring& folder);        // "ref"
std::wstring MakeNoticesFolderPath(const std::wstring& folder);    // "notices"
std::wstring MakeBordersFolderPath(const std::wstring& folder);    // "borders"

std::wstring MakeItemDataFilePath(const std::wstring& folder, unsigned id);
std::wstring MakeItemRecordsPath(const std::wstring& folder, unsigned id);
std::wstring MakeItemImagesPath(const std::wstring& folder, unsigned id);
std::wstring MakeItemRefFilePath(const std::wstring& folder, unsigned id);
std::wstring MakeItemNoticesFilePath(const std::wstring& folder, unsigned id);

// folder / "records" / "Records_%05d" / time-stamp name (and the same for images).
std::wstring MakeRecordFilePath(const std::wstring& folder, unsigned number, const FILETIME& time);
std::wstring MakeImageFilePath(const std::wstring& folder, unsigned number, const FILETIME& time);
// The other image folder of a record: folder / "Images_%05d" / time-stamp name, for a
// folder that holds the item folders itself rather than in "images".
std::wstring MakeImageFilePathIn(const std::wstring& folder, unsigned number, const FILETIME& time);

// At most 29 characters.
std::wstring FormatNumberName(const wchar_t* pattern, unsigned number);
// "YYYY_MM_DD_hh_mm_ss_mmm" of the time as it stands (no time-zone conversion).
std::wstring FormatTimeStampName(const FILETIME& time);

// By file name, UTF-16 unit by unit (a prefix first, no case folding).
void SortFindDataByName(std::vector<WIN32_FIND_DATAW>& entries);
// By last write time, oldest first.
void SortFindDataByTime(std::vector<WIN32_FIND_DATAW>& entries);
