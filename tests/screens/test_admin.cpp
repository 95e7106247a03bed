// The control panel as an operator uses it against the stand-in service: locked without two-step
// sign-in (and the list never asked for); with it, a customer account created through the form,
// the business's KVK details recorded, a proof approved and one asked again, the business activated,
// and deleted only once the exact name is typed.
#include "admin/admin_panel.h"
#include "admin/sections.h"
#include "core/api.h"
#include "core/settings.h"
#include "documents/document_viewer.h"
#include "core/platform.h"
#include "platform/desktop_platform.h"
#include "printed_documents.h"
#include "screen_session.h"
#include "test_sign_in_support.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

const QByteArray kPdf = "%PDF-1.7\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n";

}  // namespace

class TestAdmin : public QObject, public ScreenSession {
    Q_OBJECT

    AdminPanel* panel = nullptr;

    void signInAs(const QString& email) {
        const QByteArray token = service->signIn(email);
        QVERIFY(!token.isEmpty());
        api->token = QString::fromUtf8(token);
    }

    void openPanel() {
        panel = static_cast<AdminPanel*>(admin::controlPanel(*api));
        stack = showOnStack(window, new QWidget, 800, 900);
        stack->push(panel);
    }

    // Fills the open form: texts by key, choices by key; then presses `button`.
    void fillForm(const QMap<QString, QString>& values, const QString& button) {
        AwaitedDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()));
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (auto* edit = dialog->findChild<QLineEdit*>("field:" + it.key())) {
                edit->clear();
                QTest::keyClicks(edit, it.value());
            } else if (auto* choice = dialog->findChild<QComboBox*>("field:" + it.key())) {
                choice->setCurrentText(it.value());
            } else {
                QFAIL(qPrintable("no field " + it.key()));
            }
        }
        QAbstractButton* press = dialogButton(dialog, button);
        QVERIFY(press);
        QTest::mouseClick(press, Qt::LeftButton);
        QTRY_VERIFY(!openDialog());
    }

    // Clicks a button once the action before it has finished (buttons are off while one runs).
    void clickWhenEnabled(QAbstractButton* button) {
        QVERIFY(button);
        QTRY_VERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QPushButton* visibleButton(const QString& name) {
        for (auto* button : window->findChildren<QPushButton*>(name))
            if (button->isVisible()) return button;
        return nullptr;
    }

    QJsonObject businessNamed(const QString& name) {
        const QByteArray op = api->token->toUtf8();
        for (const QJsonValue& b : service->call("GET", "/admin/organizations", {}, op).json.toArray())
            if (b.toObject().value("name").toString() == name) return b.toObject();
        return {};
    }

private slots:
    void initTestCase() { theme::apply(*qApp); }
    void init() { startSession(true); }
    void cleanup() { endSession(); }

    // Without two-step sign-in the panel shows the locked card and asks for no list: a list call
    // that would fail shows nothing.
    void lockedWithoutTwoStep() {
        signInAs("admin@quorvel.test");
        service->fault("/admin/organizations", 500, QJsonObject{{"message", "SHOULD_NOT_BE_CALLED"}});
        openPanel();
        QTRY_VERIFY(child<QWidget>("lockedCard")->isVisible());
        QVERIFY(!child<QPushButton>("newAccount")->isVisible());
        QTest::qWait(200);
        QVERIFY(panel->errorShown().isEmpty());
        // The fault is still waiting: the list was never asked for.
        const QByteArray op = api->token->toUtf8();
        QCOMPARE(service->call("GET", "/admin/organizations", {}, op).status, 500);
    }

    void operatorFlows() {
        signInAs("admin@quorvel.test");
        QVERIFY(!enableTwoStep(*service, "admin@quorvel.test", *clock).isEmpty());
        openPanel();
        QTRY_VERIFY(child<QPushButton>("newAccount")->isVisible());
        QVERIFY(!child<QWidget>("lockedCard")->isVisible());

        // A customer account through the form: the welcome mail goes out, the card appears.
        QTest::mouseClick(child<QPushButton>("newAccount"), Qt::LeftButton);
        fillForm({{"email", " klant@example.test "}, {"businessName", "Bakkerij Klein"}, {"legalForm", "EENMANSZAAK"}}, "Create");
        QTRY_VERIFY(!businessNamed("Bakkerij Klein").isEmpty());
        const QJsonObject mail = service->outbox().last().toObject();
        QVERIFY(QJsonDocument(mail).toJson().contains("klant@example.test"));
        const QString id = businessNamed("Bakkerij Klein").value("id").toVariant().toString();
        QCOMPARE(businessNamed("Bakkerij Klein").value("legal_form").toString(), QString("EENMANSZAAK"));
        QPushButton* card = nullptr;
        QTRY_VERIFY((card = visibleButton("business:" + id)));

        // The customer sets a password through the link and uploads the KVK extract and VAT letter.
        QString token;
        for (const QJsonValue& link : mail.value("links").toArray())
            if (link.toString().startsWith("quorvel://reset-password")) token = link.toString().section("token=", 1);
        QCOMPARE(service->call("POST", "/auth/password-reset/confirm", {{"token", token}, {"password", ServiceProcess::password}}).status,
                 200);
        Api owner(settings().baseAddress);
        owner.token = QString::fromUtf8(service->signIn("klant@example.test"));
        testing::await(owner.uploadHandoverEvidence(id, pagedPdf(2), "kvk.pdf", "KVK_EXTRACT", QString()));
        testing::await(owner.uploadHandoverEvidence(id, kPdf + " ", "brief.pdf", "TAX_LETTER", QString()));
        owner.close();

        QTest::mouseClick(card, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<AdminOrganization*>(stack->top()));
        // The list was read before the uploads: no proof to view yet.
        QVERIFY(!visibleButton("view:kvkExtract"));
        // Without a recorded check there is no activation.
        QVERIFY(!child<QPushButton>("activate")->isEnabled());

        clickWhenEnabled(child<QPushButton>("record"));
        fillForm({{"kvkNumber", "1234"}, {"name", "Bakkerij Klein"}, {"legalForm", "EENMANSZAAK"}, {"note", "kvk.nl"}}, "Save");
        QTRY_COMPARE(child<QLabel>("kvkIssues")->text(), QString("KVK_NUMBER_INVALID"));
        clickWhenEnabled(child<QPushButton>("record"));
        fillForm({{"kvkNumber", "12345678"}, {"name", "Bakkerij Klein"}, {"legalForm", "EENMANSZAAK"}, {"note", "kvk.nl"}}, "Save");
        QTRY_COMPARE(child<QLabel>("kvk")->text(), QString("✓ KVK 12345678"));
        QVERIFY(!child<QLabel>("kvkIssues")->isVisible());

        QTRY_VERIFY(visibleButton("approve:kvkExtract"));
        platform().pdf_ = desktopPdfRasterizer();
        // "View" opens the uploaded proof in the document viewer over the page: the extract's two
        // pages, fetched from the operators' route; its back button returns.
        clickWhenEnabled(visibleButton("view:kvkExtract"));
        DocumentViewer* viewer = nullptr;
        QTRY_VERIFY((viewer = qobject_cast<DocumentViewer*>(stack->top())));
        QTRY_VERIFY2(viewer->loaded(), qPrintable(viewer->errorShown()));
        QCOMPARE(viewer->pageCount(), 2);
        QVERIFY(viewer->errorShown().isEmpty());
        QTest::mouseClick(viewer->findChild<QAbstractButton*>("back"), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<AdminOrganization*>(stack->top()));
        clickWhenEnabled(visibleButton("approve:kvkExtract"));
        QTRY_COMPARE(businessNamed("Bakkerij Klein").value("kvk_extract").toString(), QString("VERIFIED"));
        QTRY_VERIFY(!visibleButton("approve:kvkExtract"));
        clickWhenEnabled(visibleButton("askAgain:vatLetter"));
        fillForm({{"note", "Onleesbaar"}}, "Save");
        QTRY_COMPARE(businessNamed("Bakkerij Klein").value("vat_letter").toString(), QString("NEEDS_REPLACEMENT"));

        QTRY_VERIFY(child<QPushButton>("activate")->isEnabled());
        clickWhenEnabled(child<QPushButton>("activate"));
        fillForm({{"vatSystem", "KAS"}, {"vatPeriod", "MONTH"}, {"vatPeriodSource", "TAX_OFFICE_CONFIRMATION"},
                  {"identityNote", "Paspoort gezien"}},
                 "Save");
        QTRY_COMPARE(businessNamed("Bakkerij Klein").value("activation_status").toString(), QString("ACTIVE"));
        // Active: neither recording nor activating is offered any more.
        QTRY_VERIFY(!child<QPushButton>("activate")->isVisible());
        QVERIFY(!child<QPushButton>("record")->isVisible());

        // Deletion: a wrong name deletes nothing; the exact name deletes and closes the page.
        clickWhenEnabled(child<QPushButton>("deleteBusiness"));
        fillForm({{"confirmName", "Bakkerij klein"}}, "Save");
        QTRY_VERIFY(!stack->top()->errorShown().isEmpty());
        QVERIFY(!businessNamed("Bakkerij Klein").isEmpty());
        QVERIFY(qobject_cast<AdminOrganization*>(stack->top()));
        clickWhenEnabled(child<QPushButton>("deleteBusiness"));
        fillForm({{"confirmName", "Bakkerij Klein"}}, "Save");
        QTRY_VERIFY(qobject_cast<AdminPanel*>(stack->top()));
        QVERIFY(businessNamed("Bakkerij Klein").isEmpty());
        QTRY_VERIFY(!visibleButton("business:" + id));
    }
};

QTEST_MAIN(TestAdmin)
#include "test_admin.moc"
