#pragma once
// The on-line measurement script "script.m52": which measuring points exist, how their
// channels are set up and which measurements run. The analyser writes it from a
// measuring place and its measurements; the on-line part reads it at start.
//
// File: u32 version 1; the header chunk (counts, a third word, four option bytes, a
// 32-byte label, the settings record, the lists of relay entries, current-loop entries,
// script points, a flag, the name, a second flag and the value ranges); one chunk per
// point; one chunk per item entry. Fields beyond a short chunk keep their defaults.

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/records/ValueRange.h"
#include "files/ItemExtension.h"
#include "files/MeasPlaceSetup.h"
#include "files/ProjectItem.h"
#include "projects/OrnatChannelEntry.h"
#include "projects/OrnatScriptHead.h"
#include "projects/ScriptPoint.h"

namespace m7100 {
class Stream;
}

// A measuring point: its setup, nine channel masks (4 + 4 + 1, combined by OR when
// scripts merge) and a 32-byte field.
struct OrnatPoint {
  static constexpr int kMaskBytes = 9;
  static constexpr int kFieldBytes = 32;

  MeasPlaceSetup setup;
  std::uint8_t masks[kMaskBytes] = {};
  std::uint8_t field[kFieldBytes] = {};

  // The setup's chunk + 45.
  std::uint32_t ChunkSize() const { return setup.ChunkSize() + 45; }
  bool Write(m7100::Stream& stream);
  bool Read(m7100::Stream& stream);
  bool operator==(const OrnatPoint& other) const;
};

// A project item of the script, with a word that the file does not hold.
struct OrnatItemEntry {
  std::uint32_t word = 0;
  ProjectItem item;

  std::uint32_t ChunkSize() const { return item.NodeDataSize() + 4; }
  bool Write(m7100::Stream& stream);
  bool Read(m7100::Stream& stream);
  // The items only.
  bool operator==(const OrnatItemEntry& other) const { return item == other.item; }
};

class OrnatScript {
 public:
  static constexpr std::uint32_t kVersion = 1;
  static constexpr int kOptionBytes = 4;
  static constexpr int kLabelBytes = 32;

  OrnatScript();

  // Counts 0, points and item entries gone.
  void Clear();
  // Clear, then that many default points and item entries.
  void SetCounts(std::uint32_t pointCount, std::uint32_t itemCount);
  // An index beyond the list does nothing.
  void SetPoint(std::size_t index, const OrnatPoint& point);
  void SetPointSetup(std::size_t index, const MeasPlaceSetup& setup);
  void SetItem(std::size_t index, const ProjectItem& item);
  void SetFlag(std::uint8_t value) { flag = value; }
  std::uint8_t GetFlag() const { return flag; }

  // 0, or the code of the first failure (3 for a version other than 1); a failed load
  // leaves the default, empty script.
  int Load(const std::wstring& path);
  int LoadFromFolder(const std::wstring& folder);
  // The object is changed only when the whole script was read.
  int Read(m7100::Stream& stream);
  // Sets the counts from the lists first.
  int Write(m7100::Stream& stream);
  // Writes the script through the safe save and reads the new file back before it takes
  // the name: 19 when its bytes differ from those written, or when they do not read as a
  // script that writes the same bytes again (the new file is put in place all the same),
  // the write's code when the file could not be written (the old file stays).
  int SaveVerified(const std::wstring& path);
  // Appends the other's points beyond this one's count, ORs the masks of the common
  // points, appends its script points and value ranges and, when it has any, its item
  // entries. Returns the new item count (0 when the other has no items).
  std::uint32_t MergeFrom(const OrnatScript& other);

  bool operator==(const OrnatScript& other) const;
  bool operator!=(const OrnatScript& other) const { return !(*this == other); }

  std::uint32_t pointCount = 0;
  std::uint32_t itemCount = 0;
  std::uint32_t thirdWord = 0;
  std::uint8_t options[kOptionBytes] = {1, 0, 0, 0};
  std::uint8_t label[kLabelBytes] = {};
  OrnatScriptHead settings;
  std::vector<ExtensionEntry> extensions;
  std::vector<OrnatChannelEntry> channels;
  std::vector<ScriptPoint> scriptPoints;
  std::uint8_t flag = 0;
  std::wstring name;
  std::uint8_t secondFlag = 0;
  std::vector<ValueRange> valueRanges;
  std::vector<OrnatPoint> points;
  std::vector<OrnatItemEntry> items;

 private:
  // Whether the stored bytes read as a script that writes exactly the expected bytes.
  static bool ReadsBackTo(std::string& stored, const std::string& expected);
  std::uint32_t HeaderChunkSize() const;
  std::uint32_t FileSize() const;
  bool WriteHeader(m7100::Stream& stream);
  bool ReadHeader(m7100::Stream& stream);
};

inline constexpr wchar_t kOrnatScriptFileName[] = L"script.m52";
