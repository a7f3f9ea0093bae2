/*
 * Replays a WAV file through the Wav24Reader of the board configuration. AttachBoard builds the
 * header from the file's setup and the board's sensors, StartTransfer returns the reader to the
 * start, and the base class then fetches frames through ReadStoredBlock.
 */
#include "boards/SignalSourceWav.h"

#include "boards/Instrument.h"
#include "boards/BoardStatus.h"
#include "boards/Wav24Reader.h"
#include "core/values/FileTimes.h"

namespace {

constexpr std::int32_t kErrNoSource = 1;

}  // namespace

SignalSourceWav::~SignalSourceWav() { StopReading(); }

CString SignalSourceWav::GetName() { return reader_ != nullptr ? CString(reader_->GetFileName()) : CString(); }

void SignalSourceWav::GetTiming(FILETIME& time, LONG& bias, FILETIME& startTime, LONG& startBias) {
  time = header_.startTime;
  bias = header_.biasMinutes;
  GetLocalFileTimeAndBias(startTime, startBias);
}

bool SignalSourceWav::AttachBoard(BoardConfig* board) {
  if (!SignalSource::AttachBoard(board)) return false;
  // A plain pointer that this class never deletes, so the configuration's reader must outlive the
  // reading.
  reader_ = board->wav;
  if (reader_ == nullptr) return false;
  header_ = reader_->GetSetup();
  // A slot for which the board has no sensor keeps the one from the file's setup.
  for (int i = 0; i < kAcChannelSlots; ++i)
    if (const AcSensor* sensor = board->GetAcSensor(i)) header_.acSensors[i] = *sensor;
  name_ = L"Wav";
  return true;
}

bool SignalSourceWav::Connect() {
  if (reader_ == nullptr) {
    if (status_ != nullptr) status_->SetError(kErrNoSource, 0, CString());
    return false;
  }
  return Disconnect();
}

bool SignalSourceWav::Disconnect() {
  StopReading();
  return true;
}

bool SignalSourceWav::StartTransfer(std::uint32_t /*initialBlocks*/) {
  // Restart moves the reader that ReadStoredBlock reads from, so reading must have ended.
  StopReading();
  if (reader_ == nullptr || !reader_->Restart()) {
    if (status_ != nullptr) status_->SetError(BoardStatus::kErrSource, 0, CString());
    return false;
  }
  return StartReplay();
}

bool SignalSourceWav::ReadStoredBlock(BYTE* block, std::uint32_t length) {
  return reader_->ReadBoardFrame(block, length);
}

bool SignalSourceWav::RewindStored() { return reader_->Rewind(); }
