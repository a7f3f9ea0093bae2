#pragma once
// Renaming a balancing job moves three names: the job's file, its ".backup" (which the safe
// load brings back when the job is damaged) and its copy in the data volume's balancer
// folder. No single rename covers them, so the rename is written down first, in the file
// "<balancer folder>.rename" beside the folder, and taken out once all three have moved. A
// rename that a kill cut short is finished (or, where the volume refuses the new name,
// undone) by the next start of the page or the next rename, before either reads the names.

#include <functional>
#include <string>

// The volume's part of a rename: moves the job's copy on the volume; true when it moved or
// there was nothing to move.
using JobVolumeRename = std::function<bool(const std::wstring& oldName, const std::wstring& newName)>;

// The volume's part for the balancer page: the copy in the volume's "KT9balancer" folder
// (RenameOnFlashDisc), which tells its failure in a box when told to.
JobVolumeRename BalancerVolumeRename(bool tell);

// Renames the job oldName of the folder to newName with its backup, then its volume copy.
// 0 when all moved; 12 for a name that is no file name or no job's (IsBalancerJobName), 9 when newName exists, and the
// moves' code (24) when the job cannot be moved, nothing changed; kAskNameAgain when the
// volume refused (it told why), the job and its backup being back under oldName. A backup
// that stood under newName belonged to no job and is gone.
int RenameBalancerJob(const std::wstring& folder, const std::wstring& oldName, const std::wstring& newName,
                      const JobVolumeRename& volume);
// Finishes the rename a kill cut short, if any, as the rename would have ended. A journal
// that holds no rename (names included that no job can have) is logged and dropped; one that cannot be read stays for the next
// try. Nothing is asked here; the volume's part may tell its failure.
void FinishBalancerJobRename(const std::wstring& folder, const JobVolumeRename& volume);
