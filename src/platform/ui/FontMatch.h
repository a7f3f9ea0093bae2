#pragma once
// Fonts of LOGFONT records: the face name matched through fontconfig to an installed font
// (metric-compatible stand-ins for the faces the program names), Windows text metrics
// from the font's own tables at 96 dpi, and widths of texts, kept per font so that a text
// measured once is not shaped again.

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
  // Width in pixels of one line of text (no line breaks interpreted); cached.
  int TextWidth(std::wstring_view text) const;
  // Sets this font (face, size, rendering options) on a cairo_t*.
  void ApplyTo(void* cairoContext) const;

  struct Impl;
  explicit FontInstance(std::unique_ptr<Impl> impl);

 private:
  friend std::shared_ptr<const FontInstance> FontForLogFont(const LOGFONTW& logFont);
  std::unique_ptr<Impl> impl_;
  TEXTMETRICW metrics_;
  std::string family_;
  double em_ = 0;
};


// How many text widths were answered from the cache, and how many were measured.
struct TextWidthCacheStats {
  unsigned long long hits = 0;
  unsigned long long misses = 0;
};
TextWidthCacheStats GetTextWidthCacheStats();

}  // namespace pm
