#pragma once
// The generator board: every value is computed by the signal generators of a generator
// file (the board's source name in the generator folder), written as the board's data
// packets. The file is read again at every start, so a changed file takes effect at the
// next start of the measurement loop. Blocks are made as fast as the ring has room.

#include <cstdint>

#include "analysis/simulation/BoardPacketWriter.h"
#include "analysis/simulation/GeneratorSet.h"
#include "boards/SignalSource.h"

class SignalSourceGenerator : public SignalSource {
 public:
  SignalSourceGenerator() = default;
  ~SignalSourceGenerator() override;

  CString GetName() override { return CString(L"DEMO"); }
  bool AttachBoard(BoardConfig* board) override { return AttachAndName(board); }
  bool Connect() override { return Disconnect(); }
  bool Disconnect() override;
  bool SetChannels(const ChannelSetup& channels) override;
  // The simulated stream, and the tacho detector armed at the tacho sensor's level.
  bool Setup() override;
  // Reads the generator file and starts reading. Without a file name, or when the file
  // cannot be loaded, board error 10 and false.
  bool StartTransfer(std::uint32_t initialBlocks) override;
  bool StopTransfer() override;
  bool GetBlock(BYTE*& block, std::uint32_t& length) override { return TakeBlock(block, length); }

  // The next value of a channel's generator; 0 without one.
  double GetAcValue(int channel);
  float GetDcValue(int channel);
  const GeneratorSet& GetGenerators() const { return generators_; }
  std::int32_t GetProducedBlocks() const { return blockCount_; }

 protected:
  bool ReadBlock(BYTE* block, std::uint32_t length) override;
  bool OnReadingStart() override;
  void OnReadingStop() override {}
  bool OnInputBufferFull() override { return true; }

 private:
  GeneratorSet generators_;
  BoardPacketWriter writer_;
  std::atomic<std::int32_t> blockCount_{0};
};
