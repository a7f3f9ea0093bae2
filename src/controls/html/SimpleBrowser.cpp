/*
 * Shows HTML pages in a child window by queueing each navigation and handling it later from the
 * message loop. StartNavigation resolves the address, stores the job with a serial number and
 * posts a message; HandleNavigation takes the job, asks the parent, loads or just scrolls, updates
 * the history and then reports completion. Text passed to Write waits in content_ until ready_ is
 * set, after which Flush appends it to source_ and the whole page is parsed and laid out again.
 * Layout, scrolling, link focus and painting share scroll_, which holds the page point at the
 * client's top left corner.
 */
#include "controls/html/SimpleBrowser.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <utility>

#include "controls/dialogs/DialogKeys.h"
#include "core/log/Logger.h"
#include "platform/base/CodePage.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/HtmlDocument.h"
#include "platform/ui/WndDc.h"

namespace {

// The view's own message: a navigation posted by Navigate (wParam its serial number).
constexpr UINT kNavigateMessage = WM_USER + 1;
constexpr COLORREF kPageColour = RGB(255, 255, 255);
constexpr int kWheelLines = 3;

// One table for all views, made on first use, so pages can be registered before a view exists.
std::map<UINT, std::string>& Resources() {
  static std::map<UINT, std::string> table;
  return table;
}

// Works on the UTF-8 bytes one at a time. This cannot split a character, because the bytes of
// multi-byte sequences are all 0x80 or above and never equal one of the four ASCII marks.
std::string EscapeHtml(const std::wstring& text) {
  std::string out;
  for (char c : pm::WideToUtf8(text)) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// Resources: UTF-16 (little-endian) with its byte-order mark, or starting "<HTML" in
// UTF-16 (any case); else bytes of the program's code page.
CString DecodeResource(const std::string& bytes) {
  // The mark itself is cut off (two bytes), so it does not become the first character of the page.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
    return CString(pm::Utf16LEBytesToWide(std::string_view(bytes).substr(2)).c_str());
  // Ten bytes are the five UTF-16 units of "<HTML"; shorter data cannot match and falls through to
  // the code page.
  if (bytes.size() >= 10) {
    std::wstring head = pm::Utf16LEBytesToWide(std::string_view(bytes).substr(0, 10));
    for (wchar_t& c : head) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    if (head == L"<HTML") return CString(pm::Utf16LEBytesToWide(bytes).c_str());
  }
  std::wstring text;
  pm::DecodeCodePage(pm::kAnsiCodePage, bytes, text);
  return CString(text.c_str());
}

// The value 0 to 15 of a hex digit, or -1 for another character; DecodeFormText relies on the
// negative value to leave a stray '%' alone.
int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Decodes one name or value after the pair has been split. For example "x+y%21" gives "x y!",
// since 2 * 16 + 1 is 33, the code of '!'.
CString DecodeFormText(const std::wstring& text) {
  std::wstring out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'+') {
      out.push_back(L' ');
    } else if (c == L'%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out.push_back(static_cast<wchar_t>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
      // Skips the two digits; the loop's own increment steps over the '%'.
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return CString(out.c_str());
}

}  // namespace

// One queued navigation. It is defined here, ahead of the constructor and destructor, because the
// unique_ptr members need complete types there while the header has just forward declarations.
// historyIndex counts for a To move and is otherwise not used by RecordInHistory.
struct SimpleBrowser::Pending {
  CString address;
  pm::PageAddress target;
  HistoryMove move = HistoryMove::Push;
  int historyIndex = -1;
};

SimpleBrowser::SimpleBrowser() : document_(std::make_unique<pm::HtmlDocument>()) {}

// The window goes while this class's members and overrides still exist; left to the base
// destructor, messages sent during destruction would no longer reach them.
SimpleBrowser::~SimpleBrowser() { DestroyWindow(); }

bool SimpleBrowser::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CWnd::Create(nullptr, L"", style | WS_TABSTOP, rect, parent, id)) {
    MainLog.WriteLog(0, L"SimpleBrowser: the view could not be made");
    return false;
  }
  // The handler must be in place before the Navigate below, whose posted message it receives.
  SetMessageHandler(kNavigateMessage, [this](WPARAM serial, LPARAM) { return HandleNavigation(serial); });
  content_.Empty();
  Navigate(CString(L"about:blank"));
  return true;
}

void SimpleBrowser::Navigate(const CString& address) { StartNavigation(address, HistoryMove::Push, -1); }

// Queues a navigation and returns before anything is loaded. The history stays as it is until the
// job is handled, so a cancelled or replaced job leaves no trace in it. A second call before
// handling replaces the first job.
void SimpleBrowser::StartNavigation(const CString& address, HistoryMove move, int historyIndex) {
  if (!m_hWnd) return;
  // Resolved now, against the page shown at the time of the call, not the one shown when the
  // message arrives.
  pm::PageAddress target = pm::ResolvePageAddress(address.GetString(), path_);
  if (target.kind == pm::PageAddress::Kind::Refused) {
    MainLog.WriteLog(0, L"SimpleBrowser: %s refused, only local pages are shown", address);
    return;
  }
  // From here Write collects text instead of changing the old page, and text still waiting for the
  // old page is dropped.
  ready_ = false;
  content_.Empty();
  pending_ = std::make_unique<Pending>(Pending{address, std::move(target), move, historyIndex});
  pendingSerial_ = ++serialCounter_;
  // Zero means that nothing is pending (see GetBusy), so the counter skips it when it wraps
  // around.
  if (pendingSerial_ == 0) pendingSerial_ = ++serialCounter_;
  PostMessage(kNavigateMessage, pendingSerial_);
}

// Runs one queued job to its end. Each notification is a synchronous call into the parent, which
// may destroy the window, so m_hWnd is tested again before going on.
LRESULT SimpleBrowser::HandleNavigation(WPARAM serial) {
  if (serial != pendingSerial_ || !pending_) return 0;  // stopped or overtaken by a newer one
  // The job is moved out and the pending state cleared before the parent is told, so that a
  // navigation the parent starts in reply is kept as a new job.
  const Pending job = std::move(*pending_);
  pending_.reset();
  pendingSerial_ = 0;
  using Kind = pm::PageAddress::Kind;
  const CString url(job.target.Url().c_str());
  if (OnBeforeNavigate2(url, CString(), nullptr, 0, CString())) return 0;
  if (!m_hWnd) return 0;

  // A file address counts as the same page when its path matches and it has a fragment. With
  // "a.htm" shown, "a.htm#x" just scrolls, while plain "a.htm" loads again. Replace is excluded,
  // so Refresh reads the file even when url_ carries a fragment.
  const bool samePage = job.target.kind == Kind::Anchor ||
                        (job.target.kind == Kind::File && hasPage_ && job.target.path == path_ &&
                         !job.target.fragment.empty() && job.move != HistoryMove::Replace);
  if (samePage) {
    // Within the page shown: no loading, only the place changes.
    url_ = CString(((path_.empty() ? L"about:blank" : L"file://" + path_) + L"#" + job.target.fragment).c_str());
  } else if (!ShowNewPage(job.target)) {
    return 0;
  }
  // Comes after the layout in ShowNewPage, since ScrollTo limits the position by the page's size.
  ShowFragment(job.target.fragment);
  // Blank pages are no places to come back to.
  if (job.target.kind != Kind::Blank) RecordInHistory(job.move, job.historyIndex);
  Invalidate(FALSE);
  ready_ = true;
  // Needs ready_ set first, or the text collected during the navigation would stay pending. The
  // parent hears of completion once that text is on the page.
  Flush();
  OnNavigateComplete2(url_);
  if (!m_hWnd) return 0;
  OnTitleChange(title_);
  if (!m_hWnd) return 0;
  OnDocumentComplete(url_);
  return 0;
}

// Fetches the text first, then parses it, with the download notifications in between. The result
// of LoadPage is not needed: on failure source_ holds the page naming the file, and it is shown
// like another page.
bool SimpleBrowser::ShowNewPage(const pm::PageAddress& target) {
  OnDownloadBegin();
  if (target.kind == pm::PageAddress::Kind::Blank) {
    source_.clear();
    path_.clear();
    url_ = L"about:blank";
  } else {
    LoadPage(target.path);
    url_ = CString(target.Url().c_str());
  }
  // The text is read in one go, so a single report gives the full size as both progress and
  // maximum.
  OnProgressChange(static_cast<int>(source_.size()), static_cast<int>(source_.size()));
  OnDownloadComplete();
  if (!m_hWnd) return false;
  document_->Load(source_, path_);
  hasPage_ = true;
  // Link indexes and the hover text belong to the old page; emptying hoverLink_ lets the first
  // link under the mouse be reported again.
  focusedLink_ = -1;
  hoverLink_.Empty();
  title_ = CString(document_->Title().c_str());
  scroll_ = CPoint(0, 0);
  LayOut();
  return true;
}

// Keeps historyIndex_ on the current entry, or -1 while the history is empty. Going back or
// forward moves the index, and a refresh overwrites the current entry.
void SimpleBrowser::RecordInHistory(HistoryMove move, int historyIndex) {
  if (move == HistoryMove::To) {
    historyIndex_ = historyIndex;
  } else if (move == HistoryMove::Push) {
    // Drops the entries ahead of the current one. With three entries and index 0, one remains, the
    // new address becomes the second and the index becomes 1. With index -1 the list starts empty.
    history_.resize(static_cast<std::size_t>(historyIndex_ + 1));
    history_.push_back(url_);
    historyIndex_ = static_cast<int>(history_.size()) - 1;
  } else if (historyIndex_ >= 0) {
    history_[static_cast<std::size_t>(historyIndex_)] = url_;
  }
}

bool SimpleBrowser::LoadPage(const std::wstring& path) {
  // Set even if reading fails, so relative links are resolved against the address that was asked
  // for.
  path_ = path;
  if (pm::ReadPageFile(path, source_)) return true;
  MainLog.WriteLog(0, L"SimpleBrowser: page %s cannot be read", path);
  source_ = "<html><head><title>Page not found</title></head><body><h2>Page not found</h2><p>The page \"" +
            EscapeHtml(path) + "\" cannot be read.</p></body></html>";
  return false;
}

// Needed after each change of text or window size. The focus is dropped if its index no longer
// exists, and scrolling to the present position pulls it back within the new page size.
void SimpleBrowser::LayOut() {
  CRect client;
  GetClientRect(&client);
  document_->Render(client.Width(), client.Height());
  if (focusedLink_ >= static_cast<int>(document_->Links().size())) focusedLink_ = -1;
  ScrollTo(scroll_.x, scroll_.y);
}

// An empty fragment or a negative anchor position leaves the scroll position alone.
void SimpleBrowser::ShowFragment(const std::wstring& fragment) {
  if (fragment.empty()) return;
  const int top = document_->AnchorTop(fragment);
  if (top >= 0) ScrollTo(0, top);
}

int SimpleBrowser::ClientHeight() const {
  CRect client;
  GetClientRect(&client);
  return client.Height();
}

// Keeps the page from scrolling past its edges. A page 1000 high in a client 400 high scrolls to
// 600 at most; a page smaller than the client stays at 0.
void SimpleBrowser::ScrollTo(int x, int y) {
  CRect client;
  GetClientRect(&client);
  const int maxX = std::max(0, document_->Width() - client.Width());
  const int maxY = std::max(0, document_->Height() - client.Height());
  const CPoint next(std::clamp(x, 0, maxX), std::clamp(y, 0, maxY));
  if (next == scroll_) return;
  scroll_ = next;
  Invalidate(FALSE);
}

void SimpleBrowser::Write(const CString& text) {
  content_ += text;
  Flush();
}

void SimpleBrowser::Flush() {
  if (!ready_ || content_.IsEmpty()) return;
  // The new text goes behind all earlier text and the whole page is parsed again, so markup may be
  // written in several pieces. Scroll position and focused link are kept as far as LayOut allows.
  source_ += pm::WideToUtf8(content_.GetString());
  content_.Empty();
  document_->Load(source_, path_);
  title_ = CString(document_->Title().c_str());
  LayOut();
  Invalidate(FALSE);
}

void SimpleBrowser::Clear() {
  content_.Empty();
  if (!hasPage_) {
    Navigate(CString(L"about:blank"));
    return;
  }
  // The text goes, but path_ and url_ stay, so relative links written afterwards still resolve
  // against the same file.
  source_.clear();
  document_->Load(source_, path_);
  title_.Empty();
  focusedLink_ = -1;
  scroll_ = CPoint(0, 0);
  LayOut();
  Invalidate(FALSE);
}

void SimpleBrowser::RegisterResource(UINT id, std::string bytes) { Resources()[id] = std::move(bytes); }

void SimpleBrowser::UnregisterResources() { Resources().clear(); }

void SimpleBrowser::LoadFromResource(UINT id) {
  const auto it = Resources().find(id);
  if (it == Resources().end()) {
    MainLog.WriteLog(0, L"SimpleBrowser: no page resource %u", id);
    Clear();
    return;
  }
  const CString text = DecodeResource(it->second);
  // Clear must come before Write. Without a page it starts a navigation, which empties the pending
  // text; the text written after it then waits and is flushed when the blank page is ready.
  Clear();
  Write(text);
}

// The target index travels with the job, and historyIndex_ moves when the job is handled. Two
// calls made from index 2 before that both aim at entry 1.
void SimpleBrowser::GoBack() {
  if (m_hWnd && historyIndex_ > 0) StartNavigation(history_[historyIndex_ - 1], HistoryMove::To, historyIndex_ - 1);
}

void SimpleBrowser::GoForward() {
  if (m_hWnd && historyIndex_ + 1 < static_cast<int>(history_.size()))
    StartNavigation(history_[historyIndex_ + 1], HistoryMove::To, historyIndex_ + 1);
}

void SimpleBrowser::GoHome() {
  if (m_hWnd && !history_.empty()) StartNavigation(history_.front(), HistoryMove::To, 0);
}

void SimpleBrowser::Refresh() {
  // Replace makes HandleNavigation load the page again and keeps the number of history entries
  // unchanged.
  if (m_hWnd && hasPage_) StartNavigation(url_, HistoryMove::Replace, historyIndex_);
}

void SimpleBrowser::Stop() {
  pending_.reset();
  // The posted message still arrives, but its serial no longer matches and it is ignored.
  pendingSerial_ = 0;
}

void SimpleBrowser::PrintPreview() {
  if (!m_hWnd) return;
  OnPrintTemplateInstantiation();
  MainLog.WriteLog(0, L"SimpleBrowser: printing is not available");
  OnPrintTemplateTeardown();
}

void SimpleBrowser::Print(const CString& /*header*/, const CString& /*footer*/) { PrintPreview(); }

int SimpleBrowser::GetReadyState() const {
  if (ready_) return kReadyStateComplete;
  return GetBusy() ? kReadyStateLoading : kReadyStateUninitialized;
}

CString SimpleBrowser::GetLocationName() const {
  if (!hasPage_) return CString();
  return title_.IsEmpty() ? url_ : title_;
}

CSize SimpleBrowser::GetContentSize() const {
  if (!hasPage_ || !m_hWnd) return CSize(100, 500 + 50);
  CRect client;
  GetClientRect(&client);
  return CSize(client.Width(), document_->Height() + 50);
}

// Both lists end up with the same length. Pairs are split before decoding, so an encoded "%26" or
// "%3D" stays part of its text. Empty pairs, as in "a=1&&b=2", are skipped.
void SimpleBrowser::ParsePostData(const CString& data, std::vector<CString>& names, std::vector<CString>& values) {
  names.clear();
  values.clear();
  const std::wstring text = data.GetString();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(L'&', start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring pair = text.substr(start, end - start);
    start = end + 1;
    if (pair.empty()) continue;
    const std::size_t eq = pair.find(L'=');
    // Without '=' the whole pair is the name and the value is empty; otherwise the first '='
    // divides, so "a=b=c" gives the value "b=c".
    names.push_back(DecodeFormText(pair.substr(0, eq)));
    values.push_back(eq == std::wstring::npos ? CString() : DecodeFormText(pair.substr(eq + 1)));
  }
}

CString SimpleBrowser::GetFocusedLinkHref() const {
  const auto& links = document_->Links();
  if (focusedLink_ < 0 || focusedLink_ >= static_cast<int>(links.size())) return CString();
  return CString(links[static_cast<std::size_t>(focusedLink_)].href.c_str());
}

// ---- Keys -------------------------------------------------------------------------------------

BOOL SimpleBrowser::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return CWnd::PreTranslateMessage(msg);
  const UINT code = static_cast<UINT>(msg->wParam);
  if (code >= VK_F13 && code <= VK_F24) return CWnd::PreTranslateMessage(msg);
  // Stays 0 for a key without a meaning here, which makes the function return FALSE and leaves the
  // key to the parent.
  UINT target = 0;
  if (DialogKeys::SoftKeyMode()) {
    switch (code) {
      case VK_F3:
      case VK_TAB: target = VK_TAB; break;
      case VK_F4:
      case VK_BACK: GoBack(); return TRUE;
      case VK_F5: GoForward(); return TRUE;
      case VK_F6:
      case VK_PRIOR: target = VK_PRIOR; break;
      case VK_F7:
      case VK_NEXT: target = VK_NEXT; break;
      default: break;
    }
  } else {
    switch (code) {
      case VK_TAB: target = VK_TAB; break;
      case VK_F2:
      case VK_PRIOR: target = VK_PRIOR; break;
      case VK_F3:
      case VK_NEXT: target = VK_NEXT; break;
      default: break;
    }
  }
  if (code == VK_UP || code == VK_DOWN || code == VK_LEFT || code == VK_RIGHT || code == VK_RETURN) target = code;
  return target != 0 && DoKey(target) ? TRUE : FALSE;
}

bool SimpleBrowser::DoKey(UINT key) {
  CRect client;
  GetClientRect(&client);
  switch (key) {
    case VK_TAB: MoveLinkFocus((GetKeyState(VK_SHIFT) & 0x8000) != 0); return true;
    case VK_RETURN: FollowFocusedLink(); return true;
    case VK_UP: ScrollBy(0, -kLineHeight); return true;
    case VK_DOWN: ScrollBy(0, kLineHeight); return true;
    case VK_LEFT: ScrollBy(-kLineHeight, 0); return true;
    case VK_RIGHT: ScrollBy(kLineHeight, 0); return true;
    // One line of the old view stays visible: a client 400 high moves by 380. The lower limit
    // keeps a very small window moving by at least one line.
    case VK_PRIOR: ScrollBy(0, -std::max(kLineHeight, client.Height() - kLineHeight)); return true;
    case VK_NEXT: ScrollBy(0, std::max(kLineHeight, client.Height() - kLineHeight)); return true;
    default: return false;
  }
}

void SimpleBrowser::MoveLinkFocus(bool backwards) {
  const int count = static_cast<int>(document_->Links().size());
  if (count == 0) return;
  if (focusedLink_ < 0) {
    focusedLink_ = backwards ? count - 1 : 0;
  } else {
    // Adding count - 1 steps back without a negative remainder. With five links, going back from 0
    // gives (0 + 4) % 5 = 4, and going forward from 4 gives 0.
    focusedLink_ = (focusedLink_ + (backwards ? count - 1 : 1)) % count;
  }
  // The focused link is brought into view.
  const RECT box = document_->Links()[static_cast<std::size_t>(focusedLink_)].box;
  CRect client;
  GetClientRect(&client);
  // Boxes are in page coordinates, like scroll_. The link is placed one line below the top edge
  // where the page's size allows it.
  if (box.top < scroll_.y || box.bottom > scroll_.y + client.Height()) ScrollTo(scroll_.x, box.top - kLineHeight);
  if (box.left < scroll_.x || box.right > scroll_.x + client.Width()) ScrollTo(box.left - kLineHeight, scroll_.y);
  Invalidate(FALSE);
}

void SimpleBrowser::FollowFocusedLink() {
  const CString href = GetFocusedLinkHref();
  if (!href.IsEmpty()) Navigate(href);
}

// ---- Notifications ------------------------------------------------------------------------

LRESULT SimpleBrowser::Notify(UINT code, Notification& record) {
  CWnd* parent = GetParent();
  if (!parent) return 0;
  record.hdr.hwndFrom = m_hWnd;
  record.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  record.hdr.code = code;
  return parent->SendMessage(WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record));
}

bool SimpleBrowser::OnBeforeNavigate2(const CString& url, const CString& frame, const BYTE* postData,
                                      int postDataSize, const CString& headers) {
  Notification r;
  r.url = url;
  r.frame = frame;
  r.postData = postData;
  r.postDataSize = postDataSize;
  r.headers = headers;
  return Notify(kBeforeNavigate2, r) != 0;
}

void SimpleBrowser::OnDocumentComplete(const CString& url) {
  Notification r;
  r.url = url;
  Notify(kDocumentComplete, r);
}

void SimpleBrowser::OnDownloadBegin() {
  Notification r;
  Notify(kDownloadBegin, r);
}

void SimpleBrowser::OnProgressChange(int progress, int progressMax) {
  Notification r;
  r.progress = progress;
  r.progressMax = progressMax;
  Notify(kProgressChange, r);
}

void SimpleBrowser::OnDownloadComplete() {
  Notification r;
  Notify(kDownloadComplete, r);
}

void SimpleBrowser::OnNavigateComplete2(const CString& url) {
  Notification r;
  r.url = url;
  Notify(kNavigateComplete2, r);
}

void SimpleBrowser::OnStatusTextChange(const CString& text) {
  Notification r;
  r.text = text;
  Notify(kStatusTextChange, r);
}

void SimpleBrowser::OnTitleChange(const CString& text) {
  Notification r;
  r.text = text;
  Notify(kTitleChange, r);
}

void SimpleBrowser::OnPrintTemplateInstantiation() {
  Notification r;
  Notify(kPrintTemplateInstantiation, r);
}

void SimpleBrowser::OnPrintTemplateTeardown() {
  Notification r;
  Notify(kPrintTemplateTeardown, r);
}

// ---- Window -------------------------------------------------------------------------------

void SimpleBrowser::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CRect area = dc.m_ps.rcPaint;
  if (area.IsRectEmpty()) area = client;
  dc.FillSolidRect(&area, kPageColour);
  // The page is drawn shifted by the negative scroll position, so page point scroll_ lands on the
  // client's top left corner.
  document_->Draw(dc, POINT{-scroll_.x, -scroll_.y}, area);
  const auto& links = document_->Links();
  if (focusedLink_ >= 0 && focusedLink_ < static_cast<int>(links.size())) {
    CRect box(links[static_cast<std::size_t>(focusedLink_)].box);
    box.OffsetRect(-scroll_.x, -scroll_.y);
    box.InflateRect(1, 1);
    dc.DrawFocusRect(&box);
  }
}

// OnPaint fills the background itself; erasing here as well would cause flicker.
BOOL SimpleBrowser::OnEraseBkgnd(CDC* /*dc*/) { return TRUE; }

void SimpleBrowser::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // A minimized window reports a size of zero, for which no layout is made.
  if (hasPage_ && cx > 0 && cy > 0) LayOut();
}

void SimpleBrowser::OnLButtonDown(UINT flags, CPoint point) {
  SetFocus();
  CWnd::OnLButtonDown(flags, point);
}

void SimpleBrowser::OnLButtonUp(UINT flags, CPoint point) {
  CWnd::OnLButtonUp(flags, point);
  // The link under the release point is followed. The mouse position is in client coordinates, so
  // the scroll position is added to get the page point.
  const std::wstring href = document_->LinkAt(POINT{point.x + scroll_.x, point.y + scroll_.y});
  if (!href.empty()) Navigate(CString(href.c_str()));
}

void SimpleBrowser::OnMouseMove(UINT flags, CPoint point) {
  CWnd::OnMouseMove(flags, point);
  const std::wstring href = document_->LinkAt(POINT{point.x + scroll_.x, point.y + scroll_.y});
  CString text;
  if (!href.empty()) {
    const pm::PageAddress a = pm::ResolvePageAddress(href, path_);
    text = CString(a.kind == pm::PageAddress::Kind::Refused ? href.c_str() : a.Url().c_str());
  }
  // Mouse moves come in quick succession; the parent hears just of changes. Leaving a link sends
  // an empty text.
  if (text == hoverLink_) return;
  hoverLink_ = text;
  OnStatusTextChange(text);
}

BOOL SimpleBrowser::OnMouseWheel(UINT /*flags*/, short delta, CPoint /*point*/) {
  // A positive delta turns the wheel away from the user and scrolls up: 120 gives -1 * 3 * 20 =
  // -60.
  ScrollBy(0, -delta / WHEEL_DELTA * kWheelLines * kLineHeight);
  return TRUE;
}

// Drops what was waiting for the destroyed window, so neither a queued job nor unshown text
// carries over if Create is called again.
void SimpleBrowser::PostNcDestroy() {
  ready_ = false;
  content_.Empty();
  pending_.reset();
  pendingSerial_ = 0;
  CWnd::PostNcDestroy();
}
