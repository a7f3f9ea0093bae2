#pragma once
// One plane's column of the balancer's measurement window. The run view shows the trial
// weight's mass and angle and the run's amplitude, phase and speed over the live polar
// graph; the result view shows the correction over the rotor diagram: one weight's mass,
// angle and arc along the rim, or the masses and angles (or fixed positions) of a weight
// split in two.
// Beside the graph a picture player may show where the sensor, the trial weight or the
// correction goes on the rotor. No rotor picture sequences ship with the program: without
// them the players stay hidden and the graph takes their room.

#include <array>
#include <memory>
#include <string>

#include "controls/BitmapPlayer.h"
#include "controls/entry/Display3.h"
#include "controls/entry/Display3Group.h"
#include "graphs/balancing/BalancerPolarGraph.h"
#include "graphs/balancing/BalancerResult.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class BalancerCore;
class CDC;
class CWnd;
class MeasStatusCollector;
struct BalancerSettings;
struct BalancerSplitCorrection;

class BalancerPlanePanel {
 public:
  // kMass and kAngle hold the correction weight of the result view (the trial weight of a
  // trial run stands over all columns, in the window's own rows); kMass2 and kAngle2 hold
  // the second half of a split weight; kArc the length along the rim from 0 to a single
  // weight. The angle rows give fixed positions as numbers. kDfa and
  // kDfp, shown in trial runs, give the dynamic factor of the previous run's plane on this
  // plane's sensor (measured, or typed in their fields). kInitial and kEffect, shown in
  // correction runs, give run 0's amplitude and how much of it the run took away.
  enum Row {
    kMass, kAngle, kMass2, kAngle2, kArc, kAmplitude, kPhase, kSpeed, kDfa, kDfp, kInitial, kEffect,
    kRows
  };
  // The picture players: initial run, correction runs, the trial run of plane 1 and 2.
  enum Player { kInitialPlayer, kCorrectionPlayer, kTrialPlayer1, kTrialPlayer2, kPlayers };
  // The interval of the players' frames, ms.
  static constexpr int kPictureInterval = 100;

  void Create(CWnd* parent, int plane, Display3Group* previous);
  void Show(bool show);
  void Enable(bool enable);
  bool IsShown() const { return shown_; }
  bool IsEnabled() const { return enabled_; }
  // The column: the rows at its top, the graph below them.
  void Place(const RECT& column);
  // The rows and the graph from the job for the run and view; the scale fitted to the
  // values unless measuring.
  void Update(const BalancerCore& core, int mode, bool measuring);
  // The live values of a running measurement; the scale only grows. False without values.
  bool UpdateLive(BalancerCore& core, MeasStatusCollector& status);
  void Paint(CDC* dc);
  // Pictures from another folder than the program's.
  void SetPictureRoot(const std::wstring& root);
  void StopAnimation();
  BitmapPlayer& GetPlayer(int which) { return *players_[static_cast<std::size_t>(which)]; }
  // The player on screen, or none.
  BitmapPlayer* GetShownPlayer() const { return shownPlayer_; }

  Display3& GetRow(int row) { return rows_[static_cast<std::size_t>(row)]; }
  bool IsRowShown(int row) const { return shown_ && rowShown_[static_cast<std::size_t>(row)]; }
  // A value the run record marks as not to be trusted, drawn in the warning colour.
  bool IsValueMarked(int row) const { return marked_[static_cast<std::size_t>(row)]; }
  Display3Group& GetGroup() { return group_; }
  BalancerPolarGraph& GetGraph() { return graph_; }
  BalancerResult& GetResult() { return result_; }
  const RECT& GetGraphRect() const { return graphRect_; }
  // "3 / 8" while several averages are wanted, empty otherwise.
  const CString& GetAveragesText() const { return averages_; }
  const CString& GetTitle() const { return title_; }
  // The result view's "Correction Weight 2" over the rows, empty for a run without one.
  const CString& GetCorrectionTitle() const { return correctionTitle_; }
  // The result view's note under the rows: whether the plane's trial weight stays mounted
  // (trial runs only, once the plane has one).
  const CString& GetTrialWeightState() const { return trialState_; }
  // The result view's note under the rows when the two positions of a split weight do not
  // enclose the correction (one mass comes out negative); empty otherwise.
  const CString& GetSplitNote() const { return splitNote_; }
  int GetMode() const { return mode_; }

  static CString FormatAverages(int done, int wanted);
  // The length along the rim from 0 to the angle the shorter way round, in the radius' unit.
  static double ArcLength(double angle, double radius);
  // Whether a weight split onto two positions lies between them: both masses on the side
  // of the correction (a mass of 0 included). True for a weight that is not split.
  static bool SplitEnclosesCorrection(const BalancerSplitCorrection& split);
  // The one-based fixed position of a weight at the angle; 0 for no angle or positions.
  static int TrialPosition(double angle, int positions);

 private:
  void SetNumber(int row, double value, int decimals);
  void MarkValue(int row, bool doubtful);
  // The rows of the run view: the run's vector.
  void UpdateRunRows(const BalancerCore& core);
  // The dynamic factor rows of a trial run, coloured as the run record marks them.
  void UpdateFactorRows(const BalancerCore& core, bool doubtful);
  // Run 0's amplitude and the reduction of a complete correction run.
  void UpdateEffectRows(const BalancerCore& core);
  // The rows of the result view: the correction weight as the plane takes it.
  void UpdateResultRows(const BalancerCore& core);
  // The shown rows from the top of the column, the hidden ones below them; the room
  // left under the shown rows goes to pictures and graph.
  void StackRows();
  // Loads each player's folder for the settings and shares the free area between the
  // pictures and the graph.
  void PlacePicture(const BalancerSettings& settings);
  // The player of the run (the initial run's, disabled, for a plane not measured now).
  void ShowPicture(const BalancerCore& core);
  bool HasPictures();

  std::array<Display3, kRows> rows_;
  std::array<bool, kRows> rowShown_{};
  std::array<bool, kRows> marked_{};
  RECT column_{};
  Display3Group group_;
  BalancerPolarGraph graph_;
  BalancerResult result_;
  RECT graphRect_{};
  // The room under the rows that pictures and graph share.
  RECT pictureArea_{};
  // A picture narrower than half the area stands left of the centre, the graph right of it.
  bool narrowPicture_ = false;
  std::array<std::unique_ptr<BitmapPlayer>, kPlayers> players_;
  BitmapPlayer* shownPlayer_ = nullptr;
  CString title_;
  CString correctionTitle_;
  CString trialState_;
  CString splitNote_;
  RECT correctionLine_{};
  // The top of the first shown row.
  int rowsTop_ = 0;
  RECT trialLine_{};
  RECT noteLine_{};
  CString averages_;
  int plane_ = 0;
  int mode_ = 0;
  bool shown_ = true;
  bool enabled_ = true;
};
