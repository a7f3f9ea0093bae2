#pragma once
// Making generators from parameter trees, and the folder of the generator templates.

#include <string>

#include "analysis/generators/Generator.h"

namespace Json {
class Value;
}

// The kind named by the tree's "type" (compared exactly), made with its defaults and then
// given the tree; "from template" gives the template's own generator. Any other type, a
// missing one or a null tree gives silence, and so does a tree nested deeper than
// GeneratorNesting::kMaxDepth levels (logged). Never null. Throws a utils::UtilsError for
// a tree that is not an object, a member of the wrong JSON type and a template that cannot
// be loaded.
GeneratorPtr CreateGenerator(const Json::Value& tree);

// The generator of the template file named by the tree's "file" in the templates folder.
// A name that would leave the folder counts as a missing file. Failures throw a
// utils::UtilsError "Create Generator from template: Error while loading generator file "
// and the path, with the cause inside; a template already open above this tree is refused
// the same way. A cancel passes unchanged.
GeneratorPtr CreateGeneratorFromTemplate(const Json::Value& tree);

// The folder that templates are read from; the data folder's "GeneratorTemplates" until
// set (an empty folder restores it).
void SetGeneratorTemplatesFolder(const std::wstring& folder);
std::wstring GetGeneratorTemplatesFolder();
