// The smoke tests run the real desktop shell in this process, headless, so they need the
// application object before any test; they also start the real executable as other processes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>

#include "shell/qt/scheme_handler.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    if (geteuid() == 0) {
        // Chromium's sandbox refuses to run as root (as in CI).
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    }
    torlu::shell::register_page_scheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    QApplication application(qt_argc, qt_argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
