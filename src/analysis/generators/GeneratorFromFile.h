#pragma once
// The generator of a watched file ("path", a full path): loaded at the first sample and
// again whenever the file's modification time changes, looked at once per second of
// samples. A file that is missing, broken or names a file already in use above this tree
// leaves the generator silent (logged) until a later change loads.

#include <string>

#include "analysis/generators/Generator.h"
#include "analysis/generators/GeneratorNesting.h"
#include "platform/base/WinTime.h"

class GeneratorFromFile : public Generator {
 public:
  GeneratorFromFile();

  void Prepare(double rate, Generator* parent) override;
  double NextSample() override;
  void SaveParams(Json::Value& tree) const override;
  void LoadParams(const Json::Value& tree) override;

  const GeneratorPtr& GetChild() const { return child_; }

 private:
  void CheckFile();
  void Reload();

  std::string path_;  // UTF-8

  GeneratorPtr child_;
  double rate_ = 0.0;
  FILETIME modified_{};
  bool hasModified_ = false;
  std::int32_t counter_ = 0;
  std::int32_t interval_ = 0;
  // The tree this generator was made in, for the guard of its later loads.
  GeneratorNesting::Chain chain_;
};
