// The questions' rules that need no service: a month's name from a "YYYY-MM" text (also from texts
// that are short or name no month), the card's text for a refused answer by the service's code, and
// which records the questions page lists.
#include "core/api.h"
#include "core/settings.h"
#include "questions/question_rules.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <stdexcept>

using namespace quorvel;

class TestQuestionRules : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and before every data row, so each row starts in English
    // even though monthNames switches to Dutch partway through.
    void init() { appLanguage().set(AppLanguage::en); }

    // The month is the number after the year's dash; one digit is enough, and anything after the
    // month is ignored. When that part is missing, is not a number, or lies outside 1–12, the
    // result falls back to January. The year is copied as text, so an empty input gives a month
    // name followed by a blank.
    void monthNames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("dutch");
        QTest::newRow("march") << "2026-03" << "March 2026" << "maart 2026";
        QTest::newRow("december") << "2025-12" << "December 2025" << "december 2025";
        QTest::newRow("a day after the month") << "2026-07-15" << "July 2026" << "juli 2026";
        QTest::newRow("no number: January") << "2026-xx" << "January 2026" << "januari 2026";
        QTest::newRow("month 13: January") << "2026-13" << "January 2026" << "januari 2026";
        QTest::newRow("month 0: January") << "2026-00" << "January 2026" << "januari 2026";
        QTest::newRow("a negative number: January") << "2026--1" << "January 2026" << "januari 2026";
        QTest::newRow("too short for a month") << "2026-" << "January 2026" << "januari 2026";
        QTest::newRow("one digit only") << "2026-9" << "September 2026" << "september 2026";
        QTest::newRow("empty") << "" << "January " << "januari ";
    }
    void monthNames() {
        QFETCH(QString, text);
        QFETCH(QString, english);
        QFETCH(QString, dutch);
        QCOMPARE(questions::month(text), english);
        // Both languages are checked on the same row; init resets the language to English for the
        // next row.
        appLanguage().set(AppLanguage::nl);
        QCOMPARE(questions::month(text), dutch);
    }

    // The code is read where each failure keeps it: an ApiError's server code (its text form is the
    // general "Action failed (422)" and never holds it), any other failure's message.
    void refusalTexts_data() {
        QTest::addColumn<int>("shape");  // 0: ApiError, 1: plain failure
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");  // "" for none of the card's own
        QTest::newRow("shares") << 0 << "SHARES_NOT_100" << "Action failed (422)" << "The shares must add up to 100%.";
        QTest::newRow("bsn") << 0 << "INVALID_BSN" << "Action failed (422)" << "This BSN is not valid.";
        QTest::newRow("address") << 0 << "INVALID_ADDRESS" << "Action failed (422)" << "Enter the full address.";
        QTest::newRow("adult") << 0 << "CONFIRM_ADULT" << "Action failed (422)" << "Confirm everyone is 21 or older.";
        QTest::newRow("partner") << 0 << "CHOOSE_PARTNER" << "Action failed (422)" << "Choose the partner.";
        // A code that has no text of its own on the card yields nothing, shown here as an empty
        // expectation.
        QTest::newRow("another code") << 0 << "UNKNOWN_OPTION" << "Action failed (422)" << "";
        // The code appears only in the message of an ApiError, and the result is none. This shows
        // an ApiError's message is never searched for a code.
        QTest::newRow("a code only in the text of an ApiError")
            << 0 << "" << "INVALID_BSN" << "";
        // A failure that is not an ApiError has no code field, so its message text is looked up as
        // the code.
        QTest::newRow("plain failure with the code") << 1 << "" << "INVALID_ADDRESS" << "Enter the full address.";
        QTest::newRow("plain failure without") << 1 << "" << "413" << "";
    }
    void refusalTexts() {
        QFETCH(int, shape);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        std::optional<l10n::Text> text;
        // The ApiError is built from a status, the server code, the message and the request path;
        // only the code decides the card's text.
        if (shape == 0) text = questions::errorText(ApiError(422, code, message, QStringLiteral("/organizations/1/questions/answer")));
        else text = questions::errorText(std::runtime_error(message.toStdString()));
        // errorText returns an optional l10n::Text. Calling it gives the string in the current
        // language, and a missing text is compared as an empty string.
        QCOMPARE(text ? (*text)() : QString(), expected);
    }

    void optionAndCheckLabels() {
        QCOMPARE(questions::optionLabel("SUPPLIER_OVERPAYMENT_REFUND"), QString("Refund from a supplier"));
        // A key with no label of its own falls back to the key itself, so a new option from the
        // service still shows as something.
        QCOMPARE(questions::optionLabel("SOMETHING_NEW"), QString("SOMETHING_NEW"));
        QCOMPARE(questions::checkLabel("RECEIPT_OVER_100"), QString("till receipt above € 100: no VAT deduction"));
        QCOMPARE(questions::checkLabel("NEW_CHECK"), QString("NEW_CHECK"));
        // Of the three kinds checked, only NO_INVOICE counts as applicable; BOOK and UPLOAD do
        // not.
        QVERIFY(!questions::applicable("BOOK"));
        QVERIFY(!questions::applicable("UPLOAD"));
        QVERIFY(questions::applicable("NO_INVOICE"));
    }

    // The document's id is one segment of the viewer's path, whatever it holds.
    void documentItemKeepsTheIdOneSegment_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");
        // The id is percent-encoded as a single path segment: '/' becomes %2F, '?' becomes %3F,
        // '=' becomes %3D and '#' becomes %23. The dots are kept, so "../../members" cannot climb
        // out of /documents.
        QTest::newRow("digits") << "12" << "/documents/12";
        QTest::newRow("a slash") << "5/original" << "/documents/5%2Foriginal";
        QTest::newRow("a way up") << "../../members" << "/documents/..%2F..%2Fmembers";
        QTest::newRow("a query") << "7?x=1#y" << "/documents/7%3Fx%3D1%23y";
    }
    void documentItemKeepsTheIdOneSegment() {
        QFETCH(QString, id);
        QFETCH(QString, path);
        // The title comes from reading.supplier when the reading has one.
        const QJsonObject item = questions::documentItem(
            QJsonObject{{"documentId", id}, {"mime", "application/pdf"}, {"fileName", "f.pdf"}, {"reading", QJsonObject{{"supplier", "Korenaar"}}}});
        QCOMPARE(item.value("path").toString(), path);
        QCOMPARE(item.value("title").toString(), QString("Korenaar"));
        // With a numeric id and no reading, the title falls back to the file name.
        QCOMPARE(questions::documentItem(QJsonObject{{"documentId", 3}, {"fileName", "f.pdf"}}).value("title").toString(), QString("f.pdf"));
    }

    void requestsAreLeftOffThePage() {
        // The list mixes a BOOKS question, a REQUEST question, a question with no group, and a
        // value that is not an object.
        const QJsonArray list{QJsonObject{{"key", "q1"}, {"group", "BOOKS"}}, QJsonObject{{"key", "q2"}, {"group", "REQUEST"}},
                              QJsonObject{{"key", "q3"}}, QJsonValue(7)};
        // REQUEST questions and non-object values are dropped. A missing group is kept, and the
        // original order is preserved.
        const QList<QJsonObject> shown = questions::shownQuestions(list);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].value("key").toString(), QString("q1"));
        QCOMPARE(shown[1].value("key").toString(), QString("q3"));
    }
};

QTEST_GUILESS_MAIN(TestQuestionRules)
#include "test_question_rules.moc"
