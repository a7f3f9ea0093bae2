/*
 * Plays the generator described by a file and swaps it when the file changes. NextSample counts
 * samples between looks at the modification time, CheckFile decides whether to load, and Reload
 * builds and prepares the new child. Loading runs inside the sample call, so that call can take as
 * long as the file access and the building of the tree.
 */
#include "analysis/generators/GeneratorFromFile.h"

#include <json/value.h>

#include "analysis/generators/GeneratorFactory.h"
#include "analysis/generators/GeneratorJson.h"
#include "core/fs/UtilsError.h"
#include "core/io/JsonLayer.h"
#include "core/log/Logger.h"
#include "core/text/TextConversion.h"
#include "core/values/AngleAmplitude.h"
#include "core/values/FileTimes.h"

// The chain is taken at construction because loads happen later, from NextSample, when the levels
// of the building call are gone.
GeneratorFromFile::GeneratorFromFile() : chain_(GeneratorNesting::Current()) {}

void GeneratorFromFile::Prepare(double rate, Generator*) {
  rate_ = rate;
  interval_ = TruncToInt(rate);
  // A full counter makes the next sample look at the file at once. The recorded time survives
  // Prepare, so an unchanged file is not loaded again and its child is just prepared anew.
  counter_ = interval_;
  if (child_) child_->Prepare(rate, nullptr);
}

double GeneratorFromFile::NextSample() {
  if (counter_ < interval_)
    ++counter_;
  else
    CheckFile();
  return child_ ? child_->NextSample() : 0.0;
}

void GeneratorFromFile::CheckFile() {
  const CString path = Utf8ToText(path_.c_str());
  const FILETIME modified = GetFileModifiedFileTime(path);
  // The time is recorded even when the load fails, so a broken file is not read again at every
  // look. It was taken before the load, so a later write can still show up as a change.
  if (!hasModified_ || CompareFileTime(&modified, &modified_) != 0) {
    Reload();
    modified_ = modified;
    hasModified_ = true;
  }
  counter_ = 0;
}

void GeneratorFromFile::Reload() {
  const CString path = Utf8ToText(path_.c_str());
  const CString errorText = L"Error while creating generator from file: " + path;
  try {
    try {
      // Puts the saved chain back in force, so the check below sees the files above this generator
      // as well.
      GeneratorNesting::Resume resume(chain_);
      if (GeneratorNesting::IsFileOpen(path.str()))
        throw utils::UtilsError(L"Generator: the file is already in use above this tree", CString());
      Json::Value root;
      std::string errors;
      const m7100::Ret ret = JsonLoadFile(path, root, errors, true);
      if (ret == m7100::CompatibilityError) throw utils::UtilsError(Utf8ToText(errors.c_str()), CString());
      utils::ThrowIfError(ret);
      GeneratorNesting::Level level(path.str());
      GeneratorPtr child = CreateGenerator(root);
      // The child is prepared before it replaces the old one, because NextSample uses it right
      // after this.
      child->Prepare(rate_, nullptr);
      child_ = std::move(child);
    } catch (const utils::UtilsError& e) {
      throw utils::UtilsError::Wrap(errorText, CString(), e);
    }
  } catch (const utils::UtilsError&) {
    // A failed load also drops the previous child: the output falls silent instead of going on
    // with outdated content.
    child_.reset();
  } catch (const std::exception& e) {
    MainLog.WriteLog(0, L"%s / %hs", errorText, e.what());
    child_.reset();
  }
}

void GeneratorFromFile::SaveParams(Json::Value& tree) const {
  WriteGeneratorType(tree, "from file");
  WriteGeneratorText(tree, "path", path_);
}

void GeneratorFromFile::LoadParams(const Json::Value& tree) { ReadGeneratorText(tree, "path", path_); }
