/*
 * Gives the menu, button, launcher, profile and small dialog texts their keys and built-in English
 * wording. Each section is one global object, and its BindTexts passes the members one by one to
 * TextSection::Add with a key, a default text and sometimes a note that explains the text. No
 * BindTexts here reads the members of another section, so none of them depends on another having
 * run. Until its own BindTexts has run, a section's members are still default-constructed strings,
 * so code that shows them has to come after binding. A new text needs both a member in the class
 * and an Add line here.
 */
#include "settings/texts/TextsMenus.h"

#include <cstddef>

// The constexpr constructor means this object exists before the first dynamic initialiser runs;
// only its texts have to wait for BindTexts.
TextsModuls g_TextsModuls;

// Works as a flat list: each call hands over the member to fill, the key of the entry and the text
// to use by default. The keys repeat the member names, which makes a mismatch easy to spot. A
// member declared in the class but left out of this list would still compile, and would simply
// stay empty.
void TextsModuls::BindTexts() {
  TextSection::Add(Analyzer, L"Analyzer", L"Analyzer");
  TextSection::Add(Route, L"Route", L"Route");
  TextSection::Add(Runup, L"Runup", L"Runup");
  TextSection::Add(Balancer, L"Balancer", L"Balancer");
  // Key and shown text are independent. The key stays AdvBalancer while the wording is Advanced
  // Balancer, so the wording can be changed without touching the key that identifies the entry.
  TextSection::Add(AdvBalancer, L"AdvBalancer", L"Advanced Balancer");
  TextSection::Add(Recorder, L"Recorder", L"Recorder");
  TextSection::Add(Stethoscope, L"Stethoscope", L"Stethoscope");
  TextSection::Add(KOVAN, L"KOVAN", L"KOVAN");
  TextSection::Add(Gliss, L"Gliss", L"Gliss");
  TextSection::Add(Octave, L"Octave", L"Octave Analysis");
  TextSection::Add(Calibration, L"Calibration", L"Calibration");
  TextSection::Add(BumpTest, L"BumpTest", L"Bump Test");
  TextSection::Add(Zep, L"Zep", L"ZEP");
  TextSection::Add(Tests, L"Tests", L"Tests");
  TextSection::Add(Ultrasound, L"Ultrasound", L"Ultrasound");
  TextSection::Add(IRCamera, L"IRCamera", L"IR Camera");
  TextSection::Add(Camera, L"Camera", L"Camera");
  TextSection::Add(Gallery, L"Gallery", L"Gallery");
  // The fourth argument is a note about the text, not part of it. An abbreviation gives a
  // translator nothing to go on, so the note hints at the words behind it.
  TextSection::Add(MCSA, L"MCSA", L"MCSA", L"Motor Current Sig... Analysis");
}

TextsLauncher g_TextsLauncher;

void TextsLauncher::BindTexts() {
  TextSection::Add(SelectMode, L"SelectMode", L"Select Mode");
  TextSection::Add(SelectUpdate, L"SelectUpdate", L"Select update file");
}

TextsButtons g_TextsButtons;

// The captions hold their own line breaks. PageUp becomes two lines, Page and Up, and the longest
// ones, such as SaveSelectionAs, run to three. Nothing here measures or wraps a caption, so a
// replacement text has to bring suitable breaks and short lines itself.
void TextsButtons::BindTexts() {
  TextSection::Add(PageUp, L"PageUp", L"Page\nUp");
  TextSection::Add(PageDown, L"PageDown", L"Page\nDown");
  TextSection::Add(PreviousModes, L"PreviousModes", L"Previous\nModes");
  TextSection::Add(NextModes, L"NextModes", L"Next\nModes");
  TextSection::Add(MultiOn, L"MultiOn", L"Multi\non");
  TextSection::Add(MultiOff, L"MultiOff", L"Multi\noff");
  // Shortened to Del here, while the Delete entries of TextsMenuMeas and TextsMenuProject spell
  // the word out. The same key occurs in several sections, so it identifies a text only together
  // with the section name.
  TextSection::Add(Delete, L"Delete", L"Del");
  TextSection::Add(DeleteAll, L"DeleteAll", L"Delete\nAll");
  TextSection::Add(BackSpace, L"BackSpace", L"BackSp");
  // START, STOP and TRIGGER are capitals in the text itself although their keys are in mixed case.
  // Nothing here changes the case, so a translation has to supply its own capitals.
  TextSection::Add(Start, L"Start", L"START");
  TextSection::Add(StartNext, L"StartNext", L"START\nNEXT");
  TextSection::Add(Stop, L"Stop", L"STOP");
  TextSection::Add(Ok, L"Ok", L"OK");
  TextSection::Add(Save, L"Save", L"Save");
  TextSection::Add(Cancel, L"Cancel", L"Cancel");
  TextSection::Add(Back, L"Back", L"Back");
  TextSection::Add(Forward, L"Forward", L"Forward");
  TextSection::Add(Close, L"Close", L"Close");
  TextSection::Add(Skip, L"Skip", L"Skip");
  TextSection::Add(SkipAll, L"SkipAll", L"Skip All");
  TextSection::Add(Rewrite, L"Rewrite", L"Rewrite");
  TextSection::Add(Rename, L"Rename", L"Rename");
  TextSection::Add(Shift, L"Shift", L"Shift");
  // The slash keeps both words on the second line, so the caption stays at two lines: Graph, then
  // Max/Min.
  TextSection::Add(MinMaxGraph, L"MinMaxGraph", L"Graph\nMax/Min");
  TextSection::Add(GraphProperties, L"GraphProperties", L"Graph\nProperties");
  TextSection::Add(ArrowSwitch, L"ArrowSwitch", L"Arrow\nMode");
  TextSection::Add(Tab, L"Tab", L"Tab");
  TextSection::Add(Content, L"Content", L"Content");
  TextSection::Add(Edit, L"Edit", L"Edit");
  TextSection::Add(EditTrial, L"EditTrial", L"Enter\nTrial Weight");
  // The shortcut fills the second line of the caption, which is why the note limits its length. At
  // five letters it is just as wide as the word Enter above it; a longer one would make the
  // caption wider.
  TextSection::Add(EnterDF,
                   L"EnterDF",
                   L"Enter\nDF",
                   L"DF is shortcut for Dynamic Factor (as short as possible, max 5 letters)");
  TextSection::Add(Trigger, L"Trigger", L"TRIGGER");
  TextSection::Add(Properties, L"Properties", L"Properties");
  TextSection::Add(SaveSelectionAs, L"SaveSelectionAs", L"Save\nSelection\nAs");
  TextSection::Add(StandBy, L"StandBy", L"Stand\nby");
  TextSection::Add(StopMeas, L"StopMeas", L"Stop\nMeas");
  TextSection::Add(RunMeas, L"RunMeas", L"Run\nMeas");
  // The three Always captions repeat RunMeas, No and Continue with one more line on top. If the
  // wording of one changes, change its partner too, so that the user still sees them as two forms
  // of the same answer.
  TextSection::Add(AlwaysRunMeas, L"AlwaysRunMeas", L"Always\nRun\nMeas");
  TextSection::Add(AlwaysNo, L"AlwaysNo", L"Always\nNo");
  TextSection::Add(AlwaysContinue, L"AlwaysContinue", L"Always\nContinue");
  TextSection::Add(Continue, L"Continue", L"Continue");
  TextSection::Add(Yes, L"Yes", L"Yes");
  TextSection::Add(No, L"No", L"No");
  TextSection::Add(ViewActual, L"ViewActual", L"View\nActual");
  TextSection::Add(ViewTrend, L"ViewTrend", L"View\nTrend");
  TextSection::Add(Find, L"Find", L"Find");
  TextSection::Add(NewTest, L"NewTest", L"New\nTest");
  // TextsMenuGlobals has the same key with the text on a single line. Here the break makes two
  // lines, Power and Off, so the two entries can't be merged into one.
  TextSection::Add(PowerOff, L"PowerOff", L"Power\nOff", L"Button to power off the instrument");
  TextSection::Add(LogOff, L"LogOff", L"Log\nOff");
  TextSection::Add(ExportLog, L"ExportLog", L"Export\nLog");
}

TextsMenu g_TextsMenu;

// Mixes one-line captions with two-line ones, such as KOVAN above Settings. The key Route is also
// used in TextsModuls, and the section name given to the constructor is what separates the two.
void TextsMenu::BindTexts() {
  TextSection::Add(Project, L"Project", L"Project");
  TextSection::Add(Set, L"Set", L"Set");
  TextSection::Add(Route, L"Route", L"Route");
  TextSection::Add(Machine, L"Machine", L"Machine");
  // The key keeps the word Level1 while the text is only L1. TextsMenuAnalyzer uses the same L1
  // and L2 inside longer captions, so a change of wording should be carried over there.
  TextSection::Add(Level1, L"Level1", L"L1");
  TextSection::Add(Level2, L"Level2", L"L2");
  TextSection::Add(Point, L"Point", L"Point");
  TextSection::Add(Sensors, L"Sensors", L"Sensors");
  TextSection::Add(Update, L"Update", L"Update");
  TextSection::Add(Settings, L"Settings", L"Settings");
  TextSection::Add(KovanSettings, L"KovanSettings", L"KOVAN\nSettings");
  TextSection::Add(GlissSettings, L"GlissSettings", L"Gliss\nSettings");
  TextSection::Add(PlaybackSettings, L"PlaybackSettings", L"Playback\nSettings");
  TextSection::Add(MCSASettings, L"MCSASettings", L"MCSA\nSettings");
  TextSection::Add(Meas, L"Meas", L"Meas");
  TextSection::Add(Trend, L"Trend", L"Trend");
  TextSection::Add(Record, L"Record", L"Record");
  TextSection::Add(BalancerSettings, L"BalancerSettings", L"Balancer\nSettings");
  TextSection::Add(Global, L"Global", L"Global");
  TextSection::Add(MainScreen, L"MainScreen", L"Main\nScreen");
  TextSection::Add(CloseProject, L"CloseProject", L"Close\nProject");
  TextSection::Add(Exit, L"Exit", L"Exit");
}

TextsMenuSensors g_TextsMenuSensors;

// AC, DC and Tacho / External each have a partner that starts with All, and the wording of both
// should stay in step. Bearings and ISO exist only in the All form. These captions have no line
// breaks.
void TextsMenuSensors::BindTexts() {
  TextSection::Add(Ac, L"Ac", L"AC");
  TextSection::Add(Dc, L"Dc", L"DC");
  TextSection::Add(TachoExternal, L"TachoExternal", L"Tacho / External");
  TextSection::Add(AllAc, L"AllAc", L"All AC");
  TextSection::Add(AllDc, L"AllDc", L"All DC");
  TextSection::Add(AllTachoExternal, L"AllTachoExternal", L"All Tacho / Extrernal");
  TextSection::Add(AllBearings, L"AllBearings", L"All Bearings");
  TextSection::Add(AllIso, L"AllIso", L"All ISO");
  TextSection::Add(SettlingProlongation, L"SettlingProlongation", L"Settling Prolongation");
}

TextsMenuGlobals g_TextsMenuGlobals;

void TextsMenuGlobals::BindTexts() {
  TextSection::Add(MENU, L"MENU", L"MENU");
  TextSection::Add(SETTINGS, L"SETTINGS", L"SETTINGS");
  TextSection::Add(RUN, L"RUN", L"RUN");
  // The three dots belong to the text and are not added later in this method, so a translation
  // needs its own.
  TextSection::Add(About, L"About", L"About...");
  // Help could be read as a noun or a verb; the note settles that it is a command.
  TextSection::Add(Help, L"Help", L"Help", L"command to call help");
  TextSection::Add(UserNotices, L"UserNotices", L"User Notices Settings");
  TextSection::Add(Profiles, L"Profiles", L"Profiles");
  TextSection::Add(TriggerSettings, L"TriggerSettings", L"Trigger Settings");
  TextSection::Add(GlobalSettings, L"GlobalSettings", L"Global Settings");
  TextSection::Add(Appearance, L"Appearance", L"Appearance");
  TextSection::Add(SpecSettings, L"SpecSettings", L"Spectrum Settings");
  TextSection::Add(DateTime, L"DateTime", L"Date/Time");
  TextSection::Add(Screenshot, L"Screenshot", L"Screenshot");
  TextSection::Add(ExportAll, L"ExportAll", L"Export All");
  TextSection::Add(PowerOff, L"PowerOff", L"Power Off");
  TextSection::Add(Brightness, L"Brightness", L"Brightness");
  TextSection::Add(Touchscreen, L"Touchscreen", L"Touchscreen");
  TextSection::Add(Keyboard, L"Keyboard", L"Keyboard");
  TextSection::Add(Shortcuts, L"Shortcuts", L"Shortcuts");
  TextSection::Add(Calculator, L"Calculator", L"Calculator");
}

TextsMenuBalancer g_TextsMenuBalancer;

void TextsMenuBalancer::BindTexts() {
  TextSection::Add(BalancingVectors, L"BalancingVectors", L"Balancing Vectors");
  TextSection::Add(BalancingReport, L"BalancingReport", L"Balancing Report");
  TextSection::Add(TotalMass, L"TotalMass", L"Total Mass");
}

TextsMenuBalancerSettings g_TextsMenuBalancerSettings;

// The caption that names this group, BalancerSettings, belongs to TextsMenu; this section holds
// only the entries below it.
void TextsMenuBalancerSettings::BindTexts() {
  TextSection::Add(BasicSettings, L"BasicSettings", L"Basic Settings");
  TextSection::Add(UnitsSettings, L"UnitsSettings", L"Units Settings");
  TextSection::Add(RotorSettings, L"RotorSettings", L"Rotor Settings");
}

TextsMenuMeas g_TextsMenuMeas;

// Copy, Edit and Delete are keys that other sections use as well. Each section has its own entry,
// so changing the wording here leaves the others as they are.
void TextsMenuMeas::BindTexts() {
  TextSection::Add(NewAdvanced, L"NewAdvanced", L"New Advanced");
  TextSection::Add(NewBasic, L"NewBasic", L"New Basic");
  TextSection::Add(Copy, L"Copy", L"Copy");
  TextSection::Add(Edit, L"Edit", L"Edit");
  TextSection::Add(Delete, L"Delete", L"Delete");
  TextSection::Add(Info, L"Info", L"Info");
  TextSection::Add(ExportToUff, L"ExportToUff", L"Export to uff");
  TextSection::Add(ExportToWav, L"ExportToWav", L"Export to wav");
  TextSection::Add(ExportToCsv, L"ExportToCsv", L"Export to csv");
  // The word in brackets is all that distinguishes this text from ExportToCsv, so it must survive
  // translation.
  TextSection::Add(ExportToCsvAll, L"ExportToCsvAll", L"Export to csv (all)");
  TextSection::Add(ExportToRecords,
                   L"ExportToRecords",
                   L"Export to Records",
                   L"Export of record taken in modul Analyzer to modul Recorder, so as it can be a signal source");
  TextSection::Add(ExportToKT9_DISC,
                   L"ExportToKT9_DISC",
                   L"Export to KT9_DISC",
                   L"Export of record taken in modul Analyzer to KT9_DISC");
}

TextsMenuAnalyzer g_TextsMenuAnalyzer;

void TextsMenuAnalyzer::BindTexts() {
  TextSection::Add(NewSet, L"NewSet", L"New Set");
  // The captions grow by one name at a time: New Set, New L1/Set, New L2/L1/Set. Keep the order of
  // the names and the slashes, since they show which levels the command covers.
  TextSection::Add(NewLevel1, L"NewLevel1", L"New L1/Set");
  TextSection::Add(NewLevel2, L"NewLevel2", L"New L2/L1/Set");
  // The three shortcuts default to one or two characters: S, L1 and L2. Their notes ask for the
  // shortest form, so don't replace them with full words.
  TextSection::Add(SetShortcut, L"SetShortcut", L"S", L"shortcut for Set (as short as possible)");
  TextSection::Add(Level1Shortcut, L"Level1Shortcut", L"L1", L"shortcut for L1 (as short as possible)");
  TextSection::Add(Level2Shortcut, L"Level2Shortcut", L"L2", L"shortcut for L2 (as short as possible)");
  TextSection::Add(ClearChecks, L"ClearChecks", L"Clear Checks");
  TextSection::Add(SaveData, L"SaveData", L"Save Data");
  TextSection::Add(ExportToAnalyzer, L"ExportToAnalyzer", L"Export to analyzer");
  TextSection::Add(ExportToRunup, L"ExportToRunup", L"Export to runup");
  TextSection::Add(ExportToOnline, L"ExportToOnline", L"Export to online");
  TextSection::Add(EnterSpeed, L"EnterSpeed", L"Enter Speed");
  TextSection::Add(CancelSpeed, L"CancelSpeed", L"Cancel Speed");
  TextSection::Add(Lock, L"Lock", L"Lock");
  TextSection::Add(Unlock, L"Unlock", L"Unlock");
  // Describes a state, unlike the commands Lock and Unlock above, so a translation needs the
  // adjective and not the verb.
  TextSection::Add(locked, L"locked", L"locked", L"Note in a project list");
}

TextsMenuProject g_TextsMenuProject;

void TextsMenuProject::BindTexts() {
  TextSection::Add(New, L"New", L"New");
  TextSection::Add(Copy, L"Copy", L"Copy");
  TextSection::Add(Export, L"Export", L"Export");
  TextSection::Add(ExportData, L"ExportData", L"Export Data");
  TextSection::Add(ExportProject, L"ExportProject", L"Export Project");
  TextSection::Add(Rename, L"Rename", L"Rename");
  TextSection::Add(Delete, L"Delete", L"Delete");
  TextSection::Add(ClearData, L"ClearData", L"Clear Data");
  TextSection::Add(ClearLastData, L"ClearLastData", L"Clear Last Data");
  // The command and its question are separate texts, so a language that orders the words of a
  // question differently can do so without altering the command.
  TextSection::Add(ClearLastDataQuestion, L"ClearLastDataQuestion", L"Clear Last Data?");
  TextSection::Add(Notices, L"Notices", L"Notices");
  TextSection::Add(ProjectList, L"ProjectList", L"Project List");
}

TextsShortcutsDlg g_TextsShortcutsDlg;

void TextsShortcutsDlg::BindTexts() {
  TextSection::Add(NotUsed, L"NotUsed", L"not used");
}

TextsDlgFind g_TextsDlgFind;

void TextsDlgFind::BindTexts() {
  TextSection::Add(ItemNotExists, L"ItemNotExists", L"Entered item does not exist");
}

TextsProfiles g_TextsProfiles;

// Runs from the prompts through the failures to the results. SettingsSaved and SettingsNotSaved
// form a pair, while SettingsLoaded has no failing counterpart in this section.
void TextsProfiles::BindTexts() {
  TextSection::Add(SelectProfile, L"SelectProfile", L"Select profile");
  TextSection::Add(SaveSettingsQuestion, L"SaveSettingsQuestion", L"Do you want to save current settings?");
  // A translation has to keep the %s, because that is where the name goes. With a profile called
  // Pump the text reads: Save settings to Pump.
  TextSection::Add(SaveSettingsTo,
                   L"SaveSettingsTo",
                   L"Save settings to %s",
                   L"%s will be replaced with name of actual profile");
  TextSection::Add(SaveSettingsAsNew, L"SaveSettingsAsNew", L"Save settings as new profile");
  TextSection::Add(Factory, L"Factory", L"Factory");
  TextSection::Add(EnterProfileName, L"EnterProfileName", L"Enter the profile name");
  TextSection::Add(ProfileCouldNotBeCreated, L"ProfileCouldNotBeCreated", L"Profile could not be created");
  // Kept apart from ProfileCouldNotBeCreated so that the user can tell a directory that could not
  // be made from a failure of the profile itself.
  TextSection::Add(ProfileDirectoryCouldNotBeCreated,
                   L"ProfileDirectoryCouldNotBeCreated",
                   L"Profile directory could not be created");
  TextSection::Add(ProfileAlreadyExists, L"ProfileAlreadyExists", L"Profile already exists");
  TextSection::Add(SettingsSaved, L"SettingsSaved", L"Settings saved");
  TextSection::Add(SettingsNotSaved, L"SettingsNotSaved", L"Settings not saved");
  TextSection::Add(SettingsLoaded, L"SettingsLoaded", L"Settings loaded");
}
