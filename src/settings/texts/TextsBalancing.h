/*
 * Declares five text sections with one global object each, so code can read a text as a plain
 * member instead of looking up a key. Each class passes its section name to TextSection and
 * overrides BindTexts, which links the members to their entries. The members are public and
 * writable, but their content belongs to the catalogue, so users of a text should only read it.
 */
#pragma once
// Sections of the text catalogue:
// the balancing pages, the balancing report and the rotor dialog.
// Each member holds its text in the loaded language once the catalogue has bound it.

#include "settings/TextSection.h"

class TextsBalancer : public TextSection {
 public:
  // A constexpr constructor allows the global object to be set up before any dynamic
  // initialisation, so global initialisers elsewhere can already refer to the section. Its texts
  // are still unbound at that point.
  constexpr TextsBalancer() : TextSection(L"Balancer") {}
  void BindTexts() override;

  CString InitialRunx;
  CString TrialRunx;
  CString CorrectionRunx;
  CString EnterValues;
  CString EnterTrial;
  CString CorrectionWeightx;
  CString Result;
  CString WithTrial;
  CString WithoutTrial;
  CString Point;
  CString Plane;
  CString ResidualVibrations;
  CString Ampl;
  CString Phase;
  CString Speed;
  CString DF;
  CString DFA;
  CString DFP;
  CString TrialWeight;
  // A format string with one %d, to be filled with the plane number before it is shown.
  CString TrialWeightInPlane;
  CString RecommendedTrial;
  CString TrialPosition;
  CString TrialComponent;
  CString Angle;
  CString Component;
  CString Arc;
  CString ArcShortcut;
  CString Effect;
  CString Unbalance;
  CString PermUnbalance;
  CString InitUnbalance;
  CString ResUnbalance;
  CString InitQuality;
  CString ResQuality;
  CString MaxShortcut;
  CString InitUnbalanceAndQuality;
  CString ResUnbalanceAndQuality;
  CString DeleteExistingValues;
  CString DeleteNext;
  CString DeleteAll;
  CString DeleteRunsAfterTrialRunQuestion;
  CString SplitCorrectionWeight;
  CString SplitNotEnclosed;
  CString SetDefaultAngle;
  CString ChangeComponents;
  CString SetDefaultComponents;
  CString EnterFirstAngle;
  CString EnterSecondAngle;
  CString EnterFirstComponent;
  CString EnterSecondComponent;
  CString Error;
  CString Warning;
};
extern TextsBalancer g_TextsBalancer;

class TextsBalancerBasicDlg : public TextSection {
 public:
  // The string names the section, not the class, so renaming the class does not change it.
  constexpr TextsBalancerBasicDlg() : TextSection(L"BalancerBasicDlg") {}
  void BindTexts() override;

  CString Planes;
  CString Points;
  CString Image;
  CString ImageUndef;
  CString ImageOverhungRotor;
  CString ImageIntermediateRotor;
  CString ImageOutsideRotors;
  CString Look;
  CString LookRight;
  CString LookLeft;
  CString Rotation;
  CString Rot;
  CString RotationCW;
  CString RotationCCW;
  CString RotationUndef;
  CString RemoveTrial;
  CString RemoveTrialYes;
  CString RemoveTrialNo;
  // Takes two plane numbers, while KeepTrialQuestion2 takes one. The arguments of a formatting
  // call must match the text it uses.
  CString KeepTrialQuestion;
  CString KeepTrialQuestion2;
  CString RemoveTrialInfo1;
  CString KeepTrialInfo1;
  CString RemoveTrialInfo2;
  CString KeepTrialInfo2;
  CString Components;
  CString ComponentsAsPlane1;
  CString ComponentsNone;
  CString ComponentsEnterNumber;
  CString PointChannel;
  CString PointAChannel;
  CString PointBChannel;
  CString Measmode;
  CString MeasmodeSingle;
  CString MeasmodeOnlineMeter;
  CString CorrectionWeights;
  CString add;
  CString remove;
};
extern TextsBalancerBasicDlg g_TextsBalancerBasicDlg;

class TextsBalancerError : public TextSection {
 public:
  constexpr TextsBalancerError() : TextSection(L"BalancerError") {}
  void BindTexts() override;

  CString UnstableOrUndefPhase;
  CString NoMoreRuns;
  CString TrialLowEffect;
  CString CannotContinue;
  CString AmplChangeVector;
  // Holds the message about a speed change, unlike the member of the same name in TextsBalancer,
  // which is a plain label.
  CString Speed;
  CString UndefVals;
  CString TrialNotDefined;
  CString AmplitudeError;
  CString DynamicFactorError;
  CString AmplUnitCouldNotBeChangedBecauseSpeed;
  CString SpeedError;
  CString PlanesNotSeparated;
};
extern TextsBalancerError g_TextsBalancerError;

class TextsBalancerProtocol : public TextSection {
 public:
  constexpr TextsBalancerProtocol() : TextSection(L"BalancerProtocol") {}
  void BindTexts() override;

  CString BalancingBy;
  CString ProtocolBy;
  CString Name;
  CString DateTime;
  CString Trial;
  CString Trial2;
  CString Notes;
  CString measured;
  CString entered;
  CString NotUsed;
  // Needs a text argument for its %s, as does NotSaved.
  CString Saved;
  CString NotSaved;
  CString in_tolerance;
  CString outof_tolerance;
};
extern TextsBalancerProtocol g_TextsBalancerProtocol;

class TextsBalancerRotorDlg : public TextSection {
 public:
  constexpr TextsBalancerRotorDlg() : TextSection(L"BalancerRotorDlg") {}
  void BindTexts() override;

  CString Mass;
  CString Radius;
  CString EnterValue;
  CString QualityGrade;
  CString OperatingSpeed;
  CString BalancingSpeed;
  // Serves as the alternative to EnterValue when the operating speed is chosen.
  CString sameasbalancingspeed;
};
extern TextsBalancerRotorDlg g_TextsBalancerRotorDlg;
