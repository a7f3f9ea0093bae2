// The on-line link's server side: the 32-byte request frames a client sends, answered
// as the server answers them, from a queue that adopted a packet file left by an earlier
// run. The input is the frames, then the packet file. Every answer carries the signature
// and a right checksum; a packet handed out is the one the answer announces (its size
// and CRC-32), and no more than the file held.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "online/OnlineFrame.h"
#include "online/OnlineQueue.h"
#include "online/OnlineQueueCfg.h"
#include "online/OnlineServer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace OnlineFrame;
  const std::string_view input = fuzz::AsText(data, size);
  const std::size_t split = input.find(fuzz::kFileSeparator);
  const std::string_view frames = input.substr(0, split);
  const std::string_view file =
      split == std::string_view::npos ? std::string_view() : input.substr(split + fuzz::kFileSeparator.size());
  const std::wstring folder = fuzz::WriteScratchFolder(L"online", file, {L"file.packet.0"});
  OnlineQueueCfg cfg;
  cfg.setDefaults();
  OnlineQueue queue(cfg, true, folder);
  SetOnlineQueue(&queue);
  OnlinePortState state;
  std::size_t handedOut = 0;
  for (std::size_t at = 0; at + kSize <= frames.size() && at < 64 * kSize; at += kSize) {
    Bytes request{};
    for (std::size_t i = 0; i < kSize; ++i) request[i] = static_cast<std::uint8_t>(frames[at + i]);
    const std::vector<std::uint8_t>* packet = nullptr;
    const Bytes reply = OnlineServerFn::answer(request, state, "fuzz", &packet);
    if (!hasSignature(reply) || !checksumOk(reply)) std::abort();
    if (packet != nullptr) {
      if (readU32(reply, kValueA) != packet->size() || readU32(reply, kValueB) != crc32(packet->data(), packet->size()))
        std::abort();
      handedOut = std::max(handedOut, packet->size());
    }
  }
  SetOnlineQueue(nullptr);
  if (handedOut > file.size()) std::abort();
  return 0;
}
