#pragma once
// Fonts of LOGFONT records: the face name matched through fontconfig to an installed font
// (metric-compatible stand-ins for the faces the program names), Windows text metrics
// from the font's own tables at 96 dpi, and lines of text laid out by Pango (HarfBuzz
// shaping; a character the matched font lacks comes from the next font fontconfig finds for
// it, DejaVu Sans last). Laid-out lines and their widths are kept per font, so that a text
// measured or drawn once is not shaped again. Like GDI, no kerning and no ligatures.

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Dc.h"
#include "platform/ui/GdiObjects.h"

namespace pm {

// The installed family that stands for a face name: "Arial" -> "Liberation Sans",
// "Calibri" -> "Carlito", "Roboto Condensed" -> itself, other installed families as they
// are; anything else -> "DejaVu Sans Condensed" with one log line per face name.
std::string ResolveFontFamily(std::wstring_view faceName);

class FontInstance;
// The font of a record (never null: a missing face falls back). Instances are shared.
std::shared_ptr<const FontInstance> FontForLogFont(const LOGFONTW& logFont);

class FontInstance {
 public:
  ~FontInstance();
  FontInstance(const FontInstance&) = delete;
  FontInstance& operator=(const FontInstance&) = delete;

  const TEXTMETRICW& Metrics() const { return metrics_; }
  const std::string& Family() const { return family_; }
  double EmPixels() const { return em_; }
  // Width in pixels of one line of text (no line breaks interpreted); cached. With expandTabs a
  // tab moves to the next multiple of eight average character widths; without, tabs take no room.
  int TextWidth(std::wstring_view text, bool expandTabs = false) const;
  // How many characters of one line no installed font draws (each would show as a box).
  int MissingGlyphCount(std::wstring_view text) const;
  // Draws one line of text on a cairo_t* in its source colour, the cell's top-left corner at
  // the user-space origin.
  void Draw(void* cairoContext, std::wstring_view text, bool expandTabs = false) const;

  struct Impl;
  explicit FontInstance(std::unique_ptr<Impl> impl);

 private:
  friend std::shared_ptr<const FontInstance> FontForLogFont(const LOGFONTW& logFont);
  std::unique_ptr<Impl> impl_;
  TEXTMETRICW metrics_;
  std::string family_;
  double em_ = 0;
};

// Font records that differ in these fields are different fonts (the cache key of FontForLogFont).
struct FontKey {
  std::array<wchar_t, LF_FACESIZE> face{};  // up to the record's terminating zero, zeros after
  LONG height = 0;
  LONG width = 0;
  LONG weight = 0;
  bool italic = false;
  auto operator<=>(const FontKey&) const = default;
};


// How many text widths were answered from the cache, and how many were measured.
struct TextWidthCacheStats {
  unsigned long long hits = 0;
  unsigned long long misses = 0;
};
TextWidthCacheStats GetTextWidthCacheStats();

}  // namespace pm
