#pragma once
// What a measurement left: a buffer's live record as its data file would hold it, and the data files of a folder,
// for comparing two measurements byte for byte.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "buffers/DataBuffer.h"
#include "common/TempDir.h"
#include "core/io/StreamMem.h"

namespace pm::test {

// The live record of a buffer as its data file would hold it: header, payload, extra data, and its flags.
inline std::string Snapshot(m7100::DataBuffer& buffer) {
  buffer.Lock();
  const MeasHeader header = buffer.GetHeader();
  const std::uint64_t payload = buffer.GetDataSize(header.valueCount);
  std::string bytes(4096 + payload + buffer.GetExtraDataSize(), '\0');
  m7100::StreamMem stream;
  stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  header.Write(stream);
  buffer.WriteData(stream);
  buffer.WriteExtraData(stream);
  bytes.resize(static_cast<std::size_t>(stream.Tell()));
  bytes += buffer.HasData() ? 'D' : '-';
  bytes += buffer.IsNewData() ? 'N' : '-';
  bytes += buffer.IsFinal() ? 'F' : '-';
  buffer.Unlock();
  return bytes;
}

// The files under folder by their relative paths, with their bytes.
inline std::map<std::string, std::string> FilesIn(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  if (!std::filesystem::exists(folder)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[std::filesystem::relative(entry.path(), folder).string()] = pm::test::ReadFileBytes(entry.path().string());
    }
  }
  return files;
}

}  // namespace pm::test
