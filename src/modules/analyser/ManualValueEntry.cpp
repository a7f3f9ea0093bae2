/*
 * Turns a typed number into the new record of a static-value buffer. The user is asked again until
 * the text parses or the dialog is cancelled; then a header is built for the value and both go
 * into the buffer.
 */
#include "modules/analyser/ManualValueEntry.h"

#include <cmath>
#include <cwchar>

#include "buffers/DataBuffer.h"
#include "buffers/values/DataBufferStatic.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/entry/TypedNumbers.h"
#include "core/values/FileTimes.h"
#include "datamodel/records/MeasHeader.h"
#include "settings/texts/TextsMessages.h"
#include "texts/UnitTexts.h"

bool ReadManualValue(const CString& text, double& value) { return TryParseDouble(value, text); }

bool EnterManualValue(const CString& label, m7100::DataBuffer& buffer) {
  // Only a buffer that holds a static value can take a typed one; others return false before a
  // dialog appears.
  auto* single = dynamic_cast<m7100::DataBufferStatic*>(&buffer);
  if (single == nullptr) return false;
  const MeasDef& def = buffer.GetMeasDef();
  CString title;
  title.Format(L"%s [%s]", g_TextsMessages.EnterValue, FormatUnit(def.GetUnitConst()));
  // The number pad: a value is typed, and a decimal comma is taken as the point it means.
  CTextEditDlg entry(title, CString(), 0, CString(), true, label);
  while (MyDialog::DoModal(entry) == MyDialog::kOk) {
    double value = 0.0;
    if (!ReadManualValue(entry.GetText(), value)) {
      ShowMessage(g_TextsMessages.InvalidValue, CString());
      continue;
    }
    MeasHeader header;
    header.Clear();
    header.itemId = buffer.GetItem().id;
    header.valueCount = static_cast<std::uint32_t>(def.GetValueCount());
    header.time = GetLocalFileTime();
    // The value has to be in place before NewData takes the header that describes it.
    single->SetValue(value);
    buffer.NewData(header, true, true);
    return true;
  }
  return false;
}
