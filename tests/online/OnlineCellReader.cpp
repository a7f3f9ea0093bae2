// The monitoring program's side of a cell, as a separate process: maps the four blocks
// read-only, takes the cell mutex and copies them out. Writes to the output file, per
// block STATUS, HEAD, PARAM, DATA: in-use (u32), data length (u32), then the bytes.
// Exit code 0 when all were read, 2 for bad arguments, 3 when a block or the mutex failed.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/ipc/NamedMutex.h"
#include "core/ipc/SharedMemoryBlock.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string prefix = std::string("M5200_") + argv[1];
  NamedMutex mutex;
  if (!mutex.Create(prefix)) return 3;
  std::vector<std::uint32_t> words;
  std::vector<BYTE> out;
  auto put = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
  };
  if (!mutex.Lock()) return 3;
  for (const char* kind : {"STATUS", "HEAD", "PARAM", "DATA"}) {
    SharedMemoryBlock block(prefix + "_" + kind);
    if (!block.Open(SharedMemoryBlock::kRead, false)) return 3;
    std::vector<BYTE> bytes(block.GetCapacity());
    DWORD n = static_cast<DWORD>(bytes.size());
    if (!block.Read(bytes.data(), n)) return 3;
    put(block.IsInUse());
    put(n);
    out.insert(out.end(), bytes.begin(), bytes.begin() + n);
  }
  mutex.Unlock();
  std::FILE* f = std::fopen(argv[2], "wb");
  if (!f) return 3;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok ? 0 : 3;
}
