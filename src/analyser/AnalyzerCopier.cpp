/*
 * Copies a list of projects as a background job. SetJob stores pointers to the caller's list and
 * folders, Run walks the list, and CopyOne opens, checks and saves one project and reports how it
 * ended. current_ holds the source name at first and the target name once a rename has been
 * answered, and GetItemName shows it while the job runs. ResolveExistingTarget works on any
 * Processor, so other jobs can use it too.
 */
#include "analyser/AnalyzerCopier.h"

#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/log/Ret.h"
#include "files/ProjectItem.h"
#include "platform/base/WinTime.h"
#include "projects/ProjectAnalyser.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsModules.h"

namespace {

// The job still counts as running during this pause, because Run clears the running state after
// it.
constexpr DWORD kEndPauseMs = 1000;

CString Formatted(const CString& format, const std::wstring& name) {
  CString text;
  text.Format(format.GetString(), name);
  return text;
}

}  // namespace

// A free name passes without a question. Rewrite deletes the existing target here, before the
// caller saves anything under that name; an answer other than the three handled ones counts as
// Skip.
bool ResolveExistingTarget(Processor& job, const std::wstring& folder, std::wstring& name, bool& cancelled) {
  cancelled = false;
  if (!m7100::exists(JoinPath(folder, name))) return true;
  const int answer = job.Ask(Formatted(g_TextsCommon.Exists, name),
                             Processor::kRename | Processor::kRewrite | Processor::kSkip | Processor::kCancel, L"");
  switch (answer) {
    case Processor::kCancel: cancelled = true; return false;
    case Processor::kRewrite: DeletePath(JoinPath(folder, name)); return true;
    case Processor::kRename: name = job.GetQuestionText().str(); return true;
    default: return false;
  }
}

void AnalyzerCopier::SetJob(const std::vector<std::wstring>* names, const std::wstring* source,
                            const std::wstring* target) {
  names_ = names;
  source_ = source;
  target_ = target;
  SetDone(0);
  SetTotal(names != nullptr ? static_cast<std::int64_t>(names->size()) : 0);
}

const wchar_t* AnalyzerCopier::GetItemName() { return current_.c_str(); }

// Refuses every name while no target folder is set; otherwise a name passes when nothing in that
// folder bears it yet.
bool AnalyzerCopier::IsNameAccepted(const wchar_t* name) {
  return target_ != nullptr && name != nullptr && !m7100::exists(JoinPath(*target_, name));
}

AnalyzerCopier::Outcome AnalyzerCopier::CopyOne(const std::wstring& name) {
  current_ = name;
  m7100::ProjectAnalyser project;
  const int opened = project.Open(*source_, name, false);
  // A question of Skip and Cancel: every answer but Cancel goes on with the next name.
  auto skipOrCancel = [this](const CString& text) {
    return Ask(text, kSkip | kCancel, L"") == kCancel ? Outcome::kCancelled : Outcome::kSkipped;
  };
  if (opened != m7100::NoError) {
    return skipOrCancel(Formatted(g_TextsAnalyzerExport.CannotOpen, name) + L"\n" + GetRetText(opened));
  }
  // Structured projects are refused before the target is looked at, so that a Rewrite answer
  // cannot delete a target for a project that is not copied.
  if (m7100::ItemListStartsAtTop(project.GetItemList())) {
    return skipOrCancel(Formatted(g_TextsAnalyzerExport.CannotExport, name) + L"\n" +
                        g_TextsAnalyzerExport.ProjectIsStructured);
  }
  bool cancelled = false;
  // current_ is passed by reference: after a rename, the save and the error text below use the new
  // name.
  if (!ResolveExistingTarget(*this, *target_, current_, cancelled)) {
    return cancelled ? Outcome::kCancelled : Outcome::kSkipped;
  }
  const int saved = project.SaveCopyAs(*target_, current_);
  project.Close();
  if (saved != m7100::NoError) {
    return skipOrCancel(Formatted(g_TextsAnalyzerExport.CannotSave, current_) + L"\n" + GetRetText(saved));
  }
  return Outcome::kCopied;
}

void AnalyzerCopier::Run() {
  if (names_ != nullptr && source_ != nullptr && target_ != nullptr) {
    for (std::size_t i = 0; i < names_->size(); ++i) {
      // With three names the total is 3 and the count runs 0, 1, 1, 2, 2, 3; a Cancel at the
      // second name leaves it at 1.
      SetDone(static_cast<std::int64_t>(i));
      if (!IsRunRequested()) break;
      // A skipped name is passed as a copied one is, so that the bar ends full after the last.
      if (CopyOne((*names_)[i]) == Outcome::kCancelled) break;
      SetDone(static_cast<std::int64_t>(i + 1));
    }
  }
  Sleep(kEndPauseMs);
  ClearRunning();
}
