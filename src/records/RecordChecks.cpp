/*
 * Tests a recording setup field by field and stops at the first bad value, which goes to the log
 * with the record's name.
 */
#include "records/RecordChecks.h"

#include "core/log/Logger.h"
#include "datamodel/sensors/RecordingSetup.h"

namespace {

bool Refuse(const std::wstring& record, const wchar_t* fault, long long value) {
  MainLog.WriteLog(0, L"Record %s not converted: %s %lld", record, fault, value);
  return false;
}

}  // namespace

bool CheckRecordGeometry(const RecordingSetup& setup, const std::wstring& record) {
  if (setup.GetSampleRate() <= 0) return Refuse(record, L"sample rate", setup.GetSampleRate());
  if (setup.groupsPerBlock <= 0) return Refuse(record, L"groups per block", setup.groupsPerBlock);
  if (setup.headBytes != 16) return Refuse(record, L"block head bytes", setup.headBytes);
  if (setup.BlockBytes() > kMaxRecordBlockBytes) return Refuse(record, L"block bytes", setup.BlockBytes());
  // With no entry outside 0 to 3 and none twice, the table names each channel once: 1, 0, 1, 3
  // stops at its third entry. The range test comes first because the entry then indexes seen.
  bool seen[4] = {};
  for (std::int32_t slot : setup.channelNumbers) {
    if (slot < 0 || slot > 3) return Refuse(record, L"slot-table entry", slot);
    if (seen[slot]) return Refuse(record, L"slot-table entry twice", slot);
    seen[slot] = true;
  }
  return true;
}
