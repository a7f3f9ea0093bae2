#pragma once
// Finds a bearing by its designation in the bearing database; the current bearing's
// designation is preselected. A database that cannot be read gives a message box with its
// error and an empty list; the dialog still opens.

#include "controls/lists/DlgFind.h"
#include "files/MeasPlaceSetup.h"

class BearDtbReader;
class BearingDatabase;

class DlgFindBear : public DlgFind {
 public:
  // The reader holds the database (read on the first request); null means none exists.
  DlgFindBear(const Bearing& current, BearDtbReader* reader);

  void BeginSearch() override;
  void FillResults() override;
  void SelectCurrent() override;

  // The bearing of the entry taken (the default kind when the name is no longer listed).
  // Out is left unchanged when no database was loaded.
  void GetSelectedBearing(Bearing* out);

 private:
  Bearing bearing_;
  BearDtbReader* reader_;
  BearingDatabase* database_ = nullptr;
};
