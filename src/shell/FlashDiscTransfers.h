#pragma once
// File operations of the pages on the instrument's data volume: folders made on demand,
// project folders renamed beside their local copy, and the copies to, imports from and
// deletes on the volume, each run under a modal progress dialog. The root is looked up
// anew by every operation; without one nothing happens (false where there is a result).

#include <functional>
#include <string>
#include <vector>

// True when the path exists or is made with its parents; otherwise the box "Directory not
// created" with the path and the failure text, and false.
bool CreateDirectoryOrTell(const std::wstring& path);
// root/name through CreateDirectoryOrTell; false without a root.
bool CreateFlashDiscFolder(const std::wstring& name);
// root/sub/project with the empty marker "script.kt9" in it, each made when missing; the
// marker tells that the folder may be replaced by a later export. Failures are silent.
void CreateFlashDiscFolders(const std::wstring& sub, const std::wstring& project);
// A project may be exported to root/sub/project: it is not there yet, or it carries the
// marker. False without a root.
bool FlashDiscProjectUsable(const std::wstring& project, const std::wstring& sub);
// Moves root/sub/oldName to root/sub/newName when it exists (true when it does not).
// True without a configured volume; false when the sub-folder cannot be made or the move
// fails, after an error box when told to.
bool RenameOnFlashDisc(const std::wstring& sub, const std::wstring& oldName, const std::wstring& newName,
                       bool tell = true);
// Copies the named entries of the local folder to root/sub ("Exporting to KT9_DISC...");
// true when the job ended without a failure. With `only`, a named folder is copied with
// only those entries of it (m7100::Copier::CopyOnly).
bool CopyToFlashDisc(const std::wstring& sub, const std::wstring& sourceFolder, const std::vector<std::wstring>& names,
                     const std::vector<std::wstring>& only = {});
// Imports the folders of root/sub that hold "script.hwb" into the local folder ("Importing
// from KT9_DISC..."); folders marked broken are deleted and passed over.
void ImportFromFlashDisc(const std::wstring& sub, const std::wstring& targetFolder);
// Imports the files of root/sub announced by a "<name>.import" beside them into the local
// folder ("Importing from KT9_DISC..."); the announcement goes once the file is in place.
// A name that is no plain file name ("", ".", "..", a path), or that `wanted` refuses (no
// name the local folder's list would show), is logged and left on the volume.
void ImportMarkedFromFlashDisc(const std::wstring& sub, const std::wstring& targetFolder,
                               const std::function<bool(const std::wstring& name)>& wanted);
// Deletes the named entries from the local folder and, with a sub-folder name and a volume,
// from root/sub when that exists ("Deleting..."). Without a sub-folder name the volume is
// not touched; with one but no root nothing at all is deleted.
void DeleteWithProgress(const std::wstring* sub, const std::wstring& localFolder,
                        const std::vector<std::wstring>& names);

// ---- Single items on the volume and "Export All" ----

// root/name; empty without a root or for a name that is not a plain single entry name
// (empty, ".", "..", with a separator or a control character).
std::wstring GetFlashDiscItemPath(const std::wstring& name);
// Delete root/sub/name (a folder, a file). True without a configured volume; false without
// a root, for names that are not plain, and, after the error box, when root/sub cannot be
// made or the delete fails.
bool DeleteFolderOnFlashDisc(const std::wstring& sub, const std::wstring& name);
bool DeleteFileOnFlashDisc(const std::wstring& sub, const std::wstring& name);
// Copies every project of the analyser, octave, route and run-up folders to the module's
// folder on the volume, each replacing its namesake whole (ExportAllCopier); every copy
// carries the "script.kt9" marker from before it is whole. A project folder on the volume without that marker is
// somebody else's and is left out, unless it is a copy that never ended (it holds
// "error.kt9"). False, before anything is copied, when a module folder on the volume cannot
// be made (the error is shown); else the box "Export All" tells how many of all the
// projects (those left out counted) were copied, whether the user cancelled, and names
// those left out; true when the copy
// ended without a failure.
bool CopyDataFoldersWithProgress();

// root/name, made when missing (CreateDirectoryOrTell); empty without a root or when the
// folder cannot be made.
std::wstring GetFlashDiscSubfolder(const std::wstring& name);
// Where a report named by the user goes: root/name on a configured data volume, not made
// here, so that its writer can say why it cannot go there instead of going elsewhere; the
// local folder when no volume is configured; empty when the volume has no root.
std::wstring GetReportFolder(const std::wstring& name, const std::wstring& local);
