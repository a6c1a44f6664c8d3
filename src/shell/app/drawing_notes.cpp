#include "shell/app/drawing_notes.h"

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>
#include <array>

namespace torlu::shell {
namespace {

// The engine's account of its set-up ("GL Type: disabled ... Init Parameters: ..."), and the
// X11 platform's own notes on OpenGL.
constexpr char kQuietCategories[] = "qt.webenginecontext.info=false\nqt.qpa.gl=false\n";

// Written without a category of their own, so no rule reaches them alone.
constexpr std::array<const char*, 2> kUncategorisedNotes = {
    "QXcbIntegration: Cannot create platform OpenGL context",
    "No suitable graphics backend found",
};

// Qt's own writer (its default one when none was installed), which every other message still
// goes to. Qt's handler is a plain function, so this is where it is kept; set once, before the
// application object and any other thread exist.
QtMessageHandler previous_handler = nullptr;

bool is_drawing_note(const QMessageLogContext& context, const QString& message) {
    if (context.category != nullptr && qstrcmp(context.category, "default") != 0) {
        return false;
    }
    for (const char* note : kUncategorisedNotes) {
        if (message.startsWith(QLatin1String(note))) {
            return true;
        }
    }
    return false;
}

void write_unless_drawing_note(QtMsgType type, const QMessageLogContext& context,
                               const QString& message) {
    if (type != QtFatalMsg && is_drawing_note(context, message)) {
        return;
    }
    if (previous_handler != nullptr) {
        previous_handler(type, context, message);
    }
}

}  // namespace

bool quiet_drawing_notes(const platform::Environment& env, bool drawn_in_software) {
    return drawn_in_software && !env.get("QT_LOGGING_RULES").has_value();
}

void hide_drawing_notes() {
    QLoggingCategory::setFilterRules(QString::fromLatin1(kQuietCategories));
    previous_handler = qInstallMessageHandler(&write_unless_drawing_note);
}

}  // namespace torlu::shell
