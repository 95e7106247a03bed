// The bookkeeper's office in the real window: the root restores a stored session of the demo data's
// bookkeeper (or of an owner of two businesses), shows the office, and a click on a card opens that
// business's home, from whose account menu the way leads back. The filters, the VAT line's colours
// and the cards' edge cases are checked on a small overview the service is told to answer with; the
// office's sign-out ends the session on the service.
#include "core/api.h"
#include "core/formats.h"
#include "core/l10n.h"
#include "core/settings.h"
#include "office/office_page.h"
#include "service_process.h"
#include "start/quorvel.h"
#include "test_helpers.h"
#include "ui/page_stack.h"
#include "ui/theme.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

QJsonObject vat(const QString& status, int daysFromToday) {
    const QDate today = QDate::fromString(amsterdamToday(), Qt::ISODate);
    return {{"status", status}, {"period", "Q3 2026"}, {"deadline", today.addDays(daysFromToday).toString(Qt::ISODate)},
            {"daysLeft", daysFromToday}};
}

QJsonObject client(int id, const QString& name, const QString& access, const QJsonValue& activation,
                   const QJsonValue& vatLine, const QJsonArray& tasks = {}) {
    QJsonObject c{{"id", id}, {"name", name}, {"role", "MANAGER"}, {"access", access}};
    if (!activation.isUndefined()) c.insert("activation", activation);
    if (!vatLine.isUndefined()) c.insert("vat", vatLine);
    if (!tasks.isEmpty()) c.insert("tasks", tasks);
    return c;
}

// One client per edge of the filters.
QJsonObject smallOverview() {
    const QJsonArray oneTask{QJsonObject{{"type", "BANK_TO_CHECK"}, {"count", 4}, {"severity", "high"}}};
    const QJsonArray clients{
        client(9001, "Overdue", "OK", "ACTIVE", vat("OVERDUE", -3)),
        client(9002, "Due in 7", "OK", "ACTIVE", vat("DUE", 7), oneTask),
        client(9003, "Due in 8", "OK", "ACTIVE", vat("DUE", 8)),
        client(9004, "Due in 14", "OK", "ACTIVE", vat("DUE", 14)),
        client(9005, "Due in 15", "OK", "ACTIVE", vat("DUE", 15)),
        client(9006, "Filed", "OK", "ACTIVE", vat("FILED", -20)),
        client(9007, "Two-step", "TWO_STEP_REQUIRED", "ACTIVE", vat("OVERDUE", -1)),
        client(9008, "Pending", "OK", "PENDING_VERIFICATION", QJsonValue::Undefined),
        client(9009, "No activation", "OK", QJsonValue::Undefined, QJsonValue::Undefined),
        client(9010, "Data entry", "NO_FIGURES", "ACTIVE", vat("DUE", 3)),
    };
    return {{"asOf", amsterdamToday()},
            {"totals", QJsonObject{{"clients", 10}, {"vatOverdue", 2}, {"vatDueSoon", 4}, {"openTasks", 4}, {"noAccess", 4}}},
            {"clients", clients}};
}

QStringList all() {
    return {"Overdue", "Due in 7", "Due in 8", "Due in 14", "Due in 15", "Filed", "Two-step", "Pending", "No activation",
            "Data entry"};
}

}  // namespace

class TestOffice : public QObject {
    Q_OBJECT
    std::unique_ptr<ServiceProcess> demo;  // the demo data
    std::unique_ptr<ServiceProcess> test;  // the test data
    MemorySecureStore* store = nullptr;

    std::unique_ptr<Quorvel> rootSignedInAs(ServiceProcess& service, const QString& email) {
        settings().useService(service.origin());
        store = &freshSecureStore();
        const QByteArray token = service.signIn(email);
        [&] { QVERIFY(!token.isEmpty()); }();
        const QJsonObject value{{"cookie", QJsonValue::Null}, {"token", QString::fromUtf8(token)}};
        store->entries["session:" + settings().baseAddress] =
            QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
        auto root = std::make_unique<Quorvel>();
        root->resize(1000, 800);
        root->show();
        return root;
    }

    static OfficePage* officeOf(Quorvel& root) {
        OfficePage* page = nullptr;
        if (!QTest::qWaitFor([&] { return root.screenName() == "office" && (page = root.findChild<OfficePage*>()); }))
            return nullptr;
        return page;
    }

    static QWidget* cardOf(OfficePage* page, const QString& name) {
        for (auto* label : page->findChildren<QLabel*>("clientName"))
            if (label->property("name").toString() == name) return label->parentWidget();
        return nullptr;
    }

    static QStringList texts(QWidget* card, const char* name) {
        QStringList out;
        for (auto* label : card->findChildren<QLabel*>(name))
            if (label->isVisibleTo(card)) out << label->text();
        return out;
    }

private slots:
    void initTestCase() {
        demo = std::make_unique<ServiceProcess>(QStringList{"--seed", "demo"});
        test = std::make_unique<ServiceProcess>();
        theme::apply(*qApp);
    }
    void init() { appLanguage().set(AppLanguage::en); }
    void cleanupTestCase() {
        demo.reset();
        test.reset();
    }

    // The demo bookkeeper sees the three clients with their open work, opens one, and comes back
    // through the home's account menu.
    void bookkeeperOpensAClientAndComesBack() {
        auto root = rootSignedInAs(*demo, "office@quorvel.test");
        OfficePage* office = officeOf(*root);
        QVERIFY(office);
        QTRY_COMPARE(office->shownClients(),
                     QStringList({"Kapsalon Noor", "Schildersbedrijf Mulder", "Van Dijk & Bakker"}));
        QVERIFY(office->findChild<QLabel*>("officeHeader")->text().startsWith("3 clients · as of "));
        // The bookkeeper has no two-step sign-in: no figures, the request instead; the open questions as tasks.
        QWidget* noor = cardOf(office, "Kapsalon Noor");
        QCOMPARE(texts(noor, "figures"), QStringList{"Turn on two-step sign-in to see figures."});
        const QStringList tasks = texts(noor, "task") + texts(noor, "taskHigh");
        QVERIFY2(!tasks.filter(QRegularExpression("^Open questions · [1-9]")).isEmpty(), qPrintable(tasks.join(" | ")));
        QCOMPARE(texts(cardOf(office, "Schildersbedrijf Mulder"), "pending"), QStringList{"Verification still pending"});

        QTest::mouseClick(cardOf(office, "Kapsalon Noor"), Qt::LeftButton);
        QTRY_COMPARE(root->screenName(), QString("home"));
        QCOMPARE(root->state().organization->value("name").toString(), QString("Kapsalon Noor"));
        QVERIFY(root->state().office);

        // The account menu leads back to the office.
        QTest::mouseClick(root->findChild<QPushButton*>("accountMenu"), Qt::LeftButton);
        QPushButton* back = nullptr;
        QTRY_VERIFY((back = root->window()->findChild<QPushButton*>("menu:office")) && back->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_COMPARE(root->screenName(), QString("office"));
        QVERIFY(officeOf(*root));
    }

    // An owner of two businesses lands in the office and opens either.
    void ownerOfTwoOpensEither_data() {
        QTest::addColumn<QString>("business");
        QTest::newRow("the first") << "Fietsenmaker Jansen";
        QTest::newRow("the second") << "Jansen Verhuur";
    }
    void ownerOfTwoOpensEither() {
        QFETCH(QString, business);
        auto root = rootSignedInAs(*demo, "twee@quorvel.test");
        OfficePage* office = officeOf(*root);
        QVERIFY(office);
        QTRY_COMPARE(office->shownClients(), QStringList({"Fietsenmaker Jansen", "Jansen Verhuur"}));
        // The owner sees the figures: a VAT line, no request for two-step sign-in.
        QCOMPARE(texts(cardOf(office, business), "figures").size(), 1);
        QVERIFY(texts(cardOf(office, business), "figures").first().startsWith("VAT Q"));
        QTest::mouseClick(cardOf(office, business)->findChild<QPushButton*>("openClient"), Qt::LeftButton);
        QTRY_COMPARE(root->screenName(), QString("home"));
        QCOMPARE(root->state().organization->value("name").toString(), business);
    }

    // The statistics boxes as filters: each click, in order, and the clients shown after it.
    void filters_data() {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("none: all") << QStringList{} << all();
        QTest::newRow("VAT overdue: overdue or due within 14 days")
            << QStringList{"vatOverdue"}
            << QStringList{"Overdue", "Due in 7", "Due in 8", "Due in 14", "Two-step", "Data entry"};
        QTest::newRow("VAT within 14 days: the same selection")
            << QStringList{"vatDueSoon"}
            << QStringList{"Overdue", "Due in 7", "Due in 8", "Due in 14", "Two-step", "Data entry"};
        QTest::newRow("VAT overdue twice: all again") << QStringList{"vatOverdue", "vatOverdue"} << all();
        QTest::newRow("VAT overdue then within 14 days: all again") << QStringList{"vatOverdue", "vatDueSoon"} << all();
        QTest::newRow("open tasks") << QStringList{"openTasks"} << QStringList{"Due in 7"};
        QTest::newRow("setup: not active, or no access")
            << QStringList{"noAccess"} << QStringList{"Two-step", "Pending", "No activation", "Data entry"};
        QTest::newRow("tasks then setup") << QStringList{"openTasks", "noAccess"}
                                          << QStringList{"Two-step", "Pending", "No activation", "Data entry"};
    }
    void filters() {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, shown);
        test->fault("/office/clients", 200, smallOverview());
        auto root = rootSignedInAs(*test, "twee@quorvel.test");
        OfficePage* office = officeOf(*root);
        QVERIFY(office);
        QTRY_COMPARE(office->shownClients(), all());
        for (const QString& box : clicks)
            QTest::mouseClick(office->findChild<QPushButton*>("box:" + box), Qt::LeftButton);
        QCOMPARE(office->shownClients(), shown);
        for (auto* box : office->findChildren<QPushButton*>(QRegularExpression("^box:")))
            QCOMPARE(box->isChecked(), office->filter() != office::Filter::All &&
                                           ((box->objectName().startsWith("box:vat") && office->filter() == office::Filter::Vat) ||
                                            (box->objectName() == "box:openTasks" && office->filter() == office::Filter::Tasks) ||
                                            (box->objectName() == "box:noAccess" && office->filter() == office::Filter::Setup)));
        QCOMPARE(office->findChild<QLabel*>("nothingToDo")->isVisible(), shown.isEmpty());
    }

    // What a card shows: the VAT line by status with its colour (7 days left warns, 8 do not),
    // the request for two-step sign-in in place of figures, the role's refusal, the tasks.
    void cards_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<QString>("role");
        QTest::newRow("overdue") << "Overdue" << "VAT Q3 2026 overdue (%1)" << "error";
        QTest::newRow("7 days") << "Due in 7" << "VAT Q3 2026: 7 days left" << "warning";
        QTest::newRow("8 days") << "Due in 8" << "VAT Q3 2026: 8 days left" << "";
        QTest::newRow("filed") << "Filed" << "VAT Q3 2026 filed" << "success";
        QTest::newRow("two-step") << "Two-step" << "Turn on two-step sign-in to see figures." << "warning";
        QTest::newRow("no figures for the role") << "Data entry" << "Your role does not show this client’s figures."
                                                 << "muted";
        QTest::newRow("no VAT yet") << "Pending" << "" << "";
    }
    void cards() {
        QFETCH(QString, name);
        QFETCH(QString, figures);
        QFETCH(QString, role);
        test->fault("/office/clients", 200, smallOverview());
        auto root = rootSignedInAs(*test, "twee@quorvel.test");
        OfficePage* office = officeOf(*root);
        QVERIFY(office);
        QTRY_COMPARE(office->shownClients(), all());
        QWidget* card = cardOf(office, name);
        const QString expected =
            figures.contains("%1") ? figures.arg(QDate::fromString(amsterdamToday(), Qt::ISODate).addDays(-3).toString(Qt::ISODate))
                                   : figures;
        const QStringList shown = texts(card, "figures");
        QCOMPARE(shown.join(""), expected);
        if (!expected.isEmpty()) QCOMPARE(card->findChild<QLabel*>("figures")->property("role").toString(), role);
        if (name == "Due in 7") QCOMPARE(texts(card, "taskHigh"), QStringList{"Bank lines to check · 4"});
    }

    // A client whose business the account does not have opens nothing.
    void aClientNotInTheListOpensNothing() {
        test->fault("/office/clients", 200, smallOverview());
        auto root = rootSignedInAs(*test, "twee@quorvel.test");
        OfficePage* office = officeOf(*root);
        QVERIFY(office);
        QTRY_COMPARE(office->shownClients(), all());
        QTest::mouseClick(cardOf(office, "Overdue"), Qt::LeftButton);
        QTest::qWait(300);
        QCOMPARE(root->screenName(), QString("office"));
        QVERIFY(office->errorShown().isEmpty());
    }

    void aFailedLoadSaysSo() {
        test->fault("/office/clients", 500);
        auto root = rootSignedInAs(*test, "twee@quorvel.test");
        OfficePage* office = officeOf(*root);
        QVERIFY(office);
        QTRY_COMPARE(office->errorShown(), QString("Could not load the overview"));
        QVERIFY(office->shownClients().isEmpty());
    }

    // "My account" opens the account page over the office, with no business section.
    void myAccountOpensTheAccountPage() {
        auto root = rootSignedInAs(*test, "twee@quorvel.test");
        OfficePage* office = officeOf(*root);
        QVERIFY(office);
        QTest::mouseClick(office->findChild<QPushButton*>("myAccount"), Qt::LeftButton);
        QTRY_COMPARE(root->pages().depth(), 1);
        QLabel* email = nullptr;
        QTRY_VERIFY((email = root->pages().top()->findChild<QLabel*>("email")) && email->text() == "twee@quorvel.test");
    }

    // Sign-out returns to the sign-in screen without asking, and the old token no longer works.
    void signOutEndsTheSessionOnTheService() {
        auto root = rootSignedInAs(*test, "twee@quorvel.test");
        OfficePage* office = officeOf(*root);
        QVERIFY(office);
        QTRY_VERIFY(root->api().token.has_value());
        const QByteArray token = root->api().token->toUtf8();
        QCOMPARE(test->call("GET", "/organizations", {}, token).status, 200);
        QTest::mouseClick(office->findChild<QPushButton*>("signOut"), Qt::LeftButton);
        QTRY_COMPARE(root->screenName(), QString("sign-in"));
        QCOMPARE(test->call("GET", "/organizations", {}, token).status, 401);
    }

    // Signing out still works when the service refuses the logout.
    void signOutWhenTheServiceFails() {
        auto root = rootSignedInAs(*test, "twee@quorvel.test");
        OfficePage* office = officeOf(*root);
        QVERIFY(office);
        test->fault("/auth/logout", 500);
        QTest::mouseClick(office->findChild<QPushButton*>("signOut"), Qt::LeftButton);
        QTRY_COMPARE(root->screenName(), QString("sign-in"));
        QVERIFY(!root->api().token);
    }
};

QTEST_MAIN(TestOffice)
#include "test_office.moc"
