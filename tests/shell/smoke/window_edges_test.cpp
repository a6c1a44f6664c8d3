// Which edges of the frameless main window a press resizes, and the pointer shown there.
#include "shell/qt/window_edges.h"

#include <gtest/gtest.h>

namespace torlu::shell {
namespace {

// Each case is a point in the coordinates of a 1240 by 800 window, with the edges resize_edges_at
// reports there and the cursor resize_cursor gives for them. From the band cases, the band is five
// pixels wide: x 1234 is outside it and x 1235 already resizes the right edge.
TEST(WindowEdges, EdgesAndCornersResizeButNotTheWindowButtonsOrTheInside) {
    const QSize window(1240, 800);
    // A default Qt::Edges has no flag set, which the cases use for a point that resizes nothing.
    constexpr Qt::Edges kNone;
    struct Case {
        const char* where;
        QPoint at;
        Qt::Edges edges;
        Qt::CursorShape cursor;
    };
    // Near the top-right, where the window buttons sit, the corner reaches along the top to x 1226
    // but not 1225, and down the right to y 13 but not 14. Past that, the top edge resizes again
    // only left of the buttons (x 1119 does, x 1130 does not), and the right edge only below them
    // (y 46 does, y 20 does not). The other corners stretch further along their edges, as at x 10
    // on the bottom.
    const Case cases[] = {
        {"inside", {600, 400}, kNone, Qt::ArrowCursor},
        {"just inside the band", {1240 - 6, 400}, kNone, Qt::ArrowCursor},
        {"right edge", {1239, 400}, Qt::RightEdge, Qt::SizeHorCursor},
        {"right band's inner pixel", {1240 - 5, 400}, Qt::RightEdge, Qt::SizeHorCursor},
        {"left edge", {0, 400}, Qt::LeftEdge, Qt::SizeHorCursor},
        {"bottom edge", {600, 799}, Qt::BottomEdge, Qt::SizeVerCursor},
        {"top edge of the title bar", {600, 0}, Qt::TopEdge, Qt::SizeVerCursor},
        {"top-left corner", {2, 2}, Qt::TopEdge | Qt::LeftEdge, Qt::SizeFDiagCursor},
        {"bottom-right corner", {1238, 798}, Qt::BottomEdge | Qt::RightEdge, Qt::SizeFDiagCursor},
        {"bottom-left corner, along the bottom",
         {10, 798},
         Qt::BottomEdge | Qt::LeftEdge,
         Qt::SizeBDiagCursor},
        {"bottom-right corner, along the right",
         {1238, 790},
         Qt::BottomEdge | Qt::RightEdge,
         Qt::SizeFDiagCursor},
        {"top edge over Minimize", {1240 - 110, 1}, kNone, Qt::ArrowCursor},
        {"right edge over Close", {1239, 20}, kNone, Qt::ArrowCursor},
        {"top edge left of the buttons", {1240 - 121, 1}, Qt::TopEdge, Qt::SizeVerCursor},
        {"right edge below the buttons", {1239, 46}, Qt::RightEdge, Qt::SizeHorCursor},
        {"top-right corner", {1238, 1}, Qt::TopEdge | Qt::RightEdge, Qt::SizeBDiagCursor},
        {"top-right corner, along the top",
         {1240 - 14, 0},
         Qt::TopEdge | Qt::RightEdge,
         Qt::SizeBDiagCursor},
        {"top-right corner, along the right",
         {1239, 13},
         Qt::TopEdge | Qt::RightEdge,
         Qt::SizeBDiagCursor},
        {"top edge over Close, past the corner", {1240 - 15, 0}, kNone, Qt::ArrowCursor},
        {"right edge over Close, past the corner", {1239, 14}, kNone, Qt::ArrowCursor},
        {"Close, inside the corner's band", {1240 - 6, 6}, kNone, Qt::ArrowCursor},
        {"outside", {1240, 400}, kNone, Qt::ArrowCursor},
        {"outside above", {600, -1}, kNone, Qt::ArrowCursor},
    };
    // The cursor is taken from the edges just found, not from the case's expected edges, so a
    // wrong edge set also shows up as a wrong cursor.
    for (const Case& c : cases) {
        const Qt::Edges edges = resize_edges_at(c.at, window);
        EXPECT_EQ(edges, c.edges) << c.where;
        EXPECT_EQ(resize_cursor(edges), c.cursor) << c.where;
    }
}

}  // namespace
}  // namespace torlu::shell
