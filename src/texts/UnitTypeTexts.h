#pragma once
// The names of unit types as the units converter offers them, and the texts the unit
// converter takes from the catalogue.

#include "datamodel/units/Unit.h"
#include "platform/base/CString.h"

// The translated name of a unit type (the quantity's name: "-" for 0 and 1, "???" for a
// type without one).
CString FormatUnitTypeName(const m7100::UnitQuantity& type);

// Puts the catalogue's texts into the unit converter (its refusal and its unit texts).
void InstallUnitConverterTexts();
