// The review card against the stand-in service: a document is uploaded and attached to the owner's
// conversation, the card is built from its review record, and the test types and clicks as the owner
// would. Afterwards the service is asked what it holds: the purchase invoices of the document and
// whether their entry is posted.
#include "core/formats.h"
#include "core/json.h"
#include "documents/review.h"
#include "platform/desktop_platform.h"
#include "printed_documents.h"
#include "screen_session.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QJsonArray>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

constexpr int kAnswerMs = 20000;

// A document the stand-in reads by its printed labels (see the service's reading rule): a PDF whose
// text lines are "Label: value".
QByteArray printedInvoice(const QStringList& lines) {
    QByteArray bytes = "%PDF-1.4\n% test invoice\n";
    for (const QString& line : lines) bytes += "(" + line.toUtf8() + ")\n";
    return bytes + "%%EOF\n";
}

// An invoice of `supplier`, dated today, with a net and VAT amount per rate and its total.
QByteArray invoiceWith(const QString& supplier, const QString& number, const QList<QStringList>& rates,
                       const QString& total) {
    QStringList lines{"Soort: Factuur", "Leverancier: " + supplier, "Factuurnummer: " + number,
                      "Factuurdatum: " + QDate::currentDate().toString(Qt::ISODate)};
    for (const QStringList& rate : rates) {
        lines << QStringLiteral("Netto %1%: %2").arg(rate[0], rate[1]);
        if (rate[0] != "0") lines << QStringLiteral("Btw %1%: %2").arg(rate[0], rate[2]);
    }
    lines << "Totaal: " + total;
    return printedInvoice(lines);
}

// An invoice read without amounts: the service has no proposal for it, so the card shows the form.
QByteArray invoiceWithoutAmounts(const QString& supplier, const QString& number) {
    return printedInvoice({"Soort: Factuur", "Leverancier: " + supplier, "Factuurnummer: " + number});
}

// The desktop's own PDF rasteriser, counting the pages it draws.
class CountingPdf : public PdfRasterizer {
    class Pages : public PdfPages {
    public:
        Pages(std::shared_ptr<PdfPages> inner, int& drawn) : inner_(std::move(inner)), drawn_(drawn) { sizes = inner_->sizes; }
        QCoro::Task<QImage> renderPage(int page, QSize size) override {
            ++drawn_;
            co_return co_await inner_->renderPage(page, size);
        }

    private:
        std::shared_ptr<PdfPages> inner_;
        int& drawn_;
    };

public:
    QCoro::Task<QList<QImage>> render(QByteArray pdf, int width) override {
        const QList<QImage> pages = co_await desktop_->render(pdf, width);
        drawn += static_cast<int>(pages.size());
        co_return pages;
    }
    QCoro::Task<std::shared_ptr<PdfPages>> open(QByteArray pdf) override {
        const std::shared_ptr<PdfPages> pages = co_await desktop_->open(pdf);
        co_return std::make_shared<Pages>(pages, drawn);
    }
    int drawn = 0;

private:
    std::unique_ptr<PdfRasterizer> desktop_ = desktopPdfRasterizer();
};

void clickButton(QPushButton* button) {
    QVERIFY(button);
    QVERIFY2(button->isVisible(), qPrintable(button->objectName() + " is not shown"));
    QVERIFY2(button->isEnabled(), qPrintable(button->objectName() + " is not enabled"));
    QTest::mouseClick(button, Qt::LeftButton);
}

void choose(QComboBox* box, const QString& data) {
    QVERIFY(box);
    const int index = box->findData(data);
    QVERIFY2(index >= 0, qPrintable("no item " + data));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void retype(QLineEdit* field, const QString& text) {
    QVERIFY(field);
    field->clear();
    // keyClicks types ASCII only.
    bool ascii = true;
    for (const QChar c : text) ascii = ascii && c.unicode() < 128;
    if (ascii) QTest::keyClicks(field, text);
    else field->insert(text);
}

}  // namespace

class TestReview : public QObject, ScreenSession {
    Q_OBJECT

    QString org;
    QString conversation;
    QByteArray bearer;
    QPointer<Review> card;
    int actions = 0;
    // Whether the after-action routine fetches the record again, as the chat does.
    bool refetch = true;

    QString path(const QString& tail) const { return "/organizations/" + org + tail; }
    QString reviewPath(const QString& document) const {
        return path("/conversations/" + conversation + "/documents/" + document + "/review");
    }
    QJsonObject record(const QString& document) const {
        return service->call("GET", reviewPath(document), {}, bearer).json.toObject();
    }

    // Uploads a file as the chat does and attaches it to the conversation; the document's id.
    QString attach(const QByteArray& bytes) {
        const QJsonObject uploaded = await(api->upload(org, PickedFile{"invoice.jpg", bytes}));
        const QString document = js::text(uploaded, "id");
        const auto attached =
            service->call("POST", path("/conversations/" + conversation + "/attachments"), {{"documentId", document}}, bearer);
        if (attached.status >= 300) qWarning("attaching failed: %d", attached.status);
        return document;
    }

    // The purchase invoices the service holds for a document this year: the booked ones from the
    // purchases book, and a draft (in no book until it is approved) as the review record names it.
    QList<QJsonObject> invoicesOf(const QString& document) const {
        const int year = QDate::currentDate().year();
        const QJsonArray all =
            service->call("GET", path(QStringLiteral("/books/purchase-invoices?from=%1-01-01&to=%1-12-31").arg(year)), {}, bearer)
                .json.toArray();
        QList<QJsonObject> found;
        for (const QJsonObject& invoice : js::objects(all))
            if (js::text(invoice, "document_id") == document) found << invoice;
        const QJsonObject held = record(document).value("invoice").toObject();
        if (js::text(held, "status") == "DRAFT") found << held;
        return found;
    }

    // The depreciation entries the service booked for a document, by day: the debit on 4800.
    QMap<QString, qint64> depreciationOf(const QString& document) const {
        const QJsonObject journal =
            service->call("GET", path("/books/journals?from=2000-01-01&to=2099-12-31"), {}, bearer).json.toObject();
        QMap<QString, qint64> found;
        for (const QJsonObject& entry : js::objects(journal.value("journals").toArray())) {
            if (js::text(entry, "source") != "DEPRECIATION" || js::text(entry, "documentId") != document) continue;
            for (const QJsonObject& line : js::objects(entry.value("lines").toArray()))
                if (js::text(line, "code") == "4800") found[js::text(entry, "date")] += line.value("debitCents").toInteger();
        }
        return found;
    }

    Review* open(const QString& document, bool readingOnly = false,
                 const std::function<void(QJsonObject&)>& adjust = {}) {
        actions = 0;
        QJsonObject first = record(document);
        if (adjust) adjust(first);
        card = new Review(Business(*api, QJsonObject{{"id", org}}), conversation, first, readingOnly);
        connect(card, &Review::actionDone, this, [this] {
            ++actions;
            // As the chat: the record again, after the action is done.
            if (refetch)
                QMetaObject::invokeMethod(
                    this, [this] { if (card) card->setRecord(record(card->documentId())); }, Qt::QueuedConnection);
        });
        stack = showOnStack(window, card, 800, 1600);
        if (!readingOnly) {
            // Loaded: the chart's expense accounts are offered.
            [&] { QTRY_VERIFY_WITH_TIMEOUT(card->findChild<QComboBox*>("account")->count() > 0, kAnswerMs); }();
        }
        return card;
    }

    // Waits until the card's action ended and the record fetched after it arrived.
    void settle() {
        QTRY_VERIFY_WITH_TIMEOUT(card && !card->busy(), kAnswerMs);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    template <class T>
    T* part(const char* name) const {
        return card ? card->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    bool visible(const char* name) const {
        auto* widget = part<QWidget>(name);
        return widget && widget->isVisible();
    }

    void fillForm(const QStringList& amounts, const QString& treatment) {
        retype(part<QLineEdit>("supplier"), "Drukkerij Test");
        retype(part<QLineEdit>("invoiceNumber"), "DT-" + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000));
        retype(part<QLineEdit>("invoiceDate"), QDate::currentDate().toString(Qt::ISODate));
        retype(part<QLineEdit>("net"), amounts[0]);
        retype(part<QLineEdit>("vat"), amounts[1]);
        retype(part<QLineEdit>("gross"), amounts[2]);
        choose(part<QComboBox>("vatTreatment"), treatment);
    }

    // Draft, then approval, each followed by the record fetched again; the card says it is posted.
    void draftAndApprove() {
        clickButton(part<QPushButton>("saveDraft"));
        settle();
        QCOMPARE(card->errorShown(), QString());
        QVERIFY(visible("draftNote"));
        clickButton(part<QPushButton>("approveEntry"));
        settle();
        QCOMPARE(card->errorShown(), QString());
        QVERIFY(visible("postedLine"));
    }

    // An invoice made through the service itself, for another document: the ids the next invoice
    // and entry will get.
    QPair<qint64, qint64> nextIds() {
        static int probes = 0;
        const QString other = attach(invoiceWithoutAmounts("Probe", "P-" + QString::number(++probes)));
        const QString account = js::text(accountByCode("4900"), "id");
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        const QJsonObject body{{"documentId", other},  {"supplier", "Probe"}, {"invoiceNumber", "P-1"},
                               {"invoiceDate", day},   {"net", "1"},          {"vat", "0"},
                               {"gross", "1"},
                               {"lines", QJsonArray{QJsonObject{{"expenseAccountId", account}, {"net", "1"},
                                                                {"vat", "0"}, {"taxCode", "NO_VAT"}}}}};
        const QJsonObject made = service->call("POST", path("/invoices"), body, bearer).json.toObject();
        return {js::text(made, "id").toLongLong() + 1, js::text(made, "entry_id").toLongLong() + 1};
    }

    QJsonObject accountByCode(const QString& code) const {
        for (const QJsonObject& account : js::objects(service->call("GET", path("/accounts"), {}, bearer).json.toArray()))
            if (js::text(account, "code") == code) return account;
        return {};
    }

private slots:
    void initTestCase() {
        theme::apply(*qApp);
        startSession(false);
        bearer = service->signIn("demo@quorvel.test");
        api->token = QString::fromUtf8(bearer);
        org = js::text(service->call("GET", "/organizations", {}, bearer).json.toArray().first().toObject(), "id");
        conversation = js::text(service->call("POST", path("/conversations"), {{"locale", "en"}}, bearer).json.toObject(), "id");
        QVERIFY(!org.isEmpty());
        QVERIFY(!conversation.isEmpty());
    }

    void init() {
        appLanguage().set(AppLanguage::en);
        refetch = true;
    }

    void cleanup() {
        window.reset();
        stack = nullptr;
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    void cleanupTestCase() { endSession(); }

    // "Correct, book it" books the proposal in one go: invoice, draft, link, approval. Several VAT
    // rates are booked as the proposal's own lines (their VAT is not held to one rate); a single rate
    // goes through the form's checks, so a VAT amount a cent off stops before anything is made.
    void confirmingAProposal_data() {
        QTest::addColumn<QList<QStringList>>("rates");
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("lineListed");  // the proposal lists its one rate as a line too
        QTest::addColumn<QString>("error");    // "" when it is booked
        const QString mismatch = "Exception: The VAT amount does not match the chosen VAT treatment";
        QTest::newRow("two rates") << QList<QStringList>{{"9", "100,00", "9,00"}, {"21", "50,00", "10,50"}} << "169,50"
                                   << false << "";
        QTest::newRow("one rate") << QList<QStringList>{{"21", "100,00", "21,00"}} << "121,00" << false << "";
        QTest::newRow("one rate, VAT a cent short")
            << QList<QStringList>{{"21", "100,00", "20,99"}} << "120,99" << false << mismatch;
        QTest::newRow("one listed line, VAT a cent short")
            << QList<QStringList>{{"21", "100,00", "20,99"}} << "120,99" << true << mismatch;
    }
    void confirmingAProposal() {
        QFETCH(QList<QStringList>, rates);
        QFETCH(QString, total);
        QFETCH(bool, lineListed);
        QFETCH(QString, error);
        const QString number = "GT-" + QString::number(rates.size()) + total.left(3) + (lineListed ? "L" : "");
        const QString document = attach(invoiceWith("Groothandel Testmaat", number, rates, total));
        open(document, false, [&](QJsonObject& first) {
            if (!lineListed) return;
            QJsonObject analysis = first["analysis"].toObject();
            QJsonObject state = analysis["proposal"].toObject();
            QJsonObject proposal = state["proposal"].toObject();
            QVERIFY(!proposal.contains("lines"));
            proposal["lines"] = QJsonArray{QJsonObject{{"rate", 21}, {"net", "100.00"}, {"vat", "20.99"}, {"taxCode", "INPUT_21"}}};
            state["proposal"] = proposal;
            analysis["proposal"] = state;
            first["analysis"] = analysis;
        });
        QTRY_VERIFY_WITH_TIMEOUT(visible("proposalCard"), kAnswerMs);
        QVERIFY(!visible("reviewForm"));
        QVERIFY(!visible("saveDraft"));
        QCOMPARE(part<QLabel>("readingStatus")->text(), QString("Synthetic simulation; not AI reading"));

        clickButton(card->findChild<QPushButton*>("confirmProposal"));
        settle();
        QCOMPARE(card->errorShown(), error);
        const QList<QJsonObject> invoices = invoicesOf(document);
        if (!error.isEmpty()) {
            QCOMPARE(invoices.size(), 0);
            QCOMPARE(actions, 0);
            return;
        }
        QCOMPARE(actions, 1);
        QCOMPARE(invoices.size(), 1);
        QCOMPARE(js::text(invoices.first(), "status"), QString("POSTED"));
        QCOMPARE(invoices.first().value("gross_cents").toInteger(), cents(total).value());
        QVERIFY(visible("postedLine"));
        QVERIFY(visible("invoiceLine"));
        QVERIFY(part<QLabel>("invoiceLine")->text().contains(number));
        QVERIFY(!visible("proposalCard"));
        QVERIFY(!visible("approveEntry"));
    }

    // "Correct, book it" approves with the version of the record fetched after the draft. A record
    // that names none stops the approval with a clear word (never the older version the card was
    // opened with, which the service refuses); the owner goes on from the draft.
    void confirmWithoutAFreshRevisionStops() {
        const auto [invoiceId, entryId] = nextIds();
        const QString document = attach(invoiceWith("Groothandel Versie", "GV-1", {{"21", "40,00", "8,40"}}, "48,40"));
        open(document);
        QTRY_VERIFY_WITH_TIMEOUT(visible("proposalCard"), kAnswerMs);
        const QJsonObject withoutRevision{
            {"documentId", document},
            {"journal", QJsonObject{{"id", QString::number(entryId)}, {"status", "DRAFT"}}}};
        service->fault(reviewPath(document), 200, withoutRevision, 1, "GET");
        clickButton(card->findChild<QPushButton*>("confirmProposal"));
        settle();
        QCOMPARE(card->errorShown(), QString("Exception: The draft is ready, but the service named no version to approve. "
                                             "Nothing was posted; try again."));
        QCOMPARE(actions, 0);
        QCOMPARE(invoicesOf(document).size(), 1);
        QCOMPARE(js::text(invoicesOf(document).first(), "id"), QString::number(invoiceId));
        QCOMPARE(js::text(invoicesOf(document).first(), "status"), QString("DRAFT"));

        clickButton(part<QPushButton>("saveDraft"));
        settle();
        clickButton(part<QPushButton>("approveEntry"));
        settle();
        QCOMPARE(card->errorShown(), QString());
        QCOMPARE(invoicesOf(document).size(), 1);
        QCOMPARE(js::text(invoicesOf(document).first(), "status"), QString("POSTED"));
    }

    // "Edit" on a proposal at 9 % and 21 % keeps the lines and their rates: one net and VAT amount
    // per rate, with a decimal comma, that make up the invoice's amounts. Corrected, it is booked with
    // both lines; a line whose VAT does not follow its own rate stops before anything is made.
    void editingKeepsTheLinesAndTheirRates_data() {
        QTest::addColumn<QStringList>("line21");  // net and VAT typed for the 21 % line
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("error");
        QTest::newRow("corrected") << QStringList{"60,00", "12,60"} << "181,60" << "";
        QTest::newRow("VAT a cent off its rate")
            << QStringList{"60,00", "12,61"} << "181,61" << "Exception: The VAT amount does not match the chosen VAT treatment";
    }
    void editingKeepsTheLinesAndTheirRates() {
        QFETCH(QStringList, line21);
        QFETCH(QString, gross);
        QFETCH(QString, error);
        const QString document = attach(invoiceWith("Groothandel Twee Tarieven", "GTT-" + QString::number(error.size()),
                                                    {{"9", "100,00", "9,00"}, {"21", "50,00", "10,50"}}, "169,50"));
        open(document);
        QTRY_VERIFY_WITH_TIMEOUT(visible("proposalCard"), kAnswerMs);
        clickButton(card->findChild<QPushButton*>("editProposal"));
        QVERIFY(visible("reviewForm"));
        QVERIFY(!visible("vatTreatment"));
        const auto nets = card->findChildren<QLineEdit*>("lineNet");
        const auto vats = card->findChildren<QLineEdit*>("lineVat");
        QCOMPARE(nets.size(), 2);
        QCOMPARE(vats.size(), 2);
        QCOMPARE((QStringList{nets[0]->text(), vats[0]->text(), nets[1]->text(), vats[1]->text()}),
                 (QStringList{"100,00", "9,00", "50,00", "10,50"}));
        QStringList treatments;
        for (auto* label : card->findChildren<QLabel*>("lineTreatment")) treatments << label->text();
        QCOMPARE(treatments, (QStringList{"9% deductible VAT", "21% deductible VAT"}));
        QCOMPARE(part<QLineEdit>("net")->text(), QString("150,00"));
        QCOMPARE(part<QLineEdit>("vat")->text(), QString("19,50"));
        QCOMPARE(part<QLineEdit>("gross")->text(), QString("169,50"));

        retype(nets[1], line21[0]);
        retype(vats[1], line21[1]);
        retype(part<QLineEdit>("gross"), gross);
        QCOMPARE(part<QLineEdit>("net")->text(), QString("160,00"));
        clickButton(part<QPushButton>("saveDraft"));
        settle();
        QCOMPARE(card->errorShown(), error);
        const QList<QJsonObject> invoices = invoicesOf(document);
        if (!error.isEmpty()) {
            QCOMPARE(invoices.size(), 0);
            QCOMPARE(nets[1]->text(), line21[0]);  // what was typed stays
            return;
        }
        QCOMPARE(invoices.size(), 1);
        QCOMPARE(invoices.first().value("vat_cents").toInteger(), 2160);
        QCOMPARE(invoices.first().value("gross_cents").toInteger(), 18160);
        clickButton(part<QPushButton>("approveEntry"));
        settle();
        QCOMPARE(card->errorShown(), QString());
        QCOMPARE(js::text(invoicesOf(document).first(), "status"), QString("POSTED"));
    }

    // The form, typed by hand, through "Save and create draft" and the explicit approval; the
    // service books it on the account chosen (a business asset on an asset account).
    void formThroughDraftAndApproval_data() {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("treatment");
        QTest::addColumn<QString>("deductible");  // "" leaves it
        QTest::addColumn<bool>("asAsset");
        QTest::addColumn<QString>("accountCode");
        QTest::newRow("expense, preselected by category") << QStringList{"100", "21", "121"} << "INPUT_21" << "" << false
                                                          << "6100";
        QTest::newRow("business asset") << QStringList{"1200,00", "252,00", "1452,00"} << "INPUT_21" << "" << true
                                        << "0210";
        QTest::newRow("reverse charge, half deductible") << QStringList{"80", "0", "80"} << "RC_EU_21" << "50" << false
                                                         << "6100";
    }
    void formThroughDraftAndApproval() {
        QFETCH(QStringList, amounts);
        QFETCH(QString, treatment);
        QFETCH(QString, deductible);
        QFETCH(bool, asAsset);
        QFETCH(QString, accountCode);
        const QString document = attach(invoiceWithoutAmounts("Drukkerij Test", "DT-1"));
        open(document);
        QVERIFY(visible("reviewForm"));
        QVERIFY(!visible("proposalCard"));
        QCOMPARE(part<QLineEdit>("supplier")->text(), QString("Drukkerij Test"));
        auto* account = part<QComboBox>("account");
        // An unknown supplier reads as another expense: its account is chosen already.
        QCOMPARE(account->currentData().toString(), js::text(accountByCode("6100"), "id"));
        fillForm(amounts, treatment);
        QCOMPARE(visible("reverseChargeHint"), treatment.startsWith("RC_"));
        QVERIFY(visible("deductiblePart"));
        if (!deductible.isEmpty()) retype(part<QLineEdit>("deductiblePart"), deductible);
        if (asAsset) {
            QVERIFY(!visible("assetMonths"));
            part<QCheckBox>("businessAsset")->click();
            QVERIFY(visible("assetMonths"));
            // The switch clears the choice and offers the asset accounts (0200 to 0289) instead.
            QCOMPARE(account->currentIndex(), -1);
            QStringList offered;
            for (int i = 0; i < account->count(); ++i) offered << account->itemText(i).remove(QChar(0x2066)).left(4);
            QCOMPARE(offered, (QStringList{"0200", "0210", "0220"}));
            retype(part<QLineEdit>("assetMonths"), "36");
        }
        choose(account, js::text(accountByCode(accountCode), "id"));
        draftAndApprove();

        const QList<QJsonObject> invoices = invoicesOf(document);
        QCOMPARE(invoices.size(), 1);
        QCOMPARE(js::text(invoices.first(), "status"), QString("POSTED"));
        QVERIFY2(js::text(invoices.first(), "accounts").contains(accountCode),
                 qPrintable(js::text(invoices.first(), "accounts")));
        // "Depreciate over months" reaches the books: the asset (1,200.00; its VAT deducted) is
        // written off at the end of each of 36 months from the invoice's, 33.33 a month and the
        // remainder (33.45) in the last.
        const QMap<QString, qint64> written = depreciationOf(document);
        QCOMPARE(written.size(), asAsset ? 36 : 0);
        if (asAsset) {
            const QDate invoiceDay = QDate::fromString(js::text(invoices.first(), "invoice_date"), Qt::ISODate);
            QMap<QString, qint64> expected;
            for (int i = 0; i < 36; ++i) {
                const QDate month = invoiceDay.addMonths(i);
                expected[QDate(month.year(), month.month(), month.daysInMonth()).toString(Qt::ISODate)] = i < 35 ? 3333 : 3345;
            }
            QCOMPARE(written, expected);
        }
        QCOMPARE(actions, 2);
        QVERIFY(!visible("reviewForm"));
        QVERIFY(!visible("saveDraft"));
    }

    // The approval carries one key per card: repeated after a success the service did not report
    // back (here: no record fetched again), it posts nothing more and answers as the first time; a
    // failed approval is retried with the same key.
    void approvalRepeatedPostsOnce() {
        const QString document = attach(invoiceWithoutAmounts("Drukkerij Test", "DT-2"));
        open(document);
        fillForm({"10", "2,10", "12,10"}, "INPUT_21");
        clickButton(part<QPushButton>("saveDraft"));
        settle();
        QVERIFY(visible("approveEntry"));
        const QString entry = js::text(record(document).value("journal").toObject(), "id");
        refetch = false;

        service->fault(path("/conversations/" + conversation + "/journals/" + entry + "/approve"), 503,
                       QJsonObject{{"message", "UNAVAILABLE"}});
        clickButton(part<QPushButton>("approveEntry"));
        settle();
        QVERIFY(!card->errorShown().isEmpty());
        QCOMPARE(js::text(invoicesOf(document).first(), "status"), QString("DRAFT"));

        clickButton(part<QPushButton>("approveEntry"));
        settle();
        QCOMPARE(card->errorShown(), QString());
        QCOMPARE(js::text(invoicesOf(document).first(), "status"), QString("POSTED"));
        // The card still offers the approval (its record was not fetched again): once more.
        clickButton(part<QPushButton>("approveEntry"));
        settle();
        QCOMPARE(card->errorShown(), QString());
        QCOMPARE(invoicesOf(document).size(), 1);
        QCOMPARE(js::text(invoicesOf(document).first(), "status"), QString("POSTED"));
        QCOMPARE(actions, 3);
    }

    // A step failing after the invoice was made: the try after it goes on from the invoice (and
    // entry) already made, and the document keeps exactly one purchase invoice.
    void retryAfterPartialFailureMakesOneInvoice_data() {
        QTest::addColumn<QString>("failing");  // the step that fails once
        QTest::addColumn<bool>("proposal");    // through "Correct, book it" rather than the form
        QTest::newRow("draft, form") << "draft" << false;
        QTest::newRow("link, form") << "link" << false;
        QTest::newRow("record, proposal") << "record" << true;
        QTest::newRow("draft, proposal") << "draft" << true;
    }
    void retryAfterPartialFailureMakesOneInvoice() {
        QFETCH(QString, failing);
        QFETCH(bool, proposal);
        const auto [invoiceId, entryId] = nextIds();
        const QString document =
            proposal ? attach(invoiceWith("Groothandel Herhaling", "GH-" + failing, {{"21", "40,00", "8,40"}}, "48,40"))
                     : attach(invoiceWithoutAmounts("Drukkerij Test", "DT-3" + failing));
        open(document);
        if (failing == "draft") service->fault(path("/invoices/" + QString::number(invoiceId) + "/draft"), 500);
        if (failing == "link")
            service->fault(path("/conversations/" + conversation + "/journals/" + QString::number(entryId) + "/link"), 500);
        if (failing == "record") service->fault(reviewPath(document), 500, QJsonObject(), 1, "GET");

        if (proposal) {
            QTRY_VERIFY_WITH_TIMEOUT(visible("proposalCard"), kAnswerMs);
            clickButton(card->findChild<QPushButton*>("confirmProposal"));
        } else {
            fillForm({"40", "8,40", "48,40"}, "INPUT_21");
            clickButton(part<QPushButton>("saveDraft"));
        }
        settle();
        QVERIFY(!card->errorShown().isEmpty());
        QCOMPARE(actions, 0);
        QCOMPARE(invoicesOf(document).size(), 1);
        QCOMPARE(js::text(invoicesOf(document).first(), "id"), QString::number(invoiceId));
        // The card shows the invoice that exists and offers to go on.
        QVERIFY(visible("invoiceLine"));
        QVERIFY(!visible("proposalCard"));

        clickButton(part<QPushButton>("saveDraft"));
        settle();
        QCOMPARE(card->errorShown(), QString());
        QCOMPARE(actions, 1);
        clickButton(part<QPushButton>("approveEntry"));
        settle();
        QCOMPARE(card->errorShown(), QString());
        const QList<QJsonObject> invoices = invoicesOf(document);
        QCOMPARE(invoices.size(), 1);
        QCOMPARE(js::text(invoices.first(), "status"), QString("POSTED"));
    }

    // The checks of the form stop before anything is sent.
    void formChecksStopBeforeAnyCall_data() {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("treatment");
        QTest::addColumn<QString>("error");
        QTest::newRow("VAT a cent short") << QStringList{"100", "20.99", "120.99"} << "INPUT_21"
                                          << "Exception: The VAT amount does not match the chosen VAT treatment";
        QTest::newRow("totals first") << QStringList{"100", "21", "120"} << "INPUT_21"
                                      << "Exception: Check supplier, invoice number, date and totals";
        QTest::newRow("reverse charge with VAT") << QStringList{"100", "21", "121"} << "RC_NL_21"
                                                 << "Exception: The VAT amount does not match the chosen VAT treatment";
        QTest::newRow("amount with a euro sign") << QStringList{"€100", "21", "121"} << "INPUT_21"
                                                 << "Exception: Check supplier, invoice number, date and totals";
    }
    void formChecksStopBeforeAnyCall() {
        QFETCH(QStringList, amounts);
        QFETCH(QString, treatment);
        QFETCH(QString, error);
        const QString document = attach(invoiceWithoutAmounts("Drukkerij Test", "DT-4"));
        open(document);
        fillForm(amounts, treatment);
        clickButton(part<QPushButton>("saveDraft"));
        settle();
        QCOMPARE(card->errorShown(), error);
        QCOMPARE(part<MessageLine>("errorLine") ? part<MessageLine>("errorLine")->text() : card->errorShown(), error);
        QCOMPARE(actions, 0);
        QCOMPARE(invoicesOf(document).size(), 0);
        QCOMPARE(part<QLineEdit>("net")->text(), amounts[0]);  // what was typed stays
    }

    // A personal workspace reads documents but books nothing: no proposal, accounts or booking
    // buttons (the accounts are not even asked for), and the read values cannot be edited.
    void readingOnlyShowsNoBooking() {
        const QString document = attach(invoiceWith("Groothandel Testmaat", "GT-R", {{"21", "10,00", "2,10"}}, "12,10"));
        service->fault(path("/accounts"), 500, QJsonObject(), 1, "GET");
        open(document, true);
        QTRY_VERIFY_WITH_TIMEOUT(part<QLabel>("readingStatus")->isVisible(), kAnswerMs);
        for (int i = 0; i < 20; ++i) QTest::qWait(10);
        QVERIFY(visible("readingOnlyNote"));
        QVERIFY(visible("reviewForm"));
        for (const char* name : {"proposalCard", "saveDraft", "approveEntry", "account", "vatTreatment", "businessAsset",
                                 "undoAutoPosting", "retryReading"})
            QVERIFY2(!visible(name), name);
        for (const char* name : {"supplier", "invoiceNumber", "invoiceDate", "net", "vat", "gross"})
            QVERIFY2(part<QLineEdit>(name)->isReadOnly(), name);
        QCOMPARE(part<QLineEdit>("gross")->text(), QString("12,10"));
        QCOMPARE(card->errorShown(), QString());
        // The fault is still waiting: nobody asked for the accounts.
        QCOMPARE(service->call("GET", path("/accounts"), {}, bearer).status, 500);
    }

    // "Retry reading" is offered for a reading that failed, and only once the service said that
    // automatic reading is on; a retry asks for a new reading.
    void retryReadingFollowsTheReader_data() {
        QTest::addColumn<int>("configStatus");  // 0: the service's own answer
        QTest::addColumn<QString>("provider");
        QTest::addColumn<bool>("offered");
        QTest::newRow("reader on") << 0 << "" << true;
        QTest::newRow("reader off") << 200 << "none" << false;
        QTest::newRow("reader unknown") << 500 << "" << false;
    }
    void retryReadingFollowsTheReader() {
        QFETCH(int, configStatus);
        QFETCH(QString, provider);
        QFETCH(bool, offered);
        // Not a PDF or image: the reading fails.
        const QString document = attach("plain notes, no document");
        QCOMPARE(js::text(record(document)["analysis"].toObject(), "state"), QString("FAILED"));
        if (configStatus) service->fault("/config", configStatus, QJsonObject{{"aiProvider", provider}}, 1, "GET");
        open(document);
        QTRY_VERIFY_WITH_TIMEOUT(visible("retryReading") == offered, kAnswerMs);
        for (int i = 0; i < 20; ++i) QTest::qWait(10);
        QCOMPARE(visible("retryReading"), offered);
        QVERIFY(visible("reviewForm"));
        if (!offered) return;
        clickButton(part<QPushButton>("retryReading"));
        settle();
        QCOMPARE(card->errorShown(), QString());
        QCOMPARE(actions, 1);
        QCOMPARE(part<QLabel>("readingStatus")->text(), QString("Synthetic simulation; not AI reading"));
    }

    // "Not a purchase invoice" turns the proposal down and leaves the form.
    void rejectingTheProposalShowsTheForm() {
        const QString document = attach(invoiceWith("Groothandel Afwijzing", "GA-1", {{"9", "10,00", "0,90"}}, "10,90"));
        open(document);
        QTRY_VERIFY_WITH_TIMEOUT(visible("proposalCard"), kAnswerMs);
        clickButton(card->findChild<QPushButton*>("rejectProposal"));
        settle();
        QCOMPARE(card->errorShown(), QString());
        QCOMPARE(actions, 1);
        QVERIFY(!visible("proposalCard"));
        QVERIFY(visible("reviewForm"));
        QVERIFY(visible("saveDraft"));
        QCOMPARE(js::text(service->call("GET", path("/documents/" + document + "/proposal"), {}, bearer).json.toObject(), "state"),
                 QString("REJECTED"));
        QCOMPARE(invoicesOf(document).size(), 0);
    }

    // The card closed while its call is on the way: the answer lands on nothing, and the chat is not
    // called back.
    void cardClosedDuringACall() {
        const QString document = attach(invoiceWithoutAmounts("Drukkerij Test", "DT-6"));
        open(document);
        fillForm({"10", "2,10", "12,10"}, "INPUT_21");
        service->delay(path("/invoices"), 600);
        clickButton(part<QPushButton>("saveDraft"));
        QVERIFY(card->busy());
        window.reset();
        QVERIFY(!card);
        drain(*service, path("/invoices"));
        service->delay(path("/invoices"), 0);
        for (int i = 0; i < 10; ++i) QTest::qWait(20);
        QCOMPARE(actions, 0);
    }

    // A PDF shows its first page as the photo; the pages after it are never drawn, however many.
    void longPdfShowsItsFirstPageOnly() {
        auto* counting = new CountingPdf;
        std::unique_ptr<PdfRasterizer> before = std::exchange(platform().pdf_, std::unique_ptr<PdfRasterizer>(counting));
        const QString document = attach(pagedPdf(40));
        open(document);
        QTRY_VERIFY_WITH_TIMEOUT(visible("photo"), kAnswerMs);
        QVERIFY(!part<QLabel>("photo")->pixmap().isNull());
        QCOMPARE(part<QLabel>("photo")->height(), 220);
        QCOMPARE(counting->drawn, 1);
        window.reset();
        platform().pdf_ = std::move(before);
    }

    // A typed value survives a newer record of the same document.
    void newerRecordKeepsTypedValues() {
        const QString document = attach(invoiceWithoutAmounts("Drukkerij Test", "DT-5"));
        open(document);
        retype(part<QLineEdit>("net"), "77,70");
        card->setRecord(record(document));
        QCOMPARE(part<QLineEdit>("net")->text(), QString("77,70"));
        QCOMPARE(card->documentId(), document);
    }
};

QTEST_MAIN(TestReview)
#include "test_review.moc"
