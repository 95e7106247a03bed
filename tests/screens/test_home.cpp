// The owner's home against the real stand-in service: its layouts, the welcome card, the required
// security page, refresh failures, the desktop shell's sections and dashboard, the money card and its
// sheet, the account menu and sign-out.
#include "account/account_page.h"
#include "account/account_reminders.h"
#include "account/dpa_consent.h"
#include "account/team_page.h"
#include "books/book_period.h"
#include "books/journal_book.h"
#include "books/purchases_book.h"
#include "books/statement_books.h"
#include "books/vat_book.h"
#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/settings.h"
#include "documents/archive_page.h"
#include "documents/chat.h"
#include "documents/document_viewer.h"
#include "documents/review.h"
#include "documents/sales_statements.h"
#include "documents/upload_rules.h"
#include "account/account_menu.h"
#include "home/desktop_dashboard.h"
#include "home/desktop_shell.h"
#include "home/home.h"
#include "home/home_tiles.h"
#include "home/section_list.h"
#include "printed_documents.h"
#include "clipping.h"
#include "file_dialogs.h"
#include "screen_session.h"
#include "account/passkeys.h"
#include "start/quorvel.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QDate>
#include <QImage>
#include <QLabel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Records the files handed to the share service.
class RecordingShare : public Share {
public:
    // Appends every call to files, in call order, and reports success, so a test can check the
    // name, bytes and MIME type of what was handed over; a second share in one test would add a
    // second entry.
    QCoro::Task<bool> shareFile(QString name, QByteArray bytes, QString mime) override {
        files << File{name, bytes, mime};
        co_return true;
    }
    // Text shares are not recorded; only files are checked.
    void shareText(const QString&) override {}
    struct File {
        QString name;
        QByteArray bytes;
        QString mime;
    };
    // Starts empty in each test because init installs a new RecordingShare before every test
    // function.
    QList<File> files;
};

// A page with a field, pushed on a section to see that it survives switching.
class FieldPage : public Page {
public:
    // The field is named "typed" so a test can find it after switching sections and check that its
    // text survived.
    FieldPage() {
        auto* field = new QLineEdit;
        field->setObjectName("typed");
        body()->addWidget(field);
    }
};

// Builds a fixed owner overview whose figures add up: bank 1200000 plus cash 34567 gives 1234567
// cents, and 1234567 minus 250000 known due minus 784567 tax reserve leaves netCents 200000, shown
// as €2000,00. The preTaxProfitYearCents of 4200000 is shown as €42000,00.
QJsonObject overviewWith(const QJsonObject& extra) {
    QJsonObject overview{{"asOf", "2026-12-14"},
                         {"bankAndCashCents", 1234567},
                         {"bankCents", 1200000},
                         {"cashCents", 34567},
                         {"knownDueCents", 250000},
                         {"preTaxProfitYearCents", 4200000},
                         {"withdrawable",
                          QJsonObject{{"netCents", 200000}, {"bankAndCashCents", 1234567}, {"knownDueCents", 250000},
                                      {"taxReserveCents", 784567}}},
                         {"missing", QJsonObject{{"unreviewedDocuments", 3}, {"openBankLines", 7}}},
                         {"dueGroups", QJsonArray()}};
    // Top-level keys of extra replace whole values rather than merging into them: extra
    // {"withdrawable": {"netCents": -1}} drops every other field of withdrawable, while
    // {"bankAndCashCents": 1} leaves withdrawable.netCents at 200000.
    for (auto it = extra.begin(); it != extra.end(); ++it) overview.insert(it.key(), it.value());
    return overview;
}

}  // namespace

// Uses members it does not declare (api, service, window, stack, store and the child and shown
// helpers), which come from ScreenSession and the testing namespace; each test function gets a
// fresh session from init and ends it in cleanup.
class TestHome : public QObject, ScreenSession {
    Q_OBJECT

    RecordingShare* share = nullptr;
    // Replaced by a new host on the current window in each showHome call, so it always belongs to
    // the latest window.
    SnackBarHost* snacks = nullptr;  // owned by the window
    // Counts the Home::signedOut emissions of every home built by showHome; set back to zero in
    // init.
    int signedOutCalls = 0;

    // Signs `email` in on the client and gives the first business of the account.
    QJsonObject signIn(const QString& email) {
        // Stores the service's token as the client's token, then lists the businesses straight
        // from the service with that token instead of through the client; an account without
        // businesses yields an empty object.
        api->token = QString::fromUtf8(service->signIn(email));
        const auto list = service->call("GET", "/organizations", {}, api->token->toUtf8()).json.toArray();
        return list.isEmpty() ? QJsonObject() : list.first().toObject();
    }
    // Used both to make the service return canned overviews and to read the overview directly,
    // bypassing the home.
    QString overviewPath(const QJsonObject& org) const {
        return "/organizations/" + js::text(org, "id") + "/owner-overview";
    }

    // Clears the messenger before the new Home exists and only then installs a SnackBarHost on the
    // current window, so messages during the build do not reach a host of an earlier window. Width
    // 800 gives the narrow layout; the tests use 1320 for the desktop shell. offersOffice is
    // passed to Home, which decides whether the account menu offers a way back to the office. The
    // returned QPointer becomes null if the home is destroyed, for example by window.reset().
    QPointer<Home> showHome(const QJsonObject& org, int width = 800, bool offersOffice = false) {
        setMessenger(nullptr);
        auto* home = new Home(*api, org, offersOffice);
        connect(home, &Home::signedOut, this, [this] { ++signedOutCalls; });
        stack = showOnStack(window, home, width, 900);
        snacks = new SnackBarHost(window.get());
        setMessenger(snacks);
        return home;
    }

    // Empty when no error is shown, which failedRefreshKeepsTheLastOverview relies on after a
    // successful refresh.
    QString errorLine() const { return shown(child<MessageLine>("errorLine")); }

private slots:
    // Applied once before any widget is built, so every test's sizes and pixels are measured in
    // the application's theme.
    void initTestCase() { theme::apply(*qApp); }

    // Each test gets a new session and its own share recorder, so files and counters from one test
    // never reach the next.
    void init() {
        startSession(false);
        share = install(platform().share_, new RecordingShare);
        signedOutCalls = 0;
    }

    // The messenger is cleared before the session ends, so nothing is shown on a host that belongs
    // to a window about to be destroyed.
    void cleanup() {
        setMessenger(nullptr);
        endSession();
        // Jobs that ended with their screen finish on the next turns of the event loop.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    // Which sections a business gets, before the pages still to come are left out.
    void sectionsFollowFormRoleAndBank_data() {
        // form and role go into the business record, bank says whether bank connections are
        // offered; the last three columns are the expected outcome.
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("bank");
        QTest::addColumn<bool>("partners");
        QTest::addColumn<bool>("ownerSections");
        QTest::addColumn<bool>("bankSection");
        // The VOF owner with a bank gets partners, the owner sections and the bank; the CV manager
        // also has a bank but gets neither the bank nor the owner sections, so the bank section
        // needs the owner role as well as the offer.
        QTest::newRow("sole proprietorship, owner") << "EENMANSZAAK" << "OWNER" << false << false << true << false;
        QTest::newRow("partnership, owner, bank") << "VOF" << "OWNER" << true << true << true << true;
        QTest::newRow("maatschap") << "MAATSCHAP" << "OWNER" << false << true << true << false;
        QTest::newRow("limited partnership, manager") << "CV" << "MANAGER" << true << true << false << false;
        QTest::newRow("sole proprietorship, bookkeeper") << "EENMANSZAAK" << "ACCOUNTANT" << true << false << false << false;
    }
    void sectionsFollowFormRoleAndBank() {
        QFETCH(QString, form);
        QFETCH(QString, role);
        QFETCH(bool, bank);
        QFETCH(bool, partners);
        QFETCH(bool, ownerSections);
        QFETCH(bool, bankSection);
        const QJsonObject org{{"id", 1}, {"name", "X"}, {"legal_form", form}, {"role", role}};
        // With true, pages still to come are included: "deposit" appears here for owners but is
        // missing from the built list checked at the end, so it is one of them.
        const QStringList keys = homeSectionKeys(org, bank, true);
        // For every row the overview comes first.
        QCOMPARE(keys.first(), QString("overview"));
        QCOMPARE(keys.contains("partners"), partners);
        QCOMPARE(keys.contains("handover"), ownerSections);
        QCOMPARE(keys.contains("deposit"), ownerSections);
        QCOMPARE(keys.contains("bank"), bankSection);
        // The order of the table holds whatever is left out.
        QCOMPARE(keys.indexOf("records") > keys.indexOf("staff"), true);
        // A section whose page is still to come is not listed; the partners and the bank connections
        // are there.
        QStringList built{"overview", "purchases", "sales", "bankbook", "ledger", "journal", "pnl", "balance", "vat",
                          "books", "questions", "documents", "chat", "staff"};
        // Appended in table order; for the VOF owner with a bank the tail reads staff, partners,
        // records, handover, bank.
        if (partners) built << "partners";
        built << "records";
        if (ownerSections) built << "handover";
        if (bankSection) built << "bank";
        // With false the exact list and order must match, so a section that is neither built nor
        // expected fails the comparison.
        QCOMPARE(homeSectionKeys(org, bank, false), built);
    }

    void accountMenuFollowsRoleAndWayBack_data() {
        // entries is the expected order of the menu buttons, compared exactly.
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("role");  // the role the business record is opened with
        QTest::addColumn<bool>("demo");
        QTest::addColumn<bool>("viaOffice");
        QTest::addColumn<QStringList>("entries");
        // A plain owner gets team and export; a demo drops team; the manager coming through the
        // office gets an office entry and neither team nor export.
        QTest::newRow("owner of one business")
            << "demo@quorvel.test" << "OWNER" << false << false
            << QStringList{"menu:account", "menu:team", "menu:export", "menu:passkeys", "menu:twoStep", "menu:signOut",
                           "menu:delete"};
        QTest::newRow("owner of a demo business: no team")
            << "demo@quorvel.test" << "OWNER" << true << false
            << QStringList{"menu:account", "menu:export", "menu:passkeys", "menu:twoStep", "menu:signOut", "menu:delete"};
        QTest::newRow("manager from the office")
            << "demo@quorvel.test" << "MANAGER" << false << true
            << QStringList{"menu:account", "menu:office", "menu:passkeys", "menu:twoStep", "menu:signOut", "menu:delete"};
    }
    void accountMenuFollowsRoleAndWayBack() {
        QFETCH(QString, email);
        QFETCH(QString, role);
        QFETCH(bool, demo);
        QFETCH(bool, viaOffice);
        QFETCH(QStringList, entries);
        // Role and demo flag are changed only in the record handed to Home; the service's record
        // stays as it was.
        QJsonObject org = signIn(email);
        org.insert("role", role);
        org.insert("is_demo", demo);
        auto home = showHome(org, 800, viaOffice);
        // The spy is attached before any click, so an emission during the menu's build would also
        // be counted.
        QSignalSpy backCalls(home.data(), &Home::backToOfficeRequested);
        QTest::mouseClick(child<QPushButton>("accountMenu"), Qt::LeftButton);
        BottomSheet* sheet = nullptr;
        // The sheet is searched on the window rather than inside the home; the loop waits until it
        // exists and is shown.
        QTRY_VERIFY((sheet = window->findChild<BottomSheet*>("accountMenuSheet")) && sheet->isVisible());
        QStringList shownEntries;
        // Only buttons named with the "menu:" prefix count, in the order findChildren returns
        // them, so the comparison checks order as well as presence.
        for (auto* button : sheet->findChildren<QPushButton*>())
            if (button->objectName().startsWith("menu:")) shownEntries << button->objectName();
        QCOMPARE(shownEntries, entries);
        QCOMPARE(sheet->findChild<QLabel*>("menuBusiness")->text(), js::str(org, "name"));
        QCOMPARE(sheet->findChild<QLabel*>("menuBusinessKind")->text(),
                 demo ? QString("Demo with sample data") : QString("Business"));
        // Only the office row clicks its entry, expecting exactly one backToOfficeRequested.
        if (viaOffice) {
            QTest::mouseClick(sheet->findChild<QPushButton*>("menu:office"), Qt::LeftButton);
            QTRY_COMPARE(backCalls.count(), 1);
        }
    }

    void accountMenuOpensTheAccountAndTeamPages() {
        const QJsonObject org = signIn("demo@quorvel.test");
        const QString path = overviewPath(org);
        auto home = showHome(org);
        // The first overview must be in, so that the read after the account page closes is a
        // second read.
        QTRY_VERIFY(home->overview().has_value());
        // Opens the account menu anew and clicks the named entry once it is visible.
        const auto choose = [&](const char* entry) {
            QTest::mouseClick(child<QPushButton>("accountMenu"), Qt::LeftButton);
            QPushButton* button = nullptr;
            QTRY_VERIFY((button = window->findChild<QPushButton*>(entry)) && button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
        };
        choose("menu:account");
        QTRY_VERIFY(qobject_cast<AccountPage*>(stack->top()));
        // Home reads its overview again once the account page closes.
        service->fault(path, 500, QJsonObject{{"message", "INTERNAL"}});
        // back() reports whether the page closed.
        QVERIFY(stack->top()->back());
        QTRY_VERIFY(errorLine().startsWith("Exception: "));

        choose("menu:team");
        QTRY_VERIFY(qobject_cast<TeamPage*>(stack->top()));
    }

    void exportHandsTheZipToTheShareService() {
        const QJsonObject org = signIn("demo@quorvel.test");
        auto home = showHome(org);
        QTRY_VERIFY(home->overview().has_value());
        QTest::mouseClick(child<QPushButton>("accountMenu"), Qt::LeftButton);
        QPushButton* entry = nullptr;
        QTRY_VERIFY((entry = window->findChild<QPushButton*>("menu:export")) && entry->isVisible());
        QTest::mouseClick(entry, Qt::LeftButton);
        // Exactly one file: a repeated export would make this count two.
        QTRY_COMPARE(share->files.size(), 1);
        const auto& file = share->files.first();
        // The name carries the current local date in yyyy-MM-dd form, so the check holds on any
        // day.
        QCOMPARE(file.name, "quorvel-export-" + QDate::currentDate().toString("yyyy-MM-dd") + ".zip");
        QCOMPARE(file.mime, QString("application/zip"));
        // A ZIP archive (local file header first) naming the books' CSV files in its directory.
        QVERIFY(file.bytes.startsWith("PK\x03\x04"));
        // A ZIP stores file names unencrypted in its headers, so searching the raw bytes finds the
        // CSV names without unpacking; the trial balance is matched by prefix only.
        QVERIFY(file.bytes.contains("books/journal.csv"));
        QVERIFY(file.bytes.contains("books/trial-balance-"));
    }

    void noticesFollowStatusRoleAndDemo_data() {
        // reminders and agreement are whether the AccountReminders card and the DpaConsentCard are
        // expected.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("demo");
        QTest::addColumn<bool>("reminders");
        QTest::addColumn<bool>("agreement");
        // Reminders appear for every business that is not a demo; the processing agreement appears
        // only for an owner whose business waits for verification.
        QTest::newRow("active owner") << "ACTIVE" << "OWNER" << false << true << false;
        QTest::newRow("pending owner") << "PENDING_VERIFICATION" << "OWNER" << false << true << true;
        QTest::newRow("pending manager") << "PENDING_VERIFICATION" << "MANAGER" << false << true << false;
        QTest::newRow("demo") << "ACTIVE" << "OWNER" << true << false << false;
    }
    void noticesFollowStatusRoleAndDemo() {
        QFETCH(QString, status);
        QFETCH(QString, role);
        QFETCH(bool, demo);
        QFETCH(bool, reminders);
        QFETCH(bool, agreement);
        QJsonObject org = signIn("demo@quorvel.test");
        org.insert("activation_status", status);
        org.insert("role", role);
        org.insert("is_demo", demo);
        // The record read on refresh says the same.
        service->fault("/organizations", 200, QJsonArray{org}, 10);
        auto home = showHome(org);
        // The notices are built once the overview is in, so the counts below are checked only
        // then.
        QTRY_VERIFY(home->overview().has_value());
        QCOMPARE(home->findChildren<AccountReminders*>().size(), reminders ? 1 : 0);
        QCOMPARE(home->findChildren<DpaConsentCard*>().size(), agreement ? 1 : 0);
        // The dashboard's notices follow the same rules.
        const QList<QWidget*> notices = desktopNotices(*api, org, status == "PENDING_VERIFICATION", !demo);
        // At most two notices: reminders first, then the agreement, as the next two checks
        // require.
        QCOMPARE(notices.size(), int(reminders) + int(agreement));
        if (reminders) QVERIFY(qobject_cast<AccountReminders*>(notices.first()));
        if (agreement) QVERIFY(qobject_cast<DpaConsentCard*>(notices.last()));
        qDeleteAll(notices);
    }

    // The dashboard's processing agreement follows the status as a refresh reads it, as the narrow
    // layout's does: it comes when the business waits for verification and goes once it is active.
    void dashboardNoticesFollowTheStatusRefresh() {
        const QJsonObject org = signIn("demo@quorvel.test");
        // Gives every refresh the same overview, so only the status read changes between
        // refreshes.
        service->fault(overviewPath(org), 200, overviewWith({}), 10);
        auto home = showHome(org, 1320);
        QTRY_VERIFY(home->shell());
        QTRY_VERIFY(home->welcome());  // the first status read is in: active
        auto* dashboard = home->shell()->findChild<DesktopDashboard*>("desktopDashboard");
        QVERIFY(dashboard);
        // Active, so the dashboard has no agreement card.
        QCOMPARE(dashboard->findChildren<DpaConsentCard*>().size(), 0);

        QJsonObject pending = org;
        pending.insert("activation_status", "PENDING_VERIFICATION");
        // Given without a count, this answer covers one read only: the second refresh below reads
        // the service's own record and finds the business active again.
        service->fault("/organizations", 200, QJsonArray{pending});
        QTest::mouseClick(dashboard->findChild<QPushButton*>("refresh"), Qt::LeftButton);
        QTRY_COMPARE(home->status(), QString("PENDING_VERIFICATION"));
        QTRY_COMPARE(dashboard->findChildren<DpaConsentCard*>().size(), 1);
        // The card must also have finished loading its own data, not only be present.
        QTRY_VERIFY(dashboard->findChild<DpaConsentCard*>()->loaded());

        QTest::mouseClick(dashboard->findChild<QPushButton*>("refresh"), Qt::LeftButton);
        QTRY_COMPARE(home->status(), QString("ACTIVE"));
        QTRY_COMPARE(dashboard->findChildren<DpaConsentCard*>().size(), 0);
    }

    // Beside the product's name, in the top bar and in the shell, stands the product icon: the green
    // tile with the white mark.
    void productIconBesideTheName_data() {
        // 800 px shows the narrow top bar; 1320 px shows the desktop shell.
        QTest::addColumn<int>("width");
        QTest::newRow("top bar") << 800;
        QTest::newRow("shell") << 1320;
    }
    void productIconBesideTheName() {
        QFETCH(int, width);
        const QJsonObject org = signIn("demo@quorvel.test");
        service->fault(overviewPath(org), 200, overviewWith({}), 10);
        auto home = showHome(org, width);
        // In the wide layout the shell is built asynchronously, so the icon is searched only once
        // it exists.
        if (width > 1000) QTRY_VERIFY(home->shell());
        QLabel* icon = nullptr;
        // Both layouts may hold a label of this name; the last visible one is taken.
        for (auto* label : home->findChildren<QLabel*>("productIcon"))
            if (label->isVisible()) icon = label;
        QVERIFY(icon);
        // Converted to ARGB32 so pixelColor gives comparable alpha and channel values whatever the
        // pixmap's format.
        const QImage image = icon->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(image.width() >= 24);
        int tile = 0, mark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Semi-transparent edge pixels are skipped, so anti-aliasing counts neither as
                // tile nor as mark.
                if (c.alpha() < 200) continue;
                // A dark green band: little red, green between 70 and 120, blue between 55 and
                // 110; the next test counts near-white pixels for the mark.
                if (c.red() < 50 && c.green() > 70 && c.green() < 120 && c.blue() > 55 && c.blue() < 110) ++tile;
                if (c.red() > 220 && c.green() > 220 && c.blue() > 220) ++mark;
            }
        const int all = image.width() * image.height();
        // For a 24 by 24 icon of 576 pixels, more than 192 must be tile green and more than 28
        // mark white.
        QVERIFY2(tile > all / 3, qPrintable(QString("%1 of %2 pixels in the tile's green").arg(tile).arg(all)));
        QVERIFY2(mark > all / 20, qPrintable(QString("%1 of %2 pixels in the mark's white").arg(mark).arg(all)));
    }

    // Pages pushed over a wide home keep the wide layout: the shell's claim lasts as long as the
    // shell, not only while it is on screen.
    void pagesOverTheShellKeepTheWideLayout() {
        const QJsonObject org = signIn("demo@quorvel.test");
        service->fault(overviewPath(org), 200, overviewWith({}), 10);
        auto home = showHome(org, 1320);
        QTRY_VERIFY(home->shell());
        // wideShell counts the live shells claiming the wide layout; exactly one while this home's
        // shell exists.
        QTRY_COMPARE(wideShell().value(), 1);
        QTest::mouseClick(home->shell()->findChild<QPushButton*>("accountMenu"), Qt::LeftButton);
        QPushButton* entry = nullptr;
        QTRY_VERIFY((entry = window->findChild<QPushButton*>("menu:account")) && entry->isVisible());
        QTest::mouseClick(entry, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<AccountPage*>(stack->top()));
        // The home is covered by the account page, yet its shell still exists.
        QVERIFY(!home->isVisible());
        // Lets any reaction to the hiding run before the claim is checked.
        QCoreApplication::processEvents();
        QCOMPARE(wideShell().value(), 1);
        QVERIFY(stack->top()->back());
        QTRY_VERIFY(home->isVisible());
        QCOMPARE(wideShell().value(), 1);
        // Gone with the shell.
        window->resize(800, 900);
        QTRY_VERIFY(!home->shell());
        QTRY_COMPARE(wideShell().value(), 0);
    }

    // The dashboard's "Documents to check" leads to the documents, and a purchase invoice still to
    // check opens in its review, where it can be finished, not in the bare viewer.
    void documentToCheckOpensInItsReview() {
        // A purchase invoice uploaded before the home opens, so the dashboard counts it among the
        // documents to check.
        const QJsonObject org = signIn("demo@quorvel.test");
        service->fault(overviewPath(org), 200, overviewWith({}), 10);
        // pdfWith builds a PDF holding the given lines; the upload goes through the client and the
        // service's answer carries the new document's id.
        const QJsonObject uploaded = await(api->upload(
            js::text(org, "id"), PickedFile{"factuur.pdf", pdfWith({"Soort: Factuur", "Leverancier: Drukkerij De Letter",
                                                                    "Factuurnummer: DL-77", "Factuurdatum: 03-02-2026",
                                                                    "Netto 21%: 100,00", "Btw 21%: 21,00", "Totaal: 121,00"})}));
        const QString document = js::text(uploaded, "id");
        QVERIFY(!document.isEmpty());
        auto home = showHome(org, 1320);
        QTRY_VERIFY(home->shell());
        QPushButton* toCheck = nullptr;
        QTRY_VERIFY((toCheck = home->shell()->findChild<QPushButton*>("documentsToCheck")) && toCheck->isVisible());
        QTest::mouseClick(toCheck, Qt::LeftButton);
        // Checked at once rather than with a retry: the click switches sections synchronously.
        QCOMPARE(home->shell()->current(), QString("documents"));
        // keyFor gives the section's own page stack, on which the archive is the first page and
        // later pages are pushed.
        PageStack* section = home->shell()->keyFor("documents");
        auto* archive = section->findChild<ArchivePage*>();
        QVERIFY(archive);
        QModelIndex row;
        // Captures by reference and keeps the last row whose path names the uploaded document and
        // whose status is TO_REVIEW; it returns false until the archive has loaded that row.
        const auto findRow = [&] {
            for (int i = 0; i < archive->model()->rowCount(); ++i) {
                const QJsonObject item = archive->model()->index(i, 0).data(documents::ArchiveModel::ItemRole).toJsonObject();
                if (js::str(item, "path") == "/documents/" + document && js::str(item, "status") == "TO_REVIEW")
                    row = archive->model()->index(i, 0);
            }
            return row.isValid();
        };
        QTRY_VERIFY(findRow());
        // Focus and current row are set, and Return opens the row as a user would from the
        // keyboard.
        archive->list()->setFocus();
        archive->list()->setCurrentIndex(row);
        QTest::keyClick(archive->list(), Qt::Key_Return);
        Chat* chat = nullptr;
        // The purchase invoice opens in the chat, whose review must concern this document.
        QTRY_VERIFY((chat = qobject_cast<Chat*>(section->top())) && chat->isVisible());
        QTRY_VERIFY(chat->review() && chat->review()->documentId() == document);
        // No bare viewer was opened anywhere in the shell.
        QVERIFY(home->shell()->findChildren<DocumentViewer*>().isEmpty());
        // Back from the review, the archive reads its list again.
        QVERIFY(chat->back());
        // Depth zero means the archive is again the section's only page.
        QTRY_COMPARE(section->depth(), 0);
        QVERIFY(archive->isVisible());
    }

    // A till report whose days' takings are booked already can never be booked: from the
    // dashboard's "Documents to check" it leads to the sales statements, where the owner sets it
    // aside; the card goes, the archive files it, the dashboard counts one document less and the
    // service holds it set aside.
    void statementThatCannotBeBookedIsSetAside() {
        const QJsonObject org = signIn("demo@quorvel.test");
        const QString orgId = js::text(org, "id");
        // The test books hold the till's takings of 10 January 2026.
        const QJsonObject uploaded = await(api->upload(
            orgId, PickedFile{"januari.pdf", pdfWith({"Soort: Omzetrapport", "Periode van: 01-01-2026",
                                                      "Periode tot en met: 31-01-2026", "Omzet incl. btw: 230,00",
                                                      "Waarvan 9%: 109,00", "Waarvan 21%: 121,00"})}));
        const QString document = js::text(uploaded, "id");
        // The upload's answer names the sales statement created from the till report; its id
        // identifies the card later.
        const QString statement = js::text(js::object(uploaded, "salesStatement"), "id");
        QVERIFY(!statement.isEmpty());
        // Reads the overview straight from the service, so the count does not depend on what the
        // home has refreshed.
        const auto toCheckCount = [&] {
            const QJsonObject overview = service->call("GET", overviewPath(org), {}, api->token->toUtf8()).json.toObject();
            return js::count(js::object(overview, "missing"), "unreviewedDocuments");
        };
        const qint64 before = toCheckCount();
        // At least the upload above must be counted.
        QVERIFY(before >= 1);

        auto home = showHome(org, 1320);
        QTRY_VERIFY(home->shell());
        QPushButton* toCheck = nullptr;
        QTRY_VERIFY((toCheck = home->shell()->findChild<QPushButton*>("documentsToCheck")) && toCheck->isVisible());
        // The button text ends with the count, for example ": 3" when before is 3.
        QTRY_VERIFY(toCheck->text().endsWith(": " + QString::number(before)));
        QTest::mouseClick(toCheck, Qt::LeftButton);
        PageStack* section = home->shell()->keyFor("documents");
        auto* archive = section->findChild<ArchivePage*>();
        QVERIFY(archive);
        // Returns the first row of the document in the given status, or an invalid index while
        // there is none.
        const auto statusOf = [&](const QString& status) {
            for (int i = 0; i < archive->model()->rowCount(); ++i) {
                const QModelIndex row = archive->model()->index(i, 0);
                const QJsonObject item = row.data(documents::ArchiveModel::ItemRole).toJsonObject();
                if (js::str(item, "path") == "/documents/" + document && js::str(item, "status") == status) return row;
            }
            return QModelIndex();
        };
        QTRY_VERIFY(statusOf("TO_REVIEW").isValid());
        archive->list()->setFocus();
        archive->list()->setCurrentIndex(statusOf("TO_REVIEW"));
        QTest::keyClick(archive->list(), Qt::Key_Return);
        SalesStatementsPage* page = nullptr;
        // Unlike the purchase invoice, a till report opens in the sales statements page.
        QTRY_VERIFY((page = qobject_cast<SalesStatementsPage*>(section->top())) && page->isVisible());
        SalesStatementCard* card = nullptr;
        // Resets card on each call and keeps the last card whose id is the statement's, so it also
        // reports when the card is gone.
        const auto findCard = [&] {
            card = nullptr;
            for (SalesStatementCard* c : page->cards())
                if (c->id() == statement) card = c;
            return card != nullptr;
        };
        QTRY_VERIFY(findCard());
        auto* setAside = card->findChild<QPushButton*>("setAside");
        QVERIFY(setAside);
        QTRY_VERIFY(setAside->isVisible());
        // The booking button is hidden because the days are already booked; only setting aside is
        // offered.
        QVERIFY(!card->findChild<QPushButton*>("bookSales")->isVisible());
        QCOMPARE(setAside->text(), QString("Not sales: set aside"));
        QTest::mouseClick(setAside, Qt::LeftButton);

        QTRY_VERIFY(!findCard());
        // Read from the service, the count drops by exactly one, for example from 3 to 2.
        QTRY_COMPARE(toCheckCount(), before - 1);
        // Exactly one statement is set aside on the service, and it is this one.
        const QJsonArray aside = service->call("GET", "/organizations/" + orgId + "/sales-statements?state=SET_ASIDE", {},
                                               api->token->toUtf8()).json.toArray();
        QCOMPARE(aside.size(), 1);
        QCOMPARE(js::text(aside.first().toObject(), "id"), statement);
        // A reload of the page shows it no more.
        await(page->load());
        QVERIFY(!findCard());

        // Back in the archive it is filed; the dashboard counts one less.
        QVERIFY(page->back());
        QTRY_COMPARE(section->depth(), 0);
        QTRY_VERIFY(statusOf("FILED").isValid());
        // Switching back to the overview makes the dashboard's button visible and up to date
        // again.
        home->shell()->open("overview");
        QTRY_VERIFY(toCheck->isVisible());
        QTRY_VERIFY(toCheck->text().endsWith(": " + QString::number(before - 1)));
    }

    // The business name heads the dashboard on the reading side: on the right of an Arabic screen
    // (also a name in Latin letters), on the left otherwise. Read from the drawn pixels.
    void dashboardNameStartsOnTheReadingSide_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("right");
        // Only Arabic expects the name on the right.
        QTest::newRow("Arabic") << int(AppLanguage::ar) << true;
        QTest::newRow("Dutch") << int(AppLanguage::nl) << false;
        QTest::newRow("English") << int(AppLanguage::en) << false;
    }
    void dashboardNameStartsOnTheReadingSide() {
        QFETCH(int, language);
        QFETCH(bool, right);
        // The destructor puts back the language and the left-to-right direction even when a failed
        // check leaves the function early.
        struct Restore {
            AppLanguage was = appLanguage().value();
            ~Restore() {
                appLanguage().set(was);
                QApplication::setLayoutDirection(Qt::LeftToRight);
            }
        } restore;
        appLanguage().set(AppLanguage(language));
        // The direction is set together with the language, as an Arabic screen reads right to
        // left.
        QApplication::setLayoutDirection(right ? Qt::RightToLeft : Qt::LeftToRight);
        const QJsonObject org = signIn("demo@quorvel.test");
        auto home = showHome(org, 1320);
        QTRY_VERIFY(home->shell());
        QLabel* title = nullptr;
        QTRY_VERIFY((title = home->shell()->findChild<QLabel*>("dashboardTitle")) && title->isVisible() &&
                    title->text() == js::str(org, "name"));
        // A wide label leaves room to tell the two halves apart.
        QVERIFY(title->width() > 400);
        const QImage image = title->grab().toImage();
        // The top-left pixel is taken as background, as the name does not reach the corner.
        const QRgb background = image.pixel(0, 0);
        int first = -1, last = -1;
        // Walks column by column; a column counts as inked at its first pixel that differs from
        // the background, then the inner loop stops. first and last end up as the outermost inked
        // columns.
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixel(x, y) != background) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        QVERIFY2(first >= 0, "nothing drawn");
        const QString where = QString("ink from %1 to %2 of %3").arg(first).arg(last).arg(image.width());
        // On a 600 px label the right-side case needs ink starting after column 300 and ending
        // past column 584; the left-side case mirrors this.
        if (right) QVERIFY2(first > image.width() / 2 && image.width() - last < 16, qPrintable(where));
        else QVERIFY2(last < image.width() / 2 && first < 16, qPrintable(where));
    }

    // From the smallest window to an ordinary wide one, in the narrow layout and in the shell, no
    // button's text is clipped, in any language.
    void noButtonClippedAtAnyWidth_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("width");
        // Three languages times eight widths give 24 rows; the two widths around
        // kDesktopShellWidth cover both sides of the switch to the shell.
        for (const auto& [name, language] : {std::pair{"Dutch", AppLanguage::nl}, std::pair{"English", AppLanguage::en},
                                              std::pair{"Arabic", AppLanguage::ar}})
            for (int width : {360, 420, 480, 600, 800, kDesktopShellWidth - 1, kDesktopShellWidth, 1100})
                QTest::addRow("%s, %d px", name, width) << int(language) << width;
    }
    void noButtonClippedAtAnyWidth() {
        QFETCH(int, language);
        QFETCH(int, width);
        struct Restore {
            AppLanguage was = appLanguage().value();
            ~Restore() {
                appLanguage().set(was);
                QApplication::setLayoutDirection(Qt::LeftToRight);
            }
        } restore;
        appLanguage().set(AppLanguage(language));
        // Arabic is laid out right to left, the others left to right.
        QApplication::setLayoutDirection(AppLanguage(language) == AppLanguage::ar ? Qt::RightToLeft : Qt::LeftToRight);
        const QJsonObject org = signIn("demo@quorvel.test");
        auto home = showHome(org, width);
        // Buttons are measured only after loading ends and the overview has filled them.
        QTRY_VERIFY(!home->busy() && home->overview());
        // The shell exists exactly from kDesktopShellWidth on, so kDesktopShellWidth - 1 still
        // tests the narrow layout.
        QTRY_COMPARE(bool(home->shell()), width >= kDesktopShellWidth);
        // Lets pending layout passes finish before the texts are measured.
        QCoreApplication::processEvents();
        // Describes each clipped button; the list joined by lines becomes the failure message.
        const QStringList clipped = clippedButtons(home);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("\n")));
    }

    void welcomeCardOncePerBusinessNeverForADemo() {
        QJsonObject org = signIn("demo@quorvel.test");
        // The welcome card's completion is stored per business id in the secure store.
        const QString key = "welcome-done:" + js::text(org, "id");
        auto home = showHome(org);
        QTRY_VERIFY(home->welcome());
        auto* card = child<QWidget>("welcomeCard");
        QVERIFY(card->isVisible());
        QTest::mouseClick(child<QPushButton>("closeWelcome"), Qt::LeftButton);
        // The card hides at once on the click; the store is written later, hence the retry.
        QVERIFY(!card->isVisible());
        QTRY_COMPARE(store->entries[key], QString("1"));

        // Not back after a refresh…
        await(home->refresh());
        // Neither the overview refresh nor the status refresh brings the card back.
        await(home->refreshStatus());
        QVERIFY(!home->welcome());
        QVERIFY(!card->isVisible());

        // …nor after a restart with the same secure store.
        window.reset();
        // The store outlives window.reset(), so the new home finds the key and shows no card.
        home = showHome(org);
        await(home->refreshStatus());
        QVERIFY(!home->welcome());
        QVERIFY(!child<QWidget>("welcomeCard")->isVisible());

        // Another business of the same device still gets its own.
        store->entries.erase(key);
        // With the key gone nothing is remembered for this business, yet marked as a demo it shows
        // no card and writes no key.
        window.reset();
        org.insert("is_demo", true);
        home = showHome(org);
        await(home->refreshStatus());
        QVERIFY(!home->welcome());
        QVERIFY(store->entries.find(key) == store->entries.end());
    }

    void requiredSecurityPageOpensOnce() {
        const QJsonObject org = signIn("demo@quorvel.test");
        // The service says a stronger sign-in is required for the next ten reads of the security
        // status.
        service->fault("/auth/security", 200, QJsonObject{{"required", true}, {"strong", false}}, 10);
        auto home = showHome(org);
        // Depth one: the security page lies over the home.
        QTRY_COMPARE(stack->depth(), 1);
        QVERIFY(qobject_cast<SecuritySetupPage*>(stack->top()));
        // A refresh and another check while it is up open no second page.
        QTest::mouseClick(child<QPushButton>("refresh"), Qt::LeftButton);
        await(home->checkSecurity());
        await(home->refresh());
        // Neither the button refresh, a direct check nor another refresh pushed a second security
        // page.
        QCOMPARE(stack->depth(), 1);
    }

    void failedRefreshKeepsTheLastOverview() {
        const QJsonObject org = signIn("demo@quorvel.test");
        const QString path = overviewPath(org);
        // The first read returns the fixed overview, showing €2000,00 as withdrawable.
        service->fault(path, 200, overviewWith({}));
        auto home = showHome(org);
        auto* amount = child<QLabel>("withdrawableAmount");
        QTRY_COMPARE(amount->text(), QString("€2000,00"));

        service->fault(path, 500, QJsonObject{{"message", "INTERNAL"}});
        QTest::mouseClick(child<QPushButton>("refresh"), Qt::LeftButton);
        // The failed read shows an error line while the amount keeps the previous value.
        QTRY_VERIFY(errorLine().startsWith("Exception: "));
        QCOMPARE(amount->text(), QString("€2000,00"));

        // Only bankAndCashCents changes; the shown withdrawable comes from withdrawable.netCents,
        // still 200000, so the label stays €2000,00 while the held overview now says 1.
        service->fault(path, 200, overviewWith({{"bankAndCashCents", 1}}));
        QTest::mouseClick(child<QPushButton>("refresh"), Qt::LeftButton);
        QTRY_COMPARE(child<QLabel>("withdrawableAmount")->text(), QString("€2000,00"));
        QTRY_COMPARE(home->overview()->value("bankAndCashCents").toInt(), 1);
        // A successful refresh clears the error line.
        QTRY_COMPARE(errorLine(), QString());
    }

    // In the wide window the dashboard shows a failed refresh in its own error line, the home's
    // failure in the language shown, and clears it once a refresh succeeds.
    void dashboardShowsAFailedRefresh() {
        const QJsonObject org = signIn("demo@quorvel.test");
        const QString path = overviewPath(org);
        service->fault(path, 200, overviewWith({}));
        auto home = showHome(org, 1320);
        QTRY_VERIFY(home->shell());
        auto* dashboard = home->shell()->findChild<DesktopDashboard*>("desktopDashboard");
        QVERIFY(dashboard);
        // The withdrawable amount shows the first read is in before the failure is provoked.
        QTRY_COMPARE(child<QLabel>("withdrawableAmount")->text(), QString("€2000,00"));
        auto* line = dashboard->findChild<MessageLine*>("errorLine");
        QVERIFY(line);

        service->fault(path, 500, QJsonObject{{"message", "INTERNAL"}});
        QTest::mouseClick(dashboard->findChild<QPushButton*>("refresh"), Qt::LeftButton);
        QTRY_VERIFY(!home->errorShown().isEmpty());
        // The dashboard shows the home's error text, not one of its own.
        QCOMPARE(dashboard->errorShown(), home->errorShown());
        QVERIFY(line->isVisible());
        // After a language switch both texts still match, so the dashboard follows the home's
        // translated message rather than keeping a copy.
        appLanguage().set(AppLanguage::ar);
        QCOMPARE(dashboard->errorShown(), home->errorShown());
        appLanguage().set(AppLanguage::nl);

        service->fault(path, 200, overviewWith({{"bankAndCashCents", 1}}));
        QTest::mouseClick(dashboard->findChild<QPushButton*>("refresh"), Qt::LeftButton);
        QTRY_COMPARE(home->overview()->value("bankAndCashCents").toInt(), 1);
        // A successful refresh clears the dashboard's line and hides it.
        QCOMPARE(dashboard->errorShown(), QString());
        QVERIFY(!line->isVisible());
    }

    // A report of the books names the business from the record the home holds: saving it as a PDF
    // does not read the list of businesses again.
    void reportsNameTheBusinessWithoutReadingTheListAgain_data() {
        QTest::addColumn<QString>("section");
        QTest::newRow("profit and loss") << "pnl";
        QTest::newRow("balance sheet") << "balance";
        QTest::newRow("VAT return") << "vat";
    }
    void reportsNameTheBusinessWithoutReadingTheListAgain() {
        QFETCH(QString, section);
        const QJsonObject org = signIn("demo@quorvel.test");
        // Replaces the save dialog with one that captures the written bytes, so no file dialog
        // opens.
        auto* save = install(platform().saveDialog_, new CapturingSave);
        auto home = showHome(org, 1320);
        QTRY_VERIFY(home->shell());
        QPushButton* entry = nullptr;
        // The section's button is named after its key in the shell's column.
        QTRY_VERIFY((entry = home->shell()->findChild<QPushButton*>("section:" + section)) && entry->isVisible());
        QTest::mouseClick(entry, Qt::LeftButton);
        QTRY_COMPARE(home->shell()->current(), section);
        // The figures are on screen.
        const auto loaded = [&] {
            QWidget* page = home->shell()->keyFor(section);
            if (auto* vat = page->findChild<VatBook*>()) return !vat->shownReturn().isEmpty();
            auto* statement = page->findChild<StatementBook*>();
            return statement && !statement->statement().totals.isEmpty();
        };
        // Generous timeout: the books are computed by the service before they appear.
        QTRY_VERIFY_WITH_TIMEOUT(loaded(), 20000);
        QPushButton* pdf = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((pdf = home->shell()->keyFor(section)->findChild<QPushButton*>("savePdf")) &&
                                     pdf->isVisible() && pdf->isEnabled(),
                                 20000);
        // A read of the business list from now on is refused, once.
        service->fault("/organizations", 500, QJsonObject(), 1, "GET");
        QTest::mouseClick(pdf, Qt::LeftButton);
        // Bytes starting with "%PDF" show that the report was rendered and saved despite the
        // pending refusal.
        QTRY_VERIFY_WITH_TIMEOUT(save->bytes.startsWith("%PDF"), 20000);
        // The refusal is still waiting: nobody read the list.
        QCOMPARE(service->call("GET", "/organizations", {}, api->token->toUtf8()).status, 500);
    }

    // The narrow layout reaches every section the shell lists: "Books and reports" lists them in the
    // shell's order and words, a row opens the section as a page over home, and the open section
    // follows the window across the shell's width both ways. Books and pages of their own alike.
    void narrowLayoutOpensTheShellsSections_data() {
        QTest::addColumn<QString>("key");
        // Checked with QObject::inherits, so the name must be the class's full name with its
        // namespace.
        QTest::addColumn<QString>("shows");  // the class of what the section's page shows
        QTest::newRow("journal") << "journal" << "quorvel::JournalBook";
        QTest::newRow("purchases") << "purchases" << "quorvel::PurchasesBook";
        QTest::newRow("VAT return") << "vat" << "quorvel::VatBook";
        QTest::newRow("documents") << "documents" << "quorvel::ArchivePage";
        QTest::newRow("chat") << "chat" << "quorvel::Chat";
        QTest::newRow("employees") << "staff" << "quorvel::PayrollPage";
    }
    void narrowLayoutOpensTheShellsSections() {
        QFETCH(QString, key);
        QFETCH(QString, shows);
        const QJsonObject org = signIn("demo@quorvel.test");
        service->fault(overviewPath(org), 200, overviewWith({}), 10);
        // The words and order of the shell's column, read from a wide home.
        auto home = showHome(org, 1320);
        QTRY_VERIFY(home->shell());
        QStringList inShell;
        // Each entry reads "key|label" in the shell's order, for comparison with the narrow list.
        for (const QString& k : home->shell()->keys())
            inShell << k + "|" + home->shell()->findChild<QPushButton*>("section:" + k)->text();
        // The wide home is destroyed before the narrow one is built on a new window.
        window.reset();

        home = showHome(org, 800);
        QTRY_VERIFY(child<QWidget>("homeTiles")->isVisible());
        // The owner's list holds the bank connections once the service said they are offered.
        QTRY_VERIFY(home->bankAvailable());
        QPushButton* entry = child<QPushButton>("booksAndReports");
        QVERIFY(entry && entry->isVisible());
        QCOMPARE(entry->text(), QString("Books and reports"));
        // The click pushes the list of sections as a page over home.
        QTest::mouseClick(entry, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<SectionListPage*>(stack->top()));
        auto* list = stack->top();
        QStringList listed;
        for (auto* row : list->findChildren<QPushButton*>())
            if (row->objectName().startsWith("section:") && row->isVisible())
                listed << row->objectName().mid(8) + "|" + row->text();
        // Same keys, words and order as the shell, the bank included since its offer was awaited
        // above.
        QCOMPARE(listed, inShell);

        // Opened over the list; the back button returns to it.
        QTest::mouseClick(list->findChild<QPushButton*>("section:" + key), Qt::LeftButton);
        // True when the widget itself or the first descendant of the expected class is visible;
        // later matches are not looked at.
        const auto showing = [&](QWidget* in) {
            if (!in) return false;
            if (in->inherits(qPrintable(shows))) return in->isVisible();
            for (auto* w : in->findChildren<QWidget*>())
                if (w->inherits(qPrintable(shows))) return w->isVisible();
            return false;
        };
        QTRY_VERIFY(showing(stack->top()));
        // Two pages: the list and the section over it.
        QCOMPARE(stack->depth(), 2);
        QVERIFY(stack->top()->back());
        QTRY_COMPARE(stack->top(), list);
        // Opens the same section again, so it is on screen when the window widens.
        QTest::mouseClick(list->findChild<QPushButton*>("section:" + key), Qt::LeftButton);
        QTRY_VERIFY(showing(stack->top()));

        // Wider than the shell's width: the shell opens on the section, no page covers it.
        window->resize(1320, 900);
        QTRY_VERIFY(home->shell());
        // In the shell the section is shown inside it, so no page remains on the home's stack.
        QTRY_COMPARE(stack->depth(), 0);
        QCOMPARE(home->shell()->current(), key);
        QTRY_VERIFY(showing(home->shell()->keyFor(key)));

        // Narrower again: the section is a page over home, and back leads to home.
        window->resize(800, 900);
        QTRY_VERIFY(!home->shell());
        QTRY_VERIFY(showing(stack->top()));
        // Only the section returns as a page; the list is not pushed again under it.
        QCOMPARE(stack->depth(), 1);
        QVERIFY(stack->top()->back());
        QTRY_COMPARE(stack->depth(), 0);
        QTRY_VERIFY(child<QWidget>("homeTiles")->isVisible());
        // Home on its overview stays home when it narrows.
        window->resize(1320, 900);
        QTRY_VERIFY(home->shell());
        QCOMPARE(home->shell()->current(), QString("overview"));
        window->resize(800, 900);
        QTRY_VERIFY(!home->shell());
        // Depth zero already holds, so a retry would pass at once; the events are processed first
        // so a late push would show.
        QCoreApplication::processEvents();
        QCOMPARE(stack->depth(), 0);
    }

    // The journal opened from the narrow layout shows the entries the service holds for the period,
    // and the list of sections answers the keyboard: the arrows move, Enter opens, Escape goes back.
    void narrowJournalShowsItsEntriesFromTheKeyboard() {
        const QJsonObject org = signIn("demo@quorvel.test");
        const BookPeriod before = bookPeriod().value();
        const QDate today = QDateTime::currentDateTimeUtc().date();
        // Before May the previous year is used, so the books hold a full year of entries; in March
        // of any year the period is the year before.
        const int year = today.month() >= 5 ? today.year() : today.year() - 1;
        // A custom period of one calendar year, for which the journals are read from the service
        // below.
        bookPeriod().set({QString("%1-01-01").arg(year), QString("%1-12-31").arg(year), "custom"});
        struct Restore {
            BookPeriod period;
            ~Restore() { bookPeriod().set(period); }
        } restore{before};
        auto home = showHome(org, 800);
        QPushButton* entry = nullptr;
        QTRY_VERIFY((entry = child<QPushButton>("booksAndReports")) && entry->isVisible());
        entry->setFocus();
        // Return on the focused button opens the list just as a click does.
        QTest::keyClick(entry, Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<SectionListPage*>(stack->top()));
        auto* list = stack->top();
        // The list opens with focus on its first row.
        QTRY_VERIFY(list->findChild<QPushButton*>("section:overview")->hasFocus());
        // Up from the first row wraps to the last, Down comes back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        // handover is the last row of the demo owner's list here; bank is not among the rows the
        // arrows reach.
        QVERIFY(list->findChild<QPushButton*>("section:handover")->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(list->findChild<QPushButton*>("section:overview")->hasFocus());
        // Overview, purchases, sales, bank, ledger, journal.
        for (int i = 0; i < 5; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(list->findChild<QPushButton*>("section:journal")->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        JournalBook* journal = nullptr;
        QTRY_VERIFY((journal = stack->top()->findChild<JournalBook*>()) && journal->journal() &&
                    journal->journal()->isVisible());
        // Reads the year's journals straight from the service, to compare their count with the
        // rows shown.
        const QJsonArray held = service->call("GET", QString("/organizations/%1/books/journals?from=%2-01-01&to=%2-12-31")
                                                         .arg(js::text(org, "id")).arg(year),
                                              {}, api->token->toUtf8())
                                    .json["journals"]
                                    .toArray();
        QVERIFY(!held.isEmpty());
        // Every entry the service holds for the year is a visible row.
        QTRY_COMPARE(journal->journal()->model()->visibleCount(), static_cast<int>(held.size()));
        // The book's own back button stands in for the page's bar: one way back on screen.
        auto* back = journal->findChild<QToolButton*>("bookBack");
        QTRY_VERIFY(back->isVisible());
        int backs = 0;
        // Counts visible tool buttons named back or bookBack; more than one would mean two ways
        // back on screen.
        for (auto* button : stack->top()->findChildren<QToolButton*>())
            backs += button->isVisible() && (button->objectName() == "back" || button->objectName() == "bookBack");
        QCOMPARE(backs, 1);
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_COMPARE(stack->top(), list);
        // Overview closes the list: home is the overview.
        list->findChild<QPushButton*>("section:overview")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(stack->depth(), 0);
        QTRY_VERIFY(child<QWidget>("homeTiles")->isVisible());
        // and opens again at once.
        QTest::mouseClick(entry, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<SectionListPage*>(stack->top()));
    }

    void wideWindowShowsTheShellNarrowTheBusinessLayout() {
        const QJsonObject org = signIn("demo@quorvel.test");
        service->fault(overviewPath(org), 200, overviewWith({}), 10);
        auto home = showHome(org, 1320);
        QTRY_VERIFY(home->shell());
        QTRY_COMPARE(wideShell().value(), 1);
        // The demo owner's full shell, deposit left out and bank included; partners are absent for
        // this business.
        QCOMPARE(home->shell()->keys(), (QStringList{"overview", "purchases", "sales", "bankbook", "ledger", "journal",
                                                     "pnl", "balance", "vat", "books", "questions", "documents", "chat", "staff",
                                                     "records", "handover",
                                                     "bank"}));
        // 4200000 cents of pre-tax profit for the year shown in euros.
        QTRY_COMPARE(child<QLabel>("profitFigureAmount")->text(), QString("€42000,00"));
        // The window title is the business name followed by the product name.
        QCOMPARE(window->windowTitle(), js::str(org, "name") + " — Quorvel");

        window->resize(800, 900);
        QTRY_VERIFY(!home->shell());
        QTRY_COMPARE(wideShell().value(), 0);
        QVERIFY(child<QWidget>("homeTiles")->isVisible());

        // A personal workspace keeps its own layout in any width, without a refresh button.
        window.reset();
        QJsonObject personal = org;
        personal.insert("legal_form", "PERSONAL_PILOT");
        // Six documents, of which only the first has a name and a state.
        service->fault("/organizations/" + js::text(org, "id") + "/documents", 200,
                       QJsonArray{QJsonObject{{"id", 1}, {"original_name", "a.pdf"}, {"ai_state", "READY_FOR_REVIEW"}},
                                  QJsonObject{{"id", 2}}, QJsonObject{{"id", 3}}, QJsonObject{{"id", 4}},
                                  QJsonObject{{"id", 5}}, QJsonObject{{"id", 6}}});
        home = showHome(personal, 1320);
        // Five document rows are shown from the six.
        QTRY_COMPARE(window->findChildren<QWidget*>("document").size(), 5);
        QVERIFY(!home->shell());
        QVERIFY(!child<QPushButton>("refresh")->isVisible());
        QStringList states;
        for (auto* row : window->findChildren<QWidget*>("document"))
            states << row->findChildren<QLabel*>().at(0)->text() + "|" + row->findChildren<QLabel*>().at(1)->text();
        QCOMPARE(states.first(), QString("a.pdf|Read · check the details"));
        // A document without name or state is shown as "Document" needing a check.
        QCOMPARE(states.at(1), QString("Document|Needs a check"));
    }

    // The shell with sections of its own: kept pages, the first page again, lazy building, keys.
    void sectionsKeepTheirPages() {
        // Counts refreshRequested emissions of the shell.
        int refreshes = 0;
        QList<DesktopSection> sections;
        // Three sections with plain widgets as first pages, built only when opened.
        for (const char* key : {"overview", "second", "third"}) {
            DesktopSection section;
            section.key = key;
            section.label = [key] { return QString::fromLatin1(key); };
            section.build = [] { return new QWidget; };
            sections << section;
        }
        // Only the second section is given a group heading.
        sections[1].group = [] { return QString("Group"); };
        // The shell is built without a home, from the title function and the three sections.
        auto* shell = new DesktopShell([] { return QString("Business"); }, {}, sections);
        connect(shell, &DesktopShell::refreshRequested, this, [&] { ++refreshes; });
        stack = showOnStack(window, shell, 1320, 900);
        // Not opened yet, so not built.
        QVERIFY(!shell->built("second"));

        QTest::mouseClick(child<QPushButton>("section:second"), Qt::LeftButton);
        QCOMPARE(shell->current(), QString("second"));
        auto* page = new FieldPage;
        // The page is pushed on the second section's own stack, not on the window's.
        shell->keyFor("second")->push(page);
        QTest::keyClicks(page->findChild<QLineEdit*>("typed"), "half typed");

        QTest::mouseClick(child<QPushButton>("section:overview"), Qt::LeftButton);
        QCOMPARE(shell->current(), QString("overview"));
        // Returning to the overview asks for a refresh once.
        QCOMPARE(refreshes, 1);
        QVERIFY(!page->isVisible());
        // The third section was never opened, so it is still not built.
        QVERIFY(!shell->built("third"));

        QTest::mouseClick(child<QPushButton>("section:second"), Qt::LeftButton);
        // The pushed page is on top again with its half-typed text.
        QCOMPARE(shell->keyFor("second")->top(), page);
        QVERIFY(page->isVisible());
        QCOMPARE(page->findChild<QLineEdit*>("typed")->text(), QString("half typed"));

        // The current entry again: back to the section's first page.
        QTest::mouseClick(child<QPushButton>("section:second"), Qt::LeftButton);
        QCOMPARE(shell->keyFor("second")->depth(), 0);

        // Keys: Ctrl+3, the arrows and Enter.
        auto* entry = child<QPushButton>("section:second");
        entry->setFocus();
        // Ctrl+3 opens the third section by its position, counting from one.
        QTest::keyClick(entry, Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(shell->current(), QString("third"));
        // Up moves focus from the second entry to the first without switching section.
        QTest::keyClick(entry, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), child<QPushButton>("section:overview"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(shell->current(), QString("overview"));
        // Enter on the overview opens it and asks for a second refresh; F5 asks for a third.
        QCOMPARE(refreshes, 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QCOMPARE(refreshes, 3);
        // An entry's accessible name is its label.
        QCOMPARE(child<QPushButton>("section:second")->accessibleName(), QString("second"));
    }

    void dashboardFigures_data() {
        QTest::addColumn<QJsonObject>("extra");
        // Each due row as "title|item count|amount".
        QTest::addColumn<QStringList>("owed");  // "label|items|amount"
        QTest::addColumn<QString>("withdrawableLabel");
        QTest::addColumn<QString>("withdrawableRole");
        QTest::newRow("nothing owed") << QJsonObject() << QStringList() << "Withdrawable  ⓘ" << "figure-warning";
        // Only VAT and the unknown key are shown: the zero, the string "500" and the negative
        // amount are left out. VAT's 12345 cents with two items read "2 items" and €123,45;
        // SOMETHING_NEW's 100 cents without items are listed as other liabilities, "0 items" and
        // €1,00.
        QTest::newRow("zero, non-numbers and negatives left out")
            << QJsonObject{{"dueGroups",
                            QJsonArray{QJsonObject{{"key", "VAT"}, {"cents", 12345}, {"items", QJsonArray{1, 2}}},
                                       QJsonObject{{"key", "WAGES"}, {"cents", 0}},
                                       QJsonObject{{"key", "PENSION"}, {"cents", "500"}},
                                       QJsonObject{{"key", "OPERATING_BILLS"}, {"cents", -5}},
                                       QJsonObject{{"key", "SOMETHING_NEW"}, {"cents", 100}}}}}
            << QStringList{"VAT|2 items|€123,45", "Other liabilities|0 items|€1,00"} << "Withdrawable  ⓘ"
            << "figure-warning";
        // netCents of -1 turns the label into a shortfall with the error role.
        QTest::newRow("a shortfall")
            << QJsonObject{{"withdrawable", QJsonObject{{"netCents", -1}}}} << QStringList() << "Shortfall  ⓘ"
            << "figure-error";
        // Without netCents the withdrawable object's cents are used: -300 is a shortfall.
        QTest::newRow("cents when netCents is absent")
            << QJsonObject{{"withdrawable", QJsonObject{{"cents", -300}}}} << QStringList() << "Shortfall  ⓘ"
            << "figure-error";
    }
    void dashboardFigures() {
        QFETCH(QJsonObject, extra);
        QFETCH(QStringList, owed);
        QFETCH(QString, withdrawableLabel);
        QFETCH(QString, withdrawableRole);
        QStringList opened;
        // Built alone from a business with id "1", a name function and a check saying only the
        // documents section exists.
        auto* dashboard = new DesktopDashboard(Business(*api, QJsonObject{{"id", "1"}}), [] { return QString("Business"); },
                                               {}, [](const QString& key) { return key == "documents"; });
        connect(dashboard, &DesktopDashboard::sectionRequested, this, [&](const QString& key) { opened << key; });
        stack = showOnStack(window, dashboard, 1100, 900);
        // The second argument is the error to show, empty here.
        dashboard->setData(overviewWith(extra), QString());
        QStringList rows;
        // The item count is taken as the row's second label.
        for (auto* row : window->findChildren<QWidget*>("dueGroup"))
            rows << row->findChild<QLabel*>("dueTitle")->text() + "|" +
                        row->findChildren<QLabel*>().at(1)->text() + "|" + row->findChild<QLabel*>("dueAmount")->text();
        QCOMPARE(rows, owed);
        QCOMPARE(child<QLabel>("nothingOutstanding")->isVisible(), owed.isEmpty());
        QCOMPARE(child<QLabel>("withdrawableFigureLabel")->text(), withdrawableLabel);
        QCOMPARE(child<QLabel>("withdrawableFigureAmount")->property("role").toString(), withdrawableRole);
        // The date is wrapped by l10n::ltr, so the check holds in any language direction.
        QCOMPARE(child<QLabel>("asOf")->text(), "As of " + l10n::ltr("2026-12-14"));
        // Only sections that exist are offered.
        QVERIFY(child<QPushButton>("documentsToCheck")->isEnabled());
        // No bank section exists, so its entry is disabled, and the list of sections to go to is
        // hidden.
        QVERIFY(!child<QPushButton>("openBankEntries")->isEnabled());
        QVERIFY(!child<QWidget>("goTo")->isVisible());
        QTest::mouseClick(child<QPushButton>("documentsToCheck"), Qt::LeftButton);
        // The click asks for exactly the documents section.
        QCOMPARE(opened, QStringList{"documents"});
    }

    void moneyCardAndWithdrawableSheet_data() {
        QTest::addColumn<QJsonObject>("overview");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<bool>("warning");
        // Without a withdrawable object the amount is a dash and no sheet opens.
        QTest::newRow("no withdrawable") << QJsonObject{{"bankAndCashCents", 500}} << "Withdrawable" << "—" << false << false;
        // 100 cents read €1,00 and 30 cents of tax reserve read "− €0,30" in the sheet.
        QTest::newRow("positive") << QJsonObject{{"withdrawable", QJsonObject{{"netCents", 100}, {"taxReserveCents", 30}}}}
                                  << "Withdrawable" << "€1,00" << true << false;
        // One cent short reads "-€0,01", labelled as a shortfall with a warning in the sheet.
        QTest::newRow("one cent short") << QJsonObject{{"withdrawable", QJsonObject{{"netCents", -1}}}} << "Shortfall"
                                        << "-€0,01" << true << true;
    }
    void moneyCardAndWithdrawableSheet() {
        QFETCH(QJsonObject, overview);
        QFETCH(QString, label);
        QFETCH(QString, amount);
        QFETCH(bool, sheet);
        QFETCH(bool, warning);
        // The tiles are built straight from the row's overview, without the fixed figures of
        // overviewWith.
        auto* tiles = new HomeTiles(overview);
        stack = showOnStack(window, tiles);
        QCOMPARE(child<QLabel>("withdrawableLabel")->text(), label);
        QCOMPARE(child<QLabel>("withdrawableAmount")->text(), amount);
        QTest::mouseClick(child<QWidget>("withdrawable"), Qt::LeftButton);
        // Lets the click's handler create the sheet before it is searched.
        QCoreApplication::processEvents();
        auto* opened = window->findChild<BottomSheet*>("withdrawableSheet");
        // A sheet exists exactly when the overview has a withdrawable object.
        QCOMPARE(opened != nullptr, sheet);
        if (!opened) return;
        QTRY_VERIFY(opened->isVisible());
        QCOMPARE(opened->findChild<QLabel*>("net")->text(), amount);
        auto* shortfall = opened->findChild<QLabel*>("shortfallWarning");
        QCOMPARE(shortfall != nullptr, warning);
        // Only a row with a tax reserve checks that line.
        if (overview.value("withdrawable").toObject().contains("taxReserveCents"))
            QCOMPARE(opened->findChild<QLabel*>("taxReserve")->text(), QString("− €0,30"));
    }

    void evidencePickerOffersCsvOnlyWhereItFits() {
        // CSV is offered for bank statements and sales exports but not for other paperwork.
        QVERIFY(evidenceExtensions("BANK_STATEMENT").contains("csv"));
        QVERIFY(evidenceExtensions("SALES_EXPORT").contains("csv"));
        QVERIFY(!evidenceExtensions("OTHER").contains("csv"));
        QCOMPARE(evidenceTitle("KVK_EXTRACT"), QString("KVK extract"));
        // An unknown kind gets the generic title.
        QCOMPARE(evidenceTitle("SOMETHING"), QString("Other paperwork"));
    }

    // Sign-out with the service gone still ends on the sign-in screen with no stored session.
    void signOutWithTheServiceStopped() {
        const QByteArray token = service->signIn("demo@quorvel.test");
        // A stored session with a null cookie and the token, under the key for the configured base
        // address, so the application signs in from the store without a sign-in screen.
        QJsonObject value{{"cookie", QJsonValue::Null}, {"token", QString::fromUtf8(token)}};
        store->entries["session:" + settings().baseAddress] =
            QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
        // The whole application this time, not a home on a test window.
        auto root = std::make_unique<Quorvel>();
        root->resize(900, 700);
        root->show();
        // The restored session leads straight to the home screen.
        QTRY_COMPARE(root->screenName(), QString("home"));
        auto* home = root->findChild<Home*>();
        QVERIFY(home);
        QTRY_VERIFY(home->isVisible());

        service.reset();
        QTest::mouseClick(root->findChild<QPushButton*>("accountMenu"), Qt::LeftButton);
        QPushButton* signOut = nullptr;
        QTRY_VERIFY((signOut = root->findChild<QPushButton*>("menu:signOut")) && signOut->isVisible());
        QTest::mouseClick(signOut, Qt::LeftButton);
        AwaitedDialog* dialog = nullptr;
        // Sign-out asks for confirmation first.
        QTRY_VERIFY((dialog = openDialog()));
        QTest::mouseClick(dialogButton(dialog, "Sign out"), Qt::LeftButton);
        QTRY_COMPARE(root->screenName(), QString("sign-in"));
        // Both the stored session and the client's token are gone even though the service could
        // not be told.
        QTRY_VERIFY(store->entries.empty());
        QVERIFY(!root->api().token);
        // The application is destroyed and its deferred deletions processed before cleanup ends
        // the session.
        root.reset();
        QCoreApplication::processEvents();
    }
};

// Creates the application object and runs every private slot of TestHome as a test, init and
// cleanup around each.
QTEST_MAIN(TestHome)
#include "test_home.moc"
