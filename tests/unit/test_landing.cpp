// Where a signed-in account lands, decided in one place for start-up, sign-in and an accepted
// invitation, against the stand-in service (its answers bent by the fault hook where a case needs it).
#include "screen_session.h"

#include "onboarding/calls.h"
#include "ui/navigation.h"

using namespace quorvel;
using namespace quorvel::testing;

// ScreenSession supplies the api and service members used below, along with startSession and
// endSession.
class TestLanding : public QObject, ScreenSession {
    Q_OBJECT

    void signInAs(const QString& email) { api->token = QString::fromUtf8(service->signIn(email)); }

private slots:
    // A fresh session for every test keeps a fault armed in one test and an account signed in
    // there from reaching the next.
    void init() { startSession(false); }
    void cleanup() { endSession(); }

    void onboardingIsDoneOnlyWhenTheProfileSaysTrue_data() {
        QTest::addColumn<QJsonValue>("completed");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("done");
        QTest::newRow("true") << QJsonValue(true) << 200 << true;
        QTest::newRow("false") << QJsonValue(false) << 200 << false;
        // The missing row leaves completed out of the profile altogether, through the isUndefined
        // check in the test.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 200 << false;
        // Only a JSON true counts as done: the text "true" and the number 1 do not.
        QTest::newRow("text") << QJsonValue("true") << 200 << false;
        QTest::newRow("number") << QJsonValue(1) << 200 << false;
        // With status 500 the expected answer is done, the opposite of what a missing or
        // non-boolean value gives.
        QTest::newRow("failed read") << QJsonValue(true) << 500 << true;
    }
    void onboardingIsDoneOnlyWhenTheProfileSaysTrue() {
        QFETCH(QJsonValue, completed);
        QFETCH(int, status);
        QFETCH(bool, done);
        signInAs("demo@quorvel.test");
        QJsonObject profile{{"userKind", "OWNER"}};
        if (!completed.isUndefined()) profile.insert("completed", completed);
        // The fault hook bends the service's answer to GET /auth/profile to this status and a body
        // holding the profile under "profile", before onboardingDone reads it.
        service->fault("/auth/profile", status, QJsonObject{{"profile", profile}}, 1, "GET");
        QCOMPARE(await(onboardingDone(*api)), done);
    }

    void landsWhereTheAccountBelongs_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("kind");
        // One business lands Home with that organization, two businesses or a bookkeeper land
        // Office, and none lands NoBusiness; the check below expects an organization only for
        // Home.
        QTest::newRow("one business") << "demo@quorvel.test" << int(Landing::Home);
        QTest::newRow("two businesses") << "twee@quorvel.test" << int(Landing::Office);
        QTest::newRow("bookkeeper") << "office@quorvel.test" << int(Landing::Office);
        QTest::newRow("no business") << "leeg@quorvel.test" << int(Landing::NoBusiness);
    }
    void landsWhereTheAccountBelongs() {
        QFETCH(QString, email);
        QFETCH(int, kind);
        signInAs(email);
        const Landing landing = await(land(*api, false));
        QCOMPARE(int(landing.kind), kind);
        QCOMPARE(landing.organization.has_value(), kind == Landing::Home);
    }

    void aPreferredBusinessOfSeveralOpensWithTheWayBack() {
        signInAs("twee@quorvel.test");
        // The business list is read straight from the service with the signed-in token to pick the
        // second id; ids arrive as integers and are compared as text because land takes the
        // preferred id as a string.
        const QJsonArray list = service->call("GET", "/organizations", {}, api->token->toUtf8()).json.toArray();
        QVERIFY(list.size() >= 2);
        const QString second = QString::number(list[1].toObject().value("id").toInteger());
        const Landing landing = await(land(*api, false, second));
        QCOMPARE(int(landing.kind), int(Landing::Home));
        QCOMPARE(QString::number(landing.organization->value("id").toInteger()), second);
        // Picking one business of several marks the landing viaOffice.
        QVERIFY(landing.viaOffice);
    }

    // An answer that is not a list is a failure, never an empty list.
    void aBusinessListOfTheWrongShapeFails_data() {
        QTest::addColumn<QJsonValue>("answer");
        // An object holding a list, a text, and a list whose entries are not objects must each
        // throw out of land instead of landing as NoBusiness.
        QTest::newRow("object") << QJsonValue(QJsonObject{{"items", QJsonArray()}});
        QTest::newRow("text") << QJsonValue("none");
        QTest::newRow("list of texts") << QJsonValue(QJsonArray{"a"});
    }
    void aBusinessListOfTheWrongShapeFails() {
        QFETCH(QJsonValue, answer);
        signInAs("demo@quorvel.test");
        service->fault("/organizations", 200, answer, 1, "GET");
        QVERIFY_THROWS_EXCEPTION(std::exception, await(land(*api, false)));
    }
};

QTEST_MAIN(TestLanding)
#include "test_landing.moc"
