#pragma once
// The list of a select dialog, also used directly on pages: its notice message is 0x8006, so
// that Enter and Right reach the dialog's loop while the change notice still goes out as 0x8005.

#include <cstdint>
#include <vector>

#include "controls/lists/MyListBox.h"

class MySelectDlg : public MyListBox {
 public:
  MySelectDlg();
  ~MySelectDlg() override;

  void AddOption(const CString& label, UINT id, const CString& prefix = CString(),
                 const CString& secondText = CString(), const CString& rightText = CString(),
                 const CString& labelSuffix = CString());
  void AddOptionWithTag(const CString& label, const std::uint64_t* tag, UINT id, const CString& prefix = CString(),
                        const CString& secondText = CString(), const CString& rightText = CString(),
                        const CString& labelSuffix = CString());
  // One row per text; with sort the caller's list itself is sorted first.
  void AddOptions(std::vector<CString>& texts, bool sort);

  std::uint64_t GetCurrentTag() const { return GetItemTag(GetCurIndex()); }
  bool HasTaggedRows() const { return tagged_; }

  // What a page offers on its keys while the list is open; set by whoever fills the list.
  struct Options {
    CString title;
    bool leftAllowed = false;
    bool rightAllowed = false;
    bool enterAllowed = false;
    bool escAllowed = false;
    bool paging = false;      // Page Up and Page Down keys
    bool find = false;
    bool properties = false;  // Right or a properties key shows the current row's properties
    bool action = false;
    CString actionText;
    bool deleteKey = false;
    CString deleteText;
    bool moduleMenu = false;
    CString moduleMenuText;
    CString okText;
    CString cancelText;
    bool titleInSecondBar = false;
    bool fileTimes = false;  // the rows' tags are file times
  };
  Options options;

 private:
  bool tagged_ = false;
};
