#include "app/WaysOutTable.h"

namespace pm::test {

namespace {

// The swept paths are a few keys from a page as it opens: they open the page's menus, entries,
// settings and boxes, start its measurement and choose each row of the main menu, but choose no
// row of a page's own menus, open no job, project or record and wait for no detection's end.
// What opens further in is said per row.
constexpr const char* kSettingsSeam =
    "a settings dialog of the program's seam (src/app/ProgramDialogs.cpp) that the swept main menu rows do not "
    "open: a row disabled on the desktop (touch screen, keyboard, speed check) or a row of a sensor, graph, route "
    "or record menu";
constexpr const char* kMainMenuRow =
    "a main menu row disabled in the sweep's work folder (no help file, no power management)";
constexpr const char* kLongJob =
    "a long job's processing of a project or of chosen records, started from a page's own menu; no swept path "
    "chooses one";

}  // namespace

const std::vector<ModalWindowRow>& ModalWindowRows() {
  static const std::vector<ModalWindowRow> rows = {
      // Opened by the swept paths: the page's own keys, and the rows of the main menu.
      {"MainMenuDialog", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 18, 19, 20}, ""},
      {"CTextEditDlg", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 18, 19, 20}, ""},
      {"CGlobalSettingsDialog", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 18, 19, 20}, ""},
      {"LanguageDlg", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 18, 19, 20}, ""},
      {"CAppearanceDlg", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 18, 19, 20}, ""},
      {"CDateTimeDialog", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 18, 19, 20}, ""},
      {"ShortcutsDlg", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 18, 19, 20}, ""},
      {"RunupGlobalsDlg", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 18, 19, 20}, ""},
      {"CalculatorMenuDialog", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 18, 19, 20}, ""},
      {"AboutDlg", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 18, 19, 20}, ""},
      {"GuiLongProcessDlg", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 18, 19, 20}, ""},
      {"CMeasSettingsDialog", {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 14, 19, 20}, ""},
      {"MyDialogNotices", {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 14, 18, 19, 20}, ""},
      {"SpecSettingsDlg", {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 14, 18, 19, 20}, ""},
      // The stethoscope run as a modal page from the main menu (on its own page the row is that page).
      {"ScreenModulStethoscope", {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 14, 18, 19, 20}, ""},
      {"CMsgDlg", {10, 14, 18}, ""},
      {"CGraphDialog", {8, 18}, ""},
      {"GlissDialog", {7}, ""},
      {"BumpTestDialog", {11}, ""},
      {"StethoscopeDialog", {6}, ""},
      {"CalibDialog", {10}, ""},
      {"UltrasoundDlg", {14}, ""},
      // Bases: their windows are the rows of their subclasses.
      {"MyDialog", {}, "the base of every dialog; never run itself"},
      {"ModalParamDlg", {}, "the base of the settings lists; never run itself"},
      {"MenuDialog", {}, "the base of the main and calculator menus"},
      {"DlgSelect", {}, "the base of the select lists"},
      {"JobProgressDlg", {}, "the base of the long jobs' progress dialogs"},
      {"GlobalOptionDlg", {}, "the base of the keyboard and touch screen settings"},
      {"BalancerSettingsDialog", {}, "the base of the classic balancer's settings dialogs"},
      {"RecSettingsDlgHelper", {}, "the base of the recorder's and the graph pages' settings"},
      // No caller in the program.
      {"BlockingWndWithCountDown", {}, "no caller in the program"},
      {"SignalValueDlg", {}, "no caller in the program"},
      // Opened further in than the swept paths reach.
      {"HtmlDlg", {}, kMainMenuRow},
      {"MyDialogBrightness", {}, kMainMenuRow},
      {"KeyboardTest", {}, "opened from the About dialog, itself a main menu row"},
      {"WindowPosDlg", {}, "opened from the About dialog, itself a main menu row"},
      {"AcPointDialog", {}, kSettingsSeam},
      {"CSensorDCDialog", {}, kSettingsSeam},
      {"CSensorTachoDlg", {}, kSettingsSeam},
      {"KeyboardDlg", {}, kSettingsSeam},
      {"TouchscreenDlg", {}, kSettingsSeam},
      {"RecPropertiesDlg", {}, kSettingsSeam},
      {"SpeedCheckParamDlg", {}, kSettingsSeam},
      {"GraphPropertiesDlg", {}, kSettingsSeam},
      {"CalculatorDialog", {}, "opened from a row of the calculator menu"},
      {"DlgFindBear", {}, "the bearing search of the calculator's bearings and of the AC point dialog"},
      {"DlgFind", {}, "the Find key of an open list; no swept path opens a list first"},
      {"DlgFindFromSelect", {}, "the Find key of an open select list; no swept path opens a list first"},
      {"DlgSelectText", {}, "a choice among texts inside a dialog's row; no swept path chooses a row"},
      {"DlgSelectValue", {}, "a choice of values inside a settings row; no swept path chooses a row"},
      {"DlgSelectSpeed",
       {},
       "the peak list after a speed or line frequency detection has ended; the swept paths give their way out "
       "while the detection runs (MainWindowScene.ATerminationUnderAnOpenWindowEndsItAndAsksWithinTwoSeconds and "
       "the MCSA flow under Xvfb give it in the list)"},
      {"BlockingWnd", {}, "the main window's notice of a low battery or a power-off count-down; no swept path"},
      {"AdvBalancerDlg", {}, "the advanced balancer's job settings, once a job is open"},
      {"BalUnitsDialog", {}, "a balancer job's units, once a job is open"},
      {"BalBasicDialog", {}, "the classic balancer's job settings, once a job is open"},
      {"BalRotorDialog", {}, "the classic balancer's rotor settings, once a job is open"},
      {"DlgImage", {}, "the classic balancer's picture of a job, once a job is open"},
      {"ProcessorsDlg", {}, kLongJob},
      {"MyDialogNotes", {}, "the notes of a chosen record or project, from a menu row"},
      {"ParamsDlg", {}, "the parameters of a chosen analyser item"},
      {"RecSettingsDlg", {}, "the recorder's settings, once a project is open"},
      {"WavExportDlg", {}, "the WAV export of a chosen record"},
      {"WavAnimationDialog", {}, "the waveform animation's settings, once a record is shown"},
      {"ZepDialog", {}, "the ZEP page's settings, once a model is open"},
  };
  return rows;
}

}  // namespace pm::test
