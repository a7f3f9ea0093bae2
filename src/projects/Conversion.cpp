#include "projects/Conversion.h"

#include "core/fs/LongProcessListener.h"
#include "core/fs/Paths.h"

namespace m7100 {

Conversion::Conversion(const std::wstring& sourceFolder, const std::wstring& targetFolder,
                       const std::vector<std::wstring>& names, const std::shared_ptr<ConverterCreator>& creator,
                       ILongProcessListener* listener)
    : LongProcess(listener) {
  if (!creator) return;
  for (const std::wstring& name : names) {
    std::shared_ptr<Converter> converter =
        creator->Create(JoinPath(sourceFolder, name), JoinPath(targetFolder, name), listener);
    if (converter) converters_.push_back(std::move(converter));
  }
}

int Conversion::Run() {
  if (listener_) {
    // The runner hands in a listener whose counts start at zero: done is not reset here.
    for (const auto& converter : converters_) listener_->AddTotal(converter->GetWorkSize());
    listener_->OnProgress();
  }
  for (const auto& converter : converters_) {
    const std::uint64_t target = listener_ ? listener_->done + converter->GetWorkSize() : 0;
    const int code = converter->Run();
    if (code != 0) return code;
    if (!listener_) continue;
    if (listener_->cancel) return 0;
    // Exact whatever the converter advanced by itself.
    listener_->SetDone(target);
  }
  return 0;
}

}  // namespace m7100
