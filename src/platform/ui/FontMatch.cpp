#include "platform/ui/FontMatch.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cwchar>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/base/PlatformLogSink.h"
#include "platform/base/TextCodec.h"

namespace pm {
namespace {

constexpr const char* kFallbackFamily = "DejaVu Sans Condensed";
// Last in every family list: it has the symbols the interface faces lack.
constexpr const char* kLastFallbackFamily = "DejaVu Sans";
// Laid-out lines kept per font; a full cache is emptied whole. A model view labels up to
// 2 000 directions per frame, which must all stay laid out from one frame to the next.
constexpr std::size_t kLineCacheLimit = 4096;
constexpr std::size_t kFontCacheLimit = 512;

std::atomic<unsigned long long> gWidthHits{0};
std::atomic<unsigned long long> gWidthMisses{0};

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Fontconfig and Pango are used under one lock: fontconfig's configuration is not meant
// to be changed and read at the same time, and Pango's font maps not by two threads at once.
// Recursive, since a font released under it takes it again.
std::recursive_mutex& FcLock() {
  static auto& lock = *new std::recursive_mutex();  // fonts are released until the very end
  return lock;
}

bool FamilyInstalled(const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  bool found = false;
  if (match != nullptr) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
      if (Lower(reinterpret_cast<const char*>(name)) == Lower(family)) found = true;
    }
    FcPatternDestroy(match);
  }
  return found;
}

// The family for a face name, decided once per name.
std::string ResolveLocked(std::wstring_view faceName) {
  static std::map<std::wstring, std::string, std::less<>> decided;
  auto it = decided.find(faceName);
  if (it != decided.end()) return it->second;

  static const std::map<std::string, std::string> kStandIns = {
      {"", "Liberation Sans"},
      {"arial", "Liberation Sans"},
      {"calibri", "Carlito"},
      {"roboto condensed", "Roboto Condensed"},
      {"courier new", "Liberation Mono"},
      {"times new roman", "Liberation Serif"},
  };
  const std::string wanted = WideToUtf8(faceName);
  auto standIn = kStandIns.find(Lower(wanted));
  std::string family = standIn != kStandIns.end() ? standIn->second : wanted;
  if (!FamilyInstalled(family)) {
    PlatformLogSink::Write(L"Font \"" + std::wstring(faceName) + L"\" is not installed; drawing with " +
                           Utf8ToWide(kFallbackFamily) + L" instead");
    family = kFallbackFamily;
  }
  decided.emplace(std::wstring(faceName), family);
  return family;
}

// Logs, once per character for the whole run, a character of a laid-out text that no installed
// font draws: it shows as a box holding its code, which says nothing to the person reading.
void ReportMissingGlyphs(PangoLayout* layout, std::wstring_view text) {
  if (pango_layout_get_unknown_glyphs_count(layout) == 0) return;
  static auto& reported = *new std::set<PangoGlyph>();  // under FcLock
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    const PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
    if (run == nullptr) continue;
    for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
      const PangoGlyph glyph = run->glyphs->glyphs[i].glyph;
      if ((glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0 || glyph == PANGO_GLYPH_INVALID_INPUT) continue;
      const PangoGlyph character = glyph & ~PANGO_GLYPH_UNKNOWN_FLAG;
      // Line breaks and other control characters are layout, not text to be read.
      if (character < 0x20 || (character >= 0x7F && character < 0xA0)) continue;
      if (!reported.insert(character).second) continue;
      wchar_t code[16];
      std::swprintf(code, 16, L"U+%04X", static_cast<unsigned>(character));
      PlatformLogSink::Write(L"No installed font draws " + std::wstring(code) + L" of the text \"" +
                             std::wstring(text) + L"\": it shows as a box");
    }
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
}

// What Windows reads from a font file to make its text metrics.
struct FaceTables {
  double unitsPerEm = 2048;
  double winAscent = 0;
  double winDescent = 0;
  double hheaAscender = 0;
  double hheaDescender = 0;
  double lineGap = 0;
  double avgCharWidth = 0;
  double bboxWidth = 0;
};

FaceTables ReadFaceTables(FT_Face face) {
  FaceTables t;
  t.unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  t.hheaAscender = face->ascender;
  t.hheaDescender = face->descender;
  t.lineGap = face->height - (face->ascender - face->descender);
  t.bboxWidth = static_cast<double>(face->bbox.xMax - face->bbox.xMin);
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    t.winAscent = os2->usWinAscent;
    t.winDescent = os2->usWinDescent;
    t.avgCharWidth = os2->xAvgCharWidth;
  } else {
    t.winAscent = face->ascender;
    t.winDescent = -face->descender;
    t.avgCharWidth = t.unitsPerEm / 2;
  }
  if (t.winAscent + t.winDescent <= 0) {
    t.winAscent = t.unitsPerEm * 0.9;
    t.winDescent = t.unitsPerEm * 0.2;
  }
  return t;
}

cairo_font_options_t* TextOptions() {
  static cairo_font_options_t* options = [] {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
    return o;
  }();
  return options;
}

// The tables of the file fontconfig picks for the family, weight and slant (the font Pango
// draws with first).
FaceTables MatchFaceTablesLocked(const std::string& family, int weight, bool italic) {
  FaceTables tables;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return tables;
  FcChar8* file = nullptr;
  int index = 0;
  FcPatternGetString(match, FC_FILE, 0, &file);
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  if (file != nullptr) {
    static FT_Library library = [] {
      FT_Library lib = nullptr;
      FT_Init_FreeType(&lib);
      return lib;
    }();
    FT_Face ft = nullptr;
    if (library != nullptr && FT_New_Face(library, reinterpret_cast<const char*>(file), index, &ft) == 0) {
      tables = ReadFaceTables(ft);
      FT_Done_Face(ft);
    }
  }
  FcPatternDestroy(match);
  return tables;
}

// One Pango context for all text, used under FcLock: Pango's font maps are not meant for
// several threads at once.
PangoContext* PangoContextLocked() {
  static PangoContext* context = [] {
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* c = pango_font_map_create_context(map);
    g_object_unref(map);
    pango_cairo_context_set_font_options(c, TextOptions());
    pango_cairo_context_set_resolution(c, 96);
    pango_context_set_round_glyph_positions(c, TRUE);
    return c;
  }();
  return context;
}

// GDI neither kerns nor joins letters: widths of texts add up.
PangoAttrList* GdiTextAttributes() {
  static PangoAttrList* attrs = [] {
    PangoAttrList* list = pango_attr_list_new();
    pango_attr_list_insert(list, pango_attr_font_features_new("kern 0, liga 0, clig 0"));
    return list;
  }();
  return attrs;
}

}  // namespace

std::string ResolveFontFamily(std::wstring_view faceName) {
  std::lock_guard<std::recursive_mutex> guard(FcLock());
  return ResolveLocked(faceName);
}

struct FontInstance::Impl {
  PangoFontDescription* description = nullptr;
  double xScale = 1;     // lfWidth against the face's own average width
  int tabStop = 0;       // eight average character widths, in pixels
  struct Line {
    PangoLayout* layout = nullptr;
    int width = 0;
  };
  // Looked up by a view of the text, so that a line found again costs no copy of it.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::wstring_view text) const { return std::hash<std::wstring_view>()(text); }
  };
  using LineMap = std::unordered_map<std::wstring, Line, TextHash, std::equal_to<>>;
  // By text, with tabs taking no room and with tabs expanded; guarded by FcLock.
  LineMap lines;
  LineMap expandedLines;

  ~Impl() {
    ClearLines();
    if (description != nullptr) pango_font_description_free(description);
  }
  void ClearLines() {
    for (LineMap* map : {&lines, &expandedLines}) {
      for (auto& entry : *map) g_object_unref(entry.second.layout);
      map->clear();
    }
  }

  const Line& LineLocked(std::wstring_view text, bool expandTabs, bool* measured) {
    LineMap& map = expandTabs ? expandedLines : lines;
    auto it = map.find(text);
    if (it != map.end()) {
      *measured = false;
      return it->second;
    }
    *measured = true;
    if (lines.size() + expandedLines.size() >= kLineCacheLimit) ClearLines();
    std::wstring shown(text);
    if (!expandTabs) shown.erase(std::remove(shown.begin(), shown.end(), L'\t'), shown.end());
    const std::string utf8 = WideToUtf8(shown);
    PangoLayout* layout = pango_layout_new(PangoContextLocked());
    pango_layout_set_font_description(layout, description);
    pango_layout_set_attributes(layout, GdiTextAttributes());
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    if (expandTabs && tabStop > 0) {
      // Stops in the layout's own (unscaled) units, every tabStop pixels once drawn.
      PangoTabArray* tabs = pango_tab_array_new(64, FALSE);
      for (int i = 0; i < 64; ++i) {
        pango_tab_array_set_tab(tabs, i, PANGO_TAB_LEFT,
                                static_cast<int>(std::lround((i + 1) * tabStop / xScale * PANGO_SCALE)));
      }
      pango_layout_set_tabs(layout, tabs);
      pango_tab_array_free(tabs);
    }
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    ReportMissingGlyphs(layout, shown);
    PangoRectangle logical;
    pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &logical);
    Line line{layout, static_cast<int>(std::lround(logical.width * xScale / PANGO_SCALE))};
    return map.emplace(std::wstring(text), line).first->second;
  }
};

FontInstance::FontInstance(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

FontInstance::~FontInstance() {
  std::lock_guard<std::recursive_mutex> guard(FcLock());
  impl_.reset();
}

int FontInstance::TextWidth(std::wstring_view text, bool expandTabs) const {
  if (text.empty()) return 0;
  std::lock_guard<std::recursive_mutex> guard(FcLock());
  bool measured = false;
  const int width = impl_->LineLocked(text, expandTabs, &measured).width;
  (measured ? gWidthMisses : gWidthHits).fetch_add(1, std::memory_order_relaxed);
  return width;
}

int FontInstance::MissingGlyphCount(std::wstring_view text) const {
  if (text.empty()) return 0;
  std::lock_guard<std::recursive_mutex> guard(FcLock());
  bool measured = false;
  return pango_layout_get_unknown_glyphs_count(impl_->LineLocked(text, false, &measured).layout);
}

void FontInstance::Draw(void* cairoContext, std::wstring_view text, bool expandTabs) const {
  if (text.empty()) return;
  auto* cr = static_cast<cairo_t*>(cairoContext);
  std::lock_guard<std::recursive_mutex> guard(FcLock());
  bool measured = false;
  const Impl::Line& line = impl_->LineLocked(text, expandTabs, &measured);
  cairo_save(cr);
  cairo_move_to(cr, 0, metrics_.tmAscent);
  if (impl_->xScale != 1) cairo_scale(cr, impl_->xScale, 1);
  pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(line.layout, 0));
  cairo_restore(cr);
}

std::shared_ptr<const FontInstance> FontForLogFont(const LOGFONTW& lf) {
  // Never destroyed: its fonts may be in use while the process ends.
  static auto& cache = *new std::map<FontKey, std::shared_ptr<const FontInstance>>();
  const std::wstring_view faceName(lf.lfFaceName, static_cast<std::size_t>(std::find(lf.lfFaceName,
                                                                                     lf.lfFaceName + LF_FACESIZE, L'\0') -
                                                                           lf.lfFaceName));
  const LONG weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(lf.lfWeight, 1000);
  const bool italic = lf.lfItalic != 0;
  FontKey key{{}, lf.lfHeight, std::max<LONG>(lf.lfWidth, 0), weight, italic};
  std::copy(faceName.begin(), faceName.end(), key.face.begin());

  std::lock_guard<std::recursive_mutex> guard(FcLock());
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;

  const std::string family = ResolveLocked(faceName);
  const FaceTables t = MatchFaceTablesLocked(family, weight, italic);
  const double cellUnits = t.winAscent + t.winDescent;
  double em;
  if (lf.lfHeight < 0) {
    em = -static_cast<double>(lf.lfHeight);
  } else {
    const double cell = lf.lfHeight == 0 ? 16.0 : static_cast<double>(lf.lfHeight);
    em = cell * t.unitsPerEm / cellUnits;
  }
  const double scale = em / t.unitsPerEm;
  const LONG naturalAverage = std::max<LONG>(1, static_cast<LONG>(std::lround(t.avgCharWidth * scale)));

  auto impl = std::make_unique<FontInstance::Impl>();
  impl->description = pango_font_description_new();
  const std::string families = family + "," + kLastFallbackFamily;
  pango_font_description_set_family(impl->description, families.c_str());
  pango_font_description_set_weight(impl->description, static_cast<PangoWeight>(weight));
  pango_font_description_set_style(impl->description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_absolute_size(impl->description, em * PANGO_SCALE);
  // A record's average width stretches or narrows the glyphs, as GDI does.
  if (key.width > 0) impl->xScale = static_cast<double>(key.width) / naturalAverage;
  const LONG average = key.width > 0 ? key.width : naturalAverage;
  impl->tabStop = 8 * average;

  auto instance = std::make_shared<FontInstance>(std::move(impl));
  FontInstance& f = *instance;
  f.family_ = family;
  f.em_ = em;
  TEXTMETRICW& m = f.metrics_;
  m.tmAscent = static_cast<LONG>(std::lround(t.winAscent * scale));
  m.tmDescent = static_cast<LONG>(std::lround(t.winDescent * scale));
  m.tmHeight = m.tmAscent + m.tmDescent;
  m.tmInternalLeading = std::max<LONG>(0, m.tmHeight - static_cast<LONG>(std::lround(em)));
  const double hheaLine = t.hheaAscender - t.hheaDescender + t.lineGap;
  m.tmExternalLeading = static_cast<LONG>(std::lround(std::max(0.0, (hheaLine - cellUnits) * scale)));
  m.tmAveCharWidth = average;
  m.tmMaxCharWidth = static_cast<LONG>(std::lround(t.bboxWidth * scale * f.impl_->xScale));
  m.tmWeight = weight;
  m.tmItalic = italic ? 1 : 0;
  m.tmUnderlined = lf.lfUnderline;
  m.tmStruckOut = lf.lfStrikeOut;
  m.tmPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  m.tmCharSet = lf.lfCharSet;

  if (cache.size() >= kFontCacheLimit) cache.clear();
  cache.emplace(std::move(key), instance);
  return instance;
}

TextWidthCacheStats GetTextWidthCacheStats() {
  return TextWidthCacheStats{gWidthHits.load(), gWidthMisses.load()};
}

}  // namespace pm
