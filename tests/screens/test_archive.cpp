// The archive and the document viewer against the stand-in service: chips with their counts, month
// headers, search and the group filter over a fixed archive; a failed reload keeps the list; the
// viewer lays out every page of a PDF made here and draws them as they come into view, shows a file
// it cannot picture by its name, saves through the save dialog (falling back to sharing) and
// refuses a record whose path leads outside the business.
#include "books/book_widgets.h"
#include "documents/archive_page.h"
#include "documents/document_viewer.h"
#include "core/json.h"
#include "platform/desktop_platform.h"
#include "file_dialogs.h"
#include "printed_documents.h"
#include "screen_session.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QBuffer>
#include <QJsonArray>
#include <QLineEdit>
#include <QListView>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolButton>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

QJsonObject item(const char* group, const char* title, const char* date, const char* status = "FILED",
                 const char* subtitle = nullptr) {
    QJsonObject record{{"group", group},  {"title", title},        {"status", status},
                       {"mime", "application/pdf"}, {"path", "/documents/1"}, {"fileName", "f.pdf"}};
    if (date) record.insert("date", date);
    if (subtitle) record.insert("subtitle", subtitle);
    return record;
}

// An archive with one item in most groups, none among the staff, two in March 2025 and one without
// a date; a payroll item that the counts leave out.
QJsonObject fixture() {
    QJsonObject molen = item("PURCHASES", "Meelfabriek De Molen", "2025-03-14", "BOOKED", "F-2025-031");
    molen.insert("amountCents", 12100);
    const QJsonArray items{molen,
                           item("RECEIPTS", "Buurtsuper De Hoek", "2025-03-02", "TO_REVIEW"),
                           item("SALES", "Kassa november", "2025-02-28", "BOOKED"),
                           item("OFFICIAL", "Belastingdienst aanslag", "2025-01-10"),
                           item("PAYROLL", "Loonstrook januari", "2025-01-05", "SIGNED"),
                           item("OTHER", "notitie.txt", nullptr)};
    const QJsonObject counts{{"ALL", 6}, {"PURCHASES", 1}, {"RECEIPTS", 1}, {"SALES", 1},
                             {"OFFICIAL", 1}, {"PAYROLL", 0}, {"OTHER", 1}};
    return {{"items", items}, {"counts", counts}};
}

// The texts of the list's rows, headers as they read and items by their title.
QStringList rowTitles(const ArchivePage* page) {
    QStringList titles;
    const auto* model = page->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const bool header = index.data(documents::ArchiveModel::HeaderRole).toBool();
        titles << (header ? "# " : "") + index.data(documents::ArchiveModel::TitleRole).toString();
    }
    return titles;
}

class FakeShare : public Share {
public:
    QCoro::Task<bool> shareFile(QString name, QByteArray bytes, QString mime) override {
        ++calls;
        this->name = name;
        this->bytes = bytes;
        this->mime = mime;
        co_return true;
    }
    void shareText(const QString&) override {}
    int calls = 0;
    QString name, mime;
    QByteArray bytes;
};

}  // namespace

class TestArchive : public QObject, ScreenSession {
    Q_OBJECT

    QString org;
    CapturingSave* saves = nullptr;
    FakeShare* shares = nullptr;
    SnackBarHost* snacks = nullptr;

    QString archivePath() const { return "/organizations/" + org + "/archive"; }

    // The archive page over a fixed answer of the service, shown and loaded.
    ArchivePage* showArchive(const QString& group = QStringLiteral("ALL")) {
        service->fault(archivePath(), 200, fixture(), 1, "GET");
        auto* page = new ArchivePage(Business(*api, QJsonObject{{"id", org}}), group);
        stack = showOnStack(window, page, 800, 900);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!page->findChild<QProgressBar*>("archiveLoading")->isVisible(), 10000); }();
        return page;
    }

    // The viewer for `record`, pushed over an empty page and shown.
    DocumentViewer* showViewer(const QJsonObject& record, int height = 900) {
        stack = showOnStack(window, new QWidget, 800, height);
        snacks = new SnackBarHost(window.get());
        setMessenger(snacks);
        window->activateWindow();
        QTest::qWaitForWindowActive(window.get());
        auto* viewer = new DocumentViewer(Business(*api, QJsonObject{{"id", org}}), record);
        stack->push(viewer);
        return viewer;
    }

    QJsonObject uploaded(const QString& name, const QByteArray& bytes) {
        const QJsonObject record = await(api->upload(org, PickedFile{name, bytes}));
        return record;
    }

private slots:
    void initTestCase() {
        theme::apply(*qApp);
        startSession(false);
        const QByteArray bearer = service->signIn("demo@quorvel.test");
        api->token = QString::fromUtf8(bearer);
        org = js::text(service->call("GET", "/organizations", {}, bearer).json.toArray().first().toObject(), "id");
        QVERIFY(!org.isEmpty());
    }

    void init() {
        appLanguage().set(AppLanguage::en);
        saves = install(platform().saveDialog_, new CapturingSave);
        shares = install(platform().share_, new FakeShare);
        platform().pdf_ = desktopPdfRasterizer();
    }

    void cleanup() {
        setMessenger(nullptr);
        snacks = nullptr;
        window.reset();
        stack = nullptr;
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    void cleanupTestCase() { endSession(); }

    // One chip per group with items, "All" counting every item; a group without items has none.
    // Items are grouped under their month, newest first as the service orders them, and an item
    // without a date under "No date".
    void chipsAndMonths() {
        auto* page = showArchive();
        QCOMPARE(page->findChild<Chip*>("chip-ALL")->text(), QStringLiteral("All (6)"));
        QCOMPARE(page->findChild<Chip*>("chip-PURCHASES")->text(), QStringLiteral("Purchase invoices (1)"));
        QCOMPARE(page->findChild<Chip*>("chip-OFFICIAL")->text(), QStringLiteral("Official letters (1)"));
        QVERIFY(page->findChild<Chip*>("chip-ALL")->isChecked());
        QVERIFY(!page->findChild<Chip*>("chip-PAYROLL"));
        QCOMPARE(rowTitles(page), (QStringList{"# March 2025", "Meelfabriek De Molen", "Buurtsuper De Hoek",
                                               "# February 2025", "Kassa november", "# January 2025",
                                               "Belastingdienst aanslag", "Loonstrook januari", "# No date",
                                               "notitie.txt"}));
        // The second line joins subtitle, date and status; the amount stands at the end.
        const QModelIndex molen = page->model()->index(1, 0);
        QCOMPARE(molen.data(documents::ArchiveModel::DetailRole).toString(),
                 QStringLiteral("\u2068F-2025-031\u2069 · \u20662025-03-14\u2069 · Booked"));
        QVERIFY(molen.data(documents::ArchiveModel::AmountRole).toString().contains(QStringLiteral("121,00")));
        QVERIFY(page->model()->index(2, 0).data(documents::ArchiveModel::WarningRole).toBool());

        // A chip chooses its group; the keyboard reaches it.
        auto* receipts = page->findChild<Chip*>("chip-RECEIPTS");
        QVERIFY(receipts->focusPolicy() & Qt::TabFocus);
        receipts->setFocus();
        QTest::keyClick(receipts, Qt::Key_Space);
        QCOMPARE(page->group(), QStringLiteral("RECEIPTS"));
        QCOMPARE(rowTitles(page), (QStringList{"# March 2025", "Buurtsuper De Hoek"}));
        QVERIFY(receipts->isChecked());
        QVERIFY(!page->findChild<Chip*>("chip-ALL")->isChecked());

        // Opening a row pushes the viewer with that item.
        const QModelIndex row = page->model()->index(1, 0);
        emit page->list()->activated(row);
        QTRY_VERIFY(qobject_cast<DocumentViewer*>(stack->top()));
    }

    // A row is a card and opens with one click (a month header opens nothing); a double click opens
    // one viewer, not two.
    void oneClickOpensARow_data() {
        QTest::addColumn<bool>("twice");
        QTest::newRow("click") << false;
        QTest::newRow("double click") << true;
    }
    void oneClickOpensARow() {
        QFETCH(bool, twice);
        auto* page = showArchive();
        auto* list = page->list();
        const QModelIndex header = page->model()->index(0, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(header).center());
        QCoreApplication::processEvents();
        QCOMPARE(stack->depth(), 0);
        const QModelIndex row = page->model()->index(2, 0);
        QCOMPARE(row.data(documents::ArchiveModel::TitleRole).toString(), QStringLiteral("Buurtsuper De Hoek"));
        const QPoint at = list->visualRect(row).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        if (twice) {
            // The second click of a double click lands on the same row.
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        }
        QTRY_VERIFY(qobject_cast<DocumentViewer*>(stack->top()));
        QCoreApplication::processEvents();
        QCOMPARE(stack->depth(), 1);
        QCOMPARE(stack->top()->findChild<QLabel*>()->toolTip(), QStringLiteral("Buurtsuper De Hoek"));
    }

    // A group given at the start filters even when it has no chip.
    void startGroupWithoutChipFilters() {
        auto* page = showArchive(QStringLiteral("PAYROLL"));
        QVERIFY(!page->findChild<Chip*>("chip-PAYROLL"));
        QVERIFY(!page->findChild<Chip*>("chip-ALL")->isChecked());
        QCOMPARE(rowTitles(page), (QStringList{"# January 2025", "Loonstrook januari"}));
    }

    // Typing filters at once over title, subtitle and date, ignoring case and spaces around.
    void search_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("year and month") << "2025-03" << QStringList{"Meelfabriek De Molen", "Buurtsuper De Hoek"};
        QTest::newRow("supplier, other case") << "MEELFABRIEK" << QStringList{"Meelfabriek De Molen"};
        QTest::newRow("supplier, lower case") << "de hoek" << QStringList{"Buurtsuper De Hoek"};
        QTest::newRow("invoice number") << "f-2025-031" << QStringList{"Meelfabriek De Molen"};
        QTest::newRow("spaces around") << "  kassa  " << QStringList{"Kassa november"};
        QTest::newRow("nothing matches") << "zzz" << QStringList{};
    }
    void search() {
        QFETCH(QString, typed);
        QFETCH(QStringList, titles);
        auto* page = showArchive();
        auto* field = page->findChild<QLineEdit*>("archiveSearch");
        field->setFocus();
        QTest::keyClicks(field, typed);
        QStringList shown;
        for (const QString& title : rowTitles(page))
            if (!title.startsWith("# ")) shown << title;
        QCOMPARE(shown, titles);
        QCOMPARE(page->findChild<QLabel*>("archiveNothing")->isVisible(), titles.isEmpty());
        if (titles.isEmpty()) QCOMPARE(page->findChild<QLabel*>("archiveNothing")->text(), QStringLiteral("Nothing found."));
    }

    // A reload that fails shows its failure above the list it had.
    void failedReloadKeepsTheList() {
        auto* page = showArchive();
        const QStringList before = rowTitles(page);
        service->fault(archivePath(), 503, QJsonObject{{"message", "UNAVAILABLE"}}, 1, "GET");
        QTest::keyClick(page->findChild<QLineEdit*>("archiveSearch"), Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(!page->errorShown().isEmpty(), 10000);
        QTRY_VERIFY(!page->busy());
        QVERIFY(page->errorShown().startsWith(QStringLiteral("Exception: ")));
        QVERIFY(page->errorLine()->isVisible());
        QCOMPARE(rowTitles(page), before);
        QVERIFY(page->list()->isVisible());
        QVERIFY(!page->findChild<QLabel*>("archiveNothing")->isVisible());
    }

    // The archive of the service itself: an uploaded document is listed and opens.
    void serviceArchiveListsAnUpload() {
        const QJsonObject record = uploaded(QStringLiteral("drie.pdf"), pagedPdf(3));
        auto* page = new ArchivePage(Business(*api, QJsonObject{{"id", org}}));
        stack = showOnStack(window, page, 800, 900);
        QTRY_VERIFY_WITH_TIMEOUT(!page->shown().isEmpty(), 10000);
        bool found = false;
        for (const QJsonObject& shown : page->shown())
            found = found || js::str(shown, "path") == "/documents/" + js::text(record, "id");
        QVERIFY(found);
    }

    // Every page of a three-page PDF is laid out at once; the pages are drawn as they come into
    // view, the last once scrolled to.
    void viewerShowsEveryPageOfAPdf() {
        const QByteArray pdf = pagedPdf(3);
        const QJsonObject upload = uploaded(QStringLiteral("drie.pdf"), pdf);
        auto* viewer = showViewer({{"path", "/documents/" + js::text(upload, "id")}, {"mime", "application/pdf"},
                                   {"fileName", "drie.pdf"}, {"title", "Drie pagina's"}}, 700);
        QTRY_COMPARE_WITH_TIMEOUT(viewer->pageCount(), 3, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(viewer->pageDrawn(0), 10000);
        QVERIFY(viewer->isVisible());
        auto* bar = viewer->scrollArea()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QTRY_VERIFY_WITH_TIMEOUT(viewer->pageDrawn(2), 10000);
        QVERIFY(viewer->findChild<QToolButton*>("save")->isEnabled());

        // Zoom keys, up to five times and back to fitting the window.
        QTest::keyClick(viewer, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(viewer->zoom(), 1.25);
        for (int i = 0; i < 12; ++i) QTest::keyClick(viewer, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(viewer->zoom(), DocumentViewer::kMaxPdfZoom);
        QTest::keyClick(viewer, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(viewer->zoom(), 1.0);
        QTest::keyClick(viewer, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(viewer->zoom(), 0.8);
        // Ctrl and the wheel zoom as well.
        QWheelEvent wheel(QPointF(50, 50), viewer->scrollArea()->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewer->scrollArea()->viewport(), &wheel);
        QCOMPARE(viewer->zoom(), 1.0);
    }

    // Pages far from the window are let go again: at the end of a long PDF its first pages are
    // blank sheets, and only the pages around the window are held drawn.
    void farPagesAreLetGo() {
        const QJsonObject upload = uploaded(QStringLiteral("twaalf.pdf"), pagedPdf(12));
        auto* viewer = showViewer({{"path", "/documents/" + js::text(upload, "id")}, {"mime", "application/pdf"},
                                   {"fileName", "twaalf.pdf"}, {"title", "Twaalf"}}, 700);
        QTRY_VERIFY_WITH_TIMEOUT(viewer->pageDrawn(0), 10000);
        QVERIFY(!viewer->pageDrawn(5));
        auto* bar = viewer->scrollArea()->verticalScrollBar();
        for (int step = 0; step < 40 && bar->value() < bar->maximum(); ++step) {
            bar->setValue(bar->value() + bar->pageStep());
            QTest::qWait(20);
        }
        QTRY_VERIFY_WITH_TIMEOUT(viewer->pageDrawn(11), 10000);
        QVERIFY(!viewer->pageDrawn(0));
        QVERIFY(viewer->drawnPages() <= 6);
    }

    // The bar names the page in view ("3 / 12"); Page Down and Page Up go a page on and back, End
    // and Home to the last and the first page, as the user reads them off the bar.
    void viewerNamesThePageAndMovesPageByPage() {
        const QJsonObject upload = uploaded(QStringLiteral("twaalf.pdf"), pagedPdf(12));
        auto* viewer = showViewer({{"path", "/documents/" + js::text(upload, "id")}, {"mime", "application/pdf"},
                                   {"fileName", "twaalf.pdf"}, {"title", "Twaalf"}}, 700);
        QTRY_COMPARE_WITH_TIMEOUT(viewer->pageCount(), 12, 10000);
        auto* number = viewer->findChild<QLabel*>("pageNumber");
        QTRY_VERIFY(number->isVisible());
        QCOMPARE(number->text(), QString("1 / 12"));
        auto* bar = viewer->scrollArea()->verticalScrollBar();
        const auto press = [&](Qt::Key key) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : viewer, key);
            return number->text();
        };
        QCOMPARE(press(Qt::Key_PageDown), QString("2 / 12"));
        QCOMPARE(press(Qt::Key_PageDown), QString("3 / 12"));
        QCOMPARE(press(Qt::Key_PageUp), QString("2 / 12"));
        QCOMPARE(press(Qt::Key_End), QString("12 / 12"));
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(press(Qt::Key_PageDown), QString("12 / 12"));
        QCOMPARE(press(Qt::Key_Home), QString("1 / 12"));
        QCOMPARE(bar->value(), 0);
        // Scrolling by hand keeps the number right.
        bar->setValue(bar->maximum() / 2);
        QCOMPARE(number->text(), QString("%1 / 12").arg(viewer->currentPage() + 1));
        QVERIFY(viewer->currentPage() > 2 && viewer->currentPage() < 9);
    }

    // A file the viewer cannot picture shows its name and hands it on when asked.
    void wordProcessorFileIsOfferedToOpenOrShare() {
        const QByteArray bytes("PK\x03\x04 a word-processor file", 26);
        const QJsonObject upload = uploaded(QStringLiteral("brief.docx"), bytes);
        const QString mime = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
        auto* viewer = showViewer({{"path", "/documents/" + js::text(upload, "id")}, {"mime", mime},
                                   {"fileName", "brief.docx"}, {"title", "Brief"}});
        QTRY_VERIFY_WITH_TIMEOUT(viewer->loaded(), 10000);
        auto* name = viewer->findChild<QLabel*>("fileName");
        QTRY_VERIFY(name->isVisible());
        QCOMPARE(name->text(), QStringLiteral("brief.docx"));
        auto* open = viewer->findChild<QPushButton*>("openOrShare");
        QCOMPARE(open->text(), QStringLiteral("Open or share"));
        QCOMPARE(viewer->pageCount(), 0);
        // The document is in a turn before the load's busy state ends; until then the button is off.
        QTRY_VERIFY(open->isEnabled());
        QTest::mouseClick(open, Qt::LeftButton);
        QTRY_COMPARE(shares->calls, 1);
        QCOMPARE(shares->name, QStringLiteral("brief.docx"));
        QCOMPARE(shares->mime, mime);
        QCOMPARE(shares->bytes, bytes);
    }

    // Save hands the bytes to the save dialog (the desktop's says where the file went, see
    // test_desktop_files); a save that fails shares instead, and a cancelled one does neither.
    void saveFallsBackToShare_data() {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<int>("shared");
        QTest::addColumn<QString>("snack");
        QTest::newRow("saved") << false << true << 0 << "";
        QTest::newRow("cancelled") << false << false << 0 << "";
        QTest::newRow("failed") << true << false << 1 << "";
    }
    void saveFallsBackToShare() {
        QFETCH(bool, fails);
        QFETCH(bool, chosen);
        QFETCH(int, shared);
        QFETCH(QString, snack);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(40, 30, QImage::Format_RGB32).save(&buffer, "PNG");
        const QJsonObject upload = uploaded(QStringLiteral("bon.png"), png);
        auto* viewer = showViewer({{"path", "/documents/" + js::text(upload, "id")}, {"mime", "image/png"},
                                   {"fileName", "../bon.png"}, {"title", "Bon"}});
        auto* save = viewer->findChild<QToolButton*>("save");
        QVERIFY(!save->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(save->isEnabled(), 10000);
        QCOMPARE(viewer->pageCount(), 1);
        QVERIFY(viewer->pageDrawn(0));
        saves->failure = fails ? QStringLiteral("The disk is full.") : QString();
        saves->answer = chosen;
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(!viewer->busy());
        QCOMPARE(saves->calls, 1);
        QCOMPARE(saves->name, QStringLiteral("bon.png"));
        QCOMPARE(saves->bytes, png);
        QCOMPARE(shares->calls, shared);
        if (shared) QCOMPARE(shares->bytes, png);
        QCOMPARE(snacks->current(), snack);
        QVERIFY(viewer->errorShown().isEmpty());
    }

    // A save or share that fails leaves the document in view and says why; a share that no program
    // here can open (the desktop's own share, offscreen) is a failure, not nothing.
    void failedHandingOnKeepsTheDocument_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("share") << "share";
        QTest::newRow("save failing, then share") << "save";
    }
    void failedHandingOnKeepsTheDocument() {
        QFETCH(QString, button);
        QStandardPaths::setTestModeEnabled(true);
        platform().share_ = desktopShare();
        saves->failure = QStringLiteral("The disk is full.");
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(40, 30, QImage::Format_RGB32).save(&buffer, "PNG");
        const QJsonObject upload = uploaded(QStringLiteral("bon.png"), png);
        auto* viewer = showViewer({{"path", "/documents/" + js::text(upload, "id")}, {"mime", "image/png"},
                                   {"fileName", "bon.png"}, {"title", "Bon"}});
        auto* pressed = viewer->findChild<QToolButton*>(button);
        QTRY_VERIFY_WITH_TIMEOUT(pressed->isEnabled(), 10000);
        QTest::mouseClick(pressed, Qt::LeftButton);
        QTRY_VERIFY(!viewer->busy());
        QCOMPARE(viewer->errorShown(),
                 QStringLiteral("Exception: Sharing is not possible here: no program on this computer opens \u2068bon.png\u2069."));
        QVERIFY(viewer->errorLine()->isVisible());
        QVERIFY(viewer->pagesView()->isVisible());
        QVERIFY(viewer->pageDrawn(0));
        QVERIFY(viewer->findChild<QToolButton*>("share")->isEnabled());
        QCOMPARE(saves->calls, button == "save" ? 1 : 0);
    }

    // A record whose path leads elsewhere is refused before anything is fetched: the failure
    // shows and Save and Share stay off.
    void pathOutsideTheBusinessIsRefused_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("other host") << "https://evil.test/x.pdf";
        QTest::newRow("climbing out") << "/../../admin/users";
        QTest::newRow("query") << "/documents/1?x=1";
    }
    void pathOutsideTheBusinessIsRefused() {
        QFETCH(QString, path);
        auto* viewer = showViewer({{"path", path}, {"mime", "application/pdf"}, {"fileName", "x.pdf"}, {"title", "X"}});
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->errorShown().isEmpty(), 10000);
        QTRY_VERIFY(!viewer->busy());
        QCOMPARE(viewer->errorShown(),
                 QStringLiteral("Exception: This document is not kept with this business and is not opened."));
        QVERIFY(!viewer->loaded());
        QVERIFY(!viewer->findChild<QToolButton*>("save")->isEnabled());
        QVERIFY(!viewer->findChild<QToolButton*>("share")->isEnabled());
        QVERIFY(!viewer->findChild<QProgressBar*>("documentLoading")->isVisible());
    }

    // A page closed while its call is held by the service, or while pages are drawn on their
    // thread, ends quietly when the answer arrives (AddressSanitizer watches every touch).
    void goneWhileWaiting_data() {
        QTest::addColumn<QString>("held");
        QTest::newRow("archive") << "archive";
        QTest::newRow("download") << "download";
        QTest::newRow("drawing") << "";
    }
    void goneWhileWaiting() {
        QFETCH(QString, held);
        const QJsonObject upload = uploaded(QStringLiteral("lang.pdf"), pagedPdf(held.isEmpty() ? 30 : 1));
        const QString document = "/organizations/" + org + "/documents/" + js::text(upload, "id");
        QPointer<Page> page;
        if (held == "archive") {
            service->delay(archivePath(), 700);
            page = new ArchivePage(Business(*api, QJsonObject{{"id", org}}));
            stack = showOnStack(window, page, 800, 900);
        } else {
            if (held == "download") service->delay(document, 700);
            page = showViewer({{"path", "/documents/" + js::text(upload, "id")}, {"mime", "application/pdf"},
                               {"fileName", "lang.pdf"}, {"title", "Lang"}});
        }
        if (held.isEmpty()) {
            // Once the first page is drawn, a jump to the end asks for the last ones at once.
            auto* viewer = qobject_cast<DocumentViewer*>(page.data());
            QTRY_VERIFY_WITH_TIMEOUT(viewer->pageDrawn(0), 10000);
            viewer->scrollArea()->verticalScrollBar()->setValue(viewer->scrollArea()->verticalScrollBar()->maximum());
        } else {
            QTest::qWait(150);
            QVERIFY(page->busy());
        }
        window.reset();
        stack = nullptr;
        QVERIFY(!page);
        QTest::qWait(held.isEmpty() ? 300 : 900);
        if (!held.isEmpty()) service->delay(held == "archive" ? archivePath() : document, 0);
    }

    // A download that fails replaces the content by its failure.
    void failedDownloadShowsTheFailure() {
        auto* viewer = showViewer({{"path", "/documents/999999"}, {"mime", "application/pdf"}, {"fileName", "x.pdf"}, {"title", "X"}});
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->errorShown().isEmpty(), 10000);
        QTRY_VERIFY(!viewer->busy());
        QVERIFY(viewer->errorShown().startsWith(QStringLiteral("Exception: ")));
        QVERIFY(!viewer->findChild<QToolButton*>("share")->isEnabled());
        QVERIFY(!viewer->pagesView()->isVisible());
    }
};

QTEST_MAIN(TestArchive)
#include "test_archive.moc"
