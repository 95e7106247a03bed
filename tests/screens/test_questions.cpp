// The questions against the stand-in service, as the owner answers them: every kind answered through
// its card sends the body its controls make and leaves the list; refused answers show the card's text
// for the service's code and keep what was typed; the page leaves requests out while the banner
// counts them; a failed reload keeps the questions shown; and the section and the banner are reached
// from the real home.
#include "core/formats.h"
#include "core/json.h"
#include "home/desktop_dashboard.h"
#include "home/desktop_shell.h"
#include "home/home.h"
#include "questions/question_card.h"
#include "questions/questions_page.h"
#include "screen_session.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

constexpr int kAnswerMs = 20000;

class FakePicker : public FilePicker {
public:
    QCoro::Task<std::optional<PickedFile>> pickFile(QStringList extensions) override {
        asked = extensions;
        co_return file;
    }
    QCoro::Task<std::optional<PickedFile>> pickImage() override { co_return file; }
    std::optional<PickedFile> file;
    QStringList asked;
};

QByteArray printedInvoice() {
    return QByteArrayLiteral("%PDF-1.4\nBT (Soort: Factuur) Tj T* (Leverancier: Kantoorhuis) Tj T* (Factuurnummer: KH-9) Tj "
                             "T* (Netto 21%: 10,00) Tj T* (Btw 21%: 2,10) Tj T* (Totaal: 12,10) Tj ET\n%%EOF\n");
}

}  // namespace

class TestQuestions : public QObject, ScreenSession {
    Q_OBJECT

    QByteArray bearer;
    QJsonObject organization;
    QString org;
    QStringList partners;
    FakePicker* picker = nullptr;
    std::unique_ptr<FilePicker> desktopPicker;

    QString path(const QString& tail) const { return "/organizations/" + org + tail; }

    QuestionsPage* openPage() {
        stack = showOnStack(window, new QWidget, 900, 1000);
        auto* page = new QuestionsPage(Business(*api, organization));
        stack->push(page);
        if (!QTest::qWaitFor([&] { return page->loaded(); }, kAnswerMs)) qWarning("the questions did not load");
        return page;
    }
    static QuestionCard* cardOf(QuestionsPage* page, const QString& kind) {
        for (auto* card : page->cards())
            if (card->kind() == kind) return card;
        return nullptr;
    }
    static QStringList keysOf(QuestionsPage* page) {
        QStringList keys;
        for (auto* card : page->cards()) keys << card->key();
        return keys;
    }
    QString filled(QString text) const {
        for (int i = 0; i < partners.size(); ++i) text.replace(QStringLiteral("{p%1}").arg(i), partners[i]);
        return text;
    }
    // The body the service took for a question, as it was sent.
    QJsonObject answerTaken(const QString& key) const {
        for (const QJsonObject& a : js::objects(service->call("GET", "/__test/answers").json.toArray()))
            if (js::text(a, "key") == key) return js::object(a, "answer");
        return {};
    }

    static void click(QAbstractButton* button) {
        QVERIFY(button);
        QTRY_VERIFY_WITH_TIMEOUT(button->isVisible() && button->isEnabled(), kAnswerMs);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Picks the entry of a drop-down whose value is `value`, with the keyboard as a user would.
    static void choose(QComboBox* combo, const QString& value) {
        QVERIFY(combo);
        QVERIFY(combo->findData(value) >= 0);
        combo->setFocus();
        for (int i = 0; i < combo->count() + 1 && combo->currentData().toString() != value; ++i) {
            const bool down = combo->currentIndex() < combo->findData(value);
            QTest::keyClick(combo, down ? Qt::Key_Down : Qt::Key_Up);
        }
        QCOMPARE(combo->currentData().toString(), value);
    }
    // Runs the steps a user takes on a card: "type NAME=TEXT", "choose NAME=VALUE", "check NAME",
    // "click NAME", "birthDate" (the picker's own date taken), "sheet NAME" (an entry of the upload sheet).
    void perform(QuestionCard* card, const QStringList& steps) {
        for (const QString& raw : steps) {
            const QString step = filled(raw);
            const QString verb = step.section(' ', 0, 0);
            const QString rest = step.section(' ', 1);
            const QString name = rest.section('=', 0, 0);
            const QString value = rest.section('=', 1);
            if (verb == "type") {
                auto* field = card->findChild<QLineEdit*>("input:" + name);
                QVERIFY2(field, qPrintable(name));
                QTRY_VERIFY2(field->isVisible(), qPrintable(name));
                field->selectAll();
                QTest::keyClick(field, Qt::Key_Backspace);
                QTest::keyClicks(field, value);
            } else if (verb == "choose") {
                choose(card->findChild<QComboBox*>(name), value);
            } else if (verb == "check") {
                auto* box = card->findChild<QCheckBox*>(name);
                QVERIFY(box);
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
                QVERIFY(box->isChecked());
            } else if (verb == "click") {
                click(card->findChild<QPushButton*>(name));
            } else if (verb == "birthDate") {
                click(card->findChild<QPushButton*>("birthDate"));
                AwaitedDialog* dialog = nullptr;
                QTRY_VERIFY((dialog = openDialog()) != nullptr);
                click(dialogButton(dialog, "Choose"));
                // The picker starts at 1 January 1995; the row then shows the date taken.
                QTRY_COMPARE(card->findChild<QPushButton*>("birthDate")->text(), QString("1995-01-01"));
            } else if (verb == "sheet") {
                // The entry of the sheet open now (a closed one may linger until it is deleted).
                const auto openEntry = [this, name]() -> QPushButton* {
                    for (auto* entry : window->findChildren<QPushButton*>(name))
                        if (entry->isVisible()) return entry;
                    return nullptr;
                };
                QTRY_VERIFY(openEntry() != nullptr);
                QTest::mouseClick(openEntry(), Qt::LeftButton);
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
        }
    }

private slots:
    void initTestCase() { theme::apply(*qApp); }
    void init() {
        startSession(false);
        bearer = service->signIn("twee@quorvel.test");
        api->token = QString::fromUtf8(bearer);
        for (const QJsonObject& o : js::objects(service->call("GET", "/organizations", {}, bearer).json.toArray()))
            if (js::str(o, "name") == "Test VOF Twee") organization = o;
        org = js::text(organization, "id");
        partners.clear();
        for (const QJsonObject& p : js::objects(js::array(service->call("GET", path("/partners"), {}, bearer).json.toObject(), "partners")))
            partners << js::text(p, "id");
        picker = new FakePicker;
        desktopPicker = std::move(platform().files_);
        platform().files_.reset(picker);
    }
    void cleanup() {
        endSession();
        platform().files_ = std::move(desktopPicker);
        picker = nullptr;
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    // Each row answers one question of the seed through its card: the steps a user takes, and the
    // body the service then holds for it ("*": present with any value). The answered question
    // leaves the list.
    void everyKindAnsweredThroughItsCard_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("body");
        QTest::newRow("partner shares")
            << "PARTNER_SHARES" << QStringList{"type share:{p0}=40", "type share:{p1}= 60 ", "click option:SET"}
            << R"({"option": "SET", "shares": {"{p0}": "40", "{p1}": "60"}})";
        QTest::newRow("employee details")
            << "EMPLOYEE_DETAILS"
            << QStringList{"birthDate", "type bsn=111222333", "type address=Dorpsstraat 12, 1234 AB Ergens ", "click option:SAVE"}
            << R"({"option": "SAVE", "birthDate": "1995-01-01", "bsn": "111222333", "homeAddress": "Dorpsstraat 12, 1234 AB Ergens"})";
        QTest::newRow("employee details, the address only")
            << "EMPLOYEE_DETAILS" << QStringList{"type address=Dorpsstraat 12, 1234 AB Ergens", "click option:SAVE"}
            << "";
        QTest::newRow("payout account") << "PAYOUT_ACCOUNT" << QStringList{"click option:YES"} << R"({"option": "YES"})";
        QTest::newRow("wages without payslips")
            << "WAGES_NO_PAYROLL" << QStringList{"click option:PAYROLL_FROM_PAYMENTS"} << R"({"option": "PAYROLL_FROM_PAYMENTS"})";
        QTest::newRow("wages before the start")
            << "WAGES_BEFORE_START" << QStringList{"click option:OWED_AT_START"} << R"({"option": "OWED_AT_START"})";
        QTest::newRow("wage list, everyone adult")
            << "WAGE_LIST" << QStringList{"check allAdult", "click option:APPLY"} << R"({"option": "APPLY", "allAdult": true})";
        QTest::newRow("wage list not used") << "WAGE_LIST" << QStringList{"click option:IGNORE"} << R"({"option": "IGNORE"})";
        QTest::newRow("partners from the KVK") << "KVK_PARTNERS" << QStringList{"click option:ADD"} << R"({"option": "ADD"})";
        QTest::newRow("unknown payee is a partner")
            << "UNKNOWN_PAYEE" << QStringList{"choose partner={p1}", "click option:PARTNER"}
            << R"({"option": "PARTNER", "partnerId": "{p1}"})";
        QTest::newRow("unknown payee is an employee")
            << "UNKNOWN_PAYEE" << QStringList{"click option:EMPLOYEE"} << R"({"option": "EMPLOYEE"})";
        QTest::newRow("unknown payee, something else")
            << "UNKNOWN_PAYEE" << QStringList{"click option:OTHER"} << R"({"option": "OTHER"})";
        QTest::newRow("partner's costs with a receipt")
            << "PARTNER_COSTS" << QStringList{"click option:RECEIPT", "sheet chooseFile"} << R"({"option": "RECEIPT"})";
        QTest::newRow("partner's costs private") << "PARTNER_COSTS" << QStringList{"click option:PRIVATE"} << R"({"option": "PRIVATE"})";
        QTest::newRow("missing invoice uploaded")
            << "MISSING_INVOICES" << QStringList{"click option:UPLOAD", "sheet takePhoto"} << R"({"option": "UPLOAD"})";
        QTest::newRow("missing invoice, booked without, bank costs")
            << "MISSING_INVOICES" << QStringList{"choose costType=6500", "click option:NO_INVOICE"}
            << R"({"option": "NO_INVOICE", "expenseCode": "6500"})";
        QTest::newRow("missing invoice was private")
            << "MISSING_INVOICES" << QStringList{"choose partner={p0}", "click option:PRIVATE"}
            << R"({"option": "PRIVATE", "partnerId": "{p0}"})";
        QTest::newRow("document booked as read, supplier corrected")
            << "DOCUMENT_REVIEW" << QStringList{"type supplier=Korenaar BV", "type number= GK-5521-A", "choose costType=6300", "click option:BOOK"}
            << R"({"option": "BOOK", "supplier": "Korenaar BV", "invoiceNumber": "GK-5521-A", "invoiceDate": "*", "lines": "*", "expenseCode": "6300"})";
        QTest::newRow("document booked without VAT deduction")
            << "DOCUMENT_REVIEW" << QStringList{"click option:BOOK_NO_VAT"}
            << R"({"option": "BOOK_NO_VAT", "supplier": "*", "invoiceNumber": "*", "invoiceDate": "*", "lines": "*", "expenseCode": "6000"})";
        QTest::newRow("document is a sale") << "DOCUMENT_REVIEW" << QStringList{"click option:SALE"} << R"({"option": "SALE"})";
        QTest::newRow("document is a duplicate") << "DOCUMENT_REVIEW" << QStringList{"click option:DUPLICATE"} << R"({"option": "DUPLICATE"})";
        QTest::newRow("money in from a card payout")
            << "INCOMING" << QStringList{"click option:CARD_SETTLEMENT"} << R"({"option": "CARD_SETTLEMENT"})";
        QTest::newRow("money in as partner capital")
            << "INCOMING" << QStringList{"choose partner={p1}", "click option:PARTNER_CAPITAL"}
            << R"({"option": "PARTNER_CAPITAL", "partnerId": "{p1}"})";
        QTest::newRow("money in, the app's opinion applied")
            << "INCOMING" << QStringList{"click askHint", "click applyHint"} << R"({"option": "CUSTOMER_INVOICE"})";
        QTest::newRow("missing invoice, the app's opinion applied with its cost type")
            << "MISSING_INVOICES" << QStringList{"click askHint", "click applyHint"}
            << R"({"option": "NO_INVOICE", "expenseCode": "6100"})";
        QTest::newRow("vehicle") << "VEHICLE" << QStringList{"click option:NO"} << R"({"option": "NO"})";
        QTest::newRow("holiday allowance") << "HOLIDAY_PAYOUT" << QStringList{"click option:YEARLY"} << R"({"option": "YEARLY"})";
        QTest::newRow("payroll returns unknown")
            << "PAYROLL_TAX_FILED" << QStringList{"click option:DONT_KNOW"} << R"({"option": "DONT_KNOW"})";
        QTest::newRow("opening balance")
            << "OPENING_BANK" << QStringList{"type amount= -1250,50 ", "click option:AMOUNT"} << R"({"option": "AMOUNT", "amount": "-1250,50"})";
    }
    void everyKindAnsweredThroughItsCard() {
        QFETCH(QString, kind);
        QFETCH(QStringList, steps);
        QFETCH(QString, body);
        picker->file = PickedFile{"bon.pdf", printedInvoice()};
        QuestionsPage* page = openPage();
        QuestionCard* card = cardOf(page, kind);
        QVERIFY2(card, qPrintable(kind));
        const QString key = card->key();
        perform(card, steps);
        if (body.isEmpty()) {
            // Details still missing keep the question open, with its card.
            QTRY_VERIFY_WITH_TIMEOUT(!page->busy() && card && !card->busy(), kAnswerMs);
            QTest::qWait(200);
            QVERIFY(keysOf(page).contains(key));
            QVERIFY(card->errorShown().isEmpty());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!keysOf(page).contains(key), kAnswerMs);
        QVERIFY(page->errorShown().isEmpty());
        const QJsonObject sent = answerTaken(key);
        QJsonObject expected = QJsonDocument::fromJson(filled(body).toUtf8()).object();
        expected.insert("key", key);
        QCOMPARE(QStringList(sent.keys()), QStringList(expected.keys()));
        for (auto it = expected.begin(); it != expected.end(); ++it)
            if (it.value() != QJsonValue("*")) QCOMPARE(sent.value(it.key()), it.value());
        // And the service no longer lists it.
        for (const QJsonObject& q : js::objects(service->call("GET", path("/questions"), {}, bearer).json.toArray()))
            QVERIFY(js::text(q, "key") != key);
    }
    // A refused answer shows the card's text for the service's code (or the failure's own text form),
    // the question stays, and what was typed is kept.
    void refusalsShowTheirText_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("fault");  // "tail status body", or "" for the service's own refusal
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("kept");  // "input=text" still typed afterwards, or ""
        QTest::newRow("shares not 100")
            << "PARTNER_SHARES" << QStringList{"type share:{p0}=40", "type share:{p1}=50", "click option:SET"} << ""
            << "The shares must add up to 100%." << "share:{p1}=50";
        QTest::newRow("a BSN failing the eleven-test")
            << "EMPLOYEE_DETAILS" << QStringList{"type bsn=123456789", "click option:SAVE"} << "" << "This BSN is not valid."
            << "bsn=123456789";
        QTest::newRow("an address without postcode")
            << "EMPLOYEE_DETAILS" << QStringList{"type address=Dorpsstraat 12", "click option:SAVE"} << ""
            << "Enter the full address." << "address=Dorpsstraat 12";
        QTest::newRow("adults not confirmed")
            << "WAGE_LIST" << QStringList{"check allAdult", "click option:APPLY"} << R"(/questions/answer 422 {"message": "CONFIRM_ADULT"})"
            << "Confirm everyone is 21 or older." << "";
        QTest::newRow("no partner")
            << "UNKNOWN_PAYEE" << QStringList{"choose partner={p0}", "click option:PARTNER"}
            << R"(/questions/answer 422 {"message": "CHOOSE_PARTNER"})" << "Choose the partner." << "";
        QTest::newRow("a code the card has no text for")
            << "VEHICLE" << QStringList{"click option:YES"} << R"(/questions/answer 409 {"message": "ALREADY_ANSWERED"})"
            << "Exception: Action failed (409)" << "";
        QTest::newRow("an upload refused with its message")
            << "MISSING_INVOICES" << QStringList{"click option:UPLOAD", "sheet chooseFile"}
            << R"(/smart-upload 413 {"message": "FILE_TOO_LARGE"})" << "Exception: FILE_TOO_LARGE" << "";
        QTest::newRow("an upload refused without a message")
            << "PARTNER_COSTS" << QStringList{"click option:RECEIPT", "sheet takePhoto"} << R"(/smart-upload 500 {"detail": "none"})"
            << "Exception: 500" << "";
        QTest::newRow("an upload refused with a code the card knows")
            << "MISSING_INVOICES" << QStringList{"click option:UPLOAD", "sheet chooseFile"}
            << R"(/smart-upload 422 {"message": "INVALID_ADDRESS"})" << "Enter the full address." << "";
        QTest::newRow("no opinion available")
            << "VEHICLE" << QStringList{"click askHint"} << R"(/questions/hint 200 {})" << "An explanation is not available now." << "";
        QTest::newRow("the month's opinions spent")
            << "VEHICLE" << QStringList{"click askHint"} << R"(/questions/hint 200 {"limited": true})"
            << "The monthly AI limit is reached." << "";
    }
    void refusalsShowTheirText() {
        QFETCH(QString, kind);
        QFETCH(QStringList, steps);
        QFETCH(QString, fault);
        QFETCH(QString, expected);
        QFETCH(QString, kept);
        picker->file = PickedFile{"factuur.pdf", printedInvoice()};
        QuestionsPage* page = openPage();
        QuestionCard* card = cardOf(page, kind);
        QVERIFY(card);
        const QString key = card->key();
        if (!fault.isEmpty()) {
            const QString body = fault.section(' ', 2);
            service->fault(path(fault.section(' ', 0, 0)), fault.section(' ', 1, 1).toInt(),
                           QJsonDocument::fromJson("[" + body.toUtf8() + "]").array().first());
        }
        perform(card, steps);
        QTRY_COMPARE_WITH_TIMEOUT(card->errorShown(), expected, kAnswerMs);
        QVERIFY(!card->busy());
        QVERIFY(keysOf(page).contains(key));
        QVERIFY(answerTaken(key).isEmpty());
        if (!kept.isEmpty()) {
            const QString k = filled(kept);
            QCOMPARE(card->findChild<QLineEdit*>("input:" + k.section('=', 0, 0))->text(), k.section('=', 1));
        }
    }

    // Closing the upload sheet, or picking nothing, sends nothing and leaves the card as it was.
    void cancelledUploadSendsNothing() {
        QuestionsPage* page = openPage();
        QuestionCard* card = cardOf(page, "MISSING_INVOICES");
        QVERIFY(card);
        perform(card, {"click option:UPLOAD"});
        QWidget* sheet = nullptr;
        QTRY_VERIFY((sheet = window->findChild<QWidget*>("uploadSheet")) && sheet->isVisible());
        QPointer<QWidget> first = sheet;
        // A click beside the sheet closes it.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(sheet->width() / 2, 4));
        QTRY_VERIFY(!first || !first->isVisible());
        picker->file.reset();
        perform(card, {"click option:UPLOAD", "sheet chooseFile"});
        QTRY_COMPARE(picker->asked, (QStringList{"pdf", "jpg", "jpeg", "png"}));
        QTest::qWait(300);
        QVERIFY(!card->busy());
        QVERIFY(card->errorShown().isEmpty());
        QVERIFY(keysOf(page).contains(card->key()));
        QVERIFY(service->call("GET", "/__test/answers").json.toArray().isEmpty());
    }

    // The app's opinion: a "BOOK" opinion is advice only, with no button to apply it.
    void bookingAdviceHasNoApplyButton() {
        QuestionsPage* page = openPage();
        QuestionCard* card = cardOf(page, "DOCUMENT_REVIEW");
        QVERIFY(card);
        perform(card, {"click askHint"});
        QTRY_VERIFY(card->findChild<QWidget*>("hintBox")->isVisible());
        QCOMPARE(shown(card->findChild<QLabel*>("hintAdvice")), QString("Advice: Book as purchase"));
        QCOMPARE(shown(card->findChild<QLabel*>("hintConfidence")), QString("fairly sure"));
        QVERIFY(!card->findChild<QPushButton*>("applyHint")->isVisible());
        QVERIFY(!card->findChild<QPushButton*>("askHint")->isVisible());
    }

    // Only requests open: the page has nothing to show, the banner still counts them. A banner with
    // nothing open takes no room.
    void requestsOnlyCountInTheBanner() {
        const QJsonArray requests{QJsonObject{{"key", "q901"}, {"kind", "DOCUMENT_REQUEST"}, {"group", "REQUEST"}},
                                  QJsonObject{{"key", "q902"}, {"kind", "DOCUMENT_REQUEST"}, {"group", "REQUEST"}}};
        service->fault(path("/questions"), 200, requests, 2);
        stack = showOnStack(window, new QWidget, 900, 1000);
        auto* banner = new QuestionsBanner(Business(*api, organization));
        stack->widget(0)->setLayout(new QVBoxLayout);
        stack->widget(0)->layout()->addWidget(banner);
        QTRY_COMPARE(banner->count(), 2);
        QCOMPARE(shown(banner->findChild<QLabel*>("questionsCount")), QString("2 questions about your books"));
        QTest::mouseClick(banner->findChild<QFrame*>("questionsCard"), Qt::LeftButton);
        QuestionsPage* page = nullptr;
        QTRY_VERIFY((page = qobject_cast<QuestionsPage*>(stack->top())) && page->loaded());
        QVERIFY(page->cards().isEmpty());
        QTRY_COMPARE(shown(page->findChild<QLabel*>("noQuestions")), QString("No open questions."));

        // Back on the banner, the count is read again: now nothing is open.
        service->fault(path("/questions"), 200, QJsonArray(), 1);
        QVERIFY(page->back());
        QTRY_COMPARE(banner->count(), 0);
        QVERIFY(!banner->findChild<QFrame*>("questionsCard")->isVisible());
    }

    // A failed reload keeps the questions shown, under the failure.
    void failedReloadKeepsTheList() {
        QuestionsPage* page = openPage();
        const QStringList before = keysOf(page);
        QVERIFY(before.size() > 10);
        QVERIFY(!before.contains("q0"));
        service->fault(path("/questions"), 500, QJsonObject{{"message", "BOOM"}});
        await(page->load());
        QCOMPARE(keysOf(page), before);
        QCOMPARE(page->errorShown(), QString("Exception: Action failed (500)"));
        QVERIFY(!page->findChild<QLabel*>("noQuestions")->isVisible());
    }

    // From the real home: the shell's "questions" section lists the questions, and the dashboard's
    // banner counts every open one (requests too) and opens the page.
    void reachedFromTheHome() {
        auto* home = new Home(*api, organization, false);
        stack = showOnStack(window, home, 1320, 900);
        QTRY_VERIFY(home->shell());
        const int open = service->call("GET", path("/questions"), {}, bearer).json.toArray().size();
        auto* dashboard = home->shell()->findChild<DesktopDashboard*>("desktopDashboard");
        QVERIFY(dashboard);
        QuestionsBanner* banner = nullptr;
        QTRY_VERIFY((banner = dashboard->findChild<QuestionsBanner*>()) && banner->count() == open);
        QCOMPARE(shown(banner->findChild<QLabel*>("questionsCount")), QString("%1 questions about your books").arg(open));

        QTest::mouseClick(home->shell()->findChild<QPushButton*>("section:questions"), Qt::LeftButton);
        QCOMPARE(home->shell()->current(), QString("questions"));
        QuestionsPage* page = nullptr;
        QTRY_VERIFY((page = home->shell()->keyFor("questions")->findChild<QuestionsPage*>()) && page->loaded());
        QCOMPARE(page->cards().size(), open - 1);  // the seed's one request is left out
        QVERIFY(page->isVisible());
    }

    // The narrow home shows the same banner below its tiles.
    void narrowHomeShowsTheBanner() {
        auto* home = new Home(*api, organization, false);
        stack = showOnStack(window, home, 800, 900);
        QuestionsBanner* banner = nullptr;
        QTRY_VERIFY((banner = home->findChild<QuestionsBanner*>()) && banner->count() > 0);
        QVERIFY(banner->findChild<QFrame*>("questionsCard")->isVisible());
        QTest::mouseClick(banner->findChild<QFrame*>("questionsCard"), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<QuestionsPage*>(stack->top()));
    }
    // The partner, invoice and adult-confirmation buttons wait for their choice; nothing else is
    // checked before sending.
    void buttonsWaitForTheirChoice_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("step");
        QTest::newRow("payee's partner") << "UNKNOWN_PAYEE" << "option:PARTNER" << "choose partner={p0}";
        QTest::newRow("private costs' partner") << "MISSING_INVOICES" << "option:PRIVATE" << "choose partner={p1}";
        QTest::newRow("capital's partner") << "INCOMING" << "option:PARTNER_CAPITAL" << "choose partner={p0}";
        QTest::newRow("new people are adults") << "WAGE_LIST" << "option:APPLY" << "check allAdult";
    }
    void buttonsWaitForTheirChoice() {
        QFETCH(QString, kind);
        QFETCH(QString, button);
        QFETCH(QString, step);
        QuestionsPage* page = openPage();
        QuestionCard* card = cardOf(page, kind);
        QVERIFY(card);
        auto* waiting = card->findChild<QPushButton*>(button);
        QVERIFY(waiting);
        QTRY_VERIFY(waiting->isVisible());
        QVERIFY(!waiting->isEnabled());
        perform(card, {step});
        QVERIFY(waiting->isEnabled());
    }

    // What the card makes of the facts: 8 of 11 lines and "+ 3", shares in basis points as whole
    // percents, a credit note's invoices, an unknown kind by its code with nothing to answer, and a
    // sales statement that only its owner may set aside.
    void factsAsShown() {
        QJsonArray lines;
        for (int i = 0; i < 11; ++i)
            lines.append(QJsonObject{{"id", QString::number(900 + i)}, {"date", "2026-03-0" + QString::number(i % 9 + 1)},
                                     {"counterparty", "Loon " + QString::number(i)}, {"amountCents", -1000 * (i + 1)}});
        const QJsonArray records{
            QJsonObject{{"key", "q1"}, {"kind", "WAGES_NO_PAYROLL"}, {"group", "BOOKS"}, {"options", QJsonArray{"PAYROLL_FROM_PAYMENTS", "LATER"}},
                        {"facts", QJsonObject{{"month", "2026-03"}, {"lines", lines}}}},
            QJsonObject{{"key", "q2"}, {"kind", "PARTNER_SHARES"}, {"options", QJsonArray{"SET"}},
                        {"facts", QJsonObject{{"partners", QJsonArray{QJsonObject{{"id", "71"}, {"name", "Sanne"}, {"shareBp", 3333}},
                                                                     QJsonObject{{"id", "72"}, {"name", "Pieter"}, {"shareBp", 6667}},
                                                                     QJsonObject{{"id", "73"}, {"name", "Eva"}}}}}}},
            QJsonObject{{"key", "q3"}, {"kind", "SOMETHING_NEW"}, {"options", QJsonArray{"YES"}}, {"facts", QJsonObject{{"x", 1}}}},
            QJsonObject{{"key", "q4"}, {"kind", "SALES_REVIEW"}, {"options", QJsonArray{"NOT_SALES"}},
                        {"facts", QJsonObject{{"statement", QJsonObject{{"id", "5"}, {"state", "NEEDS_REVIEW"}, {"kind", "SALES_REPORT"},
                                                                       {"checks", QJsonArray{"TOTAL_MISMATCH"}}, {"result", QJsonObject()}}}}}},
            QJsonObject{{"key", "q5"}, {"kind", "DOCUMENT_REVIEW"}, {"options", QJsonArray{"CREDIT_NOTE", "NOT_PURCHASE", "DUPLICATE"}},
                        {"facts", QJsonObject{{"checks", QJsonArray{"TOTAL_MISMATCH", "NEW_CHECK"}}, {"fileName", "scan.pdf"},
                                              {"candidates", QJsonArray{QJsonObject{{"id", "44"}, {"invoiceNumber", "F-9"}, {"date", "2026-02-01"},
                                                                                    {"grossCents", 12100}}}}}}}};
        for (const QString role : {"OWNER", "MANAGER"}) {
            service->fault(path("/questions"), 200, records);
            QJsonObject business = organization;
            business.insert("role", role);
            stack = showOnStack(window, new QWidget, 900, 1000);
            auto* page = new QuestionsPage(Business(*api, business));
            stack->push(page);
            QTRY_VERIFY_WITH_TIMEOUT(page->loaded() && page->cards().size() == 5, kAnswerMs);
            QTRY_VERIFY(page->cards().first()->isVisible());

            QuestionCard* wages = cardOf(page, "WAGES_NO_PAYROLL");
            QCOMPARE(shown(wages->findChild<QLabel*>("questionTitle")), QString("Wages paid without payslip (March 2026)"));
            QCOMPARE(wages->findChildren<QWidget*>("line").size(), 8);
            QCOMPARE(shown(wages->findChild<QLabel*>("moreLines")), QString("+ 3"));

            QuestionCard* shares = cardOf(page, "PARTNER_SHARES");
            QCOMPARE(shares->findChild<QLineEdit*>("input:share:71")->text(), QString("33"));
            QCOMPARE(shares->findChild<QLineEdit*>("input:share:72")->text(), QString("67"));
            QCOMPARE(shares->findChild<QLineEdit*>("input:share:73")->text(), QString("0"));

            QuestionCard* unknown = cardOf(page, "SOMETHING_NEW");
            QCOMPARE(shown(unknown->findChild<QLabel*>("questionTitle")), QString("SOMETHING_NEW"));
            QVERIFY(!unknown->findChild<QLabel*>("questionExplanation")->isVisible());
            for (auto* button : unknown->findChildren<QPushButton*>()) QVERIFY(!button->isVisible());

            QuestionCard* sales = cardOf(page, "SALES_REVIEW");
            QVERIFY(sales->findChild<QWidget*>("salesStatement"));
            QCOMPARE(sales->findChild<QPushButton*>("option:NOT_SALES") != nullptr, role == "OWNER");

            QuestionCard* document = cardOf(page, "DOCUMENT_REVIEW");
            QCOMPARE(shown(document->findChild<QLabel*>("questionTitle")), QString("Check document: scan.pdf"));
            QCOMPARE(shown(document->findChild<QLabel*>("questionExplanation")), QString("total does not add up · NEW_CHECK"));
            QVERIFY(!document->findChild<QPushButton*>("option:BOOK"));
            auto* invoice = document->findChild<QComboBox*>("invoice");
            QCOMPARE(invoice->itemText(0), QString("F-9 · 2026-02-01 · ") + euro(12100));
            QVERIFY(!document->findChild<QPushButton*>("option:CREDIT_NOTE")->isEnabled());
            perform(document, {"choose invoice=44"});
            QVERIFY(document->findChild<QPushButton*>("option:CREDIT_NOTE")->isEnabled());
            window.reset();
            stack = nullptr;
        }
    }
};

QTEST_MAIN(TestQuestions)
#include "test_questions.moc"
