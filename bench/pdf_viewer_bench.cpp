// A 50-page PDF in the real DocumentViewer, as a user meets it: the stand-in service is started, the
// PDF (made here, a full page of text on each page) is uploaded, and the viewer is pushed in an
// 800 × 900 window and downloads it over loopback. Prints the time until every page is laid out as
// a sheet of its size, until the first page is drawn, the memory then, the scroll through all pages
// (a step every 16 ms) with the longest stall of the event loop (a 5 ms timer measuring its own
// lateness) and the memory at the end; and, for comparison, drawing every page at once through the
// rasteriser's `render`. Run it on a release build; QT_QPA_PLATFORM=offscreen by default.
//
//   pdf_viewer_bench [pages]
#include "core/api.h"
#include "core/json.h"
#include "core/platform.h"
#include "core/settings.h"
#include "documents/document_viewer.h"
#include "measure.h"
#include "printed_documents.h"
#include "platform/desktop_platform.h"
#include "service_process.h"
#include "test_helpers.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QPageSize>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace quorvel;

using bench::ms;
using bench::status;

namespace {

QByteArray makePdf(int pages) {
    return testing::a4Pdf(pages, [](QPainter& painter, int i) {
        QFont font = painter.font();
        font.setPointSize(28);
        painter.setFont(font);
        painter.drawText(QRect(40, 40, 500, 60), Qt::AlignLeft, QStringLiteral("Factuur %1").arg(i + 1));
        font.setPointSize(9);
        painter.setFont(font);
        for (int line = 0; line < 60; ++line)
            painter.drawText(QPointF(40, 130 + line * 11),
                             QStringLiteral("Regel %1 · levering meel, bloem en gist · € %2,%3")
                                 .arg(line + 1).arg(12 * line + i).arg(line % 100, 2, 10, QLatin1Char('0')));
        painter.drawRect(QRect(36, 120, 520, 670));
    });
}

// Waits for `done`, handling events, at most `limitMs`.
template <class F>
bool until(F done, int limitMs = 60000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int pageCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    platform().pdf_ = desktopPdfRasterizer();

    testing::ServiceProcess service;
    settings().useService(service.origin());
    Api api(settings().baseAddress);
    const QByteArray token = service.signIn(QStringLiteral("demo@quorvel.test"));
    api.token = QString::fromUtf8(token);
    const QString org = js::text(
        service.call(QStringLiteral("GET"), QStringLiteral("/organizations"), {}, token).json.toArray().first().toObject(),
        QStringLiteral("id"));
    const QByteArray pdf = makePdf(pageCount);
    const QJsonObject upload = testing::await(api.upload(org, PickedFile{QStringLiteral("vijftig.pdf"), pdf}));
    std::printf("pdf: %d pages, %lld kB\n", pageCount, static_cast<long long>(pdf.size() / 1024));
    const qint64 rssBefore = status("VmRSS:");

    std::unique_ptr<QWidget> window;
    PageStack* stack = testing::showOnStack(window, new QWidget, 800, 900);
    auto* viewer = new DocumentViewer(Business(api, QJsonObject{{"id", org}}),
                                      {{"path", "/documents/" + js::text(upload, QStringLiteral("id"))},
                                       {"mime", "application/pdf"}, {"fileName", "vijftig.pdf"}, {"title", "Vijftig pagina's"}});
    QElapsedTimer timer;
    timer.start();
    stack->push(viewer);
    if (!until([&] { return viewer->pageCount() == pageCount; })) return 1;
    const double laidOut = ms(timer);
    if (!until([&] { return viewer->pageDrawn(0); })) return 1;
    viewer->repaint();
    const double firstPage = ms(timer);
    const qint64 rssOpened = status("VmRSS:");
    std::printf("every page laid out (download, open): %.1f ms\n", laidOut);
    std::printf("first page drawn and painted: %.1f ms\n", firstPage);
    std::printf("memory after opening: %lld kB (+%lld kB)\n", static_cast<long long>(rssOpened),
                static_cast<long long>(rssOpened - rssBefore));

    // Scrolling: a step of half a window every 16 ms to the end, while a 5 ms timer notes how late
    // it fires (how long the event loop was held up).
    QScrollBar* bar = viewer->scrollArea()->verticalScrollBar();
    double worstStall = 0;
    QElapsedTimer tick;
    tick.start();
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        worstStall = std::max(worstStall, ms(tick) - 5.0);
        tick.restart();
    });
    probe.start(5);
    int steps = 0;
    QTimer scroller;
    QObject::connect(&scroller, &QTimer::timeout, [&] {
        bar->setValue(bar->value() + viewer->scrollArea()->viewport()->height() / 2);
        ++steps;
    });
    timer.restart();
    scroller.start(16);
    if (!until([&] { return bar->value() >= bar->maximum(); })) return 1;
    scroller.stop();
    const double scrolled = ms(timer);
    if (!until([&] { return viewer->pageDrawn(pageCount - 1); })) return 1;
    const double lastPage = ms(timer);
    probe.stop();
    const qint64 rssEnd = status("VmRSS:");
    std::printf("scroll to the end: %d steps in %.1f ms, last page drawn after %.1f ms\n", steps, scrolled, lastPage);
    std::printf("longest event-loop stall while scrolling: %.1f ms\n", worstStall);
    std::printf("pages held drawn at the end: %d of %d\n", viewer->drawnPages(), pageCount);
    std::printf("memory after scrolling to the end: %lld kB (+%lld kB), peak %lld kB\n", static_cast<long long>(rssEnd),
                static_cast<long long>(rssEnd - rssBefore), static_cast<long long>(status("VmHWM:")));

    // For comparison: every page drawn at once, 752 pixels wide, as one call.
    timer.restart();
    const QList<QImage> all = testing::await(platform().pdf().render(pdf, 752));
    std::printf("for comparison, every page drawn at once: %.1f ms (%lld pages)\n", ms(timer),
                static_cast<long long>(all.size()));

    window.reset();
    QCoreApplication::processEvents();
    api.close();
    return 0;
}
