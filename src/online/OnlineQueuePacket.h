#pragma once
// One packet of the on-line queue: a bounded run of pushed blocks, held in memory or in a
// file of the queue folder. A memory packet never exceeds its limit; a file packet takes
// a block while it is below the limit before the block, so a file may end up to one block
// beyond it (and an empty file packet takes a block of any size whole).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

class OnlineQueuePacket {
 public:
  virtual ~OnlineQueuePacket() = default;
  virtual bool isMem() const = 0;
  // Starts the packet afresh under its current name; false (logged) when it cannot.
  virtual bool open(std::uint32_t limit) = 0;
  // n when the block was taken, 0 when the packet is full, -1 on a write error (logged).
  virtual long long write(const std::vector<std::uint8_t>& block) = 0;
  // The packet's bytes; false (logged) with an empty vector when they cannot be read.
  virtual bool read(std::vector<std::uint8_t>& out) = 0;
  // Empties the packet (a file packet deletes its file).
  virtual void remove() = 0;
  virtual std::uint32_t size() const = 0;
  virtual void setSize(std::uint32_t n) = 0;

  const std::wstring& name() const { return name_; }
  void setName(const std::wstring& name) { name_ = name; }

 protected:
  std::uint32_t limit_ = 0;
  std::wstring name_;
};

class OnlineQueuePacketMem : public OnlineQueuePacket {
 public:
  bool isMem() const override { return true; }
  bool open(std::uint32_t limit) override;
  long long write(const std::vector<std::uint8_t>& block) override;
  bool read(std::vector<std::uint8_t>& out) override;
  void remove() override { bytes_.clear(); }
  std::uint32_t size() const override { return static_cast<std::uint32_t>(bytes_.size()); }
  void setSize(std::uint32_t n) override { bytes_.resize(n); }

 private:
  std::vector<std::uint8_t> bytes_;
};

class OnlineQueuePacketFile : public OnlineQueuePacket {
 public:
  ~OnlineQueuePacketFile() override;
  bool isMem() const override { return false; }
  bool open(std::uint32_t limit) override;
  long long write(const std::vector<std::uint8_t>& block) override;
  bool read(std::vector<std::uint8_t>& out) override;
  void remove() override;
  std::uint32_t size() const override { return count_; }
  void setSize(std::uint32_t n) override { count_ = n; }

 private:
  void close();

  HANDLE file_ = INVALID_HANDLE_VALUE;
  std::uint32_t count_ = 0;
};
