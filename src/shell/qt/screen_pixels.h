#pragma once

#include <QPoint>
#include <vector>

#include "context/shell.h"

namespace torlu::shell {

// Qt places windows in logical pixels; the core speaks physical ones (the tray's click, the
// popover's position). A screen keeps its top-left corner in both, and scales from there by its
// device pixel ratio.
QPoint physical_from_logical(QPoint logical);
QPoint logical_from_physical(QPoint physical);

// Every screen of the desktop with its available area, in physical pixels.
std::vector<ScreenArea> screen_areas();

}  // namespace torlu::shell
