// A purchase invoice from the owner's desktop to the books, in the real window against the stand-in
// service: the chat section, a picked invoice read after consent, the review card booking it, and the
// posted entry in the purchases book, the journal and the VAT return. Also the ways home opens the
// chat, the archive and a book entry's source document.
#include "books/book_table.h"
#include "books/journal_book.h"
#include "books/purchases_book.h"
#include "books/vat_book.h"
#include "core/json.h"
#include "core/platform.h"
#include "documents/archive_page.h"
#include "documents/chat.h"
#include "documents/document_viewer.h"
#include "documents/review.h"
#include "documents/sales_statements.h"
#include "home/desktop_shell.h"
#include "home/home.h"
#include "home/home_tiles.h"
#include "ui/page_stack.h"
#include "platform/desktop_platform.h"
#include "printed_documents.h"
#include "screen_session.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QDate>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Upper bound in milliseconds for every wait on an answer from the service or a widget change,
// used by clickButton, waitFor and the QTRY checks; 20000 gives each step twenty seconds before
// the test fails.
constexpr int kAnswerMs = 20000;

// Replaces the platform's file picker for each test: both pickFile, whatever its filters, and
// pickImage hand back the same preset file. An empty image means nothing was picked.
class FakeImagePicker : public FilePicker {
public:
    QCoro::Task<std::optional<PickedFile>> pickFile(QStringList) override { co_return image; }
    QCoro::Task<std::optional<PickedFile>> pickImage() override { co_return image; }
    std::optional<PickedFile> image;
};

// Waits for the button to be shown and enabled before clicking, since review buttons only become
// usable once an answer has arrived. A failed check returns from this helper only, so the caller's
// next checks are what stop the test.
void clickButton(QAbstractButton* button) {
    QVERIFY(button);
    QTRY_VERIFY_WITH_TIMEOUT(button->isVisible() && button->isEnabled(), kAnswerMs);
    QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

// Each private slot runs between init and cleanup, so the session, sign-in, organization and
// picker are fresh for every test.
class TestDocumentsFlow : public QObject, ScreenSession {
    Q_OBJECT

    QByteArray bearer;
    // First organization the signed-in demo user sees; Home is built from it, and the personal
    // test rewrites its legal form before showing home.
    QJsonObject organization;
    QString org;
    // Non-owning after init: platform().files_ owns the object, and cleanup only clears this
    // pointer.
    FakeImagePicker* picker = nullptr;
    // Holds the desktop picker while the fake is installed, so cleanup can put it back.
    std::unique_ptr<FilePicker> desktopPicker;

    // Prefixes organization-scoped routes; with org "7", "/vat/x" becomes
    // "/organizations/7/vat/x".
    QString path(const QString& tail) const { return "/organizations/" + org + tail; }
    // Reads straight from the service with the test's bearer, past the UI, so screens can be
    // compared with what the service actually holds.
    QJsonValue serviceHolds(const QString& tail) const { return service->call("GET", path(tail), {}, bearer).json; }
    qint64 inputVatCents() const {
        const QJsonObject vat = serviceHolds("/vat/" + QDate::currentDate().toString(Qt::ISODate)).toObject();
        return qRound64(jsonText(vat["boxes"].toObject()["5b"]).toDouble() * 100);
    }

    // Width picks the layout the test drives: 1320 for the desktop shell, 800 for the narrow home.
    // The page is kept in the stack field that tests inspect, and the QPointer turns null if the
    // page is deleted.
    QPointer<Home> showHome(int width) {
        auto* home = new Home(*api, organization, false);
        stack = showOnStack(window, home, width, 900);
        return home;
    }
    template <class T>
    T* waitFor(const char* name = nullptr) {
        // Polls the window's children for the first T, optionally with that object name, until
        // kAnswerMs runs out; on timeout it returns nullptr, so every caller verifies the result.
        T* found = nullptr;
        QTest::qWaitFor([&] { return (found = window->findChild<T*>(name ? QString::fromLatin1(name) : QString())) != nullptr; },
                        kAnswerMs);
        return found;
    }
    void openSection(DesktopShell* shell, const char* key) {
        // The section button is named "section:" plus the key, and the shell must switch at once,
        // with no wait on the service.
        QTest::mouseClick(shell->findChild<QPushButton*>(QStringLiteral("section:") + key), Qt::LeftButton);
        QCOMPARE(shell->current(), QString::fromLatin1(key));
    }

private slots:
    // The theme is applied once for the whole run, before any test builds a widget.
    void initTestCase() { theme::apply(*qApp); }
    void init() {
        // The session comes first, because service, api and window exist only after it starts.
        startSession(false);
        appLanguage().set(AppLanguage::en);
        bearer = service->signIn("demo@quorvel.test");
        // The api client needs the same bearer the test uses for its direct service calls, or both
        // would see different data.
        api->token = QString::fromUtf8(bearer);
        organization = service->call("GET", "/organizations", {}, bearer).json.toArray().first().toObject();
        org = js::text(organization, "id");
        picker = new FakeImagePicker;
        // The desktop picker is moved out before reset, so installing the fake does not destroy
        // it; after reset the platform owns the fake.
        desktopPicker = std::move(platform().files_);
        platform().files_.reset(picker);
    }
    void cleanup() {
        endSession();
        platform().files_ = std::move(desktopPicker);
        picker = nullptr;
        // Gives events the ended session still has queued five passes to run before the next test
        // starts.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    // The whole road of one invoice in the desktop shell.
    void pickedInvoiceEndsInTheBooks() {
        const QDate today = QDate::currentDate();
        // Makes the invoice number distinct per run, so searching for it finds only this run's
        // entry; a clock ending in 1234567 gives "ZD-34567".
        const QString number = "ZD-" + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000);
        // The invoice text is in Dutch with a dd-MM-yyyy date: 200,00 net plus 21% VAT of 42,00
        // makes 242,00, the figures checked later in the books.
        picker->image = PickedFile{"bon.pdf", pdfWith({"Soort: Factuur", "Leverancier: Bakkerij Zuurdesem",
                                                       "Factuurnummer: " + number,
                                                       "Factuurdatum: " + today.toString("dd-MM-yyyy"),
                                                       "Netto 21%: 200,00", "Btw 21%: 42,00", "Totaal: 242,00"})};
        // Taken first because the quarter may already hold input VAT, so only the difference
        // belongs to this invoice.
        const qint64 inputVatBefore = inputVatCents();

        auto home = showHome(1320);
        QTRY_VERIFY_WITH_TIMEOUT(home->shell(), kAnswerMs);
        DesktopShell* shell = home->shell();
        QVERIFY(shell->keys().contains("chat"));
        openSection(shell, "chat");
        Chat* chat = waitFor<Chat>();
        QVERIFY(chat);
        // The gallery button is only pressed once the chat has a conversation and is idle.
        QTRY_VERIFY_WITH_TIMEOUT(!chat->conversationId().isEmpty() && !chat->busy(), kAnswerMs);

        QTest::mouseClick(chat->findChild<QToolButton*>("gallery"), Qt::LeftButton);
        AwaitedDialog* consent = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (consent = openDialog()) != nullptr; }, kAnswerMs));
        // Picking the file goes through the consent dialog; agreeing lets the fake picker's PDF be
        // sent for reading.
        dialogButton(consent, "Agree and continue")->click();

        QTRY_VERIFY_WITH_TIMEOUT(chat->review() && !chat->busy(), kAnswerMs);
        QPointer<Review> review = chat->review();
        // Booking needs the account list, so the combo must be filled first.
        QTRY_VERIFY_WITH_TIMEOUT(review->findChild<QComboBox*>("account") &&
                                     review->findChild<QComboBox*>("account")->count() > 0,
                                 kAnswerMs);
        // What was read is in the form (or in the proposal); booking it either way.
        const auto shownButton = [&](const char* name) {
            // Only a visible button counts, and a deleted review gives null rather than a dangling
            // pointer.
            auto* button = review ? review->findChild<QPushButton*>(name) : nullptr;
            return button && button->isVisible() ? button : nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(shownButton("confirmProposal") || shownButton("saveDraft"), kAnswerMs);
        // When the service proposes an entry, confirming it books at once; otherwise the form is
        // checked, saved as a draft and then approved.
        if (auto* confirm = shownButton("confirmProposal")) {
            clickButton(confirm);
        } else {
            QCOMPARE(review->findChild<QLineEdit*>("supplier")->text(), QString("Bakkerij Zuurdesem"));
            // The form shows the date in ISO form even though the PDF gave it as dd-MM-yyyy.
            QCOMPARE(review->findChild<QLineEdit*>("invoiceDate")->text(), today.toString(Qt::ISODate));
            auto* treatment = review->findChild<QComboBox*>("vatTreatment");
            treatment->setCurrentIndex(treatment->findData("INPUT_21"));
            // setCurrentIndex does not emit activated, which Qt sends only on user choice, so it
            // is emitted by hand for the review to react as it would to a click.
            emit treatment->activated(treatment->currentIndex());
            clickButton(review->findChild<QPushButton*>("saveDraft"));
            QTRY_VERIFY_WITH_TIMEOUT(chat->review() && chat->review()->findChild<QWidget*>("draftNote") &&
                                         chat->review()->findChild<QWidget*>("draftNote")->isVisible(),
                                     kAnswerMs);
            clickButton(chat->review()->findChild<QPushButton*>("approveEntry"));
        }
        // The posted line showing is the sign that the entry was booked.
        QTRY_VERIFY_WITH_TIMEOUT(chat->review() && chat->review()->findChild<QWidget*>("postedLine") &&
                                     chat->review()->findChild<QWidget*>("postedLine")->isVisible(),
                                 kAnswerMs);
        QCOMPARE(chat->review()->errorShown(), QString());

        // The purchases book lists it.
        openSection(shell, "purchases");
        auto* purchases = waitFor<PurchasesBook>();
        QVERIFY(purchases);
        BookTable* table = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((table = purchases->findChild<BookTable*>()) != nullptr &&
                                     table->view()->model()->rowCount() > 0,
                                 kAnswerMs);
        // Typing the run's unique number narrows the purchases table to exactly this invoice.
        QTest::keyClicks(table->searchField(), number);
        QTRY_COMPARE(table->view()->model()->rowCount(), 1);
        QStringList cells;
        // All columns of the one row are joined, so the checks do not depend on column order; the
        // total appears with a decimal comma.
        for (int c = 0; c < table->view()->model()->columnCount(); ++c)
            cells << table->view()->model()->index(0, c).data().toString();
        QVERIFY2(cells.join('|').contains("Bakkerij Zuurdesem"), qPrintable(cells.join('|')));
        QVERIFY2(cells.join('|').contains("242,00"), qPrintable(cells.join('|')));

        // The journal holds its entry.
        openSection(shell, "journal");
        auto* journal = waitFor<JournalBook>();
        QVERIFY(journal);
        QTRY_VERIFY_WITH_TIMEOUT(journal->journal() && journal->journal()->model()->visibleCount() > 0, kAnswerMs);
        QTest::keyClicks(journal->findChild<QLineEdit*>("journalSearch"), number);
        QTRY_COMPARE(journal->journal()->model()->visibleCount(), 1);

        // The VAT return of this quarter counts its VAT as input tax, as the service does.
        QCOMPARE(inputVatCents() - inputVatBefore, qint64(4200));
        openSection(shell, "vat");
        auto* vat = waitFor<VatBook>();
        QVERIFY(vat);
        QTRY_VERIFY_WITH_TIMEOUT(vat->book() && vat->book()->content(), kAnswerMs);
        const QJsonObject held = serviceHolds("/vat/" + QDate::currentDate().toString(Qt::ISODate)).toObject();
        // The label must show the service's own text for box 5b behind "€ ", not a figure the
        // screen worked out itself.
        QTRY_COMPARE(vat->findChild<QLabel*>("vatAmount-5b")->text(), "€ " + jsonText(held["boxes"].toObject()["5b"]));
    }

    // The narrow home: "Ask your accountant" opens the chat, and home reads its overview again after it,
    // also when the chat is closed before home's first answer came in.
    void askYourAccountantOpensTheChat_data() {
        QTest::addColumn<bool>("firstAnswerHeld");
        QTest::newRow("after home's first answer") << false;
        QTest::newRow("while home's first answer is on its way") << true;
    }
    void askYourAccountantOpensTheChat() {
        QFETCH(bool, firstAnswerHeld);
        // Holding the overview answer for 1500 ms keeps home busy when the chat opens, the second
        // case of the data rows.
        if (firstAnswerHeld) service->delay(path("/owner-overview"), 1500);
        auto home = showHome(800);
        auto* ask = waitFor<QPushButton>("askAccountant");
        QVERIFY(ask);
        QTRY_VERIFY(ask->isVisible());
        if (firstAnswerHeld) QVERIFY(home->busy());
        else QTRY_VERIFY_WITH_TIMEOUT(!home->busy() && home->overview(), kAnswerMs);
        QCOMPARE(ask->text(), QString("Ask your accountant"));
        QTest::mouseClick(ask, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<Chat*>(stack->top()));
        // Changes the next overview answer to report 97 unreviewed documents; the label can only
        // show 97 if home reads the overview again after the chat closes.
        service->fault(path("/owner-overview"), 200,
                       QJsonObject{{"missing", QJsonObject{{"unreviewedDocuments", 97}, {"openBankLines", 1}}}});
        // back() must report that the chat left the stack.
        QVERIFY(qobject_cast<Chat*>(stack->top())->back());
        QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QLabel*>("missingLine")->text().contains("97"), kAnswerMs);
    }

    // The personal workspace: a document row opens the chat with that document's review.
    void personalDocumentRowOpensItsReview() {
        QJsonObject personal = organization;
        personal.insert("legal_form", "PERSONAL_PILOT");
        // Only the legal form changes, the id stays, and Home is built from it afterwards, so it
        // opens the personal workspace.
        organization = personal;
        // The document is uploaded through the api before home is shown, so home's first load
        // already lists it.
        const QJsonObject uploaded = await(api->upload(
            org, PickedFile{"bon.pdf", pdfWith({"Soort: Kassabon", "Leverancier: Buurtsuper", "Factuurnummer: K-1",
                                                "Factuurdatum: 01-12-2026", "Netto 9%: 10,00", "Btw 9%: 0,90",
                                                "Totaal: 10,90"})}));
        const QString document = js::text(uploaded, "id");
        QVERIFY(!document.isEmpty());
        auto home = showHome(800);
        CardButton* row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((row = window->findChild<CardButton*>("document")) != nullptr, kAnswerMs);
        QTest::mouseClick(row, Qt::LeftButton);
        Chat* chat = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((chat = qobject_cast<Chat*>(stack->top())) != nullptr, kAnswerMs);
        QTRY_VERIFY_WITH_TIMEOUT(chat->review() && chat->review()->documentId() == document, kAnswerMs);
        // A personal workspace reads documents but never books them.
        QVERIFY(!chat->review()->findChild<QPushButton*>("saveDraft") ||
                !chat->review()->findChild<QPushButton*>("saveDraft")->isVisible());
    }

    // A purchase row with a source document opens that document in the viewer, on the page stack
    // the purchases book stands on.
    void purchaseRowOpensItsDocumentInTheViewer() {
        struct Rasterizer {
            // The desktop PDF rasterizer is swapped in so the viewer can count pages; the
            // destructor puts the previous one back when the test leaves, including on an early
            // return from a failed check.
            std::unique_ptr<PdfRasterizer> before = std::exchange(platform().pdf_, desktopPdfRasterizer());
            ~Rasterizer() { platform().pdf_ = std::move(before); }
        } pictures;
        const QJsonObject upload = await(api->upload(org, PickedFile{"bron.pdf", pagedPdf(1)}));
        QVERIFY(!js::text(upload, "id").isEmpty());
        const QJsonObject invoice{{"invoice_date", QDate::currentDate().toString(Qt::ISODate)},
                                  {"supplier", "Bron Leverancier"}, {"invoice_number", "B-1"},
                                  {"accounts", "4400 Drukwerk"}, {"net_cents", 1000}, {"vat_cents", 0},
                                  {"gross_cents", 1000}, {"paid_cents", 0}, {"credited_cents", 0},
                                  {"status", "POSTED"}, {"document_id", upload["id"]}};
        // The purchases book is answered with this single posted invoice, which carries the
        // uploaded document's id as its source.
        service->fault(path("/books/purchase-invoices"), 200, QJsonArray{invoice}, 5);
        auto home = showHome(1320);
        QTRY_VERIFY_WITH_TIMEOUT(home->shell(), kAnswerMs);
        openSection(home->shell(), "purchases");
        auto* purchases = waitFor<PurchasesBook>();
        QVERIFY(purchases);
        QTRY_VERIFY_WITH_TIMEOUT(purchases->table() && purchases->table()->view()->model()->rowCount() == 1, kAnswerMs);
        QTableView* view = purchases->table()->view();
        // The click lands on the centre of column 1 of the first row, on the viewport, where the
        // table view receives mouse events.
        const QModelIndex row = view->model()->index(0, 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
        DocumentViewer* viewer = nullptr;
        // The viewer must open on the stack the purchases book stands on, found through
        // PageStack::of, not on the test's own stack field.
        QTRY_VERIFY_WITH_TIMEOUT((viewer = qobject_cast<DocumentViewer*>(PageStack::of(purchases)->top())) != nullptr,
                                 kAnswerMs);
        // The source PDF was built with one page, so the viewer must count one.
        QTRY_COMPARE_WITH_TIMEOUT(viewer->pageCount(), 1, kAnswerMs);
    }

    // The documents section of the shell is the archive.
    void documentsSectionIsTheArchive() {
        auto home = showHome(1320);
        QTRY_VERIFY_WITH_TIMEOUT(home->shell(), kAnswerMs);
        openSection(home->shell(), "documents");
        auto* archive = waitFor<ArchivePage>();
        QVERIFY(archive);
        // The sales statements waiting to be booked are one step further.
        auto* sales = archive->findChild<QPushButton*>("salesStatements");
        QVERIFY(sales);
        QCOMPARE(sales->text(), QString("Sales statements"));
        QTest::mouseClick(sales, Qt::LeftButton);
        // The sales statements page opens on the archive's own stack.
        QTRY_VERIFY(qobject_cast<SalesStatementsPage*>(archive->stack()->top()));
    }
};

// Builds the application object and runs every private slot, with init and cleanup around each
// test.
QTEST_MAIN(TestDocumentsFlow)
#include "test_documents_flow.moc"
