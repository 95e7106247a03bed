// The host program: prepares the process, opens the one window "Quorvel" with its outer edge (frame
// included) at (10, 10) and 1320 × 860 logical pixels, hands the arguments to the app and runs
// until the window is closed. On the way out the window, and the app in it, end before the
// application object does, and nothing the app started is left waiting.
//
// On Windows it also registers the quorvel:// scheme for the current user when that registration
// is missing or names another program; `quorvel --unregister-links` removes it again.
#include "start/entry.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QMargins>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <memory>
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

namespace {

constexpr int kLeft = 10, kTop = 10, kWidth = 1320, kHeight = 860;

bool has(const std::vector<std::string>& arguments, const char* option) {
    return std::find(arguments.begin(), arguments.end(), option) != arguments.end();
}

// Places the window so that its outer edge, frame included, is at (kLeft, kTop) and kWidth × kHeight.
// The frame is known once the native window exists; move() of a created window places the frame.
void placeOuterWindow(QWidget& window) {
    const QMargins frame = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
    window.resize(kWidth - frame.left() - frame.right(), kHeight - frame.top() - frame.bottom());
    window.move(kLeft, kTop);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    quorvel::win32::attachConsole();
    const bool com = quorvel::win32::initComApartmentThreaded();
    const std::vector<std::string> arguments = quorvel::win32::commandLineArguments();
    const auto leaveCom = [com] {
        if (com) quorvel::win32::uninitCom();
    };
    if (has(arguments, "--unregister-links")) {
        const bool removed = quorvel::win32::unregisterUrlScheme();
        leaveCom();
        return removed ? 0 : 1;
    }
    const quorvel::Launch launch = quorvel::parseArguments(arguments);
    // Measuring runs leave no traces; every other start makes sure quorvel:// links reach this program.
    if (!launch.exitAfterFirstFrame && !launch.exitAfterFirstScreen)
        quorvel::win32::ensureUrlScheme(quorvel::win32::programPath());
#else
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    // Elsewhere the desktop entry carries the scheme; nothing to remove here.
    if (has(arguments, "--unregister-links")) return 0;
#endif
    int code = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Quorvel"));
        QApplication::setQuitOnLastWindowClosed(true);
        {
            auto window = std::make_unique<QWidget>();
            window->setWindowTitle(QStringLiteral("Quorvel"));
            window->setMinimumSize(360, 480);
            window->resize(kWidth, kHeight);
            if (window->winId() == 0) return 1;
            placeOuterWindow(*window);
#ifdef _WIN32
            quorvel::win32::applyTitleBarTheme(reinterpret_cast<void*>(window->winId()));
            ThemeFollower follower(window.get());
            app.installNativeEventFilter(&follower);
#endif
            if (quorvel::startApp(*window, arguments)) code = app.exec();
#ifdef _WIN32
            app.removeNativeEventFilter(&follower);
#endif
            // The window and the root in it end here, while the application still runs.
            window.reset();
        }
        quorvel::endApp();
    }
#ifdef _WIN32
    leaveCom();
#endif
    return code;
}
