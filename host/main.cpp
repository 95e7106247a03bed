// The host program: prepares the process, opens the one window "Quorvel" at (10, 10), 1320 × 860
// logical pixels, hands the arguments to the app and runs until the window is closed.
#include "start/entry.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QWidget>

#include <string>
#include <vector>

#ifdef _WIN32
#include "win32/win32_host.h"

namespace {
// Follows the system's light or dark setting for the title bar while the program runs.
class ThemeFollower : public QAbstractNativeEventFilter {
public:
    explicit ThemeFollower(QWidget* window) : window_(window) {}
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        if (quorvel::win32::isThemeChangeMessage(message))
            quorvel::win32::applyTitleBarTheme(reinterpret_cast<void*>(window_->winId()));
        return false;
    }

private:
    QWidget* window_;
};
}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    quorvel::win32::attachConsole();
    const bool com = quorvel::win32::initComApartmentThreaded();
    const std::vector<std::string> arguments = quorvel::win32::commandLineArguments();
#else
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setQuitOnLastWindowClosed(true);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Quorvel"));
    window.setGeometry(10, 10, 1320, 860);
    window.setMinimumSize(360, 480);
    if (window.winId() == 0) return 1;
#ifdef _WIN32
    quorvel::win32::applyTitleBarTheme(reinterpret_cast<void*>(window.winId()));
    ThemeFollower follower(&window);
    app.installNativeEventFilter(&follower);
#endif
    if (!quorvel::startApp(window, arguments)) return 0;
    const int code = app.exec();
#ifdef _WIN32
    if (com) quorvel::win32::uninitCom();
#endif
    return code == 0 ? 0 : code;
}
