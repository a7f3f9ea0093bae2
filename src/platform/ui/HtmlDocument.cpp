#include "platform/ui/HtmlDocument.h"

#include <cairo.h>
// clang-format off
#include <litehtml/litehtml.h>  // first: the element headers rely on what it brings
#include <litehtml/el_body.h>
#include <litehtml/el_div.h>
#include <litehtml/el_para.h>
#include <litehtml/el_td.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <map>
#include <numbers>
#include <utility>

#include "platform/base/PlatformLogSink.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/Dc.h"
#include "platform/ui/FontMatch.h"
#include "platform/ui/GdiObjectData.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"

namespace pm {
namespace {

// The look of a page that brings no style of its own, and what every page starts from:
// which elements are blocks, the spacing of paragraphs, headings and lists, how links,
// tables and preformatted text look. Elements that show nothing (head, script, style) are
// not displayed.
constexpr const char* kMasterStyleSheet = R"css(
html { display: block; background-color: #ffffff; }
head, title, meta, link, script, style, noscript, template { display: none; }
body { display: block; margin: 8px; color: #000000; font-family: sans-serif; font-size: 16px; }
div, p, address, blockquote, center, dl, dt, dd, fieldset, form, hr, h1, h2, h3, h4, h5, h6,
header, footer, nav, section, article, aside, main, figure, figcaption, pre, ul, ol, menu { display: block; }
p, dl, blockquote, figure, pre, ul, ol, menu { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
h1 { font-size: 2em; font-weight: bold; margin-top: 0.67em; margin-bottom: 0.67em; }
h2 { font-size: 1.5em; font-weight: bold; margin-top: 0.83em; margin-bottom: 0.83em; }
h3 { font-size: 1.17em; font-weight: bold; margin-top: 1em; margin-bottom: 1em; }
h4 { font-size: 1em; font-weight: bold; margin-top: 1.33em; margin-bottom: 1.33em; }
h5 { font-size: 0.83em; font-weight: bold; margin-top: 1.67em; margin-bottom: 1.67em; }
h6 { font-size: 0.67em; font-weight: bold; margin-top: 2.33em; margin-bottom: 2.33em; }
ul, ol, menu { padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; margin-top: 0; margin-bottom: 0; }
li { display: list-item; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: smaller; }
big { font-size: larger; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
pre, code, kbd, samp, tt { font-family: monospace; }
pre { white-space: pre; }
a:link, a[href] { color: #0000ee; text-decoration: underline; }
center { text-align: center; }
hr { border-style: inset; border-width: 1px; border-color: #808080; margin-top: 0.5em; margin-bottom: 0.5em; }
img { display: inline-block; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }
br { display: block; }
)css";

std::wstring Lower(std::wstring_view s) {
  std::wstring out(s);
  for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" decoded on the UTF-8 bytes; a '%' without two hex digits stays as it is.
std::wstring PercentDecode(std::wstring_view text) {
  const std::string utf8 = WideToUtf8(text);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '%' && i + 2 < utf8.size()) {
      const int hi = HexValue(utf8[i + 1]);
      const int lo = HexValue(utf8[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(utf8[i]);
  }
  return Utf8ToWide(out);
}

// The length of a URL scheme at the start ("http" of "http://..."); 0 when there is none.
// One letter before the colon is a drive letter, not a scheme.
std::size_t SchemeLength(std::wstring_view a) {
  std::size_t i = 0;
  while (i < a.size() && (std::iswalnum(static_cast<wint_t>(a[i])) || a[i] == L'+' || a[i] == L'-' || a[i] == L'.'))
    ++i;
  if (i < 2 || i >= a.size() || a[i] != L':' || !std::iswalpha(static_cast<wint_t>(a[0]))) return 0;
  return i;
}

// "." and ".." segments folded; ".." never climbs above the root.
std::wstring FoldPath(const std::wstring& path) {
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(L'/', start);
    if (end == std::wstring::npos) end = path.size();
    std::wstring part = path.substr(start, end - start);
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  std::wstring out;
  for (const std::wstring& p : parts) out += L"/" + p;
  return out.empty() ? L"/" : out;
}

std::wstring FolderOf(std::wstring_view pagePath) {
  if (pagePath.empty()) return std::filesystem::current_path().wstring();
  const std::size_t slash = pagePath.rfind(L'/');
  if (slash == std::wstring_view::npos) return std::filesystem::current_path().wstring();
  return std::wstring(pagePath.substr(0, slash + 1));
}

constexpr double kPi = std::numbers::pi;

void Log(const std::wstring& line) { PlatformLogSink::Write(L"HTML view: " + line); }

// ---- Words that touch across an element's edge ---------------------------------------------

// A piece of text between blanks.
bool IsWord(const litehtml::element::ptr& el) {
  return el && el->get_children_count() == 0 && el->get_display() == litehtml::display_inline_text &&
         !el->is_white_space();
}

// An element that lays its text out among its parent's lines.
bool FlowsInline(const litehtml::element::ptr& el) {
  return el->get_display() == litehtml::display_inline && el->get_float() == litehtml::float_none &&
         el->get_element_position() != litehtml::element_position_absolute &&
         el->get_element_position() != litehtml::element_position_fixed;
}

// The layout engine may break a line between any two of its text pieces, also where text meets
// an element's edge without a blank ("(<i>KT9analyser</i>,"), which has no break opportunity.
// A block of this kind keeps such a run together: when the run's first piece is placed and the
// whole run does not fit on the current line, the line ends before it; the pieces after the
// first never start a line.
template <typename Block>
class WholeWordsBlock final : public Block {
 public:
  using Block::Block;

  int place_element(const litehtml::element::ptr& el, int max_width) override {
    int result = 0;
    if (el.get() == continuation_) {
      const litehtml::white_space before = this->m_white_space;
      this->m_white_space = litehtml::white_space_nowrap;
      result = Block::place_element(el, max_width);
      this->m_white_space = before;
    } else {
      if (IsWord(el)) EndLineBeforeARunThatDoesNotFit(el, max_width);
      result = Block::place_element(el, max_width);
    }
    const litehtml::element::ptr next = IsWord(el) ? TouchingWord(el) : nullptr;
    continuation_ = next.get();
    return result;
  }

 private:
  void EndLineBeforeARunThatDoesNotFit(const litehtml::element::ptr& first, int max_width) {
    litehtml::element::ptr next = TouchingWord(first);
    if (!next || this->m_boxes.empty()) return;
    const litehtml::box& line = *this->m_boxes.back();
    if (line.get_type() != litehtml::box_line || line.is_empty()) return;
    int runWidth = TextWidth(first);
    for (; next; next = TouchingWord(next)) runWidth += TextWidth(next);
    int left = 0;
    int right = max_width;
    this->get_line_left_right(line.top(), max_width, left, right);
    if (line.right() + runWidth <= right) return;
    litehtml::line_context context{};
    this->new_box(first, max_width, context);
  }

  int TextWidth(const litehtml::element::ptr& word) const {
    litehtml::tstring text;
    word->get_text(text);
    return this->get_document()->container()->text_width(text.c_str(), word->get_font());
  }

  // The word that follows this one across an element's edge with no blank between, or nullptr.
  // Two words side by side in one parent were split where a break is allowed (between
  // ideographs), so they do not touch in this sense.
  litehtml::element::ptr TouchingWord(const litehtml::element::ptr& word) {
    litehtml::element::ptr node = word;
    litehtml::element::ptr parent = node->parent();
    std::size_t index = IndexIn(parent, node);
    while (index + 1 >= parent->get_children_count()) {
      if (parent.get() == this || !FlowsInline(parent)) return nullptr;
      node = parent;
      parent = node->parent();
      if (!parent) return nullptr;
      index = IndexIn(parent, node);
    }
    litehtml::element::ptr next = parent->get_child(static_cast<int>(index + 1));
    if (node == word && IsWord(next)) return nullptr;
    while (next->get_children_count() != 0) {
      if (!FlowsInline(next)) return nullptr;
      next = next->get_child(0);
    }
    return IsWord(next) ? next : nullptr;
  }

  // Children are asked for in order, so the place after the last one found is tried first.
  std::size_t IndexIn(const litehtml::element::ptr& parent, const litehtml::element::ptr& child) {
    const std::size_t count = parent->get_children_count();
    if (parent.get() == lastParent_ && lastIndex_ + 1 < count &&
        parent->get_child(static_cast<int>(lastIndex_ + 1)) == child) {
      return ++lastIndex_;
    }
    std::size_t i = 0;
    while (i < count && parent->get_child(static_cast<int>(i)) != child) ++i;
    lastParent_ = parent.get();
    lastIndex_ = i;
    return i;
  }

  const litehtml::element* continuation_ = nullptr;
  const litehtml::element* lastParent_ = nullptr;
  std::size_t lastIndex_ = 0;
};

// Blocks that keep touching words together; the engine's own kinds for the rest.
std::shared_ptr<litehtml::element> CreateElement(std::string_view tag,
                                                 const std::shared_ptr<litehtml::document>& doc) {
  if (tag == "p") return std::make_shared<WholeWordsBlock<litehtml::el_para>>(doc);
  if (tag == "div") return std::make_shared<WholeWordsBlock<litehtml::el_div>>(doc);
  if (tag == "td" || tag == "th") return std::make_shared<WholeWordsBlock<litehtml::el_td>>(doc);
  if (tag == "body") return std::make_shared<WholeWordsBlock<litehtml::el_body>>(doc);
  constexpr std::string_view kEngineKinds[] = {"a",    "base",  "br",    "font", "img", "link",
                                               "script", "style", "table", "title", "tr"};
  if (std::find(std::begin(kEngineKinds), std::end(kEngineKinds), tag) != std::end(kEngineKinds)) return nullptr;
  return std::make_shared<WholeWordsBlock<litehtml::html_tag>>(doc);
}

// ---- The container: what the layout engine asks of the platform ----------------------------

struct Font {
  std::shared_ptr<const FontInstance> instance;
  unsigned decoration = 0;
  int ascent = 0;
  int height = 0;
};

struct DrawTarget {
  cairo_t* cr = nullptr;
};

struct Picture {
  Surface surface;
  bool loaded = false;
};

class Container final : public litehtml::document_container {
 public:
  std::wstring pagePath;
  std::wstring title;
  int viewWidth = 800;
  int viewHeight = 600;
  std::map<std::wstring, Picture> pictures;  // by resolved path
  std::vector<litehtml::position> clips;

  litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                 unsigned int decoration, litehtml::font_metrics* fm) override {
    LOGFONTW lf{};
    const std::wstring face = FaceFor(faceName ? faceName : "");
    std::wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    lf.lfHeight = -std::max(1, size);
    lf.lfWeight = weight;
    lf.lfItalic = italic == litehtml::fontStyleItalic ? 1 : 0;
    auto font = std::make_unique<Font>();
    font->instance = FontForLogFont(lf);
    font->decoration = decoration;
    const TEXTMETRICW& m = font->instance->Metrics();
    font->ascent = m.tmAscent;
    font->height = m.tmHeight;
    if (fm) {
      fm->ascent = m.tmAscent;
      fm->descent = m.tmDescent;
      fm->height = m.tmHeight;
      fm->x_height = std::max<int>(1, static_cast<int>(std::lround(font->instance->EmPixels() * 0.52)));
      fm->draw_spaces = (decoration & (litehtml::font_decoration_underline | litehtml::font_decoration_linethrough)) != 0;
    }
    return reinterpret_cast<litehtml::uint_ptr>(font.release());
  }

  void delete_font(litehtml::uint_ptr hFont) override { delete reinterpret_cast<Font*>(hFont); }

  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override {
    const Font* f = reinterpret_cast<const Font*>(hFont);
    if (!f || !text) return 0;
    return f->instance->TextWidth(Utf8ToWide(text));
  }

  void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                 litehtml::web_color color, const litehtml::position& pos) override {
    const Font* f = reinterpret_cast<const Font*>(hFont);
    cairo_t* cr = Begin(hdc);
    if (!cr || !f || !text) return;
    SetColour(cr, color);
    cairo_translate(cr, pos.x, pos.y);
    const std::wstring wide = Utf8ToWide(text);
    f->instance->Draw(cr, wide);
    if (f->decoration != 0) {
      const int width = f->instance->TextWidth(wide);
      const double thickness = std::max(1.0, std::round(f->instance->EmPixels() / 14.0));
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      if (f->decoration & litehtml::font_decoration_underline) cairo_rectangle(cr, 0, f->ascent + 1, width, thickness);
      if (f->decoration & litehtml::font_decoration_linethrough)
        cairo_rectangle(cr, 0, std::round(f->ascent * 0.65), width, thickness);
      if (f->decoration & litehtml::font_decoration_overline) cairo_rectangle(cr, 0, 0, width, thickness);
      cairo_fill(cr);
    }
    End(hdc);
  }

  int pt_to_px(int pt) const override { return static_cast<int>(std::lround(pt * 96.0 / 72.0)); }
  int get_default_font_size() const override { return 16; }
  const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }

  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
    cairo_t* cr = Begin(hdc);
    if (!cr) return;
    SetColour(cr, marker.color);
    const litehtml::position& p = marker.pos;
    switch (marker.marker_type) {
      case litehtml::list_style_type_none: break;
      case litehtml::list_style_type_circle:
        cairo_set_line_width(cr, 1);
        cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, std::max(1.0, p.width / 2.0 - 0.5), 0, 2 * kPi);
        cairo_stroke(cr);
        break;
      case litehtml::list_style_type_square:
        cairo_rectangle(cr, p.x, p.y, p.width, p.height);
        cairo_fill(cr);
        break;
      case litehtml::list_style_type_disc:
        cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, p.width / 2.0, 0, 2 * kPi);
        cairo_fill(cr);
        break;
      default:
        // Counted markers: the number and a dot, right-aligned before the item.
        if (const Font* f = reinterpret_cast<const Font*>(marker.font)) {
          const std::wstring number = std::to_wstring(marker.index) + L".";
          const int width = f->instance->TextWidth(number);
          cairo_translate(cr, p.x + p.width - width, p.y + p.height - f->ascent);
          f->instance->Draw(cr, number);
        }
        break;
    }
    End(hdc);
  }

  void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) override {
    PictureFor(src, baseurl);
  }

  void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override {
    const Picture* p = PictureFor(src, baseurl);
    sz.width = p ? p->surface.Width() : 0;
    sz.height = p ? p->surface.Height() : 0;
  }

  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
    cairo_t* cr = Begin(hdc);
    if (!cr) return;
    const litehtml::position& box = bg.clip_box;
    RoundedBox(cr, box, bg.border_radius);
    cairo_clip(cr);
    if (bg.color.alpha > 0) {
      SetColour(cr, bg.color);
      cairo_paint(cr);
    }
    const Picture* p = bg.image.empty() ? nullptr : PictureFor(bg.image.c_str(), bg.baseurl.c_str());
    if (p && !p->surface.IsEmpty() && bg.image_size.width > 0 && bg.image_size.height > 0) {
      cairo_surface_t* source = static_cast<cairo_surface_t*>(p->surface.NativeHandle());
      const double sx = static_cast<double>(bg.image_size.width) / p->surface.Width();
      const double sy = static_cast<double>(bg.image_size.height) / p->surface.Height();
      cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
      cairo_matrix_t m;
      cairo_matrix_init_scale(&m, 1 / sx, 1 / sy);
      cairo_matrix_translate(&m, -bg.position_x, -bg.position_y);
      cairo_pattern_set_matrix(pattern, &m);
      cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
      const bool repeatX = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
      const bool repeatY = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
      cairo_pattern_set_extend(pattern, repeatX || repeatY ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_NONE);
      cairo_set_source(cr, pattern);
      // A picture repeated in one direction only is held to its row or column.
      litehtml::position area = box;
      if (!repeatX) {
        area.x = bg.position_x;
        area.width = bg.image_size.width;
      }
      if (!repeatY) {
        area.y = bg.position_y;
        area.height = bg.image_size.height;
      }
      cairo_rectangle(cr, area.x, area.y, area.width, area.height);
      cairo_fill(cr);
      cairo_pattern_destroy(pattern);
    }
    End(hdc);
  }

  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& b, const litehtml::position& pos, bool) override {
    cairo_t* cr = Begin(hdc);
    if (!cr) return;
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    const int x = pos.x;
    const int y = pos.y;
    const int r = pos.right();
    const int btm = pos.bottom();
    Side(cr, b.top, x, y, r - x, b.top.width, true);
    Side(cr, b.bottom, x, btm - b.bottom.width, r - x, b.bottom.width, true);
    Side(cr, b.left, x, y, b.left.width, btm - y, false);
    Side(cr, b.right, r - b.right.width, y, b.right.width, btm - y, false);
    End(hdc);
  }

  void set_caption(const litehtml::tchar_t* caption) override {
    std::wstring text = Utf8ToWide(caption ? caption : "");
    // Blanks folded, as a title bar shows them.
    std::wstring folded;
    for (wchar_t c : text) {
      const bool blank = std::iswspace(static_cast<wint_t>(c)) != 0;
      if (blank && (folded.empty() || folded.back() == L' ')) continue;
      folded.push_back(blank ? L' ' : c);
    }
    while (!folded.empty() && folded.back() == L' ') folded.pop_back();
    title = folded;
  }

  void set_base_url(const litehtml::tchar_t* base) override {
    if (!base) return;
    const PageAddress a = ResolvePageAddress(Utf8ToWide(base), pagePath);
    if (a.kind == PageAddress::Kind::File) pagePath = a.path;
  }

  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
  void set_cursor(const litehtml::tchar_t*) override {}

  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
    std::wstring wide = Utf8ToWide(text);
    bool wordStart = true;
    for (wchar_t& c : wide) {
      const wint_t w = static_cast<wint_t>(c);
      if (tt == litehtml::text_transform_uppercase || (tt == litehtml::text_transform_capitalize && wordStart))
        c = static_cast<wchar_t>(std::towupper(w));
      else if (tt == litehtml::text_transform_lowercase)
        c = static_cast<wchar_t>(std::towlower(w));
      wordStart = std::iswspace(w) != 0;
    }
    text = WideToUtf8(wide);
  }

  void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override {
    text.clear();
    const std::wstring base = baseurl.empty() ? pagePath : ResolvePageAddress(Utf8ToWide(baseurl), pagePath).path;
    const PageAddress a = ResolvePageAddress(Utf8ToWide(url), base);
    if (a.kind != PageAddress::Kind::File) {
      if (a.kind == PageAddress::Kind::Refused) Log(L"style sheet " + a.path + L" refused (only local files are read)");
      return;
    }
    std::string bytes;
    if (!ReadPageFile(a.path, bytes)) {
      Log(L"style sheet " + a.path + L" not found");
      return;
    }
    text = ValidUtf8Prefix(bytes) == bytes.size() ? bytes : WideToUtf8(Utf8ToWide(bytes));
    baseurl = WideToUtf8(a.path);
  }

  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override {
    clips.push_back(pos);
  }
  void del_clip() override {
    if (!clips.empty()) clips.pop_back();
  }

  void get_client_rect(litehtml::position& client) const override {
    client = litehtml::position(0, 0, viewWidth, viewHeight);
  }

  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag, const litehtml::string_map&,
                                                    const std::shared_ptr<litehtml::document>& doc) override {
    return CreateElement(tag ? tag : "", doc);
  }

  void get_media_features(litehtml::media_features& media) const override {
    media.type = litehtml::media_type_screen;
    media.width = viewWidth;
    media.height = viewHeight;
    media.device_width = viewWidth;
    media.device_height = viewHeight;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
  }

  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "en";
    culture.clear();
  }

 private:
  // The installed family for the first name of a CSS family list; generic names by the
  // faces the program's own texts use.
  static std::wstring FaceFor(const std::string& list) {
    std::wstring first = Utf8ToWide(list.substr(0, list.find(',')));
    first.erase(std::remove_if(first.begin(), first.end(), [](wchar_t c) { return c == L'"' || c == L'\''; }),
                first.end());
    while (!first.empty() && std::iswspace(static_cast<wint_t>(first.front()))) first.erase(first.begin());
    while (!first.empty() && std::iswspace(static_cast<wint_t>(first.back()))) first.pop_back();
    const std::wstring key = Lower(first);
    if (key.empty() || key == L"sans-serif" || key == L"system-ui") return L"Arial";
    if (key == L"serif") return L"Times New Roman";
    if (key == L"monospace") return L"Courier New";
    return first;
  }

  static void SetColour(cairo_t* cr, const litehtml::web_color& c) {
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
  }

  static void RoundedBox(cairo_t* cr, const litehtml::position& b, const litehtml::border_radiuses& r) {
    if (r.top_left_x <= 0 && r.top_right_x <= 0 && r.bottom_left_x <= 0 && r.bottom_right_x <= 0) {
      cairo_rectangle(cr, b.x, b.y, b.width, b.height);
      return;
    }
    auto corner = [cr](double cx, double cy, double radius, double from) {
      cairo_arc(cr, cx, cy, std::max(0.0, radius), from, from + kPi / 2);
    };
    corner(b.right() - r.top_right_x, b.y + r.top_right_x, r.top_right_x, -kPi / 2);
    corner(b.right() - r.bottom_right_x, b.bottom() - r.bottom_right_x, r.bottom_right_x, 0);
    corner(b.x + r.bottom_left_x, b.bottom() - r.bottom_left_x, r.bottom_left_x, kPi / 2);
    corner(b.x + r.top_left_x, b.y + r.top_left_x, r.top_left_x, kPi);
    cairo_close_path(cr);
  }

  static void Side(cairo_t* cr, const litehtml::border& side, int x, int y, int w, int h, bool horizontal) {
    if (side.width <= 0 || w <= 0 || h <= 0 || side.style == litehtml::border_style_none ||
        side.style == litehtml::border_style_hidden) {
      return;
    }
    SetColour(cr, side.color);
    if (side.style == litehtml::border_style_dotted || side.style == litehtml::border_style_dashed) {
      const double dash = side.style == litehtml::border_style_dotted ? side.width : 3.0 * side.width;
      cairo_set_dash(cr, &dash, 1, 0);
      cairo_set_line_width(cr, side.width);
      if (horizontal) {
        cairo_move_to(cr, x, y + h / 2.0);
        cairo_line_to(cr, x + w, y + h / 2.0);
      } else {
        cairo_move_to(cr, x + w / 2.0, y);
        cairo_line_to(cr, x + w / 2.0, y + h);
      }
      cairo_stroke(cr);
      cairo_set_dash(cr, nullptr, 0, 0);
      return;
    }
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
  }

  // A context for one drawing call, inside the clips the layout has set.
  cairo_t* Begin(litehtml::uint_ptr hdc) {
    DrawTarget* t = reinterpret_cast<DrawTarget*>(hdc);
    if (!t || !t->cr) return nullptr;
    cairo_save(t->cr);
    for (const litehtml::position& c : clips) {
      cairo_rectangle(t->cr, c.x, c.y, c.width, c.height);
      cairo_clip(t->cr);
    }
    return t->cr;
  }
  static void End(litehtml::uint_ptr hdc) { cairo_restore(reinterpret_cast<DrawTarget*>(hdc)->cr); }

  const Picture* PictureFor(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl) {
    if (!src || !*src) return nullptr;
    const std::wstring base =
        (baseurl && *baseurl) ? ResolvePageAddress(Utf8ToWide(baseurl), pagePath).path : pagePath;
    const PageAddress a = ResolvePageAddress(Utf8ToWide(src), base.empty() ? pagePath : base);
    const std::wstring key = a.kind == PageAddress::Kind::File ? a.path : a.Url();
    auto it = pictures.find(key);
    if (it != pictures.end()) return &it->second;
    Picture& p = pictures[key];
    if (a.kind != PageAddress::Kind::File) {
      Log(L"picture " + a.Url() + L" refused (only local files are read)");
      return &p;
    }
    const ImageError e = LoadImageFile(a.path, p.surface);
    p.loaded = e == ImageError::None;
    if (e == ImageError::NotFound) Log(L"picture " + a.path + L" not found");
    return &p;
  }
};

// The links and named elements of a laid-out page, gathered without recursion (pages may
// nest thousands of elements deep).
template <typename Visit>
void ForEachElement(const litehtml::element::ptr& root, Visit visit) {
  if (!root) return;
  std::vector<litehtml::element::ptr> stack{root};
  while (!stack.empty()) {
    litehtml::element::ptr el = std::move(stack.back());
    stack.pop_back();
    visit(el);
    const std::size_t n = el->get_children_count();
    for (std::size_t i = n; i-- > 0;) stack.push_back(el->get_child(static_cast<int>(i)));
  }
}

// The union of the boxes an element's content takes on the page.
RECT ContentBox(const litehtml::element::ptr& el) {
  RECT box{0, 0, 0, 0};
  bool any = false;
  ForEachElement(el, [&](const litehtml::element::ptr& e) {
    if (e->get_children_count() != 0) return;
    const litehtml::position p = e->get_placement();
    if (p.width <= 0 && p.height <= 0) return;
    if (!any) {
      box = RECT{p.x, p.y, p.right(), p.bottom()};
      any = true;
      return;
    }
    box.left = std::min<LONG>(box.left, p.x);
    box.top = std::min<LONG>(box.top, p.y);
    box.right = std::max<LONG>(box.right, p.right());
    box.bottom = std::max<LONG>(box.bottom, p.bottom());
  });
  if (!any) {
    const litehtml::position p = el->get_placement();
    box = RECT{p.x, p.y, p.right(), p.bottom()};
  }
  return box;
}

}  // namespace

std::wstring PageAddress::Url() const {
  switch (kind) {
    case Kind::File: return L"file://" + path + (fragment.empty() ? L"" : L"#" + fragment);
    case Kind::Blank: return L"about:blank";
    case Kind::Anchor: return L"#" + fragment;
    case Kind::Refused: return path;
  }
  return path;
}

PageAddress ResolvePageAddress(std::wstring_view address, std::wstring_view pagePath) {
  std::wstring a(address);
  while (!a.empty() && std::iswspace(static_cast<wint_t>(a.front()))) a.erase(a.begin());
  while (!a.empty() && std::iswspace(static_cast<wint_t>(a.back()))) a.pop_back();
  PageAddress out;
  if (a.empty() || Lower(a) == L"about:blank") {
    out.kind = PageAddress::Kind::Blank;
    return out;
  }
  if (a.front() == L'#') {
    out.kind = PageAddress::Kind::Anchor;
    out.fragment = PercentDecode(a.substr(1));
    return out;
  }
  std::wstring rest = a;
  const std::size_t scheme = SchemeLength(a);
  if (scheme != 0) {
    if (Lower(a.substr(0, scheme)) != L"file") {
      out.kind = PageAddress::Kind::Refused;
      out.path = a;
      return out;
    }
    rest = a.substr(scheme + 1);
    std::replace(rest.begin(), rest.end(), L'\\', L'/');
    if (rest.rfind(L"//", 0) == 0) {
      // "file://host/path": only this computer's files.
      const std::size_t slash = rest.find(L'/', 2);
      const std::wstring host = Lower(rest.substr(2, slash == std::wstring::npos ? std::wstring::npos : slash - 2));
      if (!host.empty() && host != L"localhost") {
        out.kind = PageAddress::Kind::Refused;
        out.path = a;
        return out;
      }
      rest = slash == std::wstring::npos ? L"/" : rest.substr(slash);
    }
  }
  std::replace(rest.begin(), rest.end(), L'\\', L'/');
  const std::size_t hash = rest.find(L'#');
  if (hash != std::wstring::npos) {
    out.fragment = PercentDecode(rest.substr(hash + 1));
    rest.erase(hash);
  }
  const std::size_t query = rest.find(L'?');
  if (query != std::wstring::npos) rest.erase(query);
  rest = PercentDecode(rest);
  if (rest.empty()) {
    // "#name" after nothing: the page itself.
    rest = std::wstring(pagePath);
  } else if (rest.front() != L'/') {
    rest = FolderOf(pagePath) + L"/" + rest;
  }
  out.kind = PageAddress::Kind::File;
  out.path = FoldPath(rest);
  return out;
}

bool ReadPageFile(const std::wstring& path, std::string& bytes) {
  return ReadImageFileBytes(path, kMaxPageBytes, bytes) == ImageError::None;
}

struct HtmlDocument::Impl {
  Container container;
  litehtml::context context;
  litehtml::document::ptr document;
  std::vector<Link> links;
  int width = 0;
  int height = 0;

  Impl() { context.load_master_stylesheet(kMasterStyleSheet); }

  void GatherLinks() {
    links.clear();
    if (!document) return;
    ForEachElement(document->root(), [&](const litehtml::element::ptr& el) {
      const char* tag = el->get_tagName();
      if (!tag || std::strcmp(tag, "a") != 0) return;
      const char* href = el->get_attr("href");
      if (!href) return;
      links.push_back(Link{Utf8ToWide(href), ContentBox(el)});
    });
  }
};

HtmlDocument::HtmlDocument() : impl_(std::make_unique<Impl>()) {}
HtmlDocument::~HtmlDocument() = default;

void HtmlDocument::Load(std::string_view html, const std::wstring& pagePath) {
  Impl& d = *impl_;
  d.document.reset();
  d.links.clear();
  d.width = d.height = 0;
  d.container.pagePath = pagePath;
  d.container.title.clear();
  d.container.pictures.clear();
  d.container.clips.clear();
  std::string text = ValidUtf8Prefix(html) == html.size() ? std::string(html) : WideToUtf8(Utf8ToWide(html));
  // The parser stops at a NUL byte; one on a page shows as nothing.
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  d.document = litehtml::document::createFromUTF8(text.c_str(), &d.container, &d.context);
}

void HtmlDocument::Render(int width, int height) {
  Impl& d = *impl_;
  d.container.viewWidth = std::max(1, width);
  d.container.viewHeight = std::max(1, height);
  if (!d.document) return;
  d.document->render(d.container.viewWidth);
  d.width = d.document->width();
  d.height = d.document->height();
  d.GatherLinks();
}

int HtmlDocument::Width() const { return impl_->width; }
int HtmlDocument::Height() const { return impl_->height; }
const std::wstring& HtmlDocument::Title() const { return impl_->container.title; }
const std::vector<HtmlDocument::Link>& HtmlDocument::Links() const { return impl_->links; }

std::wstring HtmlDocument::LinkAt(POINT p) const {
  for (const Link& link : impl_->links) {
    if (p.x >= link.box.left && p.x < link.box.right && p.y >= link.box.top && p.y < link.box.bottom) return link.href;
  }
  return {};
}

int HtmlDocument::AnchorTop(std::wstring_view name) const {
  if (!impl_->document || name.empty()) return -1;
  const std::string wanted = WideToUtf8(name);
  int top = -1;
  ForEachElement(impl_->document->root(), [&](const litehtml::element::ptr& el) {
    if (top >= 0) return;
    const char* id = el->get_attr("id");
    const char* tag = el->get_tagName();
    const char* nameAttr = (tag && std::strcmp(tag, "a") == 0) ? el->get_attr("name") : nullptr;
    if ((id && wanted == id) || (nameAttr && wanted == nameAttr)) top = static_cast<int>(ContentBox(el).top);
  });
  return top;
}

void HtmlDocument::Draw(CDC& dc, POINT origin, const RECT& clip) const {
  Impl& d = *impl_;
  if (!d.document) return;
  DrawTarget target;
  target.cr = static_cast<cairo_t*>(DcAccess::OpenCairo(dc));
  if (!target.cr) return;
  d.container.clips.clear();
  const litehtml::position area(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
  d.document->draw(reinterpret_cast<litehtml::uint_ptr>(&target), origin.x, origin.y, &area);
  cairo_destroy(target.cr);
}

}  // namespace pm
