#pragma once
// A developer's cross-check of the advanced balancer's solver against a peer balancing
// program: the values of a test case are typed into the peer's input boxes while the
// solver gets the same values; when the solver is done, the peer's correction masses and
// residual vibrations are read back and compared. Statistics over all cases and the 100
// cases of largest residual error are rewritten whole into "<data>/peer/peer_<M>x<P>.txt"
// after every case.
//
// The peer is found by its window title among this program's own top-level windows:
// another process's windows cannot be reached here, so in the real program the tool
// finds none and stays harmless (nothing typed, every case skipped).

#include <cstdint>
#include <string>
#include <vector>

#include "balancing/AdvBalancerValues.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/Messages.h"

class CWnd;

class BalanceCrossCheck {
 public:
  // The peer's identifying texts and window classes.
  static constexpr const wchar_t* kPeerTitle = L"Peer Balancer";
  static constexpr const wchar_t* kPlaneFormCaption = L"%d-plane balancing";  // with P
  static constexpr const wchar_t* kBalancingFormCaption = L"Balancing";
  static constexpr const wchar_t* kTabPageClass = L"PeerTabPage";
  static constexpr const wchar_t* kGroupFrameClass = L"PeerGroupFrame";
  static constexpr const wchar_t* kTextBoxClass = L"PeerEdit";
  static constexpr std::size_t kKeptCases = 100;

  struct Case {
    std::vector<std::string> inputs;  // code page 1252
    std::vector<double> peerMasses;   // per plane: mass, angle
    std::vector<double> solverMasses;
    std::vector<AdvBalancerVibration> peerResiduals;
    std::vector<AdvBalancerVibration> solverResiduals;
    std::vector<double> errorPercent1;
    std::vector<double> errorPercent2;
    double maxError1 = 0;
    double maxError2 = 0;
    double residualError = 0;
    // Ordered by residual error: true when the other's is larger.
    bool operator<(const Case& other) const { return other.residualError > residualError; }
  };

  // dataDir: the folder whose "peer" folder takes the statistics (empty: the data folder).
  BalanceCrossCheck(int points, int planes, const std::wstring& dataDir = std::wstring());

  // Types the text into the next input box; nothing once every box is filled.
  void SendInput(const CString& text);
  void Restart();
  // Compares the peer's results with the solver's and rewrites the statistics; a case is
  // skipped when the peer's mass boxes do not match the masses. A statistics folder that
  // cannot be made raises utils::UtilsError.
  void RunCase(const std::vector<AdvBalancerMass>& masses, const std::vector<AdvBalancerVibration>& residuals);
  bool KeepWorstCase();
  void Clear();

  // The statistics file's name and content as they are written.
  std::wstring StatisticsPath() const;
  std::string FormatStatistics() const;

  const std::vector<HWND>& InputWindows() const { return inputWindows_; }
  const std::vector<HWND>& MassWindows() const { return massWindows_; }
  const std::vector<HWND>& ResidualWindows() const { return residualWindows_; }
  const std::vector<Case>& WorstCases() const { return worstCases_; }
  const Case& Current() const { return current_; }
  int Tested() const { return tested_; }
  const int* Error1Counters() const { return error1_; }
  const int* Error2Counters() const { return error2_; }
  const int* PositiveResidualCounters() const { return positive_; }
  const int* NegativeResidualCounters() const { return negative_; }

  // A peer's value text: "," read as ".", then a whole number of the C locale; a text that
  // is no finite number gives NaN (logged).
  static double ParseValue(const std::wstring& text);

 private:
  void FindInputWindows();
  void FindInputWindowsInForm(CWnd* main);
  // Empties the three lists when a needed position lies beyond what the peer has.
  void GiveUp(const wchar_t* why);
  double ReadValue(HWND box) const;
  void CountCase();
  void WriteStatistics() const;

  int points_;
  int planes_;
  std::wstring dataDir_;
  std::vector<HWND> inputWindows_;
  std::vector<HWND> massWindows_;
  std::vector<HWND> residualWindows_;
  int nextIndex_ = 0;
  std::vector<Case> worstCases_;
  Case current_;
  int tested_ = 0;
  int error1_[3] = {};
  int error2_[3] = {};
  int positive_[4] = {};
  int negative_[4] = {};
};
