#pragma once
// The copy of "Export All": every project of the analyser, octave, route and run-up
// folders to the module's folder on the data volume, each replacing its namesake whole.
// A copy carries the instrument's marker "script.kt9" from before it is declared complete,
// so that no instant leaves a whole copy without it, which every later Export All would
// pass over as somebody else's.

#include <string>
#include <vector>

#include "projects/CopierEx.h"

inline constexpr wchar_t kExportMarkerName[] = L"script.kt9";

class ExportAllCopier : public m7100::CopierEx {
 public:
  // The projects of one Export All: the (local, volume) pairs to copy and, as
  // "module/project", those left out because their namesake on the volume is somebody
  // else's (no "script.kt9", and not a copy that never ended, which holds "error.kt9").
  struct Plan {
    std::vector<PathPair> pairs;
    std::vector<std::wstring> skipped;
    std::size_t Projects() const { return pairs.size() + skipped.size(); }
  };

  // The plan onto the volume's root, after what cut copies left in the module folders on
  // the volume is put right; a module folder on the volume that a pair needs is made when
  // missing (throws utils::UtilsError when it cannot be).
  static Plan MakePlan(const std::wstring& dataFolder, const std::wstring& volumeRoot);

  ExportAllCopier(std::vector<PathPair> pairs, m7100::ILongProcessListener* listener);
  // The projects that arrived whole.
  int Copied() const { return copied_; }

 protected:
  int OnCopyFilled(const std::wstring& source, const std::wstring& copy) override;
  int OnCopyEnd(const std::wstring& source, const std::wstring& target) override;

 private:
  int copied_ = 0;
};
