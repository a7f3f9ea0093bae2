#include "platform/ui/FontMatch.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <unordered_map>

#include "platform/base/PlatformLogSink.h"
#include "platform/base/TextCodec.h"

namespace pm {
namespace {

constexpr const char* kFallbackFamily = "DejaVu Sans Condensed";
constexpr std::size_t kWidthCacheLimit = 4096;
constexpr std::size_t kFontCacheLimit = 512;

std::atomic<unsigned long long> gWidthHits{0};
std::atomic<unsigned long long> gWidthMisses{0};

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Fontconfig is initialised once and used under one lock: its configuration is not
// meant to be changed and read at the same time.
std::mutex& FcLock() {
  static std::mutex lock;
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

// A matched face: the cairo face and the tables of its file.
struct MatchedFace {
  cairo_font_face_t* face = nullptr;
  FaceTables tables;
};

MatchedFace MatchFaceLocked(const std::string& family, int weight, bool italic) {
  MatchedFace out;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  if (family == kFallbackFamily) FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_CONDENSED);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) {
    out.face = cairo_toy_font_face_create("sans", italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                          weight >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    return out;
  }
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
      out.tables = ReadFaceTables(ft);
      FT_Done_Face(ft);
    }
  }
  out.face = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);
  return out;
}

}  // namespace

std::string ResolveFontFamily(std::wstring_view faceName) {
  std::lock_guard<std::mutex> guard(FcLock());
  return ResolveLocked(faceName);
}

struct FontInstance::Impl {
  cairo_font_face_t* face = nullptr;
  cairo_scaled_font_t* scaled = nullptr;
  double em = 0;
  mutable std::mutex widthLock;
  mutable std::unordered_map<std::wstring, int> widths;

  ~Impl() {
    if (scaled != nullptr) cairo_scaled_font_destroy(scaled);
    if (face != nullptr) cairo_font_face_destroy(face);
  }
};

FontInstance::FontInstance(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FontInstance::~FontInstance() = default;

int FontInstance::TextWidth(std::wstring_view text) const {
  if (text.empty()) return 0;
  {
    std::lock_guard<std::mutex> guard(impl_->widthLock);
    auto it = impl_->widths.find(std::wstring(text));
    if (it != impl_->widths.end()) {
      gWidthHits.fetch_add(1, std::memory_order_relaxed);
      return it->second;
    }
  }
  gWidthMisses.fetch_add(1, std::memory_order_relaxed);
  const std::string utf8 = WideToUtf8(text);
  cairo_text_extents_t extents;
  cairo_scaled_font_text_extents(impl_->scaled, utf8.c_str(), &extents);
  const int width = static_cast<int>(std::lround(extents.x_advance));
  std::lock_guard<std::mutex> guard(impl_->widthLock);
  if (impl_->widths.size() >= kWidthCacheLimit) impl_->widths.clear();
  impl_->widths.emplace(std::wstring(text), width);
  return width;
}

void FontInstance::ApplyTo(void* cairoContext) const {
  auto* cr = static_cast<cairo_t*>(cairoContext);
  cairo_set_font_face(cr, impl_->face);
  cairo_set_font_size(cr, impl_->em);
  cairo_set_font_options(cr, TextOptions());
}

std::shared_ptr<const FontInstance> FontForLogFont(const LOGFONTW& lf) {
  using Key = std::tuple<std::wstring, LONG, LONG, bool>;
  static std::map<Key, std::shared_ptr<const FontInstance>> cache;
  std::wstring faceName(lf.lfFaceName, std::find(lf.lfFaceName, lf.lfFaceName + LF_FACESIZE, L'\0'));
  const LONG weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(lf.lfWeight, 1000);
  const bool italic = lf.lfItalic != 0;
  Key key{faceName, lf.lfHeight, weight, italic};

  std::lock_guard<std::mutex> guard(FcLock());
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;

  const std::string family = ResolveLocked(faceName);
  MatchedFace matched = MatchFaceLocked(family, weight, italic);
  const FaceTables& t = matched.tables;
  const double cellUnits = t.winAscent + t.winDescent;
  double em;
  if (lf.lfHeight < 0) {
    em = -static_cast<double>(lf.lfHeight);
  } else {
    const double cell = lf.lfHeight == 0 ? 16.0 : static_cast<double>(lf.lfHeight);
    em = cell * t.unitsPerEm / cellUnits;
  }
  const double scale = em / t.unitsPerEm;

  auto impl = std::make_unique<FontInstance::Impl>();
  impl->face = matched.face;
  impl->em = em;
  cairo_matrix_t fontMatrix;
  cairo_matrix_t identity;
  cairo_matrix_init_scale(&fontMatrix, em, em);
  cairo_matrix_init_identity(&identity);
  impl->scaled = cairo_scaled_font_create(matched.face, &fontMatrix, &identity, TextOptions());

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
  m.tmAveCharWidth = static_cast<LONG>(std::lround(t.avgCharWidth * scale));
  m.tmMaxCharWidth = static_cast<LONG>(std::lround(t.bboxWidth * scale));
  m.tmWeight = weight;
  m.tmItalic = italic ? 1 : 0;
  m.tmUnderlined = lf.lfUnderline;
  m.tmStruckOut = lf.lfStrikeOut;
  m.tmPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  m.tmCharSet = lf.lfCharSet;

  if (cache.size() >= kFontCacheLimit) cache.clear();
  cache.emplace(key, instance);
  return instance;
}

TextWidthCacheStats GetTextWidthCacheStats() {
  return TextWidthCacheStats{gWidthHits.load(), gWidthMisses.load()};
}

}  // namespace pm
