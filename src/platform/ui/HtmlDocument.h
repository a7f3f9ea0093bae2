#pragma once
// One HTML page laid out and drawn for the HTML view: parsed (broken markup repaired, bytes
// that are not UTF-8 shown as U+FFFD), styled by a small master style sheet of ours and the
// page's own style sheets, laid out for a width, and drawn into a device context (text by
// Pango, boxes, borders and clips by cairo, pictures through LoadImageFile). Only local
// files are read: relative paths and "file:" addresses resolve against the page's own
// folder; any other scheme is refused with one log line and nothing is fetched. Scripts
// never run.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/WinTypes.h"

class CDC;

namespace pm {

// What an address given to the view or found on a page names.
struct PageAddress {
  enum class Kind {
    File,     // a local file: path, and fragment when the address had one
    Blank,    // "about:blank"
    Anchor,   // "#name" on the current page: fragment
    Refused,  // another scheme ("http:", "ftp:", "javascript:" ...)
  };
  Kind kind = Kind::Refused;
  std::wstring path;      // absolute, with '/'
  std::wstring fragment;  // without the '#'
  // "file://" + path (+ "#" + fragment), "about:blank", "#" + fragment, or the refused text.
  std::wstring Url() const;
};

// Resolves an address against the file of the page it appears on (an absolute path; empty:
// the working folder): "about:blank"; "#name"; "file:///abs", "file:rel" and plain paths
// (with '/' or '\', "%XX" decoded in "file:" addresses), relative ones joined to the page's
// folder and "." and ".." segments folded; anything with another scheme is Refused.
PageAddress ResolvePageAddress(std::wstring_view address, std::wstring_view pagePath);

// The bytes of a local page or style sheet; false (bytes empty) when the file is missing,
// unreadable or larger than kMaxPageBytes.
inline constexpr std::uint64_t kMaxPageBytes = 32u * 1024u * 1024u;
bool ReadPageFile(const std::wstring& path, std::string& bytes);

class HtmlDocument {
 public:
  struct Link {
    std::wstring href;  // as written on the page
    RECT box{};         // page coordinates: the union of the link's boxes
  };

  HtmlDocument();
  ~HtmlDocument();
  HtmlDocument(const HtmlDocument&) = delete;
  HtmlDocument& operator=(const HtmlDocument&) = delete;

  // Parses the page, replacing what was loaded; its relative addresses resolve against
  // pagePath. Style sheets and pictures it names are read now.
  void Load(std::string_view html, const std::wstring& pagePath);
  // Lays the page out for a viewport of that size (the height only matters to media queries
  // and percentages); the page may end up wider or taller than the viewport.
  void Render(int width, int height);
  // The laid-out size (0 before Render).
  int Width() const;
  int Height() const;
  // The page's <title> text (blanks folded); empty when it has none.
  const std::wstring& Title() const;
  // The links (<a href>) in document order, after Render.
  const std::vector<Link>& Links() const;
  // The href of the link under a page point; empty when there is none.
  std::wstring LinkAt(POINT pagePoint) const;
  // The top of the element with that id (or <a name>), after Render; -1 when there is none.
  int AnchorTop(std::wstring_view name) const;
  // Draws the page with its (0, 0) at origin (DC coordinates), only what falls inside clip.
  void Draw(CDC& dc, POINT origin, const RECT& clip) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pm
