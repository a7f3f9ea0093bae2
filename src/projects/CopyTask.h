#pragma once
// A background job that copies a list of files and folders, each a (source, target)
// pair, item by item with progress, and asks the user what to do with an item that
// cannot be copied: the target exists, the volume is too small, a file is too large for
// a FAT32 volume, or the copy fails. The answers are Skip, Rewrite, Rename or Cancel.
// Rewrite keeps the existing target until its replacement is whole: a copy that fails
// half-way (a volume pulled out, a full disc) leaves the old target as it was.
//
// Derived jobs fill the list and change the naming of items and the hooks around each
// copy (the ZEP export and import jobs).

#include <string>
#include <utility>
#include <vector>

#include "core/fs/LongProcessListener.h"
#include "platform/base/CString.h"
#include "projects/Processor.h"

namespace fstask {

class Copy : public Processor, public m7100::ILongProcessListener {
 public:
  using Item = std::pair<std::wstring, std::wstring>;

  // What a failed step throws: an m7100::Ret code.
  struct Exception {
    int code = 0;
  };

  Copy(bool checkFat32, bool skipExisting, bool overwriteExisting, std::vector<Item> items);
  // Stops the job first, so that no part of this object is in use by the worker.
  ~Copy() override;

  bool HasItems() const { return !items_.empty(); }
  const std::vector<Item>& GetItems() const { return items_; }

  const wchar_t* GetItemName() override { return currentName_.c_str(); }
  void Run() override;
  void OnCancel() override;
  void OnProgress() override;

 protected:
  virtual void CopyItem(const std::wstring& source, const std::wstring& target);
  virtual void SkipItem(const std::wstring& source);
  // The Rewrite step: the next attempt replaces the existing target in one step (a target
  // of the other kind, a folder where a file goes or the reverse, is deleted first); true
  // when the copy is to be tried again.
  virtual bool OnItemFailed(const std::wstring& source, const std::wstring& target);
  virtual void GetTargetName(const std::wstring& target, std::wstring& name);
  // Puts the name the user typed into the target; true when the copy is to be tried again.
  virtual bool ApplyNewName(std::wstring& target);
  virtual void FormatExistsQuestion(CString& text);
  virtual bool CanRename() { return true; }
  // The answer bit for a failed item: decided by the options or asked.
  virtual int AskOnError(int code);
  void Check(bool ok, int code);
  void ThrowIfError(int code);
  virtual void BeforeCopyItem(const std::wstring& source, const std::wstring& target);
  virtual void AfterCopyItem(const std::wstring& source, const std::wstring& target);

  const std::wstring& GetCurrentName() const { return currentName_; }
  std::vector<Item>& Items() { return items_; }

 private:
  // One item until it is copied, skipped or the job is to end.
  void RunItem(const Item& item);
  // The question "<text> (<name>)\n<code's text>" offering Cancel and Skip.
  int AskCannot(const CString& text, int code);

  bool checkFat32_;
  bool skipExisting_;
  bool overwriteExisting_;
  std::vector<Item> items_;
  std::wstring currentName_;
  // The current item's attempt may replace its existing target (after Rewrite).
  bool replace_ = false;
};

}  // namespace fstask
