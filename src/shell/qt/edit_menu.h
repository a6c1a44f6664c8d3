#pragma once

#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>
#include <vector>

class QPoint;
class QWebEngineView;

namespace torlu::shell {

struct EditMenuEntry {
    QWebEnginePage::WebAction action;
    bool enabled = false;
    // A separator goes before it.
    bool starts_group = false;
    bool operator==(const EditMenuEntry&) const = default;
};

// What a right-click offers, as a desktop application's own fields do: a text field's editing
// actions, Copy over selected text, and nothing anywhere else. The engine's own menu (Back,
// Reload, Save page, View page source) is never offered.
std::vector<EditMenuEntry> edit_menu_entries(bool editable, bool text_selected,
                                             QWebEngineContextMenuRequest::EditFlags can);

// Shows the entries for the view's last right-click at `at` (view pixels), when there are any.
void show_edit_menu(QWebEngineView& view, const QPoint& at);

}  // namespace torlu::shell
