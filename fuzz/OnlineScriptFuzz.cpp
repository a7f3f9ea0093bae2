// The on-line measurement script ("script.m52") loaded as the on-line part loads it at
// start, merged into itself, and saved with its read-back check: a script that loads must
// save and verify (a failed check on a script the reader took means the reader and the
// writer disagree).

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/log/Ret.h"
#include "fuzz/FuzzSupport.h"
#include "projects/OrnatScript.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring folder = fuzz::WriteScratchFolder(L"online", fuzz::AsText(data, size), {kOrnatScriptFileName});
  OrnatScript script;
  if (script.LoadFromFolder(folder) != m7100::NoError) return 0;
  if (script.SaveVerified(folder + L"/saved.m52") != m7100::NoError) std::abort();
  OrnatScript merged = script;
  merged.MergeFrom(script);
  (void)(merged == script);
  return 0;
}
