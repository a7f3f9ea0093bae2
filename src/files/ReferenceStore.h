#pragma once
// The project's "references" file held open with its index: a u64 offset of the index
// at 0, the reference blocks one after another, then the index to the end of the file,
// 12 bytes per entry (u32 item id, u64 block offset) in ascending id order.

#include <cstdint>
#include <map>

#include "core/io/StreamFileBuffered.h"

class ReferenceStore {
 public:
  // Reads the index of an existing file. False when the file cannot be opened or its
  // index offset read, and (with an empty map) when an entry is cut short. An index
  // offset at or past the end is an empty index.
  bool Open(const wchar_t* path);
  // Closes the file; the map stays until the next Open or Create.
  void Close();

  // Seeks to the item's block and hands out the stream; null when the item has no
  // block, the file is closed or the block's offset lies outside the file.
  m7100::Stream* SeekBlock(std::uint32_t id);

  // Writing: Create, then per item BeginBlock and a block writer, then WriteIndex.
  bool Create(const wchar_t* path);
  // Null when the file is not open or the id already has a block.
  m7100::Stream* BeginBlock(std::uint32_t id);
  // Writes the index, its offset at 0, and closes the file.
  bool WriteIndex();

  const std::map<std::uint32_t, std::uint64_t>& Index() const { return index_; }
  m7100::StreamFileBuffered& File() { return file_; }

 private:
  m7100::StreamFileBuffered file_;
  std::map<std::uint32_t, std::uint64_t> index_;
};
