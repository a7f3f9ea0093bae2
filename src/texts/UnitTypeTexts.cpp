/*
 * Names unit types by their quantity code and gives the unit converter callbacks that read the
 * catalogue when called, not when installed.
 */
#include "texts/UnitTypeTexts.h"

#include "datamodel/units/UnitConverter.h"
#include "settings/texts/TextsMessages.h"
#include "texts/UnitTexts.h"

CString FormatUnitTypeName(const m7100::UnitQuantity& type) { return FormatQuantityName(type); }

void InstallUnitConverterTexts() {
  UnitConverterTexts texts;
  texts.errorText = [] { return g_TextsMessages.ErrConvertingUnits; };
  texts.unitText = [](const m7100::Unit& unit) { return FormatUnit(&unit); };
  SetUnitConverterTexts(texts);
}
