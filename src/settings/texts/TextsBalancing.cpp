/*
 * Defines the five global sections with the balancing texts and ties each text member to its
 * catalogue entry. Each BindTexts hands TextSection::Add the member, its key, the English default
 * and, for some entries, a note for the translator. The key repeats the member's name as a
 * separate string, so renaming a member alone leaves the key as it was. Members hold no bound text
 * until the catalogue has run these methods. A new text needs both a member in the header and a
 * line here.
 */
#include "settings/texts/TextsBalancing.h"

#include <cstddef>

TextsBalancer g_TextsBalancer;

// Goes through the members in the order of the header, so the two lists can be compared side by
// side. The compiler does not notice a member that has no line here.
void TextsBalancer::BindTexts() {
  TextSection::Add(InitialRunx, L"InitialRunx", L"Initial Run");
  TextSection::Add(TrialRunx, L"TrialRunx", L"Trial Run");
  TextSection::Add(CorrectionRunx, L"CorrectionRunx", L"Correction Run");
  TextSection::Add(EnterValues, L"EnterValues", L"Enter values");
  TextSection::Add(EnterTrial, L"EnterTrial", L"Enter trial weight");
  TextSection::Add(CorrectionWeightx, L"CorrectionWeightx", L"Correction Weight");
  TextSection::Add(Result, L"Result", L"Mass and position of correction weight");
  TextSection::Add(WithTrial, L"WithTrial", L"Trial weight kept");
  TextSection::Add(WithoutTrial, L"WithoutTrial", L"Trial weight removed");
  TextSection::Add(Point, L"Point", L"Point");
  TextSection::Add(Plane, L"Plane", L"Plane");
  TextSection::Add(ResidualVibrations, L"ResidualVibrations", L"Residual vibrations");
  TextSection::Add(Ampl, L"Ampl", L"Amplitude");
  TextSection::Add(Phase, L"Phase", L"Phase");
  TextSection::Add(Speed, L"Speed", L"Speed");
  // DF is the factor itself, DFA and DFP its amplitude and phase. The length limit in the notes is
  // only a request, since nothing in this method measures a translation.
  TextSection::Add(DF, L"DF", L"DF", L"Shortcut for Dynamic Factor");
  TextSection::Add(DFA, L"DFA", L"DFA", L"Shortcut for Dynamic Factor Amplitude (as short as possible, max 5 letters)");
  TextSection::Add(DFP, L"DFP", L"DFP", L"Shortcut for Dynamic Factor Phase (as short as possible, max 5 letters)");
  TextSection::Add(TrialWeight, L"TrialWeight", L"Trial Weight");
  // A translation must keep the %d, because the plane number is formatted into it: plane 2 gives
  // "Trial Weight in Plane 2". TrialWeight is the label without a number.
  TextSection::Add(TrialWeightInPlane,
                   L"TrialWeightInPlane",
                   L"Trial Weight in Plane %d",
                   L"%d will be replaced by the number of the plane");
  TextSection::Add(RecommendedTrial, L"RecommendedTrial", L"Recommended");
  TextSection::Add(TrialPosition, L"TrialPosition", L"Trial Weight Position");
  TextSection::Add(TrialComponent, L"TrialComponent", L"Trial Weight Component");
  TextSection::Add(Angle, L"Angle", L"Angle");
  TextSection::Add(Component, L"Component", L"Component", L"It was called blade in older versions");
  TextSection::Add(Arc, L"Arc", L"Arc");
  // Has the same English text as Arc but its own key, so a language can use a shorter word in the
  // picture than in the ordinary label.
  TextSection::Add(ArcShortcut, L"ArcShortcut", L"Arc", L"Shortcut in the picture. Should be as short as possible.");
  TextSection::Add(Effect, L"Effect", L"Effect");
  TextSection::Add(Unbalance, L"Unbalance", L"Unbalance");
  TextSection::Add(PermUnbalance,
                   L"PermUnbalance",
                   L"Perm. Unbalance",
                   L"Shotcut for Permissible Unbalance. Keep it short");
  TextSection::Add(InitUnbalance,
                   L"InitUnbalance",
                   L"Init. Unbalance",
                   L"Shotcut for Initial Unbalance. Keep it short");
  TextSection::Add(ResUnbalance, L"ResUnbalance", L"Res. Unbalance", L"Shotcut for Residual Unbalance. Keep it short");
  TextSection::Add(InitQuality, L"InitQuality", L"Init. Quality", L"Keep it short");
  TextSection::Add(ResQuality, L"ResQuality", L"Res. Quality", L"Keep it short");
  TextSection::Add(MaxShortcut, L"MaxShortcut", L"max", L"Shortcut for the permissible value beside a result");
  // The combined headings are entries of their own, not joined from the unbalance and quality
  // texts, so a translation can choose its own word order and abbreviations.
  TextSection::Add(InitUnbalanceAndQuality, L"InitUnbalanceAndQuality", L"Init. Unbalance&Quality");
  TextSection::Add(ResUnbalanceAndQuality, L"ResUnbalanceAndQuality", L"Res. Unbalance&Quality");
  TextSection::Add(DeleteExistingValues, L"DeleteExistingValues", L"Delete existing values?");
  // The questions differ in how much is lost: the next runs, all runs, or those after the trial
  // run. A translation must keep them distinct.
  TextSection::Add(DeleteNext, L"DeleteNext", L"Delete next runs?");
  TextSection::Add(DeleteAll, L"DeleteAll", L"Delete all runs?");
  TextSection::Add(DeleteRunsAfterTrialRunQuestion,
                   L"DeleteRunsAfterTrialRunQuestion",
                   L"Delete runs after trial run?");
  TextSection::Add(SplitCorrectionWeight, L"SplitCorrectionWeight", L"Split correction weight");
  // A split replaces one correction by two masses with the same vector sum. If the correction lies
  // outside the angle between the positions, one mass turns negative: 10 at 0 degrees split to 30
  // and 60 degrees gives about 17.3 and -10, and -10 at 60 degrees equals +10 at 240 degrees.
  TextSection::Add(SplitNotEnclosed,
                   L"SplitNotEnclosed",
                   L"The two positions do not enclose the correction: a negative mass goes on the opposite side",
                   L"Shown under the masses of a split weight when one of them is negative");
  TextSection::Add(SetDefaultAngle, L"SetDefaultAngle", L"Set default angle");
  TextSection::Add(ChangeComponents, L"ChangeComponents", L"Change components");
  TextSection::Add(SetDefaultComponents, L"SetDefaultComponents", L"Set default components");
  // First and second are spelled out in separate prompts, for angles and for components, so no
  // ordinal has to be formatted into a translated sentence.
  TextSection::Add(EnterFirstAngle, L"EnterFirstAngle", L"Enter first angle");
  TextSection::Add(EnterSecondAngle, L"EnterSecondAngle", L"Enter second angle");
  TextSection::Add(EnterFirstComponent, L"EnterFirstComponent", L"Enter first component");
  TextSection::Add(EnterSecondComponent, L"EnterSecondComponent", L"Enter second component");
  TextSection::Add(Error, L"Error", L"Balancing Error");
  TextSection::Add(Warning, L"Warning", L"Balancing Warning");
}

TextsBalancerBasicDlg g_TextsBalancerBasicDlg;

// Captions are followed by the texts of their options, for example Look by LookRight and LookLeft.
// Option keys start with the caption's key, except add and remove under CorrectionWeights.
void TextsBalancerBasicDlg::BindTexts() {
  TextSection::Add(Planes, L"Planes", L"Planes", L"Number of planes for balancing task");
  TextSection::Add(Points, L"Points", L"Points");
  TextSection::Add(Image, L"Image", L"Image");
  // Shares its English word with RotationUndef but not its key, since a language may need another
  // form of the word beside another noun.
  TextSection::Add(ImageUndef, L"ImageUndef", L"undef");
  TextSection::Add(ImageOverhungRotor, L"ImageOverhungRotor", L"overhung rotor");
  TextSection::Add(ImageIntermediateRotor, L"ImageIntermediateRotor", L"intermediate rotor");
  TextSection::Add(ImageOutsideRotors, L"ImageOutsideRotors", L"2 outside rotors");
  TextSection::Add(Look, L"Look", L"Look");
  TextSection::Add(LookRight, L"LookRight", L"right");
  TextSection::Add(LookLeft, L"LookLeft", L"left");
  TextSection::Add(Rotation, L"Rotation", L"Rotation", L"direction of rotation");
  TextSection::Add(Rot, L"Rot", L"Rot.", L"shortcut Rotation (used in picture");
  TextSection::Add(RotationCW, L"RotationCW", L"CW");
  TextSection::Add(RotationCCW, L"RotationCCW", L"CCW");
  TextSection::Add(RotationUndef, L"RotationUndef", L"undef");
  TextSection::Add(RemoveTrial, L"RemoveTrial", L"Remove Trial Weight");
  TextSection::Add(RemoveTrialYes, L"RemoveTrialYes", L"yes");
  TextSection::Add(RemoveTrialNo, L"RemoveTrialNo", L"no");
  // The two %d are filled in order: first the plane whose weight stays, then the plane being
  // measured. With 1 and 2 the user is asked about keeping the weight in plane 1 while plane 2 is
  // measured. A plain %d carries no position, so a translation that reverses the planes would name
  // the wrong ones.
  TextSection::Add(KeepTrialQuestion,
                   L"KeepTrialQuestion",
                   L"Temporarily keep trial weight in plane %d also during measurement with trial weight in plane "
                   L"%d?",
                   L"%d will be replaced by the number of plane");
  // Covers several following planes and takes a single number, the plane whose weight stays. It
  // cannot be swapped with KeepTrialQuestion without changing the arguments of the formatting
  // call.
  TextSection::Add(KeepTrialQuestion2,
                   L"KeepTrialQuestion2",
                   L"Temporarily keep trial weight in plane %d also during measurements with trial weight in next "
                   L"planes?",
                   L"%d will be replaced by the number of plane");
  // The texts ending in Info1 take no argument; those ending in Info2 need a plane number.
  TextSection::Add(RemoveTrialInfo1, L"RemoveTrialInfo1", L"Remove trial weight!");
  TextSection::Add(KeepTrialInfo1, L"KeepTrialInfo1", L"Keep trial weight!");
  TextSection::Add(RemoveTrialInfo2,
                   L"RemoveTrialInfo2",
                   L"Remove trial weight from plane %d!",
                   L"%d will be replaced by the number of plane");
  TextSection::Add(KeepTrialInfo2,
                   L"KeepTrialInfo2",
                   L"Keep trial weight in plane %d!",
                   L"%d will be replaced by the number of plane");
  TextSection::Add(Components, L"Components", L"Components", L"It was called blades in older versions");
  TextSection::Add(ComponentsAsPlane1, L"ComponentsAsPlane1", L"as plane 1");
  TextSection::Add(ComponentsNone, L"ComponentsNone", L"not used");
  TextSection::Add(ComponentsEnterNumber, L"ComponentsEnterNumber", L"enter number");
  TextSection::Add(PointChannel, L"PointChannel", L"Point Channel");
  TextSection::Add(PointAChannel, L"PointAChannel", L"Point A Channel");
  TextSection::Add(PointBChannel, L"PointBChannel", L"Point B Channel");
  TextSection::Add(Measmode, L"Measmode", L"Meas Mode");
  TextSection::Add(MeasmodeSingle, L"MeasmodeSingle", L"single");
  TextSection::Add(MeasmodeOnlineMeter, L"MeasmodeOnlineMeter", L"online meter");
  TextSection::Add(CorrectionWeights, L"CorrectionWeights", L"Correction Weights");
  // Mounting a mass at one angle and drilling the same mass at the opposite angle, on the same
  // radius, correct the same unbalance, so a translation must not blur these two choices.
  TextSection::Add(add, L"add", L"add (mount)");
  TextSection::Add(remove, L"remove", L"remove (drill)");
}

TextsBalancerError g_TextsBalancerError;

void TextsBalancerError::BindTexts() {
  TextSection::Add(UnstableOrUndefPhase, L"UnstableOrUndefPhase", L"The phase is unstable or undefined.");
  TextSection::Add(NoMoreRuns, L"NoMoreRuns", L"Measurement required for next screen.");
  TextSection::Add(TrialLowEffect, L"TrialLowEffect", L"The effect of trial weight is low.");
  TextSection::Add(CannotContinue, L"CannotContinue", L"You cannot continue with such measurement values.");
  TextSection::Add(AmplChangeVector, L"AmplChangeVector", L"ampl vector change");
  // The key Speed also occurs in TextsBalancer with a different text. The section name given to
  // the base class tells the two entries apart.
  TextSection::Add(Speed, L"Speed", L"Unacceptable speed change");
  TextSection::Add(UndefVals, L"UndefVals", L"Undefined values");
  TextSection::Add(TrialNotDefined, L"TrialNotDefined", L"Trial weight is not defined");
  TextSection::Add(AmplitudeError, L"AmplitudeError", L"Amplitude error");
  TextSection::Add(DynamicFactorError, L"DynamicFactorError", L"Dynamic factor error");
  // Converting between displacement, velocity and acceleration needs the frequency, for a sine
  // velocity being displacement times 2 pi f. Without a speed that frequency is unknown.
  TextSection::Add(AmplUnitCouldNotBeChangedBecauseSpeed,
                   L"AmplUnitCouldNotBeChangedBecauseSpeed",
                   L"Amplitude unit could not be changed because speed is not defined.");
  TextSection::Add(SpeedError, L"SpeedError", L"Speed error");
  // Correction masses are the solution of a linear system built from the influence coefficients.
  // If the planes act nearly alike on the measuring points, the system has no usable solution.
  TextSection::Add(PlanesNotSeparated, L"PlanesNotSeparated",
                   L"The influence coefficients do not separate the planes: no correction masses.");
}

TextsBalancerProtocol g_TextsBalancerProtocol;

void TextsBalancerProtocol::BindTexts() {
  TextSection::Add(BalancingBy, L"BalancingBy", L"balancing made by");
  TextSection::Add(ProtocolBy, L"ProtocolBy", L"protocol made by");
  TextSection::Add(Name, L"Name", L"Name");
  TextSection::Add(DateTime, L"DateTime", L"Date, time");
  TextSection::Add(Trial, L"Trial", L"Trial weight");
  // The 2 in the name is not a plane number: this is the variant of Trial that takes the plane as
  // an argument.
  TextSection::Add(Trial2, L"Trial2", L"Trial weight in plane %d");
  TextSection::Add(Notes, L"Notes", L"Notes");
  TextSection::Add(measured, L"measured", L"measured");
  TextSection::Add(entered, L"entered", L"entered");
  TextSection::Add(NotUsed, L"NotUsed", L"Not used");
  // The %s takes a text, so "Report" gives "Report saved". A translation may move the placeholder
  // but must keep it, here and in NotSaved.
  TextSection::Add(Saved, L"Saved", L"%s saved");
  TextSection::Add(NotSaved, L"NotSaved", L"%s not saved");
  TextSection::Add(in_tolerance, L"in_tolerance", L"in tolerance");
  TextSection::Add(outof_tolerance, L"outof_tolerance", L"out of tolerance");
}

TextsBalancerRotorDlg g_TextsBalancerRotorDlg;

void TextsBalancerRotorDlg::BindTexts() {
  TextSection::Add(Mass, L"Mass", L"Rotor Mass");
  TextSection::Add(Radius, L"Radius", L"Correction Radius");
  TextSection::Add(EnterValue, L"EnterValue", L"enter value");
  TextSection::Add(QualityGrade, L"QualityGrade", L"Quality Grade");
  TextSection::Add(OperatingSpeed, L"OperatingSpeed", L"Operating Speed");
  TextSection::Add(BalancingSpeed, L"BalancingSpeed", L"Balancing Speed");
  TextSection::Add(sameasbalancingspeed,
                   L"sameasbalancingspeed",
                   L"same as balancing speed",
                   L"in menu: Operating Speed: same as balancing speed or enter value");
}
