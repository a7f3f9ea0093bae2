/*
 * Hands the band limits to the noise filter and stores the parameters. Preparing again renews the
 * filters but does not reseed the engine, so the random sequence goes on where it stood.
 */
#include "analysis/generators/GeneratorUniformDist.h"

#include "analysis/generators/GeneratorJson.h"

void GeneratorUniformDist::Prepare(double rate, Generator*) { band_.Prepare(rate, fmin_, fmax_); }

void GeneratorUniformDist::SaveParams(Json::Value& tree) const {
  WriteGeneratorType(tree, "uniform");
  WriteGeneratorDouble(tree, "ampl", ampl_);
  WriteGeneratorDouble(tree, "fmin", fmin_);
  WriteGeneratorDouble(tree, "fmax", fmax_);
}

void GeneratorUniformDist::LoadParams(const Json::Value& tree) {
  ReadGeneratorDouble(tree, "ampl", ampl_);
  ReadGeneratorDouble(tree, "fmin", fmin_);
  ReadGeneratorDouble(tree, "fmax", fmax_);
}
