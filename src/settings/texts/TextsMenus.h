/*
 * Declares the section classes and the global object of each. A class derives from TextSection,
 * hands it a section name and overrides BindTexts, which fills the string members. A reader takes
 * a text straight from the member of the global, so a misspelt name fails at compile time instead
 * of at a key lookup. The section names differ from one another and equal the class names without
 * the leading Texts.
 */
#pragma once
// Sections of the text catalogue:
// module names, the launcher, soft keys, menus, find and shortcut dialogs and profiles.
// Each member holds its text in the loaded language once the catalogue has bound it.

#include "settings/TextSection.h"

// The strings are public and not const, so readers use them directly, and could also overwrite
// them. Treat them as read-only outside BindTexts.
class TextsModuls : public TextSection {
 public:
  // A constexpr constructor with a literal argument lets the global be initialised before any
  // dynamic initialiser runs, so the start-up order of the source files doesn't matter for it. A
  // member of a type without a constexpr default constructor would break this.
  constexpr TextsModuls() : TextSection(L"Moduls") {}
  // Overrides a virtual method of the base, so code that knows only TextSection can bind this
  // section.
  void BindTexts() override;

  CString Analyzer;
  CString Route;
  CString Runup;
  CString Balancer;
  CString AdvBalancer;
  CString Recorder;
  CString Stethoscope;
  CString KOVAN;
  CString Gliss;
  CString Octave;
  CString Calibration;
  CString BumpTest;
  CString Zep;
  CString Tests;
  CString Ultrasound;
  CString IRCamera;
  CString Camera;
  CString Gallery;
  CString MCSA;
};
// The shared object is defined in TextsMenus.cpp. A second TextsModuls made elsewhere would have
// empty strings until its own BindTexts had run.
extern TextsModuls g_TextsModuls;

class TextsLauncher : public TextSection {
 public:
  constexpr TextsLauncher() : TextSection(L"Launcher") {}
  void BindTexts() override;

  CString SelectMode;
  CString SelectUpdate;
};
extern TextsLauncher g_TextsLauncher;

// These captions can contain line breaks, so check the default text before using one in a place
// that shows a single line.
class TextsButtons : public TextSection {
 public:
  constexpr TextsButtons() : TextSection(L"Buttons") {}
  void BindTexts() override;

  CString PageUp;
  CString PageDown;
  CString PreviousModes;
  CString NextModes;
  CString MultiOn;
  CString MultiOff;
  CString Delete;
  CString DeleteAll;
  CString BackSpace;
  CString Start;
  CString StartNext;
  CString Stop;
  CString Ok;
  CString Save;
  CString Cancel;
  CString Back;
  CString Forward;
  CString Close;
  CString Skip;
  CString SkipAll;
  CString Rewrite;
  CString Rename;
  CString Shift;
  CString MinMaxGraph;
  CString GraphProperties;
  CString ArrowSwitch;
  CString Tab;
  CString Content;
  CString Edit;
  CString EditTrial;
  CString EnterDF;
  CString Trigger;
  CString Properties;
  CString SaveSelectionAs;
  CString StandBy;
  CString StopMeas;
  CString RunMeas;
  CString AlwaysRunMeas;
  CString AlwaysNo;
  CString AlwaysContinue;
  CString Continue;
  CString Yes;
  CString No;
  CString ViewActual;
  CString ViewTrend;
  CString Find;
  CString NewTest;
  CString PowerOff;
  CString LogOff;
  CString ExportLog;
};
extern TextsButtons g_TextsButtons;

// Some captions here are split over two lines, for example MainScreen, while others are single
// words.
class TextsMenu : public TextSection {
 public:
  constexpr TextsMenu() : TextSection(L"Menu") {}
  void BindTexts() override;

  CString Project;
  CString Set;
  CString Route;
  CString Machine;
  CString Level1;
  CString Level2;
  CString Point;
  CString Sensors;
  CString Update;
  CString Settings;
  CString KovanSettings;
  CString GlissSettings;
  CString PlaybackSettings;
  CString MCSASettings;
  CString Meas;
  CString Trend;
  CString Record;
  CString BalancerSettings;
  CString Global;
  CString MainScreen;
  CString CloseProject;
  CString Exit;
};
extern TextsMenu g_TextsMenu;

class TextsMenuSensors : public TextSection {
 public:
  constexpr TextsMenuSensors() : TextSection(L"MenuSensors") {}
  void BindTexts() override;

  CString Ac;
  CString Dc;
  CString TachoExternal;
  CString AllAc;
  CString AllDc;
  CString AllTachoExternal;
  CString AllBearings;
  CString AllIso;
  CString SettlingProlongation;
};
extern TextsMenuSensors g_TextsMenuSensors;

// PowerOff exists here and in TextsButtons. Choose by where the text appears: this one has no line
// break.
class TextsMenuGlobals : public TextSection {
 public:
  constexpr TextsMenuGlobals() : TextSection(L"MenuGlobals") {}
  void BindTexts() override;

  CString MENU;
  CString SETTINGS;
  CString RUN;
  CString About;
  CString Help;
  CString UserNotices;
  CString Profiles;
  CString TriggerSettings;
  CString GlobalSettings;
  CString Appearance;
  CString SpecSettings;
  CString DateTime;
  CString Screenshot;
  CString ExportAll;
  CString PowerOff;
  CString Brightness;
  CString Touchscreen;
  CString Keyboard;
  CString Shortcuts;
  CString Calculator;
};
extern TextsMenuGlobals g_TextsMenuGlobals;

class TextsMenuBalancer : public TextSection {
 public:
  constexpr TextsMenuBalancer() : TextSection(L"MenuBalancer") {}
  void BindTexts() override;

  CString BalancingVectors;
  CString BalancingReport;
  CString TotalMass;
};
// Separate from the settings section below, so each of the two is bound by its own BindTexts call.
extern TextsMenuBalancer g_TextsMenuBalancer;

class TextsMenuBalancerSettings : public TextSection {
 public:
  constexpr TextsMenuBalancerSettings() : TextSection(L"MenuBalancerSettings") {}
  void BindTexts() override;

  CString BasicSettings;
  CString UnitsSettings;
  CString RotorSettings;
};
extern TextsMenuBalancerSettings g_TextsMenuBalancerSettings;

class TextsMenuMeas : public TextSection {
 public:
  constexpr TextsMenuMeas() : TextSection(L"MenuMeas") {}
  void BindTexts() override;

  CString NewAdvanced;
  CString NewBasic;
  CString Copy;
  CString Edit;
  CString Delete;
  CString Info;
  CString ExportToUff;
  CString ExportToWav;
  CString ExportToCsv;
  // Differs from the member above in covering all, which only the bracketed word in its text tells
  // the user.
  CString ExportToCsvAll;
  CString ExportToRecords;
  CString ExportToKT9_DISC;
};
extern TextsMenuMeas g_TextsMenuMeas;

class TextsMenuAnalyzer : public TextSection {
 public:
  constexpr TextsMenuAnalyzer() : TextSection(L"MenuAnalyzer") {}
  void BindTexts() override;

  CString NewSet;
  CString NewLevel1;
  CString NewLevel2;
  // The three shortcut members are meant for tight places and stay very short; the full captions
  // are separate members.
  CString SetShortcut;
  CString Level1Shortcut;
  CString Level2Shortcut;
  CString ClearChecks;
  CString SaveData;
  CString ExportToAnalyzer;
  CString ExportToRunup;
  CString ExportToOnline;
  CString EnterSpeed;
  CString CancelSpeed;
  CString Lock;
  CString Unlock;
  // The lowercase initial is part of the name and is repeated in the key, so change both together
  // or neither.
  CString locked;
};
extern TextsMenuAnalyzer g_TextsMenuAnalyzer;

class TextsMenuProject : public TextSection {
 public:
  constexpr TextsMenuProject() : TextSection(L"MenuProject") {}
  void BindTexts() override;

  CString New;
  CString Copy;
  CString Export;
  CString ExportData;
  CString ExportProject;
  CString Rename;
  CString Delete;
  CString ClearData;
  CString ClearLastData;
  // The question form of the member above, with its own question mark.
  CString ClearLastDataQuestion;
  CString Notices;
  CString ProjectList;
};
extern TextsMenuProject g_TextsMenuProject;

class TextsShortcutsDlg : public TextSection {
 public:
  constexpr TextsShortcutsDlg() : TextSection(L"ShortcutsDlg") {}
  void BindTexts() override;

  CString NotUsed;
};
extern TextsShortcutsDlg g_TextsShortcutsDlg;

class TextsDlgFind : public TextSection {
 public:
  constexpr TextsDlgFind() : TextSection(L"DlgFind") {}
  void BindTexts() override;

  CString ItemNotExists;
};
extern TextsDlgFind g_TextsDlgFind;

class TextsProfiles : public TextSection {
 public:
  constexpr TextsProfiles() : TextSection(L"Profiles") {}
  void BindTexts() override;

  CString SelectProfile;
  CString SaveSettingsQuestion;
  // Holds a format and not a finished sentence: the %s has to be replaced by the profile name
  // before the text is shown.
  CString SaveSettingsTo;
  CString SaveSettingsAsNew;
  CString Factory;
  CString EnterProfileName;
  CString ProfileCouldNotBeCreated;
  CString ProfileDirectoryCouldNotBeCreated;
  CString ProfileAlreadyExists;
  CString SettingsSaved;
  CString SettingsNotSaved;
  CString SettingsLoaded;
};
extern TextsProfiles g_TextsProfiles;
