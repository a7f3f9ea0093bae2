#pragma once
// Saving a thermal image record as a ".thm" file, prefix "THM".

#include "controls/images/SaveImageHelper.h"

class ThermoImageRecord;

namespace utils {

class SaveImageHelperThermo : public SaveImageHelper {
 public:
  // The record is not copied: it must outlive the save.
  explicit SaveImageHelperThermo(ThermoImageRecord& record);

 protected:
  // The record's file, as ThermoImageRecord::SaveToFile writes it; throws the result's
  // error wrapped with "Error while saving image" on failure.
  void WriteFile(const CString& path) override;

 private:
  ThermoImageRecord& record_;
};

}  // namespace utils

void SaveThermoImage(ThermoImageRecord& record);
void SaveThermoImageTo(ThermoImageRecord& record, CString& path);
