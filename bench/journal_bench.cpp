// The journal of the `large` seed (100,000 journal lines in one year) as a user meets it: the stand-in
// service is started with `--seed large`, the year's journal is asked for over loopback, and the real
// JournalBook shows it in a 1320 × 860 window. Prints the load (answer and list built), then scrolling:
// page after page from the top to the bottom, each step repainted, with entries opened on the way
// (mean, 95th percentile and worst frame), a jump to the end, one search keystroke (narrowing and
// widening) and the peak memory. Before that, the load's parts, each the median of five rounds: the
// service's answer (asked over loopback, to its first byte: the query and the writing of the JSON),
// the transfer of the rest, a bare parse of the same bytes (QJsonDocument, the yardstick), the book's
// own reading of them into entries, and the list built from the entries. Run it on a release build;
// QT_QPA_PLATFORM=offscreen by default.
//
//   journal_bench            everything
//   journal_bench parts      the load's parts only
#include "books/book_period.h"
#include "books/journal_book.h"
#include "core/api.h"
#include "core/business.h"
#include "core/network.h"
#include "core/settings.h"
#include "measure.h"
#include "service_process.h"
#include "test_helpers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QNetworkReply>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quorvel;

using bench::ms;
using bench::status;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The load's parts, measured one by one on the same answer.
void loadParts(Api& api, const QString& path) {
    constexpr int kRounds = 5;
    std::vector<double> firstByte, rest, bare, read, list;
    QByteArray body;
    for (int round = 0; round < kRounds; ++round) {
        QNetworkRequest request = plainRequest(QUrl(api.baseAddress() + path));
        for (const auto& [name, value] : api.headers(false)) request.setRawHeader(name, value);
        QElapsedTimer timer;
        timer.start();
        QNetworkReply* reply = network().get(request);
        double first = -1;
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
            if (first < 0) first = ms(timer);
        });
        while (!reply->isFinished()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double all = ms(timer);
        body = reply->readAll();
        if (round == 0)
            std::printf("answer: %s, Content-Encoding \"%s\", Content-Length %s\n", reply->rawHeader("Content-Type").constData(),
                        reply->rawHeader("Content-Encoding").constData(), reply->rawHeader("Content-Length").constData());
        reply->deleteLater();
        firstByte.push_back(first);
        rest.push_back(all - first);

        timer.restart();
        const QJsonDocument document = QJsonDocument::fromJson(body);
        bare.push_back(ms(timer));

        timer.restart();
        std::vector<books::JournalEntry> entries = books::journalEntries(Api::decode(body));
        read.push_back(ms(timer));

        timer.restart();
        JournalModel model;
        model.setEntries(std::move(entries));
        list.push_back(ms(timer));
    }
    std::printf("load parts (median of %d, ms): service to first byte %.1f, transfer of the rest %.1f (%.1f MB); "
                "bare parse %.1f; the book's reading %.1f; list built %.1f\n",
                kRounds, median(firstByte), median(rest), static_cast<double>(body.size()) / 1e6, median(bare),
                median(read), median(list));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    testing::ServiceProcess service({QStringLiteral("--seed"), QStringLiteral("large")});
    settings().useService(service.origin());
    Api api(settings().baseAddress);
    const QByteArray token = service.signIn(QStringLiteral("groot@quorvel.test"));
    api.token = QString::fromUtf8(token);
    const QString org =
        service.call(QStringLiteral("GET"), QStringLiteral("/organizations"), {}, token).json.toArray().first()["id"].toVariant().toString();
    const int year = QDate::currentDate().year();
    bookPeriod().set({QStringLiteral("%1-01-01").arg(year), QStringLiteral("%1-12-31").arg(year), QStringLiteral("custom")});

    loadParts(api, Api::orgPath(org, u"/books/journals") + QStringLiteral("?from=%1-01-01&to=%1-12-31").arg(year));
    if (argc > 1 && QByteArray(argv[1]) == "parts") {
        api.close();
        return 0;
    }

    // The book as the shell shows it, timed from its first display to its list on screen.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* book = new JournalBook(Business(api, QJsonObject{{"id", org}}));
    layout->addWidget(book);
    window.resize(1320, 860);
    QElapsedTimer timer;
    timer.start();
    window.show();
    while (!book->journal()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QTreeView* view = book->journal()->view();
    view->viewport()->repaint();
    const double load = ms(timer);
    JournalModel* model = book->journal()->model();
    int lines = 0;
    for (int r = 0; r < model->visibleCount(); ++r) lines += static_cast<int>(model->visibleEntry(r).lines.size());
    std::printf("journal: %d entries, %d lines\n", model->visibleCount(), lines);
    std::printf("load (ask, answer, list built, first paint): %.1f ms\n", load);

    // Page by page to the bottom, every step painted; every 25th step opens the entry at the top.
    std::vector<double> frames;
    QScrollBar* bar = view->verticalScrollBar();
    int step = 0;
    timer.restart();
    QElapsedTimer whole;
    whole.start();
    while (bar->value() < bar->maximum() && step < 4000) {
        timer.restart();
        if (step % 25 == 0) view->setExpanded(view->indexAt(QPoint(10, 10)).siblingAtColumn(0), true);
        bar->setValue(bar->value() + bar->pageStep());
        view->viewport()->repaint();
        QCoreApplication::processEvents();
        frames.push_back(ms(timer));
        ++step;
    }
    const double total = ms(whole);
    std::sort(frames.begin(), frames.end());
    double sum = 0;
    for (double f : frames) sum += f;
    std::printf("scroll: %zu pages in %.0f ms; per page mean %.2f ms, p95 %.2f ms, worst %.2f ms\n", frames.size(),
                total, frames.empty() ? 0 : sum / static_cast<double>(frames.size()),
                frames.empty() ? 0 : frames[frames.size() * 95 / 100], frames.empty() ? 0 : frames.back());

    timer.restart();
    bar->setValue(0);
    view->viewport()->repaint();
    bar->setValue(bar->maximum());
    view->viewport()->repaint();
    std::printf("jump top to bottom, painted: %.2f ms\n", ms(timer));

    QLineEdit* search = book->journal()->searchField();
    timer.restart();
    search->setText(QStringLiteral("i"));
    view->viewport()->repaint();
    const double first = ms(timer);
    timer.restart();
    search->setText(QStringLiteral("inkoop 1"));
    view->viewport()->repaint();
    const double narrowing = ms(timer);
    const int kept = model->visibleCount();
    timer.restart();
    search->setText(QString());
    view->viewport()->repaint();
    const double widening = ms(timer);
    std::printf("search keystroke: first letter %.1f ms, narrowing %.1f ms (%d entries), cleared %.1f ms\n", first,
                narrowing, kept, widening);
    std::printf("memory: peak %lld kB, now %lld kB\n", status("VmHWM:"), status("VmRSS:"));
    api.close();
    return 0;
}
