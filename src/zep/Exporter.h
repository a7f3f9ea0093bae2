#pragma once
// Copies the data file of each chosen ZEP project to the USB disc as "<project>.qvr"
// (the data file byte for byte); an existing export is replaced without a question.

#include <string>
#include <vector>

#include "projects/CopyTask.h"

namespace zep {

class Exporter : public fstask::Copy {
 public:
  Exporter(const std::wstring& root, const std::wstring& target, const std::vector<std::wstring>& names);
};

}  // namespace zep
