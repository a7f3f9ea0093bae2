#pragma once
// The page dialog: one HTML page (the program's help) over the whole page area of the main
// window. The page is loaded 100 ms after the dialog opens; the soft keys (or the function
// buttons) turn into browsing keys, the Content key loads the page again and Esc closes the
// dialog with 0. No key reaches the main window while the page is shown.

#include <string>

#include "controls/dialogs/MyDialog.h"
#include "controls/html/SimpleBrowser.h"
#include "platform/base/CString.h"

class HtmlDlg : public MyDialog {
 public:
  static constexpr UINT_PTR kLoadTimer = 1;
  static constexpr UINT kLoadDelayMs = 100;
  // The window property set on the view once the page is asked for.
  static constexpr const wchar_t* kPenProperty = L"MicrosoftTabletPenServiceProperty";

  HtmlDlg();
  ~HtmlDlg() override;

  // The page shown; set before the dialog runs.
  void SetAddress(const CString& address) { address_ = address; }
  const CString& GetAddress() const { return address_; }
  SimpleBrowser& Browser() { return browser_; }

  bool OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void OnTimer(UINT_PTR id) override;

 private:
  void PrepareKeys();

  CString address_;
  SimpleBrowser browser_;
};

// The help page for a language: "help.htm" in the language's sub-folder of the help folder,
// else the one of the "ENG" sub-folder.
std::wstring HelpPagePath(const std::wstring& helpFolder, const std::wstring& language);
