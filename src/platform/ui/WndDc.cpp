#include "platform/ui/WndDc.h"

#include <atomic>
#include <vector>

#include "platform/ui/Surface.h"
#include "platform/ui/WindowNode.h"

namespace pm {
namespace {
std::atomic<std::uint64_t> g_paints{0};
std::atomic<std::uint64_t> g_paintedPixels{0};
}  // namespace

PaintStats GetPaintStats() { return PaintStats{g_paints.load(), g_paintedPixels.load()}; }

bool AttachWindowDc(CDC& dc, CWnd& wnd, bool wholeWindow, const RECT* clip) {
  WindowNode* node = pm::WindowNode::Of(&wnd);
  if (!node) return false;
  WindowNode* top = node->TopLevel();
  const CPoint origin = node->SurfaceOrigin(wholeWindow);
  CRect area;
  bool visible = node->SurfaceArea(wholeWindow, &area);
  if (visible && clip) {
    CRect c(*clip);
    c.OffsetRect(origin.x, origin.y);
    visible = area.IntersectRect(area, c);
  }
  if (!visible) area.SetRectEmpty();
  dc.AttachSurface(top->surface.get(), origin, area);
  return visible;
}

void DrawnOutsidePaint(CWnd& wnd, bool wholeWindow) {
  WindowNode* node = pm::WindowNode::Of(&wnd);
  if (!node) return;
  CRect area;
  if (!node->SurfaceArea(wholeWindow, &area)) return;
  WindowNode* top = node->TopLevel();
  top->dirty.Add(area);
  InvalidateFrom(node, area, true, false);
}

}  // namespace pm

namespace {

// The lists of what paint DCs could touch, kept for the next paints of the thread (paints
// may nest: each DC takes its own).
std::vector<std::vector<RECT>>& SpareDrawnLists() {
  thread_local std::vector<std::vector<RECT>> spare;
  return spare;
}
constexpr std::size_t kSpareDrawnLists = 16;

}  // namespace

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) {
  pm::WindowNode* node = wnd ? pm::WindowNode::Of(wnd) : nullptr;
  if (!node) return;
  if (!SpareDrawnLists().empty()) {
    drawn_ = std::move(SpareDrawnLists().back());
    SpareDrawnLists().pop_back();
  }
  // A copy (the window keeps its region's storage): handlers may invalidate anew while they
  // paint. The copies serve only until the erase message below, which may paint other windows.
  thread_local pm::UpdateRegion update;
  thread_local std::vector<RECT> parts;
  update = node->update;
  node->update.Clear();
  const bool erase = node->erase;
  node->erase = false;
  const CRect bounds = update.Bounds();
  m_ps.rcPaint = bounds;
  if (pm::AttachWindowDc(*this, *wnd, false, &bounds)) {
    // Drawing reaches the update region only, not everything its bounding box holds.
    const CPoint o = node->SurfaceOrigin(false);
    parts.clear();
    for (CRect r : update.Rects()) {
      r.OffsetRect(o.x, o.y);
      parts.push_back(r);
    }
    LimitSurfaceClip(parts.data(), static_cast<int>(parts.size()));
    CRect area;
    node->SurfaceArea(false, &area);
    for (const RECT& part : parts) {
      CRect drawn;
      if (drawn.IntersectRect(part, area)) drawn_.push_back(drawn);
    }
    pm::g_paints.fetch_add(1, std::memory_order_relaxed);
    pm::g_paintedPixels.fetch_add(static_cast<std::uint64_t>(update.Area()), std::memory_order_relaxed);
  }
  m_ps.hdc = m_hDC;
  if (erase) {
    const LRESULT erased = wnd->Dispatch(WM_ERASEBKGND, reinterpret_cast<WPARAM>(m_hDC), 0);
    m_ps.fErase = erased ? FALSE : TRUE;
  }
}

CPaintDC::~CPaintDC() {
  if (CWnd* wnd = CWnd::FromHandle(m_hWnd); wnd && pm::WindowNode::Of(wnd)) {
    pm::WindowNode* node = pm::WindowNode::Of(wnd);
    pm::WindowNode* top = node->TopLevel();
    for (const RECT& part : drawn_) {
      top->dirty.Add(part);
      // A parent's paint covers its children there (and a lower sibling's the higher ones):
      // they are painted again after it, whatever told the parent to paint.
      pm::InvalidateFrom(node, CRect(part), true, false);
    }
  }
  DetachSurface();
  if (drawn_.capacity() != 0 && SpareDrawnLists().size() < kSpareDrawnLists) {
    drawn_.clear();
    SpareDrawnLists().push_back(std::move(drawn_));
  }
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) {
  if (wnd) pm::AttachWindowDc(*this, *wnd, false, nullptr);
}

CClientDC::~CClientDC() {
  if (CWnd* wnd = CWnd::FromHandle(m_hWnd)) pm::DrawnOutsidePaint(*wnd, false);
  DetachSurface();
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) {
  if (wnd) pm::AttachWindowDc(*this, *wnd, true, nullptr);
}

CWindowDC::~CWindowDC() {
  if (CWnd* wnd = CWnd::FromHandle(m_hWnd)) pm::DrawnOutsidePaint(*wnd, true);
  DetachSurface();
}

HWND WindowFromDC(HDC dc) {
  CDC* object = CDC::FromHandle(dc);
  if (auto* paint = dynamic_cast<CPaintDC*>(object)) return paint->m_hWnd;
  if (auto* client = dynamic_cast<CClientDC*>(object)) return client->m_hWnd;
  if (auto* window = dynamic_cast<CWindowDC*>(object)) return window->m_hWnd;
  return nullptr;
}
