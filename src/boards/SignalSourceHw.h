#pragma once
// The signal source of a real measurement board: an FTDI device opened by description
// ("KT9" for board 0, "KT9_<n>" for boards 1 to 7) through the loaded driver, the 62-byte
// command frames and their answers, the set-up frame (rate, channels, ICP supply, tacho
// trigger) and the raw stream read into the block ring.
//
// Every command is 62 bytes: code, 0xFF, count n, payload, XOR of bytes 0 to n - 1 in
// byte n, zeros after it; numbers inside frames are big-endian. The set-up 0x05 is
// exchanged for a 62-byte answer whose echo, checksum, channel order (a permutation of
// 0 to 3) and six floats (finite) are checked, up to three tries; an answer asking for
// a reset (byte 1 0xEF) is honoured only when it came whole.
//
// Commands run on the caller's thread; the reading start and stop and the reading loop
// on the reading thread; the protocol keeps them apart in time. One process-wide lock
// serialises every open and close of a board.

#include <array>
#include <cstdint>
#include <optional>

#include "boards/SignalSource.h"
#include "platform/usb/ftd2xx.h"

// An unsupported set-up: the value is the board error it becomes (4 for the rate).
struct SignalSourceError {
  std::int32_t value = 4;
};

class SignalSourceHw : public SignalSource {
 public:
  static constexpr int kFrameBytes = 62;
  static constexpr int kFlashBytes = 528;
  static constexpr int kServiceWordBytes = 7;
  static constexpr std::uint32_t kRingBlockBytes = 0x7C00;
  static constexpr std::uint32_t kRingTotalBytes = 100000000;

  SignalSourceHw();
  ~SignalSourceHw() override;

  bool IsHardware() override { return true; }
  bool IsSimulated() override { return false; }
  bool QueryOption() override { return header_.channels.flagByte != 0; }
  bool AttachBoard(BoardConfig* board) override;
  bool Connect() override;
  bool Disconnect() override;
  bool SetChannels(const ChannelSetup& channels) override;
  bool Setup() override;
  bool StartTransfer(std::uint32_t initialBlocks) override;
  bool StopTransfer() override;
  bool GetBlock(BYTE*& block, std::uint32_t& length) override { return TakeBlock(block, length); }
  std::uint32_t GetDeviceId() override { return GetFillBytes(); }

  bool ConfigureDevice();
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }
  // The set-up exchange: bytes 0-2 and 61 of the frame are set here; on success the six
  // floats of the answer (bytes 13-36) are converted to the machine's floats in place.
  bool ExchangeCommand(BYTE* frame, BYTE* answer);
  // Throws SignalSourceError for a rate outside the boards' table.
  bool BuildSetupFrame(BYTE* frame);
  bool SendCommand(const BYTE* frame);
  bool SendData(const BYTE* data, DWORD count);
  bool ReceiveResponseFrame(BYTE* buffer, DWORD count);
  bool ReceiveResponseRaw(BYTE* buffer, DWORD count);
  bool SendStopCommand();
  void DrainInput(DWORD milliseconds);
  bool SetModuleChannels(BoardConfig* board, BYTE* answer);
  bool SendChannelSet(BoardConfig* board);
  // The board's whole 62-byte answer to the standing channel set; AnswerFloat reads its
  // floats (the first four are the channels' calibration factors).
  bool QueryChannels(BoardConfig* board, BYTE* answer);
  static float AnswerFloat(const BYTE* answer, int index);
  // With an external multiplexer: its "set icp" option; else true.
  static bool IsChannelSetSendEnabled();

  bool SetOutput(bool forced, float value);
  bool SendOutputCommand(bool forced, float value);
  bool OutputOff();
  bool ReceiveServiceAnswer(std::uint32_t& value30, std::uint16_t& value18, std::uint16_t& value26,
                            std::uint16_t& value28);
  bool ReadFlash(BYTE* buffer);
  bool WriteFlash(const BYTE* block);

  std::int32_t GetBoardIndex() const { return boardIndex_; }
  FT_STATUS GetLastStatus() const { return ftStatus_; }

  // The word the flash unlock 0xAE carries, from the settings file ([INSTRUMENT] "flash
  // service word", 14 hex digits); none when missing or malformed.
  static std::optional<std::array<BYTE, kServiceWordBytes>> ReadServiceWord();

 protected:
  void ReadLoop() override;
  bool ReadBlock(BYTE* /*block*/, std::uint32_t /*length*/) override { return true; }
  bool OnReadingStart() override;
  void OnReadingStop() override;
  bool OnInputBufferFull() override;

 private:
  static bool HasMultiplexer();
  // The ICP supply of an on channel is switched on by its sensor, and the multiplexer
  // (when there is one) lets it through.
  static bool IcpSupplyOn(const AcSensor& sensor);
  // Fills bytes 0-2 and the checksum of a command frame.
  static void SealCommand(BYTE* frame, BYTE code, BYTE count);
  bool SendCommandQuiet(const BYTE* frame, bool logOk);
  bool Receive(BYTE* buffer, DWORD count, bool logOk, DWORD* received = nullptr);
  bool ConnectBoard(std::int32_t index);
  void BuildOutputFrame(BYTE* frame, bool forced, float value) const;
  // One check of a set-up answer; 0 when it is right, else the board error.
  static std::int32_t CheckAnswer(const BYTE* frame, const BYTE* answer);

  std::int32_t boardIndex_ = -1;
  FT_HANDLE handle_ = nullptr;
  FT_STATUS ftStatus_ = 0;
};
