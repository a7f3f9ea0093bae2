/*
 * Builds generator trees from JSON by looking up the type in a table, making the kind with its
 * defaults and letting it load its own parameters. Kinds with children call back into
 * CreateGenerator while loading, so a tree is built by recursion, and GeneratorNesting tracks the
 * depth and the files in use on the way down. Templates go through the same path after their file
 * is read. The templates folder is shared by all callers and guarded by a lock.
 */
#include "analysis/generators/GeneratorFactory.h"

#include <json/value.h>

#include <mutex>
#include <string_view>

#include "analysis/generators/GeneratorCascade.h"
#include "analysis/generators/GeneratorCosine.h"
#include "analysis/generators/GeneratorFromFile.h"
#include "analysis/generators/GeneratorJson.h"
#include "analysis/generators/GeneratorNeedle.h"
#include "analysis/generators/GeneratorNesting.h"
#include "analysis/generators/GeneratorNormalDist.h"
#include "analysis/generators/GeneratorNul.h"
#include "analysis/generators/GeneratorOperator.h"
#include "analysis/generators/GeneratorPulse.h"
#include "analysis/generators/GeneratorShocks.h"
#include "analysis/generators/GeneratorSine.h"
#include "analysis/generators/GeneratorSquare.h"
#include "analysis/generators/GeneratorSteps.h"
#include "analysis/generators/GeneratorUniformDist.h"
#include "analysis/generators/GeneratorVariableSine.h"
#include "core/fs/AppPaths.h"
#include "core/fs/PathText.h"
#include "core/fs/UtilsError.h"
#include "core/io/JsonLayer.h"
#include "core/log/Logger.h"
#include "core/text/TextConversion.h"
#include "platform/base/LastError.h"

namespace {

// Gives every kind a maker of the same signature, so that the table can hold plain function
// pointers.
template <class Kind>
GeneratorPtr Make() {
  return std::make_shared<Kind>();
}

struct KindEntry {
  std::string_view type;
  GeneratorPtr (*make)();
};

// In the order the types are compared.
constexpr KindEntry kKinds[] = {
    {"sum", Make<GeneratorSum>},
    {"mul", Make<GeneratorMul>},
    {"cascade", Make<GeneratorCascade>},
    {"sine", Make<GeneratorSine>},
    {"cosine", Make<GeneratorCosine>},
    {"shocks", Make<GeneratorShocks>},
    {"square", Make<GeneratorSquare>},
    {"pulse", Make<GeneratorPulse>},
    {"needle", Make<GeneratorNeedle>},
    {"variable sine", Make<GeneratorVariableSine>},
    {"uniform", Make<GeneratorUniformDist>},
    {"normal", Make<GeneratorNormalDist>},
    {"steps", Make<GeneratorSteps>},
    {"from file", Make<GeneratorFromFile>},
};

// A local static is built at first use, so the lock is ready even for a call made during the
// start-up of other static objects.
std::mutex& FolderLock() {
  static std::mutex lock;
  return lock;
}

// Hold FolderLock for as long as the returned reference is in use.
std::wstring& Folder() {
  static std::wstring folder;
  return folder;
}

void LoadTemplate(const CString& name, const CString& path, Json::Value& root) {
  // The name is checked before any file is touched, since it comes from the tree and is joined to
  // the folder path.
  if (!IsNameInsideFolder(name)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    utils::ThrowIfError(m7100::FileDescriptor);
  }
  // Stops a template that names itself, directly or through others: if A names B and B names A,
  // the second load of A is refused here instead of recursing on.
  if (GeneratorNesting::IsFileOpen(path.str()))
    throw utils::UtilsError(L"Generator: the template is already in use above this tree", CString());
  std::string errors;
  const m7100::Ret ret = JsonLoadFile(path, root, errors, true);
  // For this result the reader's own text in errors says what is wrong with the file, so it is
  // thrown in place of the general error.
  if (ret == m7100::CompatibilityError) throw utils::UtilsError(Utf8ToText(errors.c_str()), CString());
  utils::ThrowIfError(ret);
}

}  // namespace

GeneratorPtr CreateGenerator(const Json::Value& tree) {
  if (!tree.isNull() && !tree.isObject())
    throw utils::UtilsError(L"Generator: a generator tree is not a JSON object", CString());
  if (GeneratorNesting::IsTooDeep()) {
    MainLog.WriteLog(0, L"Generator: trees nest deeper than %d levels; the deeper part is silent",
                     GeneratorNesting::kMaxDepth);
    return std::make_shared<GeneratorNul>();
  }
  // Lives until the function returns, so generators made inside LoadParams count as one level
  // deeper.
  GeneratorNesting::Level level;
  std::string type;
  ReadGeneratorText(tree, "type", type);
  // Handled ahead of the table because the result is the template's own generator: it keeps no
  // link to the file, and saving it writes the template's content.
  if (type == "from template") return CreateGeneratorFromTemplate(tree);
  for (const KindEntry& kind : kKinds) {
    if (kind.type != type) continue;
    GeneratorPtr generator = kind.make();
    generator->LoadParams(tree);
    return generator;
  }
  // An unknown or missing type ends here with a silent generator, so callers need no null check.
  return std::make_shared<GeneratorNul>();
}

GeneratorPtr CreateGeneratorFromTemplate(const Json::Value& tree) {
  std::string file;
  ReadGeneratorText(tree, "file", file);
  const CString name = Utf8ToText(file.c_str());
  const CString path = JoinPathText(GetGeneratorTemplatesFolder(), name);
  Json::Value root;
  try {
    LoadTemplate(name, path, root);
  } catch (const utils::UtilsErrorUserAbort&) {
    throw;
  } catch (const utils::UtilsError& e) {
    throw utils::UtilsError::Wrap(L"Create Generator from template: Error while loading generator file " + path,
                                  CString(), e);
  }
  // Marks the file as in use while its tree is built, which is what the check in LoadTemplate
  // looks for in nested templates.
  GeneratorNesting::Level level(path.str());
  return CreateGenerator(root);
}

void SetGeneratorTemplatesFolder(const std::wstring& folder) {
  std::lock_guard<std::mutex> guard(FolderLock());
  Folder() = folder;
}

std::wstring GetGeneratorTemplatesFolder() {
  // The folder is returned by value, so the caller's copy stays valid when another thread sets a
  // new one.
  std::lock_guard<std::mutex> guard(FolderLock());
  if (!Folder().empty()) return Folder();
  return AppPaths::Get().GetGeneratorTemplatesPath();
}
