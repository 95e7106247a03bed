// From a stored session to a usable dashboard: the root is built in a 1320 × 860 window with a
// session in the secure store (as after a restart), restores it, asks the service where the account
// belongs and lands on the desktop shell, whose overview shows its figures. Timed from the root's
// construction to the profit figure on screen, once cold and then again for a median; also the time
// the process took to reach that point from its start, with and without the stand-in's start and
// sign-in (to set beside bench/bare_window's whole run), and the peak memory. The stand-in service
// runs beside it on loopback (its start is not counted). Run it on a release build;
// QT_QPA_PLATFORM=offscreen by default.
//
//   dashboard_startup [runs]
#include "core/api.h"
#include "core/settings.h"
#include "measure.h"
#include "service_process.h"
#include "start/quorvel.h"
#include "test_helpers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <vector>

using namespace quorvel;

namespace {

// Milliseconds since the process started (from /proc: its start time in clock ticks after boot).
double sinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double started = fields.value(19).toDouble() / static_cast<double>(sysconf(_SC_CLK_TCK));
    return (uptime.readAll().split(' ').value(0).toDouble() - started) * 1000.0;
}

// One start: the root over a stored session, until the dashboard's profit figure shows.
double startOnce(const QString& session, double* sinceStart) {
    testing::freshSecureStore().write(QStringLiteral("session:") + settings().baseAddress, session);
    QElapsedTimer timer;
    timer.start();
    QWidget window;
    window.resize(1320, 860);
    auto* root = new Quorvel(&window);
    root->resize(window.size());
    window.show();
    QLabel* figure = nullptr;
    while (timer.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        figure = window.findChild<QLabel*>(QStringLiteral("profitFigureAmount"));
        if (figure && figure->isVisible() && !figure->text().isEmpty()) break;
        figure = nullptr;
    }
    const double took = bench::ms(timer);
    if (sinceStart) *sinceStart = sinceProcessStart();
    if (!figure) {
        std::fprintf(stderr, "the dashboard did not show its figures within 20 s\n");
        std::exit(1);
    }
    return took;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10;

    const double beforeService = sinceProcessStart();
    testing::ServiceProcess service;
    settings().useService(service.origin());
    const QByteArray token = service.signIn(QStringLiteral("demo@quorvel.test"));
    const double serviceStart = sinceProcessStart() - beforeService;
    const QString session = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"cookie", QJsonValue()}, {"token", QString::fromUtf8(token)}}).toJson(QJsonDocument::Compact));

    double sinceStart = 0;
    const double cold = startOnce(session, &sinceStart);
    std::vector<double> warm;
    for (int i = 1; i < runs; ++i) warm.push_back(startOnce(session, nullptr));
    std::sort(warm.begin(), warm.end());
    std::printf("stored session to dashboard figures (ms): first %.1f (process start to there %.1f, the service's start "
                "included), then median %.1f, max %.1f over %zu runs\n",
                cold, sinceStart, warm[warm.size() / 2], warm.back(), warm.size());
    std::printf("process start to the dashboard's figures without the service's start and sign-in (%.0f ms): %.0f ms\n",
                serviceStart, sinceStart - serviceStart);
    std::printf("peak memory: %.1f MB\n", static_cast<double>(bench::status("VmHWM:")) / 1024.0);
    return 0;
}
