#include "start/entry.h"

#include "start/brand_start.h"
#include "core/api.h"
#include "core/settings.h"
#include "platform/desktop_foreground.h"
#include "platform/desktop_platform.h"
#include "start/quorvel.h"
#include "ui/job.h"
#include "ui/theme.h"

#include <QApplication>
#include <QEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#ifdef __linux__
#include <ctime>
#include <fstream>
#include <sstream>
#include <unistd.h>
#endif

namespace quorvel {

namespace {

// Runs `then` once, when `watched` has painted for the first time.
class OnFirstPaint : public QObject {
public:
    OnFirstPaint(QWidget* watched, std::function<void()> then) : QObject(watched), then_(std::move(then)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && then_) {
            watched->removeEventFilter(this);
            // Let this frame finish first.
            QTimer::singleShot(0, qApp, std::exchange(then_, nullptr));
        }
        return false;
    }

private:
    std::function<void()> then_;
};

// For measurements: says when `what` was reached and ends the process there. What was queued for
// after that point (the next screen, answers) never runs, so a whole-process measurement ends at
// `what`; leaving the event loop instead would still run the calls already queued, and dropping
// them would leave their jobs unfinished.
void reachedAndExit(const QString& what) {
    std::printf("%s: %lld ms after process start\n", qPrintable(what), static_cast<long long>(msSinceProcessStart()));
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

// Shows the window once the brand mark is ready. Bound to the window: nothing happens once it is gone.
class WindowPresenter : public QObject {
public:
    explicit WindowPresenter(QWidget* window) : QObject(window), window_(window) {}
    Job show(bool exitAfterFirstFrame) {
        co_await preloadBrandMark();
        if (exitAfterFirstFrame) new OnFirstPaint(window_, [] { reachedAndExit(QStringLiteral("first frame")); });
        window_->show();
    }

private:
    QWidget* window_;
};

// For measurements: ends the program once the first screen after the start screen (sign-in, or
// what a stored session opens) has been drawn.
void exitAfterFirstScreen(Quorvel* root) {
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(root, &Quorvel::screenChanged, root, [root, connection](const QString& name) {
        if (name == QLatin1String("start") || !root->screen()) return;
        QObject::disconnect(*connection);
        new OnFirstPaint(root->screen(), [name] { reachedAndExit(QStringLiteral("first screen (") + name + ')'); });
    });
}

}  // namespace

Launch parseArguments(const std::vector<std::string>& arguments) {
    Launch launch;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const QString arg = QString::fromStdString(arguments[i]);
        if (arg == QLatin1String("--service") && i + 1 < arguments.size()) {
            launch.service = QString::fromStdString(arguments[++i]);
        } else if (arg == QLatin1String("--lookup") && i + 1 < arguments.size()) {
            launch.lookup = QString::fromStdString(arguments[++i]);
        } else if (arg == QLatin1String("--exit-after-first-frame")) {
            launch.exitAfterFirstFrame = true;
        } else if (arg == QLatin1String("--exit-after-first-screen")) {
            launch.exitAfterFirstScreen = true;
        } else if (!arg.startsWith(QLatin1String("--")) && !arg.isEmpty() && !launch.link) {
            launch.link = arg;
        }
    }
    return launch;
}

bool startApp(QWidget& window, const std::vector<std::string>& arguments) {
    const Launch launch = parseArguments(arguments);
    if (launch.service) settings().useService(*launch.service);
    if (launch.lookup) settings().useAddressLookup(*launch.lookup);
    // An instance already runs: it comes forward (and takes the link, if any); this start ends.
    const bool measuring = launch.exitAfterFirstFrame || launch.exitAfterFirstScreen;
    if (!measuring && DesktopLinks::handOver(launch.link.value_or(QString()))) return false;

    theme::apply(*qApp);
    auto links = std::make_unique<DesktopLinks>(launch.link);
    if (!measuring) {
        links->listen();
        QObject::connect(links.get(), &DesktopLinks::activated, &window, [&window] { bringForward(window); });
    }
    installDesktopPlatform(std::move(links));
    // Before the root is built: the screens that listen for the notice connect to this one.
    platform().foreground_ = desktopForeground(&window);

    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* root = new Quorvel;
    layout->addWidget(root);
    if (launch.exitAfterFirstScreen) exitAfterFirstScreen(root);
    (new WindowPresenter(&window))->show(launch.exitAfterFirstFrame);
    return true;
}

void bringForward(QWidget& window) {
    if (!window.isVisible()) return;  // shown once its first frame is ready
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.raise();
    window.activateWindow();
}

void endApp() {
    // Keychain calls still waiting answer "nothing"; the links socket closes.
    releaseDesktopPlatform();
    platform().foreground_ = std::make_unique<AppForeground>();
    // Transfers still in flight end as failures.
    for (auto* reply : network().findChildren<QNetworkReply*>())
        if (reply->isRunning()) reply->abort();
    // Let every coroutine resumed by the above run to its end, and release what it let go. Each
    // round may resume further waiters on the next turn; a few rounds are plenty.
    for (int round = 0; round < 8; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

qint64 msSinceProcessStart() {
#ifdef __linux__
    std::ifstream stat("/proc/self/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = content.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(content.substr(close + 2));
    std::string field;
    // Fields after the name start at number 3; the start time is number 22.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    const double startSeconds = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<qint64>((now.tv_sec + now.tv_nsec / 1e9 - startSeconds) * 1000);
#else
    return -1;
#endif
}

}  // namespace quorvel
