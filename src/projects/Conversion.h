#pragma once
// Runs a list of converters, one per name of a folder, in list order, sharing one
// listener: the first converter that fails ends the run with its code (those already
// run keep their output), and a cancel ends it with 0 after the converter that was
// running.

#include <memory>
#include <string>
#include <vector>

#include "projects/Converter.h"

namespace m7100 {

class Conversion : public LongProcess {
 public:
  // One converter per name, made by the creator for (source folder/name, target
  // folder/name); the creator is not kept.
  Conversion(const std::wstring& sourceFolder, const std::wstring& targetFolder, const std::vector<std::wstring>& names,
             const std::shared_ptr<ConverterCreator>& creator, ILongProcessListener* listener);

  // 0 also for an empty list and after a cancel.
  int Run() override;

  const std::vector<std::shared_ptr<Converter>>& GetConverters() const { return converters_; }

 private:
  std::vector<std::shared_ptr<Converter>> converters_;
};

}  // namespace m7100
