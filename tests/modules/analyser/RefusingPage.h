#pragma once
// The analyser page with the engine's answers taken over: chosen buffers (by item id) get
// the given answer instead of the real engine's, and the engine may fail to open.

#include <cstdint>
#include <map>
#include <vector>

#include "buffers/DataBuffer.h"
#include "files/ProjectItem.h"
#include "modules/analyser/ScreenModulAnalyser.h"

namespace pm::test {

class RefusingPage : public ScreenModulAnalyser {
 public:
  struct Answer {
    bool added;
    std::uint32_t code;
  };
  explicit RefusingPage(const CString& project) : ScreenModulAnalyser(project) {}
  bool AddBufferToEngine(m7100::DataBuffer* buffer, std::uint32_t& code, std::vector<CString>& errors,
                         std::vector<CString>& warnings) override {
    const auto it = answers.find(buffer->GetItem().id);
    if (it == answers.end()) return ScreenModulAnalyser::AddBufferToEngine(buffer, code, errors, warnings);
    code = it->second.code;
    (it->second.added ? warnings : errors).push_back(L"told by the engine");
    ++asked;
    return it->second.added;
  }
  bool OpenEngine() override {
    ++opened;
    return !openFails && ScreenModulAnalyser::OpenEngine();
  }
  std::map<std::uint32_t, Answer> answers;
  bool openFails = false;
  int asked = 0;   // buffers answered here
  int opened = 0;  // engines opened (or failed to)
};

}  // namespace pm::test
