#pragma once
// What the balancers' reports share about where they go: the folder made before the file is
// written, and the reason told under "<report> not saved" when the file cannot be written.

#include <string>

#include "core/fs/UtilsError.h"
#include "core/log/Ret.h"
#include "platform/base/WinTypes.h"

namespace ReportFolder {

// The reason as the page shows it: the code's text, the path it concerns, then the cause's
// text when there is one.
utils::UtilsError Why(m7100::Ret code, const std::wstring& path, m7100::Ret cause);
// The same for a file call that failed with the system's code: its own reason stands under
// the path (a file or folder in the way named as such).
utils::UtilsError WhyFailed(m7100::Ret code, const std::wstring& path, DWORD systemCode, bool writesFile);
// Makes the folder with its parents. A file of that name is no folder to write into: the
// result is then DirNotCreated as for a folder that cannot be made, and why (when given)
// tells the path and the cause. NoError when the folder stands.
m7100::Ret Make(const std::wstring& folder, utils::UtilsError* why);

}  // namespace ReportFolder
