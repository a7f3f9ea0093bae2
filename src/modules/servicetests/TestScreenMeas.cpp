/*
 * Runs the measurement behind a test page and draws its four lines. StartMeasurement builds a new
 * engine over the page's buffers, the timer redraws their values and releases the engine once its
 * thread has ended, and StopMeasurement merely stops it. The engine fills the buffers on its own
 * thread while the page reads them, so each access to buffer contents holds the buffer's lock.
 * Derived pages supply the definitions, the trigger mode and the text of the lines.
 */
#include "modules/servicetests/TestScreenMeas.h"

#include <cmath>
#include <limits>

#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "buffers/values/DataBufferStatic.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/ThemeText.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/progress/MeasProgressUi.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/MeasEngine.h"
#include "engine/ProcessorSetup.h"
#include "platform/ui/Dc.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMessages.h"
#include "shell/ScreenModul.h"
#include "texts/NumberTexts.h"

TestScreenMeas::TestScreenMeas(ScreenModul* module) : TestScreen(module) {}

TestScreenMeas::~TestScreenMeas() {
  // The engine works with plain pointers to the page's buffers, so it has to be gone before the
  // members are destroyed.
  if (engine_ != nullptr) engine_->Stop(0, false);
  engine_.reset();
}

void TestScreenMeas::GetMeasurementBuffers(std::vector<m7100::DataBuffer*>& out) {
  out.clear();
  // Inputs without a definition are skipped, so a position in the list need not equal the input
  // number.
  for (auto& holder : buffers_)
    if (holder) out.push_back(holder.Get());
}

void TestScreenMeas::SetDefinition(int input, const MeasDef& def) {
  buffers_[static_cast<std::size_t>(input)].ResetFromMeasDef(def, static_cast<std::uint32_t>(input + 1));
}

void TestScreenMeas::ConfigureInstrument() {
  GetInstrument().SetSpeedMode(0);
  GetInstrument().SetTrigMode(GetTrigMode());
}

// Each step runs only if the ones before it succeeded, except ConfigureInstrument, which also runs
// after a failed Open. The messages gathered on the way appear in one box if the start fails.
void TestScreenMeas::StartMeasurement() {
  GetInstrument().ResetBoardStates();
  engine_ = std::make_unique<MeasEngine>(ProcessorSetupContext{&GetInstrument(), &GetInstrumentGlobals(), &g_MeasDefLimits});
  std::vector<CString> messages;
  bool ok = engine_->Open(std::make_shared<InitConditions>());
  ConfigureInstrument();
  if (ok) {
    std::vector<m7100::DataBuffer*> buffers;
    GetMeasurementBuffers(buffers);
    for (m7100::DataBuffer* buffer : buffers) {
      std::uint32_t code = 0;
      std::vector<CString> warnings;
      ok = engine_->AddBuffer(buffer, engine_.get(), code, messages, warnings);
      // Warnings are kept with the messages, so a later failure shows them too.
      messages.insert(messages.end(), warnings.begin(), warnings.end());
      if (!ok) break;
    }
  }
  if (ok) ok = engine_->EndInitialisation(messages, 0);
  if (ok) {
    MeasProgressUi* progress = MeasProgressUi::Create(&GetModule()->StatusBar(), false, false);
    // Has to be set before the engine starts. Only a page that reports UsesIcp gets the ICP state
    // taken into account by the progress display.
    progress->SetIgnoreIcp(!UsesIcp());
    ok = engine_->Start();
  }
  if (!ok) ShowMessageLines(g_TextsMessages.Error, messages);
}

void TestScreenMeas::StopMeasurement() {
  if (engine_ != nullptr) engine_->Stop(0, false);
}

void TestScreenMeas::OnTimerUpdate() {
  // Drawing comes first, so the last values still appear on the tick that releases the engine.
  UpdateResults();
  if (engine_ == nullptr) return;
  engine_->LockAll();
  const bool alive = engine_->IsThreadAlive();
  // The locks are released before the reset, which destroys the engine they were taken through.
  engine_->UnlockAll();
  if (!alive) engine_.reset();
}

int TestScreenMeas::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  CRect client;
  GetClientRect(&client);
  // Returning -1 makes Windows abandon the creation of the page, so no page exists without its
  // drawing surface.
  return plain_.Create(this, client, 0) ? 0 : -1;
}

void TestScreenMeas::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // A size message can arrive before the drawing surface exists, and a zero size leaves nothing to
  // draw on.
  if (plain_.GetSafeHwnd() == nullptr || cx == 0 || cy == 0) return;
  plain_.MoveWindow(0, 0, cx, cy, FALSE);
  UpdateResults();
}

void TestScreenMeas::ResetBuffers() {
  for (auto& holder : buffers_) {
    if (!holder) continue;
    holder->Lock();
    holder->Reset();
    holder->Unlock();
  }
  UpdateResults();
}

double TestScreenMeas::ValueOf(m7100::DataBuffer* buffer) {
  auto* value = dynamic_cast<m7100::DataBufferStatic*>(buffer);
  // A null buffer ends here too, because the cast of a null pointer gives null. NaN then means "no
  // value" to the callers.
  if (value == nullptr) return std::numeric_limits<double>::quiet_NaN();
  buffer->Lock();
  const double v = buffer->HasData() ? value->GetValue() : std::numeric_limits<double>::quiet_NaN();
  buffer->Unlock();
  return v;
}

bool TestScreenMeas::IsComplete(m7100::DataBuffer* buffer, int averages) {
  if (buffer == nullptr) return false;
  buffer->Lock();
  // The count must match exactly: a run stopped after 5 of 8 averages has data but is not
  // complete.
  const bool complete = buffer->HasData() && static_cast<int>(buffer->GetLastAverageCount()) == averages;
  buffer->Unlock();
  return complete;
}

CString TestScreenMeas::ValueText(m7100::DataBuffer* buffer) {
  const double v = ValueOf(buffer);
  if (!std::isfinite(v)) return CString(L"---");
  CString text;
  FormatNumberTo(text, v, 6, true, false, false, false);
  return text;
}

void TestScreenMeas::DrawLines(const std::array<CString, kInputs>& lines, const std::array<COLORREF, kInputs>& colours,
                               const CString& corner) {
  // The colours are stored even while there is no window to draw in.
  lineColours_ = colours;
  if (plain_.GetSafeHwnd() == nullptr) return;
  CDC* dc = plain_.BeginDraw();
  const RECT inner = plain_.GetInnerRect();
  const int width = inner.right - inner.left, height = inner.bottom - inner.top;
  CString longest;
  // Length is counted in characters, so the choice of the longest line is an approximation of its
  // width; the font is then fitted to that line and a quarter of the height.
  for (const CString& line : lines)
    if (line.GetLength() > longest.GetLength()) longest = line;
  // A negative search result falls back to the first font of the table.
  const int index = std::max(FindFittingFontIndex(NormalFontTable(), *dc, width - 8, height / kInputs, longest,
                                                  kFontTableSize - 1),
                             0);
  CFont* old = dc->SelectObject(NormalFontTable()[static_cast<std::size_t>(index)]);
  const int lineHeight = dc->GetTextExtent(CString(L"0")).cy;
  // Centres the block of lines: with a height of 200 and lines of 30, the four take 120 and start
  // 40 below the top.
  int top = inner.top + (height - kInputs * lineHeight) / 2;
  dc->SetBkMode(TRANSPARENT);
  for (int i = 0; i < kInputs; ++i) {
    dc->SetTextColor(colours[static_cast<std::size_t>(i)]);
    RECT r{inner.left, top, inner.right, top + lineHeight};
    dc->DrawText(lines[static_cast<std::size_t>(i)], &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    top += lineHeight;
  }
  if (!corner.IsEmpty()) {
    dc->SelectObject(&GetTheme().Font(0));
    dc->SetTextColor(TextColour());
    RECT r{inner.left, inner.top, inner.right - 4, inner.bottom - 2};
    dc->DrawText(corner, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  }
  // The earlier font goes back into the device context, so that it does not keep one of the
  // theme's fonts selected.
  dc->SelectObject(old);
  plain_.Invalidate();
}
