#pragma once
// The one packet queue of the on-line link. Producers push blocks; the queue packs them
// into packets of bounded size, in memory or as files "file.packet.<n>" of its folder;
// the TCP link pops one packet at a time and releases it when the client acknowledges it.
// Packet files survive a restart and are sent first, renumbered from 0, oldest first.
//
// One packet is in transit at a time, and both TCP ports share it. So that an
// acknowledgement on one port cannot free what the other port took (and may never have
// delivered), pop hands out a token with the bytes, and only the current token releases.
// Reads of the packet in transit are serialised: two ports never rewind one file at once.
// A packet that cannot be read three times running is dropped and counted as lost.
//
// Producers take turns, so blocks keep their order and one block at a time is written into
// the packet being filled; the queue's state is not locked while a block is written or a
// released packet's file is deleted, so the link, SIZE and the statistics never wait for
// the disk. The packet being filled goes in transit only between two blocks.
//
// Every block is a u32 length word (block length - 4) and its bytes; a packet file whose
// last block runs beyond the file's end (a kill during a push) is cut back to its last
// whole block when it is adopted, so a torn block is never sent.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/log/WorkerThread.h"
#include "online/OnlineQueueCfg.h"
#include "online/OnlineQueuePacketPool.h"

class OnlineQueue {
 public:
  static constexpr int kMaxReadFailures = 3;

  // Builds the pools and adopts the packet files of the folder.
  OnlineQueue(const OnlineQueueCfg& cfg, bool dataLogger, const std::wstring& folder);
  ~OnlineQueue();
  OnlineQueue(const OnlineQueue&) = delete;
  OnlineQueue& operator=(const OnlineQueue&) = delete;

  void push(const std::vector<std::uint8_t>& block);
  // The packet in transit (a new one when none is): its token, or 0 with `out` empty when
  // there is none or its read failed. `queueEmpty`: no packet is being filled. `lost`
  // reports and clears the lost flag.
  std::uint64_t pop(std::vector<std::uint8_t>& out, bool& queueEmpty, bool& lost);
  // The acknowledgement: frees the packet in transit when `token` is its token.
  bool releasePacket(std::uint64_t token);
  bool isInTransit(std::uint64_t token) const;
  // Bytes of the ready packets and of the packet being filled (not of the one in transit).
  std::uint64_t totalSize() const;

  const std::wstring& folder() const { return folder_; }

 private:
  void adoptFiles();
  OnlineQueuePacket* newPacket(std::size_t n);
  // A new packet to fill (null when none can be had) made the current one.
  OnlineQueuePacket* openCurrent(std::size_t n);
  // Empties the packet and returns it to its pool.
  void giveBack(OnlineQueuePacket* packet);
  void returnToPool(OnlineQueuePacket* packet);
  void countLost(std::size_t n);
  void logStatistics();
  void trafficLoop();

  const bool dataLogger_;
  const std::uint32_t limit_;
  const std::wstring folder_;
  mutable std::mutex lock_;
  std::mutex readLock_;  // taken before pushLock_ and lock_
  std::mutex pushLock_;  // taken before lock_
  OnlineQueuePacketPool<OnlineQueuePacketMem> memPool_;
  std::unique_ptr<OnlineQueuePacketPool<OnlineQueuePacketFile>> filePool_;
  std::deque<OnlineQueuePacket*> ready_;
  OnlineQueuePacket* current_ = nullptr;
  std::uint32_t currentSize_ = 0;  // the current packet's blocks written whole
  OnlineQueuePacket* inTransit_ = nullptr;
  std::uint64_t transitToken_ = 0;
  int readFailures_ = 0;
  bool lost_ = false;
  std::uint32_t lostBytes_ = 0;
  std::uint32_t lostThreshold_ = 0;
  std::uint32_t bytesIn_ = 0;
  std::uint32_t bytesOut_ = 0;
  DWORD trafficIntervalMs_;
  WorkerThread traffic_;
};

// The program's queue, null while on-line mode is off; set by the on-line interface.
OnlineQueue* GetOnlineQueue();
void SetOnlineQueue(OnlineQueue* queue);
