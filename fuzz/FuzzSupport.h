#pragma once
// What the fuzz targets and their seed generator share: quiet logs, a scratch folder of
// the process for readers that take a path, and the measurement item a data file
// belongs to, picked by the leading bytes of an input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "datamodel/measdef/MeasDef.h"
#include "files/ProjectItem.h"

namespace fuzz {

// The platform's log lines go nowhere (call once, from LLVMFuzzerInitialize).
void Quiet();

// A folder of this process under /dev/shm (or the temporary folder), removed at exit.
const std::wstring& ScratchFolder();
// Writes the bytes to ScratchFolder()/name, replacing the file; its path.
std::wstring WriteScratchFile(const std::wstring& name, std::string_view bytes);
std::string ReadWholeFile(const std::wstring& path);

// The item id the data-file targets use ("Data_00007.bin").
inline constexpr std::uint32_t kItemId = 7;
// Bytes at the front of a data-file input that choose the item: measurement type, inner
// type (for the density and minimum/maximum wrappers) and options (bit 0: the FRF
// estimator that makes a PAS buffer; bits 1..3: a small value count).
inline constexpr std::size_t kItemSelectorBytes = 3;
// The measurement item of the selector; false when the type is refused.
bool MakeMeasurementItem(const std::uint8_t* selector, ProjectItem& item);

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
