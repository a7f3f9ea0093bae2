/*
 * Ties four graph classes to lambdas that each build a default-constructed graph and hand it over
 * in a unique_ptr. Registering creates no graph; a constructor runs only when its maker is called,
 * and each call gives a new object.
 */
#include "graphs/spectrum/SpectrumGraphMakers.h"

#include <memory>

#include "graphs/spectrum/CGraphCepstrum.h"
#include "graphs/spectrum/CGraphSpectrum.h"
#include "graphs/spectrum/CGraphSpectrumViews.h"
#include "graphs/spectrum/CGraphTime.h"
#include "graphs/window/GraphFactory.h"

void RegisterSpectrumGraphMakers() {
  GraphFactory::RegisterMaker(GraphClass::Spectrum, [] { return std::make_unique<CGraphSpectrum>(); });
  GraphFactory::RegisterMaker(GraphClass::SpectrumViews, [] { return std::make_unique<CGraphSpectrumViews>(); });
  GraphFactory::RegisterMaker(GraphClass::Cepstrum, [] { return std::make_unique<CGraphCepstrum>(); });
  GraphFactory::RegisterMaker(GraphClass::Time, [] { return std::make_unique<CGraphTime>(); });
}
