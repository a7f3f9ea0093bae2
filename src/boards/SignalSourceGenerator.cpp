/*
 * Feeds the measurement with computed blocks. StartTransfer stops any running reading, loads the
 * generator file, sizes the ring from the header and starts the reading, whose ReadBlock lets the
 * packet writer fill blocks from the generators. Setup has to come first, since the writer and the
 * block sizes depend on the header it prepares.
 */
#include "boards/SignalSourceGenerator.h"

#include "boards/Instrument.h"
#include "boards/BoardStatus.h"
#include "core/fs/AppPaths.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"

// ReadBlock uses the generators and the writer, so reading must end before these members are
// destroyed.
SignalSourceGenerator::~SignalSourceGenerator() { StopReading(); }

bool SignalSourceGenerator::Disconnect() {
  StopReading();
  return true;
}

bool SignalSourceGenerator::SetChannels(const ChannelSetup& channels) {
  TakeChannels(channels);
  return true;
}

bool SignalSourceGenerator::Setup() {
  SetupSimulatedStream();
  writer_.Setup(header_);
  return true;
}

bool SignalSourceGenerator::StartTransfer(std::uint32_t /*initialBlocks*/) {
  StopReading();
  writer_.Start();
  // The board is optional: without one, or without a file name, the start fails before a ring is
  // allocated.
  if (board_ == nullptr || board_->sourceName.IsEmpty()) {
    MainLog.WriteLog(0, L"SignalSourceGenerator: Error Generator file not entered");
    if (status_ != nullptr) status_->SetError(BoardStatus::kErrSource, 0, CString());
    return false;
  }
  try {
    generators_.LoadGeneratorFile(JoinPath(AppPaths::Get().GetGeneratorPath(), board_->sourceName.str()));
  } catch (...) {
    // The cause is in the log already.
    if (status_ != nullptr) status_->SetError(BoardStatus::kErrSource, 0, CString());
    return false;
  }
  const double rate = header_.GetSampleRate();
  generators_.Prepare(rate, static_cast<double>(header_.BlocksForTime(1)));
  const auto bytes = static_cast<std::uint32_t>(header_.BlockBytes());
  // Room for 15 blocks.
  AllocRing(bytes, 15 * bytes, 0, 0);
  return StartReading();
}

bool SignalSourceGenerator::StopTransfer() {
  RequestStop();
  return true;
}

bool SignalSourceGenerator::OnReadingStart() {
  blockCount_ = 0;
  return true;
}

bool SignalSourceGenerator::ReadBlock(BYTE* block, std::uint32_t length) {
  if (!writer_.WritePacket(generators_, block, length)) return false;
  ++blockCount_;
  return true;
}

// Draws from the same generators ReadBlock passes to the writer, so each call takes a sample.
double SignalSourceGenerator::GetAcValue(int channel) {
  if (channel < 0 || channel >= kPacketAcChannels || !generators_.ac[channel]) return 0.0;
  return generators_.ac[channel]->NextSample();
}

float SignalSourceGenerator::GetDcValue(int channel) {
  if (channel < 0 || channel >= kPacketDcChannels || !generators_.dc[channel]) return 0.0f;
  return static_cast<float>(generators_.dc[channel]->NextSample());
}
