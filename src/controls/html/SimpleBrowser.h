#pragma once
// The HTML view: a child window that shows local HTML pages (the program's help), follows
// their links, keeps a history for back and forward, maps the instrument's soft keys onto
// browsing keys, and tells its parent every step of a navigation as a WM_NOTIFY record.
//
// Navigate posts the view a message; handling it sends the parent, in order: before
// navigate (0; a non-zero answer cancels), download begin (2), progress (3), download
// complete (4), navigate complete (5; the view is ready and text written before it is shown
// now), title change (7) and document complete (1). A file that cannot be read shows a page
// naming it. Only local files are shown: other schemes are refused with a log line. Text
// written with Write is appended to the page, which is laid out again.

#include <memory>
#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Wnd.h"

namespace pm {
class HtmlDocument;
struct PageAddress;
}

class SimpleBrowser : public CWnd {
 public:
  static constexpr UINT kControlId = 0xE900;

  // Notification codes of the record's head.
  static constexpr UINT kBeforeNavigate2 = 0;
  static constexpr UINT kDocumentComplete = 1;
  static constexpr UINT kDownloadBegin = 2;
  static constexpr UINT kProgressChange = 3;
  static constexpr UINT kDownloadComplete = 4;
  static constexpr UINT kNavigateComplete2 = 5;
  static constexpr UINT kStatusTextChange = 6;
  static constexpr UINT kTitleChange = 7;
  static constexpr UINT kPrintTemplateInstantiation = 8;
  static constexpr UINT kPrintTemplateTeardown = 9;

  // Ready states.
  static constexpr int kReadyStateUninitialized = 0;
  static constexpr int kReadyStateLoading = 1;
  static constexpr int kReadyStateComplete = 4;

  // What the parent receives with WM_NOTIFY (wParam the control id): valid during the call.
  struct Notification {
    NMHDR hdr;
    CString url;
    CString frame;
    const BYTE* postData = nullptr;  // not owned
    int postDataSize = 0;
    CString headers;
    int progress = 0;
    int progressMax = 0;
    CString text;
  };

  SimpleBrowser();
  ~SimpleBrowser() override;

  // Makes the view (a tab stop) and starts a navigation to "about:blank". False when the
  // window cannot be made.
  bool Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Starts a navigation (relative addresses against the page shown); nothing without a window.
  // A refused address changes nothing.
  void Navigate(const CString& address);
  // Appends to the pending text and flushes it.
  void Write(const CString& text);
  // When ready: the pending text goes onto the page, which is laid out again.
  void Flush();
  // Empties the pending text and the page (a view without a page navigates to "about:blank").
  void Clear();
  // The page of a registered resource, decoded (UTF-16 with a byte-order mark or starting
  // "<HTML", else code page 1252); a missing one leaves the page cleared and empty.
  void LoadFromResource(UINT id);
  // The program's id-to-bytes table of pages (there are no module resources here).
  static void RegisterResource(UINT id, std::string bytes);
  static void UnregisterResources();

  void GoBack();
  void GoForward();
  // The first page of the history.
  void GoHome();
  // Loads the shown page again (no history entry).
  void Refresh();
  // Drops a navigation that has not been handled yet.
  void Stop();
  // Printing is not available here: both send the print notifications (8, 9) and log so.
  void PrintPreview();
  void Print(const CString& header = CString(), const CString& footer = CString());

  bool GetBusy() const { return pendingSerial_ != 0; }
  bool GetSilent() const { return silent_; }
  void SetSilent(bool silent) { silent_ = silent; }
  int GetReadyState() const;
  // The page's title (its address when it has none); empty without a page.
  CString GetLocationName() const;
  CString GetLocationURL() const { return url_; }
  CString GetContent() const { return content_; }
  // The client width and the page's height + 50; (100, 550) without a page.
  CSize GetContentSize() const;
  // Form data "a=1&b=x+y": names and values, '+' a blank and "%XX" the character of that code;
  // a '%' without two hex digits after it stays as it is.
  static void ParsePostData(const CString& data, std::vector<CString>& names, std::vector<CString>& values);

  // The view's state as the user sees it.
  bool IsReady() const { return ready_; }
  CPoint GetScrollPosition() const { return scroll_; }
  // The rows an arrow key scrolls; a page key scrolls the client height less one of them.
  static constexpr int kLineHeight = 20;
  // The link that Enter follows (index into the page's links); -1 when none has the focus.
  int GetFocusedLink() const { return focusedLink_; }
  CString GetFocusedLinkHref() const;

  // Soft-key mode: F3 and Tab move to the next link, F4 and Backspace go back, F5 forward,
  // F6 and Page Up a page up, F7 and Page Down a page down; button mode: Tab, F2 and Page Up,
  // F3 and Page Down. The arrows scroll and Enter follows the focused link in both. Those
  // keys are consumed; every other key is left to the parent (false).
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  // The ten notifications: each sends its record to the parent when there is one.
  virtual bool OnBeforeNavigate2(const CString& url, const CString& frame, const BYTE* postData, int postDataSize,
                                 const CString& headers);
  virtual void OnDocumentComplete(const CString& url);
  virtual void OnDownloadBegin();
  virtual void OnProgressChange(int progress, int progressMax);
  virtual void OnDownloadComplete();
  virtual void OnNavigateComplete2(const CString& url);
  virtual void OnStatusTextChange(const CString& text);
  virtual void OnTitleChange(const CString& text);
  virtual void OnPrintTemplateInstantiation();
  virtual void OnPrintTemplateTeardown();

  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
  void PostNcDestroy() override;

 private:
  enum class HistoryMove { Push, Replace, To };
  struct Pending;

  LRESULT HandleNavigation(WPARAM serial);
  LRESULT Notify(UINT code, Notification& record);
  void StartNavigation(const CString& address, HistoryMove move, int historyIndex);
  // Loads and lays out the page of a file or a blank one, with the download notifications;
  // false when the window went meanwhile.
  bool ShowNewPage(const pm::PageAddress& target);
  // Reads the page's text; false (a page naming the file instead) when it cannot.
  bool LoadPage(const std::wstring& path);
  void RecordInHistory(HistoryMove move, int historyIndex);
  void LayOut();
  void ShowFragment(const std::wstring& fragment);
  void ScrollTo(int x, int y);
  void ScrollBy(int dx, int dy) { ScrollTo(scroll_.x + dx, scroll_.y + dy); }
  void MoveLinkFocus(bool backwards);
  void FollowFocusedLink();
  // Runs a key's browsing action (a key code after the mapping); false when it has none.
  bool DoKey(UINT key);
  int ClientHeight() const;

  std::unique_ptr<pm::HtmlDocument> document_;
  std::unique_ptr<Pending> pending_;
  bool hasPage_ = false;
  bool ready_ = false;
  bool silent_ = false;
  CString content_;     // written before the page was ready
  std::string source_;  // the shown page's text, UTF-8
  std::wstring path_;   // the shown page's file; empty for a blank page
  CString url_;
  CString title_;
  std::vector<CString> history_;
  int historyIndex_ = -1;
  unsigned pendingSerial_ = 0;
  unsigned serialCounter_ = 0;
  CPoint scroll_{0, 0};
  int focusedLink_ = -1;
  CString hoverLink_;
};
