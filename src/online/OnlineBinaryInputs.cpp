/*
 * Turns the bits of a board's input word into measurement records. An accepted buffer gets an
 * entry with a one-bit mask and a header prepared in advance, so that a read has just the times,
 * one value word and the bit to fill in. Cells are bound after the entries have been added; store
 * then writes the records, and releaseCells lets the cells go while the entries stay.
 */
#include "online/OnlineBinaryInputs.h"

#include <limits>

#include "buffers/DataBuffer.h"
#include "buffers/values/DataBufferBinary.h"
#include "online/OnlineCell.h"
#include "online/OnlineInterface.h"
#include "texts/ValidationMessages.h"

namespace {
constexpr std::uint32_t kBinaryRecordKind = 13;
constexpr std::uint8_t kChannelBits = 0x1F;
}  // namespace

OnlineBinaryInputs::OnlineBinaryInputs(const MeasDefLimits& limits) : limits_(limits) {}

OnlineBinaryInputs::~OnlineBinaryInputs() = default;

bool OnlineBinaryInputs::add(m7100::DataBuffer* buffer, int& code, std::vector<CString>& errors) {
  // A null buffer returns false with code untouched, so code has a meaning only for a buffer that
  // exists.
  if (buffer == nullptr) return false;
  const MeasDef& def = buffer->GetMeasDef();
  if (!ValidateMeasDef(def, &limits_, errors)) {
    code = 2;
    return false;
  }
  buffer->Reset();
  Entry entry;
  entry.buffer = buffer;
  const std::uint8_t* channel = def.GetChannelPtrConst();
  // The channel is cut to 0..31 so that the shift stays within 32 bits: channel 3 gives mask 8,
  // and so does 35. Without a channel, bit 0 is watched.
  entry.mask = 1u << ((channel != nullptr ? *channel : 0) & kChannelBits);
  entry.header = MeasHeader();
  entry.header.linear = 0;  // every byte 0 but the fields set here
  entry.header.itemId = buffer->GetItem().id;
  entry.header.proc49 = kBinaryRecordKind;
  entry.header.valueCount = 1;
  entry.header.payloadSize = 1;
  entries_.push_back(std::move(entry));
  code = 0;
  return true;
}

void OnlineBinaryInputs::bindCells(OnlineInterface* onlineInterface) {
  for (Entry& entry : entries_) {
    entry.state = kNotStored;
    entry.cell.reset();
    if (onlineInterface == nullptr || entry.buffer->GetCondition() != nullptr) continue;
    // One complex value: the two doubles the cell publishes.
    entry.buffer->GetOnlineValues().assign(1, {0.0, 0.0});
    entry.cell = onlineInterface->createCell(*entry.buffer);
  }
}

void OnlineBinaryInputs::store(std::uint32_t inputWord, bool force, const FILETIME& time, std::uint32_t value) {
  for (Entry& entry : entries_) {
    if (force || entry.buffer->GetCondition() != nullptr) storeOne(entry, inputWord, time, value);
  }
}

void OnlineBinaryInputs::storeOne(Entry& entry, std::uint32_t inputWord, const FILETIME& time, std::uint32_t value) {
  entry.header.time = time;
  entry.header.measTime = time;
  entry.header.proc95 = value;
  const bool bit = (inputWord & entry.mask) != 0;
  // The byte value and its record are stored under one lock, so a reader holding that lock sees
  // them together.
  entry.buffer->Lock();
  if (auto* binary = dynamic_cast<m7100::DataBufferBinary*>(entry.buffer)) binary->SetByteValue(bit ? 1 : 0);
  entry.buffer->NewData(entry.header, true, false);
  entry.buffer->Unlock();
  if (!entry.cell) return;
  auto& values = entry.buffer->GetOnlineValues();
  if (values.empty()) values.resize(1);
  // A set bit is published as the largest double, a clear one as 0.
  values[0] = {bit ? std::numeric_limits<double>::max() : 0.0, 0.0};
  entry.cell->write();
  entry.state = bit ? 1 : 0;
}

void OnlineBinaryInputs::releaseCells() {
  for (Entry& entry : entries_) entry.cell.reset();
}
