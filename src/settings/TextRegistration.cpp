/*
 * Connects the global text sections to the places that use them at start-up. RegisterAll binds
 * each section's members to their English texts, adds the section to the catalogue, and then
 * passes pointers to those members to the lower layers and to the parameter map. The binding must
 * come first, because the links are found by searching the entries it creates. What is handed on
 * are addresses of CString members, and a language file later replaces the texts in those same
 * members.
 */
#include "settings/TextCatalogue.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "core/fs/FileHelpers.h"
#include "core/instrument/BearingDatabase.h"
#include "core/instrument/CalibChecker.h"
#include "core/log/Ret.h"
#include "core/text/TranslatedTexts.h"
#include "datamodel/sensors/SensorsList.h"
#include "settings/TextSection.h"
#include "settings/params/ParamTextMap.h"
#include "settings/texts/TextsBalancing.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"

namespace {

// The sections in the order of registration, which is the order of a written language file.
TextSection* const kRegistrationOrder[] = {
    &g_TextsLocalization,
    &g_TextsAlphabet,
    &g_TextsKeyboard,
    &g_TextsCommon,
    &g_TextsSignalSource,
    &g_TextsModuls,
    &g_TextsButtons,
    &g_TextsDlgFind,
    &g_TextsGraph,
    &g_TextsMenu,
    &g_TextsMenuSensors,
    &g_TextsMenuGlobals,
    &g_TextsShortcutsDlg,
    &g_TextsProfiles,
    &g_TextsRunupGlobals,
    &g_TextsRunupGlobalsTimeUnits,
    &g_TextsMenuBalancer,
    &g_TextsMenuBalancerSettings,
    &g_TextsMenuMeas,
    &g_TextsMenuAnalyzer,
    &g_TextsMenuProject,
    &g_TextsLauncher,
    &g_TextsAnalyzer,
    &g_TextsMessages,
    &g_TextsMeasDlg,
    &g_TextsGlobalDlg,
    &g_TextsTrigDlg,
    &g_TextsTachoSensorDlg,
    &g_TextsSensorDlg,
    &g_TextsBalancer,
    &g_TextsBalancerError,
    &g_TextsBalancerProtocol,
    &g_TextsBalancerBasicDlg,
    &g_TextsBalancerRotorDlg,
    &g_TextsError,
    &g_TextsDeviceMsg,
    &g_TextsGraphPropertiesDlg,
    &g_TextsSynchTable,
    &g_TextsRecordDlg,
    &g_TextsRecorder,
    &g_TextsKovanDlg,
    &g_TextsKovan,
    &g_TextsMCADlg,
    &g_TextsMCA,
    &g_TextsGlissDlg,
    &g_TextsGliss,
    &g_TextsBumpTest,
    &g_TextsBumpTestDlg,
    &g_TextsCalibDlg,
    &g_TextsCalib,
    &g_TextsSubtypes,
    &g_TextsDateFormat,
    &g_TextsDateTimeDlg,
    &g_TextsAboutDlg,
    &g_TextsInterfaceError,
    &g_TextsBufferError,
    &g_TextsIsoSettingsDlg,
    &g_TextsNotesDlg,
    &g_TextsPredefNotes,
    &g_TextsStethoscope,
    &g_TextsStethoscopeDialog,
    &g_TextsBearingSettingsDlg,
    &g_TextsBearingDatabaseError,
    &g_TextsAnalyzerExport,
    &g_TextsZEP,
    &g_TextsSpeedDetection,
    &g_TextsUltrasound,
    &g_TextsCamera,
    &g_TextsIRCamera,
    &g_TextsGalery,
    &g_TextsCalculator,
    &g_TextsBearingsCalculator,
    &g_TextsBeltFreqCalculator,
    &g_TextsGearboxCalculator,
    &g_TextsLimits,
};
// Adding or removing a section without adapting this number stops the build. A section listed
// twice would still pass here; AddSection would refuse the second one by its name.
static_assert(std::size(kRegistrationOrder) == 75);

// Several keys may share one text, as "invalid_value" and "null_value" do. "Ok", "Warning",
// "Alert" and "Danger" are also the names MakeDefaultAlarmLevels gives its levels, and
// ParamAlarm::ToText looks a level's name up as a key, so renaming one side alone loses the
// binding.
const ParamTextBinding kParamTextBindings[] = {
    {"limits", &g_TextsLimits.Limits},
    {"type", &g_TextsLimits.Type},
    {"brenk", &g_TextsLimits.TypeBrenk},
    {"iso10816", &g_TextsLimits.TypeIso},
    {"user", &g_TextsLimits.TypeUser},
    {"none", &g_TextsLimits.TypeNone},
    {"coef", &g_TextsLimits.LimitsMultiplier},
    {"alarm_ids", &g_TextsLimits.Alarm},
    {"lim_vals", &g_TextsLimits.LimitValue},
    {"lim_unit", &g_TextsMeasDlg.Unit},
    {"mach_grp", &g_TextsIsoSettingsDlg.Group},
    {"mach_fnd", &g_TextsIsoSettingsDlg.Foundation},
    {"rigid", &g_TextsIsoSettingsDlg.FoundationRigid},
    {"flexible", &g_TextsIsoSettingsDlg.FoundationFlexible},
    {"add_limit", &g_TextsLimits.AddLimitValue},
    {"delete_limit", &g_TextsLimits.delete_},
    {"edit_limit", &g_TextsLimits.edit},
    {"Ok", &g_TextsLimits.Ok},
    {"Warning", &g_TextsLimits.Warning},
    {"Alert", &g_TextsLimits.Alert},
    {"Danger", &g_TextsLimits.Danger},
    {"MsgNotSortLimits", &g_TextsLimits.MsgNotSortLimits},
    {"MsgIsoSelGrpWrn", &g_TextsLimits.MsgIsoSelGrpWrn},
    {"invalid_value", &g_TextsMessages.InvalidValue},
    {"null_value", &g_TextsMessages.InvalidValue},
};

// Links a table of a lower layer to the members its keys are bound to in the section.
template <std::size_t N, class Entry>
void LinkByKey(TranslatedTexts& link, const TextSection& section, const Entry (&table)[N],
               std::array<const CString*, N>& members) {
  static_assert(N > 0);
  for (std::size_t i = 0; i < N; ++i) {
    const int entry = section.FindEntry(table[i].key);
    // A key the section lacks leaves null in its slot instead of moving the later ones up, so
    // index i of members keeps matching index i of the table.
    members[i] = entry < 0 ? nullptr : section.GetEntries()[static_cast<std::size_t>(entry)].target;
  }
  link.Link(members.data());
}

// Links the unit and prefix names by index; entries left unbound stay null.
template <std::size_t N>
void LinkBound(TranslatedTexts& link, const TextSection& section, const CString (&texts)[N],
               std::array<const CString*, N>& members) {
  for (std::size_t i = 0; i < N; ++i) {
    members[i] = nullptr;
    for (const TextEntry& entry : section.GetEntries()) {
      // Entries are matched by the address of their member, not by key or text. If Add refused the
      // binding of texts[2], for instance because its default text was empty, no entry has that
      // address and slot 2 stays null while slot 3 is still filled.
      if (entry.target == &texts[i]) members[i] = &texts[i];
    }
  }
  link.Link(members.data());
}

// Needs the sections to be bound already: with no entries to search, every slot would be null.
void LinkLowerLayerTexts() {
  // The arrays are static so that the storage whose address goes to Link still exists after this
  // function returns. Each has one slot per text of its table.
  static std::array<const CString*, m7100::kRetCount> retTexts;
  static std::array<const CString*, std::size(kBearingDatabaseErrorTexts)> bearingTexts;
  static std::array<const CString*, kFileHelperTextCount> fileHelperTexts;
  static std::array<const CString*, 1> calibTexts;
  static std::array<const CString*, kSensorsListTextCount> sensorsListTexts;
  static std::array<const CString*, kTranslatedUnitNameCount> unitNames;
  static std::array<const CString*, kTranslatedPrefixNameCount> prefixNames;

  LinkByKey(m7100::TranslatedRetTexts, g_TextsInterfaceError, m7100::kRetTexts, retTexts);
  LinkByKey(TranslatedBearingDatabaseErrorTexts, g_TextsBearingDatabaseError, kBearingDatabaseErrorTexts, bearingTexts);
  LinkByKey(TranslatedFileHelperTexts, g_TextsMessages, kFileHelperTexts, fileHelperTexts);
  // A local table is enough here: LinkByKey reads its key during the call and stores the address
  // of the section's member, not of this table.
  const TranslatableText calib[] = {{kCalibrationOutOfDateKey, kCalibrationOutOfDateText}};
  LinkByKey(TranslatedCalibCheckerTexts, g_TextsMessages, calib, calibTexts);
  LinkByKey(TranslatedSensorsListTexts, g_TextsSensorDlg, kSensorsListTexts, sensorsListTexts);
  LinkBound(TranslatedUnitNames, g_TextsCommon, g_TextsCommon.UnitNames, unitNames);
  LinkBound(TranslatedPrefixNames, g_TextsCommon, g_TextsCommon.PrefixNames, prefixNames);
}

}  // namespace

// Repeating the call adds no entries and no sections, since Add refuses a key that is already
// bound and AddSection a name that is already registered. The link arrays are filled again with
// the same addresses.
void TextCatalogue::RegisterAll() {
  for (TextSection* section : kRegistrationOrder) {
    section->BindTexts();
    AddSection(section);
  }
  // Bound so that its members hold their default texts, but left out of sections_, so ResetAll,
  // LoadFile and SaveFile do not reach it.
  g_TextsWavAnimation.BindTexts();
  LinkLowerLayerTexts();
  for (const ParamTextBinding& binding : kParamTextBindings) ParamTextMap::Bind(binding.key, binding.text);
}

// The span refers to a static table and stays valid for the whole run. The texts it points to are
// empty until RegisterAll has bound the sections.
std::span<const ParamTextBinding> GetParamTextBindings() { return kParamTextBindings; }
