// The bookkeeper's office at scale: office@quorvel.test of the large seed (over 200 clients) in the
// real root. For a wide window (the table) and a narrow one (the cards): the time from the root's
// construction over a stored session to every client listed (the service's answer included), the
// memory that took; then, in the table, one search keystroke and a sort by name, each with its
// repaint. The stand-in service runs beside it on loopback (its start and seeding are not counted).
// Run it on a release build; QT_QPA_PLATFORM=offscreen by default.
//
//   office_bench [runs]
#include "core/settings.h"
#include "measure.h"
#include "office/office_page.h"
#include "service_process.h"
#include "start/quorvel.h"
#include "test_helpers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace quorvel;

namespace {

constexpr int kClients = 200;

struct Run {
    double listed = 0;  // ms to every client listed
    double rssMb = 0;   // resident memory added
    double keystrokeMs = 0;
    double sortMs = 0;
    int clients = 0;
};

double timed(const std::function<void()>& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    QApplication::processEvents();
    return bench::ms(timer);
}

Run once(const QString& session, int width) {
    testing::freshSecureStore().write(QStringLiteral("session:") + settings().baseAddress, session);
    Run run;
    const qint64 before = bench::status("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    QWidget window;
    window.resize(width, 860);
    auto* root = new Quorvel(&window);
    root->resize(window.size());
    window.show();
    OfficePage* office = nullptr;
    while (timer.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        office = window.findChild<OfficePage*>();
        if (office && office->shownClients().size() > kClients) break;
        office = nullptr;
    }
    run.listed = bench::ms(timer);
    if (!office) {
        std::fprintf(stderr, "the office did not list its clients within 30 s\n");
        std::exit(1);
    }
    run.clients = static_cast<int>(office->shownClients().size());
    run.rssMb = static_cast<double>(bench::status("VmRSS:") - before) / 1024.0;
    if (office->showsTable()) {
        auto* table = office->findChild<QWidget*>(QStringLiteral("clientTable"));
        auto* search = table->findChild<QLineEdit*>(QStringLiteral("bookSearch"));
        auto* view = table->findChild<QTableView*>(QStringLiteral("bookRows"));
        run.keystrokeMs = timed([&] { search->setText(QStringLiteral("b")); });
        search->clear();
        QApplication::processEvents();
        run.sortMs = timed([&] { emit view->horizontalHeader()->sectionClicked(0); });
    }
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    testing::ServiceProcess service({QStringLiteral("--seed"), QStringLiteral("large")});
    settings().useService(service.origin());
    const QByteArray token = service.signIn(QStringLiteral("office@quorvel.test"));
    const QString session = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"cookie", QJsonValue()}, {"token", QString::fromUtf8(token)}}).toJson(QJsonDocument::Compact));

    for (const int width : {1320, 800}) {
        std::vector<double> listed, rss, keystroke, sort;
        int clients = 0;
        for (int i = 0; i < runs; ++i) {
            const Run run = once(session, width);
            listed.push_back(run.listed);
            rss.push_back(run.rssMb);
            keystroke.push_back(run.keystrokeMs);
            sort.push_back(run.sortMs);
            clients = run.clients;
        }
        std::printf("%s (%d px), %d clients, %d runs: listed first %.1f ms, median %.1f ms; memory added median %.1f MB\n",
                    width >= OfficePage::wideFrom ? "table" : "cards", width, clients, runs, listed.front(),
                    median(listed), median(rss));
        if (width >= OfficePage::wideFrom)
            std::printf("  one search keystroke median %.2f ms, sort by name median %.2f ms\n", median(keystroke),
                        median(sort));
    }
    std::printf("peak memory: %.1f MB\n", static_cast<double>(bench::status("VmHWM:")) / 1024.0);
    return 0;
}
