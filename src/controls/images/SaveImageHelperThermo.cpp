#include "controls/images/SaveImageHelperThermo.h"

#include <string>

#include "core/fs/UtilsError.h"
#include "core/io/StreamMem.h"
#include "core/log/Ret.h"
#include "files/ThermoImageRecord.h"
#include "settings/texts/TextsMessages.h"

namespace {

// The record's bytes as its file holds them; the result code of the failing write.
int RecordBytes(ThermoImageRecord& record, std::string& bytes) {
  // The magic word, two chunk lengths and the two fixed parts, then the values.
  const std::uint64_t size = 4 + 4 + 4 + ThermoImageRecord::kParametersSize + 4 +
                             ThermoImageRecord::kImageHeaderSize + 4ull * record.count;
  if (size > UINT32_MAX) return m7100::Write;
  bytes.assign(static_cast<std::size_t>(size), '\0');
  m7100::StreamMem stream;
  stream.Attach(bytes.data(), static_cast<std::uint32_t>(size));
  if (!record.Write(stream)) return stream.GetError();
  bytes.resize(static_cast<std::size_t>(stream.Tell()));
  return m7100::NoError;
}

}  // namespace

namespace utils {

SaveImageHelperThermo::SaveImageHelperThermo(ThermoImageRecord& record)
    : SaveImageHelper(L"THM", L".thm"), record_(record) {}

void SaveImageHelperThermo::WriteFile(const CString& path) {
  std::string bytes;
  CString text, logText;
  text.Format(L"%s (%s)", g_TextsMessages.ErrSaveImage, path);
  logText.Format(L"Error while saving image (%s)", path);
  const int result = RecordBytes(record_, bytes);
  // The disc's own reason: a full disc or a read-only folder is told as such.
  if (result == m7100::NoError && !WriteBytesSafely(path, bytes)) throw UtilsErrorWinError::FromLastError(text, logText);
  try {
    ThrowIfError(result);
  } catch (const UtilsError& e) {
    throw UtilsError::Wrap(text, logText, e);
  }
}

}  // namespace utils

void SaveThermoImage(ThermoImageRecord& record) {
  CString path;
  SaveThermoImageTo(record, path);
}

void SaveThermoImageTo(ThermoImageRecord& record, CString& path) {
  utils::SaveImageHelperThermo helper(record);
  helper.Save(path);
}
