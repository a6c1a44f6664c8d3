#pragma once

#include <QPoint>
#include <QSize>
#include <Qt>

namespace torlu::shell {

// How far in from a frameless window's edge a press resizes it, and how far along an edge from
// a corner a press takes that corner, in logical pixels.
inline constexpr int kResizeBand = 5;
inline constexpr int kResizeCorner = 14;
// The title bar's window buttons fill this much of the window's top-right corner: only the
// corner's outermost band resizes there, so the edges never take a press meant for Close.
inline constexpr QSize kWindowButtonsArea{120, 46};

// The edges a press at `position` (inside a window of `size`) resizes; none away from the edges
// and over the window buttons.
Qt::Edges resize_edges_at(QPoint position, QSize size);

// The pointer's shape over those edges; the arrow for none.
Qt::CursorShape resize_cursor(Qt::Edges edges);

}  // namespace torlu::shell
