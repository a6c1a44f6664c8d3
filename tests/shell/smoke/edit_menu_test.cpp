// What a right-click in a page offers: a text field's editing actions, Copy over selected text,
// nothing elsewhere; never the engine's own navigation or page actions.
#include "shell/qt/edit_menu.h"

#include <gtest/gtest.h>

#include <vector>

namespace torlu::shell {
namespace {

using Request = QWebEngineContextMenuRequest;
using Entries = std::vector<EditMenuEntry>;

// Each case gives where the right-click landed, whether it was in a field, whether text is
// selected, and the flags the engine allows; the entries must match in content and order. In these
// cases the second value of an entry follows whether its flag is allowed, and the third is set
// only on Cut and SelectAll.
TEST(EditMenu, OffersEditingInFieldsCopyOverSelectedTextAndNothingElsewhere) {
    // Every flag, including CanTranslate and CanEditRichly, which add no entry in any case.
    const Request::EditFlags all{
        Request::CanUndo,      Request::CanRedo,      Request::CanCut,
        Request::CanCopy,      Request::CanPaste,     Request::CanDelete,
        Request::CanSelectAll, Request::CanTranslate, Request::CanEditRichly};
    struct Case {
        const char* where;
        bool editable;
        bool text_selected;
        Request::EditFlags can;
        Entries expected;
    };
    // In a field all six editing entries appear whatever is allowed; outside a field only Copy
    // appears, and only over selected text; with nothing selected the menu stays empty even when
    // every flag is set.
    const Case cases[] = {
        {"an empty field",
         true,
         false,
         Request::EditFlags{Request::CanPaste, Request::CanSelectAll},
         {{QWebEnginePage::Undo, false, false},
          {QWebEnginePage::Redo, false, false},
          {QWebEnginePage::Cut, false, true},
          {QWebEnginePage::Copy, false, false},
          {QWebEnginePage::Paste, true, false},
          {QWebEnginePage::SelectAll, true, true}}},
        {"a field with its text selected",
         true,
         true,
         all,
         {{QWebEnginePage::Undo, true, false},
          {QWebEnginePage::Redo, true, false},
          {QWebEnginePage::Cut, true, true},
          {QWebEnginePage::Copy, true, false},
          {QWebEnginePage::Paste, true, false},
          {QWebEnginePage::SelectAll, true, true}}},
        {"selected text of the page",
         false,
         true,
         Request::EditFlags{Request::CanCopy, Request::CanSelectAll},
         {{QWebEnginePage::Copy, true, false}}},
        {"anywhere else", false, false, all, {}},
        {"anywhere else, nothing allowed", false, false, {}, {}},
    };
    // The `where` text names the failing case.
    for (const Case& c : cases) {
        EXPECT_EQ(edit_menu_entries(c.editable, c.text_selected, c.can), c.expected) << c.where;
    }
}

}  // namespace
}  // namespace torlu::shell
