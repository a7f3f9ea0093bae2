#pragma once
// The list of measurement templates: the fifteen built-in ones and those the user adds,
// and its binary file ("meas_templates"): a header chunk without payload (the single
// length word 4), then one chunk per template holding the UTF-8 name (byte count and
// bytes) and the definition's own chunk. No count and no trailer: the file ends after the
// last template.

#include <string>
#include <vector>

#include "analysis/MeasTemplate.h"

namespace m7100 {
class Stream;
}

class MeasTemplateList {
 public:
  int GetCount() const { return static_cast<int>(templates_.size()); }
  // The caller keeps 0 <= index < GetCount().
  const MeasTemplate& GetAt(int index) const { return templates_[static_cast<std::size_t>(index)]; }
  MeasTemplate& GetAt(int index) { return templates_[static_cast<std::size_t>(index)]; }
  // A copy before index; at or past the end (or below 0 ... never: the caller keeps
  // index >= 0) it is appended.
  void InsertAt(const MeasTemplate& measTemplate, int index);
  // An index outside the list changes nothing (false).
  bool RemoveAt(int index);
  void Clear() { templates_.clear(); }

  // The built-in templates in their fixed order.
  static MeasTemplateList CreateDefaults();
  void ResetToDefaults() { *this = CreateDefaults(); }

  // Appends the templates of the stream. A stream that cannot be read to its end stops
  // at the first template that cannot be read: the templates read before stay, the stop
  // is written to the main log and the result is false.
  bool Load(m7100::Stream& stream);
  // The header chunk and every template; false at the first stream error.
  bool Save(m7100::Stream& stream) const;

  // The whole file through the one safe save, and back (the ".backup" is taken when the
  // file is missing or damaged; a damaged file keeps the templates read before the
  // damage when no backup loads). LoadFile replaces the contents.
  bool SaveFile(const std::wstring& path) const;
  // fromBackup (when given) tells whether the ".backup" was the one that loaded.
  bool LoadFile(const std::wstring& path, bool* fromBackup = nullptr);

  bool operator==(const MeasTemplateList& other) const;

 private:
  std::vector<MeasTemplate> templates_;
};
