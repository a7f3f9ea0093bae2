/*
 * Carries the static-values record of a buffer to and from the old-format holder. Both directions
 * first narrow the generic old record to the holder class they need, then pack into or unpack from
 * its data.
 */
#include "buffers/values/DataBufferStaticTrend.h"

#include "buffers/DataBufferOld.h"
#include "core/log/Logger.h"

namespace m7100 {

namespace {

// The cast yields null for a record of any other class; the mismatch is logged under the caller's
// name, and callers must test for null before using the holder.
DataBufferOldStaticTrend* StaticTrendHolder(DataBufferOld& old, const wchar_t* caller) {
  auto* holder = dynamic_cast<DataBufferOldStaticTrend*>(&old);
  if (!holder) MainLog.WriteLog(1, L"%s: old record of another kind ignored", caller);
  return holder;
}

}  // namespace

DataBufferStaticTrend::DataBufferStaticTrend() = default;

bool DataBufferStaticTrend::ExportToOld(DataBufferOld& old) {
  DataBufferOldStaticTrend* holder = StaticTrendHolder(old, L"DataBufferStaticTrend::ExportToOld");
  if (!holder) return false;
  staticValues_.Pack(holder->GetData());
  return true;
}

bool DataBufferStaticTrend::ImportFromOld(DataBufferOld& old) {
  DataBufferOldStaticTrend* holder = StaticTrendHolder(old, L"DataBufferStaticTrend::ImportFromOld");
  if (!holder) return false;
  staticValues_.Unpack(holder->GetData());
  return true;
}

}  // namespace m7100
