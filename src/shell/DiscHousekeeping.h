#pragma once
// Keeps the data volume from filling up: at every start the oldest update packages beyond
// the kept number go, and, while the volume's free share is below the set value, project
// folders of the analyser, route and run-up modules whose "script" has not been written for
// the set number of days. Also lists the update packages for the update command.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/CString.h"

// The start-up clearing; nothing without a volume. Folder copies onto the volume that a
// kill cut short are put right first (the old or the new folder under its name). The projects are left alone when the
// volume's free or total space cannot be read.
void ClearObsoleteData();
// Deletes the project folders of one module folder older than `ageSeconds` (a folder with
// no "script" at once). With `ask` every obsolete project is put to the user: only Yes
// deletes it; Skip All sets `skipAll` and ends the walk.
void DeleteOlderThan(const std::wstring& folder, std::int64_t ageSeconds, const CString& moduleName, bool ask,
                     bool& skipAll);
// "update path" when set, else the root of the data volume (empty without one).
std::wstring GetUpdateFolder();
// The update package names ("*.up3") of GetUpdateFolder / of a folder, appended to the
// list, which is then sorted without regard to case; the first names count as the oldest.
void ListUpdateFiles(std::vector<CString>& list);
void ListUpdateFilesIn(const std::wstring& folder, std::vector<CString>& list);

// The files of the folder last written more than `ageSeconds` ago are deleted.
void DeleteFilesOlderThan(const std::wstring& folder, std::int64_t ageSeconds);
// Whether the path was last written more than `ageSeconds` before `now` (seconds since
// 1970); false when its time cannot be read.
bool IsOlderThan(const std::wstring& path, std::int64_t now, std::int64_t ageSeconds);
// Deletes the sub-folders (other than those holding "script.hwb") / the files of the
// folder that have no namesake in the reference folder; nothing when either listing fails.
void DeleteFoldersMissingFrom(const std::wstring& folder, const std::wstring& reference);
void DeleteFilesMissingFrom(const std::wstring& folder, const std::wstring& reference);
