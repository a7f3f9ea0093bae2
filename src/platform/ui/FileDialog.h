#pragma once
// CFileDialog: the file-open dialog as a modal list of a folder's entries (".." first, then
// the folders, then the files that match the current filter), a name line, the current
// filter and a line for refusals. Up and Down move in the list (a file's name goes into the
// name line), Tab takes the next filter, Enter opens a folder or takes the name (a relative
// name is read in the shown folder, the default extension is added to a name without one),
// Escape cancels. OFN_PATHMUSTEXIST refuses a name whose folder is missing, OFN_FILEMUSTEXIST
// one whose file is missing; the dialog stays open with the reason shown. The filter is the
// MFC string of pairs "text|patterns|...||" (patterns separated by ';').

#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GdiObjects.h"

inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

class CFileDialog : public CDialog {
 public:
  struct Filter {
    CString text;
    std::vector<std::wstring> patterns;
  };
  struct Entry {
    std::wstring name;
    bool folder = false;
  };

  // The start folder is the folder of the given name, or its nearest existing parent, or
  // the process's current folder.
  CFileDialog(BOOL openFileDialog, const wchar_t* defaultExtension = nullptr, const wchar_t* fileName = nullptr,
              DWORD flags = 0, const wchar_t* filter = nullptr, CWnd* parent = nullptr);

  CString GetPathName() const { return pathName_; }
  CString GetFileName() const;
  const std::wstring& GetFolder() const { return folder_; }
  const std::vector<Filter>& GetFilters() const { return filters_; }
  int GetFilterIndex() const { return filterIndex_; }
  const std::vector<Entry>& GetEntries() const { return entries_; }
  int GetSelection() const { return selection_; }
  const CString& GetRefusal() const { return refusal_; }
  CEdit& NameLine() { return name_; }

  static std::vector<Filter> ParseFilter(const wchar_t* filter);

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void OnPaint() override;

 private:
  void Enter(const std::wstring& folder);
  void Select(int index);
  void NextFilter();
  bool Matches(const std::wstring& name) const;

  DWORD flags_;
  std::wstring defaultExtension_;
  std::wstring startName_;
  std::vector<Filter> filters_;
  int filterIndex_ = 0;
  std::wstring folder_;
  std::vector<Entry> entries_;
  int selection_ = 0;
  int firstShown_ = 0;
  CString pathName_;
  CString refusal_;
  CEdit name_;
  CFont font_;
};
