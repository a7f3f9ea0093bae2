/*
 * Finds the first row whose value matches and copies its current text out.
 */
#include "texts/TextTable.h"

void TableTextTo(CString& out, std::span<const TextRow> rows, std::int64_t value) {
  for (const TextRow& row : rows) {
    if (row.value != value) continue;
    if (row.text) out = *row.text;
    else out = row.fixed;
    return;
  }
  out = kMissingText;
}
