#include "entry.h"

#include "brand_start.h"
#include "core/settings.h"
#include "platform/desktop_platform.h"
#include "quorvel.h"
#include "ui/theme.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

#ifdef __linux__
#include <ctime>
#include <fstream>
#include <sstream>
#include <unistd.h>
#endif

namespace quorvel {

namespace {

// Tells when the window has drawn its first frame.
class FirstFrame : public QObject {
public:
    FirstFrame(QWidget* watched, bool exitAfter) : QObject(watched), exitAfter_(exitAfter) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            watched->removeEventFilter(this);
            if (exitAfter_) {
                std::printf("first frame: %lld ms after process start\n", static_cast<long long>(msSinceProcessStart()));
                std::fflush(stdout);
                // Let this frame finish, then leave.
                QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            }
        }
        return false;
    }

private:
    bool exitAfter_;
    bool seen_ = false;
};

QCoro::Task<> showWhenReady(QWidget* window, bool exitAfterFirstFrame) {
    QPointer<QWidget> guard(window);
    co_await preloadBrandMark();
    if (!guard) co_return;
    new FirstFrame(window, exitAfterFirstFrame);
    window->show();
}

}  // namespace

Launch parseArguments(const std::vector<std::string>& arguments) {
    Launch launch;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const QString arg = QString::fromStdString(arguments[i]);
        if (arg == QLatin1String("--service") && i + 1 < arguments.size()) {
            launch.service = QString::fromStdString(arguments[++i]);
        } else if (arg == QLatin1String("--exit-after-first-frame")) {
            launch.exitAfterFirstFrame = true;
        } else if (!arg.startsWith(QLatin1String("--")) && !arg.isEmpty() && !launch.link) {
            launch.link = arg;
        }
    }
    return launch;
}

bool startApp(QWidget& window, const std::vector<std::string>& arguments) {
    const Launch launch = parseArguments(arguments);
    if (launch.service) settings().useService(*launch.service);
    if (launch.link && !launch.exitAfterFirstFrame && DesktopLinks::handOver(*launch.link)) return false;

    theme::apply(*qApp);
    auto links = std::make_unique<DesktopLinks>(launch.link);
    if (!launch.exitAfterFirstFrame) links->listen();
    installDesktopPlatform(std::move(links));

    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Quorvel);
    showWhenReady(&window, launch.exitAfterFirstFrame);
    return true;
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
