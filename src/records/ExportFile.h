#pragma once
// One file of an export, written under its name + ".tmp" in the target folder and put in
// place only when whole: synced, renamed over the target, the folder synced. Until then
// an old file of the name stays as it was; an export that fails or is cancelled discards
// the ".tmp" (the destructor does it for one never finished), so nothing half written
// ever carries the target's name.

#include <string>

#include "core/io/StreamFile.h"
#include "core/log/Ret.h"

class ExportFile {
 public:
  explicit ExportFile(const std::wstring& target);
  // Writes through the caller's stream (a line writer built on a file stream); the
  // stream must outlive this object.
  ExportFile(const std::wstring& target, m7100::StreamFile& stream);
  ~ExportFile();
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  // Creates (or empties) the ".tmp"; false, logged, when it cannot be made.
  bool Create();
  m7100::StreamFile& Stream() { return stream_; }
  bool IsPending() const { return pending_; }
  // Syncs and closes the ".tmp" and renames it over the target: 0, or 24 (logged, the
  // ".tmp" removed, an old target untouched).
  m7100::Ret Finish();
  // Closes and deletes the ".tmp".
  void Discard();

  const std::wstring& GetTarget() const { return target_; }
  const std::wstring& GetTemporary() const { return tmp_; }

 private:
  std::wstring target_;
  std::wstring tmp_;
  m7100::StreamFile own_;
  m7100::StreamFile& stream_;
  bool pending_ = false;
};
