// The diagram pane's live cross: on the main window's idle tick, a small red cross at the current
// reading of the diagram's x and first y source.
#include <QRegion>
#include <QWidget>
#include <cmath>

#include "data/measurement/ChanDescription.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/Table.h"
#include "diagram/graph/Graph.h"
#include "foundation/services/RunFlags.h"
#include "interface/boxes/Box.h"
#include "interface/boxwindow/BoxWindow.h"
#include "interface/driver/Board.h"
#include "shell/panes/PaneHost.h"

// A snapshot for the live cross rules. Each step allows for a null: without a box window, HasBox,
// BoxCanStandBy and BoxConnected all stay false.
TLiveReadState TGraph::LiveReadNow() const {
  TLiveReadState s;
  s.RunActive = RunActive();
  const TBoxWindow* window = ActivityBoxWindowOfCurrent();
  const tbox* box = window ? window->box.get() : nullptr;
  s.HasBox = box != nullptr;
  s.BoxCanStandBy = box && box->CanStandBy();
  s.BoxConnected = window && window->Board() && window->Board()->HasDriver;
  return s;
}

// Runs from reading to picture: checks both sources, fetches their values and hands them to
// DrawLiveCross, which compares places so that an unchanged one costs no paint.
void TGraph::Tick() {
  if (!Table || Picture.SensorsMissing) return;
  if (Sketching) {
    // The sketch has the pane: a cross from before goes, as the paint that began it took it.
    EraseLiveCross();
    return;
  }
  TColumnCollection& cols = *Table->Columns;
  const TColumnType* x = cols.XColumn();
  const TColumnType* y = cols.FirstYColumn();
  if (!x || !y || !x->Source || !y->Source) return;
  const TLiveReadState s = LiveReadNow();
  const TBoxWindow* window = ActivityBoxWindowOfCurrent();
  const tbox* box = window ? window->box.get() : nullptr;
  auto readable = [&](const TChanDescription& d) {
    // Without a box the last argument is false, and PositionCanStandBy is not called.
    return LiveSourceReadable(d.Kind, d.Number, s, box && box->PositionCanStandBy(d.Number));
  };
  if (!readable(*x->Source) || !readable(*y->Source)) return;
  auto now = [&](const TChanDescription& d) {
    // With no run and no connected box a time source reads as 0, without asking the host.
    if (IsTimeChannel(&d) && !s.RunActive && !s.BoxConnected) return 0.0;
    const TPaneHost* host = PaneHost();
    return host ? host->ChannelValueNow(&d) : std::nan("");
  };
  const double xv = now(*x->Source), yv = now(*y->Source);
  DrawLiveCross(xv, yv, y->AxisRole == AxisY2);
}

void TGraph::DrawLiveCross(double X, double Y, bool OnRight) {
  if (!LiveCrossAllowed(LiveReadNow())) return;
  const auto place = LiveCrossPlace(Picture.View, Picture.Mapping, X, Y, OnRight, ClientWidth(), ClientHeight());
  if (!place) {
    EraseLiveCross();
    return;
  }
  // Kept even when the place stays the same, so LiveX and LiveY hold the newest reading that had a
  // place.
  LiveX = X;
  LiveY = Y;
  if (LiveCrossAt && *LiveCrossAt == *place) return;
  // The old place and the new one in one paint.
  const std::optional<TLiveCrossPlace> old = LiveCrossAt;
  LiveCrossAt = place;
  ++LiveCrossDrawings;
  RepaintPlaces(old, place);
}

void TGraph::EraseLiveCross() {
  if (!LiveCrossAt) return;
  const std::optional<TLiveCrossPlace> old = LiveCrossAt;
  // Cleared before the repaint, which paints at once and would otherwise draw the cross again.
  LiveCrossAt.reset();
  RepaintPlaces(old, std::nullopt);
}

void TGraph::RepaintPlaces(const std::optional<TLiveCrossPlace>& A, const std::optional<TLiveCrossPlace>& B) {
  QWidget* w = Widget();
  if (!w || !w->isVisible()) return;
  QRegion region;
  for (const auto& p : {A, B})
    if (p) {
      const TLiveCrossRect r = LiveCrossRect(*p);
      // Right and Bottom lie just outside, as QRect takes a width and height: Left 10 and Right 17
      // cover pixels 10 to 16.
      region += QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    }
  // repaint draws before it returns, where update would only queue the work.
  w->repaint(region);
}
