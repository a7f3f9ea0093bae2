/*
 * Saves the type alone, as silence has no parameters.
 */
#include "analysis/generators/GeneratorNul.h"

#include "analysis/generators/GeneratorJson.h"

void GeneratorNul::SaveParams(Json::Value& tree) const { WriteGeneratorType(tree, "nul"); }
