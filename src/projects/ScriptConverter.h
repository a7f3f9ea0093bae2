#pragma once
// Converts a route project of an older version (a "script" of 1024-byte item records and
// old-format data files) into the current format. The new project is built beside the
// old one under a "_tmp" name, marked with "error.kt9" until it is complete, and only
// then swapped in; the old project stays as a "_back" folder. During the swap the old
// project is set aside under its name + ".old", which the repair listing of the folder
// puts back under the name when a kill left the name empty (or unfinished), and gives its
// "_back" name when a kill left the converted one whole there. Sub-folders of the project
// folder (one level) are converted the same way; "data" is converted with the items
// that own its files.
//
// Items and data files that fail to convert are logged by item id and left out (or keep
// the records converted so far); the run still succeeds. A project that cannot be
// converted at all, or swapped in, is left as it was.

#include <cstdint>
#include <string>

#include "projects/LongProcess.h"

class ProjectItem;

namespace m7100 {

class Stream;

class ScriptConverter : public LongProcess {
 public:
  ScriptConverter(const std::wstring& folder, const std::wstring& name, ILongProcessListener* listener);

  // 0 when converted and on a cancel (the temporary folder deleted, the old project as it
  // was); 14 when the temporary folder or its marker cannot be made; 22 when the
  // top-level "script" cannot be read or is older than version 3, or when the converted
  // route does not open (its items name an id twice or form no tree; before any swap,
  // the temporary folder deleted), when the marker cannot be removed, or when the
  // folders cannot be swapped (the old project back under its name).
  int Run() override;

  // One folder's "script" and data files into the target folder. False when any item
  // failed or nothing could be converted.
  bool ConvertFolder(const std::wstring& source, const std::wstring& target);
  // The data file of one measurement item (the old item's id names the old file, the
  // converted item's the new one and every record of it); an item without a file is
  // converted without data (true). False when the new file cannot be made or a record
  // failed.
  bool ConvertItemData(std::uint32_t oldItemId, const ProjectItem& item, const std::wstring& oldDataFolder,
                       const std::wstring& newDataFolder);
  // Record by record through the item's data buffer and the old-format payload holder.
  bool ConvertRecords(Stream& oldFile, Stream& newFile, const ProjectItem& item);
  // Speed items: one converted double per record.
  bool ConvertRecordFile(Stream& oldFile, Stream& newFile, const ProjectItem& item);

 private:
  enum class FolderResult { Converted, ItemsFailed, ScriptUnreadable };
  FolderResult ConvertFolderItems(const std::wstring& source, const std::wstring& target);
  bool IsCancelled() const;
  void Advance(std::uint64_t amount);
  // Deletes the temporary folder and returns the code.
  int Abandon(const std::wstring& temporary, int code);

  std::wstring folder_;
  std::wstring name_;
  std::uint32_t itemProgress_ = 1024;
};

}  // namespace m7100
