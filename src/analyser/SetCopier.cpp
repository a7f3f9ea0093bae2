#include "analyser/SetCopier.h"

#include "analyser/AnalyzerCopier.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/log/Ret.h"
#include "files/ProjectItem.h"
#include "platform/base/WinTime.h"
#include "projects/ProjectAnalyser.h"
#include "settings/texts/TextsModules.h"
#include "texts/ValueFormatters.h"

namespace {

constexpr DWORD kEndPauseMs = 1000;

}  // namespace

void SetCopier::SetJob(const std::vector<std::uint32_t>* ids, m7100::ProjectAnalyser* tree, const std::wstring* target) {
  ids_ = ids;
  tree_ = tree;
  target_ = target;
  SetDone(0);
  SetTotal(ids != nullptr ? static_cast<std::int64_t>(ids->size()) : 0);
}

const wchar_t* SetCopier::GetItemName() { return current_.c_str(); }

bool SetCopier::IsNameAccepted(const wchar_t* name) {
  return target_ != nullptr && name != nullptr && !m7100::exists(JoinPath(*target_, name));
}

bool SetCopier::CopyOne(std::uint32_t id, std::int64_t position) {
  const std::vector<ProjectItem*> items = tree_->CollectSubtree(id);
  if (items.empty()) return true;  // an id that is not in the tree is passed over
  current_ = FormatItemName(items.front()).str();
  auto cannotSave = [this](int code) {
    CString text;
    text.Format(g_TextsAnalyzerExport.CannotSave.GetString(), current_);
    return Ask(text + L"\n" + GetRetText(code), kSkip | kCancel, L"") != kCancel;
  };
  // A set named "." or ".." (or with a separator) names a folder that is no copy of it:
  // asked whether to rewrite that "existing" folder, Rewrite would delete the target
  // folder itself or one above it. Such a name is refused before the target is looked at.
  if (!IsValidFileName(current_)) return cannotSave(m7100::InvalidName);
  bool cancelled = false;
  if (!ResolveExistingTarget(*this, *target_, current_, cancelled)) {
    if (!cancelled) SetDone(position + 1);
    return !cancelled;
  }
  m7100::ProjectAnalyser copy;
  copy.AssignItems(std::vector<const ProjectItem*>(items.begin(), items.end()));
  const int saved = copy.SaveCopyAs(*target_, current_);
  copy.Close();
  if (saved != m7100::NoError) return cannotSave(saved);
  return true;
}

void SetCopier::Run() {
  if (ids_ != nullptr && tree_ != nullptr && target_ != nullptr) {
    for (std::size_t c = 0; c < ids_->size(); ++c) {
      SetDone(static_cast<std::int64_t>(c));
      if (!IsRunRequested() || !CopyOne((*ids_)[c], static_cast<std::int64_t>(c))) break;
      SetDone(static_cast<std::int64_t>(c + 1));
    }
  }
  Sleep(kEndPauseMs);
  ClearRunning();
}
