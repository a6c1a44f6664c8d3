#include "shell/qt/edit_menu.h"

#include <QAction>
#include <QMenu>
#include <QPoint>
#include <QWebEngineView>

namespace torlu::shell {
namespace {

using Request = QWebEngineContextMenuRequest;

struct FieldAction {
    QWebEnginePage::WebAction action;
    Request::EditFlag needs;
    bool starts_group;
};

constexpr FieldAction kFieldActions[] = {
    {QWebEnginePage::Undo, Request::CanUndo, false},
    {QWebEnginePage::Redo, Request::CanRedo, false},
    {QWebEnginePage::Cut, Request::CanCut, true},
    {QWebEnginePage::Copy, Request::CanCopy, false},
    {QWebEnginePage::Paste, Request::CanPaste, false},
    {QWebEnginePage::SelectAll, Request::CanSelectAll, true},
};

}  // namespace

std::vector<EditMenuEntry> edit_menu_entries(bool editable, bool text_selected,
                                             Request::EditFlags can) {
    if (editable) {
        std::vector<EditMenuEntry> entries;
        for (const FieldAction& field : kFieldActions) {
            entries.push_back({field.action, can.testFlag(field.needs), field.starts_group});
        }
        return entries;
    }
    if (text_selected) {
        return {{QWebEnginePage::Copy, can.testFlag(Request::CanCopy), false}};
    }
    return {};
}

void show_edit_menu(QWebEngineView& view, const QPoint& at) {
    const Request* request = view.lastContextMenuRequest();
    QWebEnginePage* page = view.page();
    if (request == nullptr || page == nullptr) {
        return;
    }
    const auto entries = edit_menu_entries(
        request->isContentEditable(), !request->selectedText().isEmpty(), request->editFlags());
    if (entries.empty()) {
        return;
    }
    // Shown without waiting for it to close: the request comes in the middle of the engine's
    // own work, which a nested event loop would hold up for as long as the menu stays open.
    auto* menu = new QMenu(&view);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const EditMenuEntry& entry : entries) {
        if (entry.starts_group) {
            menu->addSeparator();
        }
        // The engine's own action, with its name in the user's language.
        QAction* action = page->action(entry.action);
        action->setEnabled(entry.enabled);
        menu->addAction(action);
    }
    menu->popup(view.mapToGlobal(at));
}

}  // namespace torlu::shell
