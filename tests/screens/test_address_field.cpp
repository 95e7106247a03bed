// The address field against the stand-in's address register: postcode and number forms, exact
// matches against suggestions, the search with its keyboard, the fallback to typing by hand, and
// that only the newest answer is shown.
#include "account/address_field.h"
#include "account/calls.h"
#include "core/settings.h"
#include "screen_session.h"
#include "ui/theme.h"

#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <optional>

using namespace quorvel;
using namespace quorvel::testing;

namespace {
const QString kFree = QStringLiteral("/bzk/locatieserver/search/v3_1/free");
const QString kSuggest = QStringLiteral("/bzk/locatieserver/search/v3_1/suggest");

// Walks the replies parented under the shared address network manager and reports true while any
// of them is still running, so it finds only requests whose replies stay children of that manager.
bool registerBusy() {
    for (auto* reply : account::addressNetwork().findChildren<QNetworkReply*>())
        if (reply->isRunning()) return true;
    return false;
}
}  // namespace

class TestAddressField : public QObject, ScreenSession {
    Q_OBJECT

    AddressField* field = nullptr;
    // Holds each addressChanged emission in order, where nullopt means the field currently offers
    // no address; tests read told.last() for the newest value.
    QList<std::optional<QString>> told;

    // Builds a fresh window and field for every test and empties told first, so emissions from an
    // earlier test never count here.
    void open(const QString& initial = {}) {
        told.clear();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        field = new AddressField({"Adres", "Address", "العنوان"}, initial);
        // The connection is made after construction, so anything the constructor emits for
        // `initial` is not recorded; the field is the context, so the lambda goes with it.
        QObject::connect(field, &AddressField::addressChanged, field,
                         [this](const std::optional<QString>& address) { told << address; });
        layout->addWidget(field);
        window->resize(600, 500);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Clears the input before typing so the new text never joins the old; keyClicks sends one key
    // at a time, so the field sees each step as a separate edit.
    void type(const char* name, const QString& text) {
        auto* input = child<QLineEdit>(name);
        input->clear();
        QTest::keyClicks(input, text);
    }
    // Lets every answer of the register still on its way arrive.
    void settle() {
        // Waits until no register reply is running, then processes events once more so that
        // finished answers whose handling is still queued reach the field before the test
        // compares.
        QTRY_VERIFY(!registerBusy());
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() { theme::apply(*qApp); }
    void init() {
        startSession(false);
        settings().useAddressLookup(service->origin());
    }
    void cleanup() { endSession(); }

    void postcodeAndNumberForms_data() {
        QTest::addColumn<QString>("postcode");
        QTest::addColumn<QString>("number");
        // The comparisons below map a missing choice to an empty string with value_or, so ""
        // stands for nullopt.
        QTest::addColumn<QString>("chosen");  // "" when nothing is chosen
        QTest::addColumn<QStringList>("suggestions");
        QTest::newRow("lower case with a blank, the plain number")
            << "1234 ab" << "12" << "Dorpsstraat 12, 1234AB Voorbeeldam" << QStringList();
        QTest::newRow("an addition after a dash, in capitals")
            << "1234AB" << "12-a1" << "Dorpsstraat 12-A1, 1234AB Voorbeeldam" << QStringList();
        QTest::newRow("a letter after a blank")
            << "1234ab" << "12 b" << "Dorpsstraat 12B, 1234AB Voorbeeldam" << QStringList();
        QTest::newRow("one answer is taken as it is")
            << "9711EF" << "21" << "Havenkade 21, 9711EF Groningen" << QStringList();
        QTest::newRow("two answers, no exact match: suggestions only")
            << "3511 CD" << "5" << ""
            << QStringList{"Molenweg 5A, 3511CD Utrecht", "Molenweg 5B, 3511CD Utrecht"};
    }
    void postcodeAndNumberForms() {
        QFETCH(QString, postcode);
        QFETCH(QString, number);
        QFETCH(QString, chosen);
        QFETCH(QStringList, suggestions);
        open();
        type("postcode", postcode);
        type("houseNumber", number);
        // The first emission can come before every answer is in, so settle follows to let any
        // later answer land before the checks.
        QTRY_VERIFY(!told.isEmpty());
        settle();
        QCOMPARE(field->chosen().value_or(QString()), chosen);
        QCOMPARE(told.last().value_or(QString()), chosen);
        // The two-answer row has no exact match, so chosen stays empty and the list holds both
        // lines, which makes the suggestions list visible and hides the chosen address.
        QCOMPARE(field->suggestions(), suggestions);
        QCOMPARE(child<QListWidget>("suggestions")->isVisible(), !suggestions.isEmpty());
        QCOMPARE(child<QWidget>("chosenAddress")->isVisible(), !chosen.isEmpty());
        // Each row succeeds at the register, so none of them may fall back to typing by hand.
        QVERIFY(!field->manualEntry());
    }

    void typedFormsAsTheRegisterIsAsked_data() {
        QTest::addColumn<QString>("postcode");
        QTest::addColumn<QString>("number");
        // Each part is trimmed and put in capitals, and a letter and an addition are split off the
        // number; for example " 12b-hs " gives number 12, letter B and addition HS.
        QTest::addColumn<QString>("asked");  // "postcode|number|letter|addition", "" when nothing is asked
        QTest::newRow("blank and lower case") << " 1234 ab " << "12" << "1234AB|12||";
        QTest::newRow("addition after a dash") << "1234AB" << "12-a1" << "1234AB|12||A1";
        QTest::newRow("letter after a blank") << "1234AB" << "12 b" << "1234AB|12|B|";
        QTest::newRow("letter and addition") << "1234AB" << " 12b-hs " << "1234AB|12|B|HS";
        QTest::newRow("postcode too short") << "1234A" << "12" << "";
        QTest::newRow("letters first") << "AB1234" << "12" << "";
        QTest::newRow("no number") << "1234AB" << "" << "";
        QTest::newRow("an addition of five characters") << "1234AB" << "12-abcde" << "";
    }
    void typedFormsAsTheRegisterIsAsked() {
        QFETCH(QString, postcode);
        QFETCH(QString, number);
        QFETCH(QString, asked);
        // Only the parser is checked here, with no widget and no request. Forms it rejects, such
        // as a five-character postcode, a missing number or a five-character addition, give no
        // query and so an empty string.
        const auto query = account::parseAddressQuery(postcode, number);
        const QString got =
            query ? QStringList{query->postcode, query->number, query->letter, query->addition}.join('|') : QString();
        QCOMPARE(got, asked);
    }

    void handInputOnlyAfterAFailedLookup_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("answer");
        QTest::newRow("the register fails") << 500 << QJsonValue(QJsonObject());
        QTest::newRow("an answer of another shape") << 200 << QJsonValue(QJsonObject{{"response", "none"}});
    }
    void handInputOnlyAfterAFailedLookup() {
        QFETCH(int, status);
        QFETCH(QJsonValue, answer);
        open();
        QVERIFY(!child<QLineEdit>("manualAddress")->isVisible());
        // A 500 status and a 200 answer without the expected shape are both treated as a failed
        // look-up.
        service->fault(kFree, status, answer);
        type("postcode", "1234AB");
        type("houseNumber", "12");
        QTRY_VERIFY(field->manualEntry());
        QVERIFY(child<QLineEdit>("manualAddress")->isVisible());
        QVERIFY(!field->lookingUp());
        // A failed look-up emits nothing; only what is typed by hand afterwards reports an
        // address.
        QVERIFY(told.isEmpty());
        QTest::keyClicks(child<QLineEdit>("manualAddress"), " Dorp");
        QCOMPARE(told.last(), std::nullopt);  // four characters once trimmed
        QTest::keyClicks(child<QLineEdit>("manualAddress"), "s 1 ");
        // The typed text is now " Dorps 1 ", and trimming it gives "Dorps 1", seven characters,
        // which is enough to be reported.
        QCOMPARE(told.last(), std::optional<QString>("Dorps 1"));
    }

    void successfulLookupOffersNoHandInput() {
        open();
        type("postcode", "1234AB");
        type("houseNumber", "99");  // a valid form with no such address
        QTRY_VERIFY(!told.isEmpty());
        settle();
        // The register answered but matched nothing, which is not a failure, so no address is
        // reported and no manual input is offered.
        QCOMPARE(told.last(), std::nullopt);
        QVERIFY(!field->manualEntry());
        QVERIFY(!child<QLineEdit>("manualAddress")->isVisible());
    }

    void slowOlderAnswerIsDropped() {
        open();
        // The answer for number 14 is held for 1500 ms so that it arrives after the answer for the
        // newer query.
        service->delay(kFree, 1500);
        type("postcode", "1234AB");
        type("houseNumber", "14");
        // The delay is lifted only once the first request is running, so that only that request
        // stays slow.
        QTRY_VERIFY(field->lookingUp());
        service->delay(kFree, 0);
        type("houseNumber", "12 b");
        QTRY_COMPARE(field->chosen(), std::optional<QString>("Dorpsstraat 12B, 1234AB Voorbeeldam"));
        settle();  // the first answer (Dorpsstraat 14) arrives now
        // The late answer for number 14 must not replace the newer choice or be emitted.
        QCOMPARE(field->chosen(), std::optional<QString>("Dorpsstraat 12B, 1234AB Voorbeeldam"));
        QCOMPARE(told.last(), std::optional<QString>("Dorpsstraat 12B, 1234AB Voorbeeldam"));
        QVERIFY(!field->lookingUp());
    }

    void slowOlderSearchIsDropped() {
        open();
        service->delay(kSuggest, 1500);
        QTest::keyClicks(child<QLineEdit>("addressSearch"), "Havenkade");
        // Waits until the slow search for "Havenkade" is running before the faster " 23" search is
        // started.
        QTRY_VERIFY(registerBusy());
        service->delay(kSuggest, 0);
        QTest::keyClicks(child<QLineEdit>("addressSearch"), " 23");
        QTRY_COMPARE(field->suggestions(), QStringList{"Havenkade 23, 9711EF Groningen"});
        settle();
        QCOMPARE(field->suggestions(), QStringList{"Havenkade 23, 9711EF Groningen"});
    }

    // The search field is used while a look-up of the typed postcode is on its way: the look-up
    // still resolves, and the progress bar goes with its answer.
    void searchDuringALookupLeavesItToResolve_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("Escape closes the suggestions") << "escape";
        QTest::newRow("the search is shortened") << "shorten";
        QTest::newRow("the search is cleared") << "clear";
    }
    void searchDuringALookupLeavesItToResolve() {
        QFETCH(QString, action);
        open();
        auto* search = child<QLineEdit>("addressSearch");
        QTest::keyClicks(search, "Molenweg");
        QTRY_COMPARE(field->suggestions().size(), 3);
        service->delay(kFree, 1500);
        type("postcode", "1234AB");
        type("houseNumber", "12");
        QTRY_VERIFY(field->lookingUp());
        QVERIFY(child<QWidget>("lookupProgress")->isVisible());
        if (action == "escape") {
            QTest::keyClick(search, Qt::Key_Escape);
        } else if (action == "shorten") {
            // Six backspaces take "Molenweg" (8 characters) down to "Mo", and two characters ask
            // nothing.
            for (int i = 0; i < 6; ++i) QTest::keyClick(search, Qt::Key_Backspace);
            QCOMPARE(search->text(), QString("Mo"));
        } else {
            search->clear();
        }
        // Each of the three actions empties the suggestions at once, yet the pending look-up must
        // still resolve.
        QVERIFY(field->suggestions().isEmpty());
        QTRY_COMPARE(field->chosen(), std::optional<QString>("Dorpsstraat 12, 1234AB Voorbeeldam"));
        QCOMPARE(told.last(), std::optional<QString>("Dorpsstraat 12, 1234AB Voorbeeldam"));
        QVERIFY(!field->lookingUp());
        QVERIFY(!child<QWidget>("lookupProgress")->isVisible());
        // Puts the look-up route back to answering without delay.
        service->delay(kFree, 0);
    }

    void searchByKeyboard() {
        open();
        auto* search = child<QLineEdit>("addressSearch");
        search->setFocus();
        QTest::keyClicks(search, "Mo");
        QVERIFY(field->suggestions().isEmpty());  // two characters ask nothing
        QTest::keyClicks(search, "lenweg");
        QTRY_COMPARE(field->suggestions().size(), 3);
        QVERIFY(child<QListWidget>("suggestions")->isVisible());

        QTest::keyClick(search, Qt::Key_Escape);
        QVERIFY(field->suggestions().isEmpty());
        QVERIFY(!child<QListWidget>("suggestions")->isVisible());

        QTest::keyClick(search, Qt::Key_Backspace);
        // Backspace leaves "Molenwe", which is long enough to ask again and again brings three
        // lines.
        QTRY_COMPARE(field->suggestions().size(), 3);
        const QStringList lines = field->suggestions();
        // With the first Down on the first line, three Downs reach index 2 and one Up returns to
        // index 1, which Return then chooses.
        QTest::keyClick(search, Qt::Key_Down);
        QTest::keyClick(search, Qt::Key_Down);
        QTest::keyClick(search, Qt::Key_Down);
        QTest::keyClick(search, Qt::Key_Up);
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(field->chosen(), std::optional<QString>(lines.at(1)));
        QCOMPARE(told.last(), std::optional<QString>(lines.at(1)));
        QVERIFY(child<QWidget>("chosenAddress")->isVisible());
        QVERIFY(!child<QWidget>("addressEntry")->isVisible());
    }

    void otherAddressClearsTheChoice_data() {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("an initial address") << "Lindelaan 8, 3511AB Utrecht" << true;
        // Blanks alone count as no address, so the entry form shows instead of a chosen address.
        QTest::newRow("only blanks") << "   " << false;
        QTest::newRow("none") << "" << false;
    }
    void otherAddressClearsTheChoice() {
        QFETCH(QString, initial);
        QFETCH(bool, chosen);
        open(initial);
        QCOMPARE(field->chosen().has_value(), chosen);
        QCOMPARE(child<QWidget>("chosenAddress")->isVisible(), chosen);
        QCOMPARE(child<QWidget>("addressEntry")->isVisible(), !chosen);
        if (!chosen) return;
        QTest::mouseClick(child<QPushButton>("otherAddress"), Qt::LeftButton);
        QCOMPARE(field->chosen(), std::nullopt);
        // The initial address was set before the connection existed, so the click's single nullopt
        // is the only emission recorded.
        QCOMPARE(told, QList<std::optional<QString>>{std::nullopt});
        QVERIFY(child<QWidget>("addressEntry")->isVisible());
    }
};

QTEST_MAIN(TestAddressField)
#include "test_address_field.moc"
