/*
 * Lets the user pick a file by walking folders in a keyboard-driven modal list. The constructor
 * parses the filter and settles the start folder. OnInitDialog then builds the name line and calls
 * Enter, which rebuilds the list and resets selection, scroll position and refusal together. Arrow
 * keys and Tab reach Select and NextFilter through PreTranslateMessage. OnOK turns the name line,
 * or the selected entry when that line is empty, into a folder change, a refusal or the accepted
 * path, and OnPaint draws from that same state.
 */
#include "platform/ui/FileDialog.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/base/FileFind.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/Dc.h"
#include "platform/ui/WndDc.h"

namespace fs = std::filesystem;

namespace {
constexpr int kWidth = 640;
constexpr int kHeight = 440;
constexpr int kMargin = 10;
constexpr int kLine = 22;
// The list starts at 54 and its 12 rows of 22 end at 318. The filter line follows at 322 to 344,
// above the name line at 386, so a change in rows or line height must keep these apart.
constexpr int kListTop = 2 * kLine + kMargin;
constexpr int kListRows = 12;
constexpr UINT kNameLineId = 1001;

// Where a backslash is an ordinary character in a path, std::filesystem would take "a\b.txt" as
// one name. With slashes it splits into folder and file.
std::wstring Slashed(std::wstring path) {
  std::replace(path.begin(), path.end(), L'\\', L'/');
  return path;
}

// The error_code overload keeps a failed lookup from throwing; a missing or unreadable path simply
// counts as no folder.
bool IsFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

bool IsFile(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error) && !fs::is_directory(path, error);
}

// The folder of the name when it exists, else its nearest existing parent, else the
// current folder.
std::wstring StartFolder(const std::wstring& name) {
  std::error_code error;
  if (!name.empty()) {
    fs::path path = fs::path(Slashed(name));
    if (path.is_relative()) path = fs::current_path(error) / path;
    path = path.lexically_normal();
    if (!IsFolder(path)) path = path.parent_path();
    while (!path.empty() && !IsFolder(path) && path != path.parent_path()) path = path.parent_path();
    if (IsFolder(path)) return path.wstring();
  }
  return fs::current_path(error).wstring();
}

std::vector<std::wstring> SplitPatterns(const std::wstring& text) {
  std::vector<std::wstring> out;
  std::size_t start = 0;
  // The bound includes size() so that text ending in ';' gives one last empty part, which is
  // dropped: "*.a;;*.b;" yields "*.a" and "*.b".
  while (start <= text.size()) {
    const std::size_t end = text.find(L';', start);
    const std::wstring part = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (!part.empty()) out.push_back(part);
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return out;
}

bool LessByName(const CFileDialog::Entry& a, const CFileDialog::Entry& b) { return a.name < b.name; }
}  // namespace

CFileDialog::CFileDialog(BOOL, const wchar_t* defaultExtension, const wchar_t* fileName, DWORD flags,
                         const wchar_t* filter, CWnd* parent)
    : flags_(flags),
      defaultExtension_(defaultExtension ? defaultExtension : L""),
      startName_(fileName ? fileName : L""),
      filters_(ParseFilter(filter)) {
  // OnOK puts in the dot itself, so ".txt" and "txt" must both be stored as "txt".
  if (!defaultExtension_.empty() && defaultExtension_[0] == L'.') defaultExtension_.erase(0, 1);
  m_pParentWnd = parent;
  m_template.rect = {0, 0, kWidth, kHeight};
  m_template.caption = L"Open";
  folder_ = StartFolder(startName_);
}

// "Text|*.a;*.b||" splits into "Text", "*.a;*.b" and an empty part, giving one filter with two
// patterns. A text without a pattern part after it is dropped, and null gives no filters.
std::vector<CFileDialog::Filter> CFileDialog::ParseFilter(const wchar_t* filter) {
  std::vector<Filter> out;
  if (!filter) return out;
  std::vector<std::wstring> parts;
  std::wstring text(filter);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(L'|', start);
    if (end == std::wstring::npos) {
      parts.push_back(text.substr(start));
      break;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // Pairs of text and patterns; an empty text ends the list ("||").
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;
    out.push_back({CString(parts[i].c_str()), SplitPatterns(parts[i + 1])});
  }
  return out;
}

CString CFileDialog::GetFileName() const {
  return CString(fs::path(Slashed(pathName_.GetString())).filename().wstring().c_str());
}

BOOL CFileDialog::OnInitDialog() {
  font_.CreatePointFont(100, L"Arial");
  CRect line(kMargin + 90, kHeight - 2 * kLine - kMargin, kWidth - kMargin, kHeight - kLine - kMargin);
  name_.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, line, this, kNameLineId);
  name_.SetFont(&font_);
  if (IsFile(fs::path(Slashed(startName_)))) {
    name_.SetWindowText(fs::path(Slashed(startName_)).filename().wstring().c_str());
  }
  Enter(folder_);
  name_.SetFocus();
  return FALSE;
}

// Without filters each file is listed, but a filter whose pattern list is empty matches none. The
// index stays in range because it starts at 0 and NextFilter wraps it.
bool CFileDialog::Matches(const std::wstring& name) const {
  if (filters_.empty()) return true;
  const Filter& filter = filters_[static_cast<std::size_t>(filterIndex_)];
  return std::any_of(filter.patterns.begin(), filter.patterns.end(),
                     [&](const std::wstring& pattern) { return pm::MatchesFindPattern(pattern, name); });
}

void CFileDialog::Enter(const std::wstring& folder) {
  // The argument may be folder_ itself, as in NextFilter. The new value is complete before the
  // assignment, and folder is not read after it.
  folder_ = fs::path(folder).lexically_normal().wstring();
  // Normalizing "/a/b/.." leaves "/a/", which becomes "/a" here; the size test keeps the root "/".
  if (folder_.size() > 1 && folder_.back() == L'/') folder_.pop_back();
  std::vector<Entry> folders;
  std::vector<Entry> files;
  std::error_code error;
  // A folder that cannot be opened gives an empty loop instead of an exception, and a read error
  // midway keeps the entries found so far.
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const std::wstring name = it->path().filename().wstring();
    if (IsFolder(it->path())) {
      folders.push_back({name, true});
    } else if (Matches(name)) {
      files.push_back({name, false});
    }
  }
  std::sort(folders.begin(), folders.end(), LessByName);
  std::sort(files.begin(), files.end(), LessByName);
  entries_.clear();
  // directory_iterator skips "..", so it is added by hand, except at the root. An empty root
  // therefore leaves entries_ empty, which Select and OnOK must check before indexing.
  if (fs::path(folder_) != fs::path(folder_).root_path()) entries_.push_back({L"..", true});
  entries_.insert(entries_.end(), folders.begin(), folders.end());
  entries_.insert(entries_.end(), files.begin(), files.end());
  selection_ = 0;
  firstShown_ = 0;
  refusal_.Empty();
  if (m_hWnd) Invalidate();
}

void CFileDialog::Select(int index) {
  if (entries_.empty()) return;
  selection_ = std::clamp(index, 0, static_cast<int>(entries_.size()) - 1);
  if (selection_ < firstShown_) firstShown_ = selection_;
  // Scrolls just far enough to make the selection the last visible row: with firstShown_ 0,
  // selecting index 12 gives 12 - 12 + 1 = 1, so rows 1 to 12 show.
  if (selection_ >= firstShown_ + kListRows) firstShown_ = selection_ - kListRows + 1;
  const Entry& entry = entries_[static_cast<std::size_t>(selection_)];
  if (!entry.folder) name_.SetWindowText(entry.name.c_str());
  Invalidate();
}

void CFileDialog::NextFilter() {
  if (filters_.size() < 2) return;
  filterIndex_ = (filterIndex_ + 1) % static_cast<int>(filters_.size());
  Enter(folder_);
}

void CFileDialog::OnOK() {
  CString typed;
  name_.GetWindowText(typed);
  typed.Trim();
  if (typed.IsEmpty()) {
    if (entries_.empty()) return;
    const Entry& entry = entries_[static_cast<std::size_t>(selection_)];
    if (!entry.folder) {
      typed = entry.name.c_str();
    } else {
      // entry refers into entries_, which Enter clears, so the path is built first and entry is
      // not used afterwards.
      Enter((fs::path(folder_) / entry.name).lexically_normal().wstring());
      return;
    }
  }
  fs::path path(Slashed(typed.GetString()));
  if (path.is_relative()) path = fs::path(folder_) / path;
  path = path.lexically_normal();
  // Folders are tested before the extension is added; otherwise typing "data" for a folder would
  // look for "data.txt".
  if (IsFolder(path)) {
    name_.SetWindowText(L"");
    Enter(path.wstring());
    return;
  }
  // "notes" becomes "notes.txt" with the default "txt", while "v1.2" already counts as having the
  // extension ".2" and stays as it is.
  if (!path.has_extension() && !defaultExtension_.empty()) path += L"." + defaultExtension_;
  // OFN_FILEMUSTEXIST also checks the folder first, so a missing folder gets its own message. With
  // neither flag, a name that does not exist yet is accepted.
  if ((flags_ & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !IsFolder(path.parent_path())) {
    refusal_ = L"The path does not exist.";
  } else if ((flags_ & OFN_FILEMUSTEXIST) && !IsFile(path)) {
    refusal_ = L"The file does not exist.";
  } else {
    pathName_ = path.wstring().c_str();
    EndDialog(IDOK);
    return;
  }
  Invalidate();
}

BOOL CFileDialog::PreTranslateMessage(MSG* msg) {
  // The keys are taken here, before the name line that holds the focus can receive them; TRUE
  // marks them as handled.
  if (msg->message == WM_KEYDOWN && m_hWnd) {
    switch (msg->wParam) {
      case VK_UP:
        Select(selection_ - 1);
        return TRUE;
      case VK_DOWN:
        Select(selection_ + 1);
        return TRUE;
      case VK_TAB:
        NextFilter();
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::PreTranslateMessage(msg);
}

void CFileDialog::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, kDialogFaceColor);
  dc.SelectObject(&font_);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 0));
  CRect line(kMargin, kMargin, client.right - kMargin, kMargin + kLine);
  dc.DrawText(CString(folder_.c_str()), &line, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  CRect list(kMargin, kListTop, client.right - kMargin, kListTop + kListRows * kLine);
  dc.FillSolidRect(&list, RGB(255, 255, 255));
  for (int row = 0; row < kListRows; ++row) {
    const int index = firstShown_ + row;
    if (index >= static_cast<int>(entries_.size())) break;
    const Entry& entry = entries_[static_cast<std::size_t>(index)];
    CRect cell(list.left, list.top + row * kLine, list.right, list.top + (row + 1) * kLine);
    const bool current = index == selection_;
    if (current) dc.FillSolidRect(&cell, RGB(0, 120, 215));
    dc.SetTextColor(current ? RGB(255, 255, 255) : RGB(0, 0, 0));
    cell.left += 6;
    const std::wstring text = entry.folder ? L"[" + entry.name + L"]" : entry.name;
    dc.DrawText(CString(text.c_str()), &cell, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  }
  // The last row drawn may have been the selected one, which leaves the text colour white.
  dc.SetTextColor(RGB(0, 0, 0));
  CRect filterLine(kMargin, list.bottom + 4, client.right - kMargin, list.bottom + 4 + kLine);
  if (!filters_.empty()) {
    dc.DrawText(L"Type: " + filters_[static_cast<std::size_t>(filterIndex_)].text, &filterLine,
                DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  }
  // Must line up with the name line placed in OnInitDialog, which computes the same rows from
  // kHeight instead of the client area.
  CRect label(kMargin, client.bottom - 2 * kLine - kMargin, kMargin + 88, client.bottom - kLine - kMargin);
  dc.DrawText(L"File name:", &label, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  if (!refusal_.IsEmpty()) {
    CRect refusal(kMargin, client.bottom - kLine - kMargin + 2, client.right - kMargin, client.bottom - 2);
    dc.SetTextColor(RGB(200, 0, 0));
    dc.DrawText(refusal_, &refusal, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  }
}
