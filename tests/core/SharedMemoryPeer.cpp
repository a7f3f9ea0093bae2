// The other process of the shared-memory tests. Usage: shm_peer <command> <name> [args]
//   hold-lock <name> <ready-file>           takes the block's mutex, says so, waits to be killed
//   own <name> <capacity> <payload> <ready>  creates the block, writes the payload, waits
//   read <name> <out-file>                  opens read-write, reads up to 100 bytes into the file
//   write <name> <payload>                  opens read-write and writes the payload
// Exit codes: 0 done, 10 open failed, 11 read or write failed, 12 lock or create failed, 2 usage.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/ipc/SharedMemoryBlock.h"

namespace {

void SayReady(const std::string& file) { std::ofstream(file) << "ready"; }

[[noreturn]] void WaitForKill() {
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 2) return 2;
  const std::string& command = args[0];
  SharedMemoryBlock block(args[1]);
  if (command == "hold-lock" && args.size() == 3) {
    if (!block.Lock()) return 12;
    SayReady(args[2]);
    WaitForKill();
  }
  if (command == "own" && args.size() == 5) {
    if (!block.Create(static_cast<DWORD>(std::strtoul(args[2].c_str(), nullptr, 10)))) return 12;
    if (!block.Write(args[3].data(), static_cast<DWORD>(args[3].size()))) return 11;
    SayReady(args[4]);
    WaitForKill();
  }
  if (command == "read" && args.size() == 3) {
    if (!block.Open(SharedMemoryBlock::kReadWrite, false)) return 10;
    char buffer[100];
    DWORD n = sizeof buffer;
    if (!block.Read(buffer, n)) return 11;
    std::ofstream(args[2], std::ios::binary).write(buffer, n);
    return 0;
  }
  if (command == "write" && args.size() == 3) {
    if (!block.Open(SharedMemoryBlock::kReadWrite, false)) return 10;
    return block.Write(args[2].data(), static_cast<DWORD>(args[2].size())) ? 0 : 11;
  }
  return 2;
}
