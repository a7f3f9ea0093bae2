#include "projects/CopyTask.h"

#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "platform/base/WinTime.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMessages.h"

namespace fstask {

namespace {

constexpr DWORD kEndPauseMs = 1000;
constexpr int kExistsButtonsRename = Processor::kCancel | Processor::kSkip | Processor::kRewrite | Processor::kRename;
constexpr int kExistsButtons = Processor::kCancel | Processor::kSkip | Processor::kRewrite;
constexpr int kCannotButtons = Processor::kCancel | Processor::kSkip;

}  // namespace

Copy::Copy(bool checkFat32, bool skipExisting, bool overwriteExisting, std::vector<Item> items)
    : checkFat32_(checkFat32),
      skipExisting_(skipExisting),
      overwriteExisting_(overwriteExisting),
      items_(std::move(items)) {}

Copy::~Copy() { EndJob(); }

void Copy::OnCancel() { cancel.store(true); }

void Copy::OnProgress() { Processor::SetDone(static_cast<std::int64_t>(done.load() + currentItem.load())); }

void Copy::Run() {
  std::uint64_t size = 0;
  for (const Item& item : items_) AddPathSize(size, item.first);
  Processor::SetTotal(static_cast<std::int64_t>(size));
  Init(size);
  OnProgress();
  for (const Item& item : items_) {
    if (!IsRunRequested()) break;
    RunItem(item);
  }
  Sleep(kEndPauseMs);
  ClearRunning();
}

void Copy::RunItem(const Item& item) {
  const std::wstring source = item.first;
  std::wstring target = item.second;
  replace_ = false;
  for (;;) {
    int answer = 0;
    try {
      MainLog.WriteLog(0, L"Copy %s to %s", source, target);
      CopyItem(source, target);
      MainLog.WriteLog(0, L"Copy ok");
      return;
    } catch (const Exception& e) {
      MainLog.WriteLog(0, L"Copy exception %d", e.code);
      GetTargetName(target, currentName_);
      answer = AskOnError(e.code);
    } catch (...) {
      MainLog.WriteLog(0, L"Copy exception unknown");
      GetTargetName(target, currentName_);
      if (AskOnError(m7100::Unknown) == kSkip) {
        SkipItem(source);
      } else {
        ClearRunRequest();
      }
      return;
    }
    switch (answer) {
      case kSkip:
        SkipItem(source);
        return;
      case kRewrite:
        if (!OnItemFailed(source, target)) return;
        break;
      case kRename:
        if (!ApplyNewName(target)) return;
        break;
      default:
        ClearRunRequest();
        return;
    }
  }
}

void Copy::CopyItem(const std::wstring& source, const std::wstring& target) {
  if (!FileExists(source)) return;
  Check(replace_ || !FileExists(target), m7100::ItemExists);
  Check(!checkFat32_ || FitsFat32(source), m7100::NoSpace);
  Check(CheckFreeSpace(source, target), m7100::NoSpace);
  BeforeCopyItem(source, target);
  if (replace_) {
    // The old target goes only once the new copy is complete beside it.
    bool cancelled = false;
    if (IsFile(source)) {
      // A whole old file that an interrupted delete set aside under ".err" would be put
      // back over the new copy by the next repair listing: it comes back first and the
      // copy replaces it, as in the copy steps.
      ThrowIfError(RestoreErrFile(target));
      ThrowIfError(CopyFileSafe(source, target, this));
    } else {
      ThrowIfError(CopyDirReplacing(source, target, this, nullptr, &cancelled));
    }
    if (cancelled) return;
  } else if (IsFile(source)) {
    ThrowIfError(DeleteFileSafe(target));
    ThrowIfError(CopyFileNew(source, target, this));
    // The name was free, so an old file beside it under ".err" is what an interrupted
    // delete set aside: the copy just made wins, and the old one goes before the next
    // repair listing could put it back over the copy.
    ThrowIfError(DropErrFile(target));
  } else {
    ThrowIfError(PrepareTargetDir(target));
    ThrowIfError(CopyDir(source, target, this));
    ThrowIfError(DeleteErrorMarker(target));
  }
  AfterCopyItem(source, target);
}

void Copy::SkipItem(const std::wstring& source) {
  std::uint64_t size = 0;
  AddPathSize(size, source);
  currentItem.store(0);
  Advance(size);
}

bool Copy::OnItemFailed(const std::wstring& source, const std::wstring& target) {
  // Deleting the target first would lose it when the copy then fails (the source's volume
  // pulled out); a target of the same kind is replaced by the copy itself.
  if (FileExists(target) && IsFile(source) == IsFile(target)) {
    replace_ = true;
    return true;
  }
  const int code = DeletePath(target);
  if (code == 0) return true;
  if (AskCannot(g_TextsMessages.CannotRewriteItem, code) == kSkip) {
    SkipItem(source);
  } else {
    ClearRunRequest();
  }
  return false;
}

void Copy::GetTargetName(const std::wstring& target, std::wstring& name) { name = GetNamePart(target); }

bool Copy::ApplyNewName(std::wstring& target) {
  target = JoinPath(GetParentDir(target), GetQuestionText().str());
  return true;
}

void Copy::FormatExistsQuestion(CString& text) { text.Format(g_TextsCommon.Exists.GetString(), currentName_); }

int Copy::AskOnError(int code) {
  if (code == m7100::ItemExists) {
    if (overwriteExisting_) return kRewrite;
    if (skipExisting_) return kSkip;
    CString text;
    FormatExistsQuestion(text);
    return Ask(text, CanRename() ? kExistsButtonsRename : kExistsButtons, L"");
  }
  return AskCannot(g_TextsMessages.CannotCopyItem, code);
}

int Copy::AskCannot(const CString& text, int code) {
  CString question;
  question.Format(L"%s (%s)\n%s", text, currentName_, GetRetText(code));
  return Ask(question, kCannotButtons, L"");
}

void Copy::Check(bool ok, int code) {
  if (!ok) ThrowIfError(code);
}

void Copy::ThrowIfError(int code) {
  if (code != 0) throw Exception{code};
}

void Copy::BeforeCopyItem(const std::wstring& source, const std::wstring& target) {
  (void)source;
  (void)target;
}

void Copy::AfterCopyItem(const std::wstring& source, const std::wstring& target) {
  (void)source;
  (void)target;
}

}  // namespace fstask
