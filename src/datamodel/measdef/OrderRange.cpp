/*
 * Compares an order selection and moves it to and from a stream as one chunk. Writer and reader
 * must keep the same byte order, flag first, and stop at the first stream call that fails.
 */
#include "datamodel/measdef/OrderRange.h"

#include "core/io/Chunk.h"

bool OrderRange::operator==(const OrderRange& other) const {
  return halfOrders == other.halfOrders && highestOrder == other.highestOrder;
}

bool OrderRange::WriteChunk(m7100::Stream& stream) const {
  ChunkWriter writer;
  return writer.Begin(stream, ChunkSize()) && stream.WriteU8(halfOrders) && stream.WriteU8(highestOrder) &&
         writer.End();
}

bool OrderRange::ReadChunk(m7100::Stream& stream) {
  // The object may hold earlier values, so both fields are reset before any read can fail.
  const OrderRange defaults;
  halfOrders = defaults.halfOrders;
  highestOrder = defaults.highestOrder;
  ChunkReader reader;
  return reader.Begin(stream) && reader.ReadU8(halfOrders) && reader.ReadU8(highestOrder) && reader.End();
}
