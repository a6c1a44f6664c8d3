#include "shell/qt/window_edges.h"

namespace torlu::shell {
namespace {

// `within` pixels from the low or the high end of [0, extent).
Qt::Edges near_ends(int coordinate, int extent, int within, Qt::Edge low, Qt::Edge high) {
    if (coordinate < within) {
        return low;
    }
    if (coordinate >= extent - within) {
        return high;
    }
    return {};
}

bool over_window_buttons(QPoint position, QSize size) {
    return position.x() >= size.width() - kWindowButtonsArea.width() &&
           position.y() < kWindowButtonsArea.height();
}

// Near a corner, a press on either edge takes the corner: a 5-pixel square is hard to hit.
Qt::Edges corner_along_edge(QPoint position, QSize size, Qt::Edges horizontal, Qt::Edges vertical) {
    if (vertical == Qt::Edges()) {
        return near_ends(position.y(), size.height(), kResizeCorner, Qt::TopEdge, Qt::BottomEdge);
    }
    if (horizontal == Qt::Edges()) {
        return near_ends(position.x(), size.width(), kResizeCorner, Qt::LeftEdge, Qt::RightEdge);
    }
    return {};
}

}  // namespace

Qt::Edges resize_edges_at(QPoint position, QSize size) {
    const int x = position.x();
    const int y = position.y();
    if (x < 0 || y < 0 || x >= size.width() || y >= size.height()) {
        return {};
    }
    const Qt::Edges horizontal =
        near_ends(x, size.width(), kResizeBand, Qt::LeftEdge, Qt::RightEdge);
    const Qt::Edges vertical =
        near_ends(y, size.height(), kResizeBand, Qt::TopEdge, Qt::BottomEdge);
    if (horizontal == Qt::Edges() && vertical == Qt::Edges()) {
        return {};
    }
    const Qt::Edges edges =
        horizontal | vertical | corner_along_edge(position, size, horizontal, vertical);
    // Over the window buttons only the corner's own band resizes: the rest of the top and right
    // edges there belongs to the buttons, so a press meant for Close is never taken.
    if (over_window_buttons(position, size) && edges != (Qt::TopEdge | Qt::RightEdge)) {
        return {};
    }
    return edges;
}

Qt::CursorShape resize_cursor(Qt::Edges edges) {
    const bool left = edges.testFlag(Qt::LeftEdge);
    const bool right = edges.testFlag(Qt::RightEdge);
    const bool top = edges.testFlag(Qt::TopEdge);
    const bool bottom = edges.testFlag(Qt::BottomEdge);
    if ((left && top) || (right && bottom)) {
        return Qt::SizeFDiagCursor;
    }
    if ((right && top) || (left && bottom)) {
        return Qt::SizeBDiagCursor;
    }
    if (left || right) {
        return Qt::SizeHorCursor;
    }
    if (top || bottom) {
        return Qt::SizeVerCursor;
    }
    return Qt::ArrowCursor;
}

}  // namespace torlu::shell
