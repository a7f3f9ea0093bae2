#pragma once
// The backup files of the long-term averages: "<name>_<output id>_<source id>.bck" in the
// "Averaging" folder of the data folder, and the clean-up of the backups of measurements
// that are no longer run.

#include <cstdint>
#include <string>

#include "platform/base/CString.h"

// Backups not touched for longer than this are deleted by the clean-up (28 days).
inline constexpr std::int64_t kLongTermBackupKeepSpan = 28LL * 24 * 3600 * 10000000;

// The path of a backup in the program's "Averaging" folder, which is created (with its
// parents) when missing; the name becomes one safe file-name part (MakeFileNamePart).
std::wstring GetLongTermBackupPath(const CString& name, std::uint32_t outputId, std::uint32_t sourceId);
// The same in a given folder.
std::wstring GetLongTermBackupPathIn(const std::wstring& folder, const CString& name, std::uint32_t outputId,
                                     std::uint32_t sourceId);

// Deletes every entry of the "Averaging" folder whose name does not begin with the kept
// text (made a file-name part as the backup names are) and that was last modified more
// than 28 days before now; the folder goes when it is empty then. Entries with a time
// after now (a clock stepped back) are kept. Failures are logged and passed over.
void DeleteOldLongTermBackups(const CString& kept);
void DeleteOldLongTermBackupsIn(const std::wstring& folder, const CString& kept);
