// The yardstick for the program's start-up: a bare Qt window of the host's size (1320 × 860), with
// nothing in it, shown once and ended after its first frame. It links Qt Widgets only, so the
// difference to `quorvel --exit-after-first-frame` is what the app itself costs before its first
// frame. bench/startup.sh runs the two in turn.
//   bare_window      prints "first frame: N ms after process start" and exits
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Milliseconds since this process started, as the program itself reports them.
long long msSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = content.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(content.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    const double startSeconds = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<long long>((now.tv_sec + now.tv_nsec / 1e9 - startSeconds) * 1000);
}

class FirstFrame : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [] {
                std::printf("first frame: %lld ms after process start\n", msSinceProcessStart());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Quorvel"));
    window.resize(1320, 860);
    window.move(10, 10);
    FirstFrame first;
    window.installEventFilter(&first);
    window.show();
    return app.exec();
}
