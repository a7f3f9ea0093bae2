#pragma once
// All packets of one kind, made once when the queue is built and reused. A packet taken
// from the pool is named by the prefix and the pool's running counter; the packet given
// back last is taken first.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "online/OnlineQueuePacket.h"

template <class Packet>
class OnlineQueuePacketPool {
 public:
  OnlineQueuePacketPool(std::size_t count, std::wstring prefix) : prefix_(std::move(prefix)) {
    packets_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      packets_.push_back(std::make_unique<Packet>());
      free_.push_back(packets_.back().get());
    }
  }

  // A free packet under the next counter name; null when all are in use.
  OnlineQueuePacket* take() {
    std::lock_guard<std::mutex> guard(lock_);
    if (free_.empty()) return nullptr;
    OnlineQueuePacket* packet = free_.back();
    free_.pop_back();
    packet->setName(prefix_ + std::to_wstring(counter_++));
    return packet;
  }

  void giveBack(OnlineQueuePacket* packet) {
    std::lock_guard<std::mutex> guard(lock_);
    free_.push_back(packet);
  }

  void setCounter(std::uint64_t counter) {
    std::lock_guard<std::mutex> guard(lock_);
    counter_ = counter;
  }

  std::size_t total() const { return packets_.size(); }
  std::size_t freeCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return free_.size();
  }

 private:
  std::vector<std::unique_ptr<Packet>> packets_;
  std::wstring prefix_;
  std::uint64_t counter_ = 0;
  std::deque<OnlineQueuePacket*> free_;
  mutable std::mutex lock_;
};
