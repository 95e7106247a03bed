// The handover from the previous bookkeeper against the stand-in service, as the owner uses it:
// reached from home's link, from the shell's section (the owner's only) and from a next step in the
// real chat with its evidence kind asked for at once; the paths and what each asks for; a file sent
// and the same file again; the request to the previous bookkeeper handed to the mail program and
// the clipboard with the first day saved; and a received file opened in the viewer and handed on
// only under a safe name.
#include "core/json.h"
#include "documents/chat.h"
#include "documents/document_viewer.h"
#include "handover/handover_page.h"
#include "handover/handover_texts.h"
#include "home/desktop_shell.h"
#include "home/home.h"
#include "screen_session.h"
#include "ui/dialogs.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QBuffer>
#include <QCalendarWidget>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Upper bound in milliseconds for waits on the service (page loads, the stored evidence, the
// viewer); plain QTRY waits without a timeout keep QTest's default.
constexpr int kAnswerMs = 20000;

// Picker that opens no dialog: each call answers with whatever `file` holds at that moment, so an
// empty optional acts as a cancelled pick. The file dialog path records the extensions offered, so
// tests can check the filter each button passes.
class FakePicker : public FilePicker {
public:
    // The extensions are recorded before answering, so `asked.size()` counts every request for a
    // file, cancelled ones included.
    QCoro::Task<std::optional<PickedFile>> pickFile(QStringList extensions) override {
        asked << extensions;
        co_return file;
    }
    // Image picks record nothing; only requests through pickFile are counted.
    QCoro::Task<std::optional<PickedFile>> pickImage() override { co_return file; }
    std::optional<PickedFile> file;
    QList<QStringList> asked;
};

// Records the name and MIME type of each shared file and reports success without handing anything
// on; text shares are dropped.
class FakeShare : public Share {
public:
    // The bytes are ignored; `names` keeps every name while `mime` keeps only the last type.
    QCoro::Task<bool> shareFile(QString name, QByteArray, QString mime) override {
        names << name;
        this->mime = mime;
        co_return true;
    }
    void shareText(const QString&) override {}
    QStringList names;
    QString mime;
};

// The bytes depend only on `text`, so two calls with the same text give identical content; the
// duplicate test sends such a pair under different names.
QByteArray pdf(const QByteArray& text) { return "%PDF-1.4\nBT (" + text + ") Tj ET\n%%EOF\n"; }

// Encodes a 40 by 30 solid image as PNG in memory, giving real image bytes whose type can be read
// from the content whatever name they are sent under.
QByteArray png() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The widget of a name that is shown now (lists rebuilt on each render keep hidden ones a while).
template <class T>
T* visible(QWidget* root, const QString& name) {
    // Returns the first shown match in findChildren order, or nullptr when none is shown, which
    // keeps a QTRY condition built on it polling.
    for (T* widget : root->findChildren<T*>(name))
        if (widget->isVisible()) return widget;
    return nullptr;
}

// Gives the suffixes of shown widgets whose name starts with `prefix`, e.g. "row:SALES_EXPORT"
// gives "SALES_EXPORT"; the order is findChildren's, and the paths test compares the list exactly,
// order included.
QStringList visibleNames(QWidget* root, const QString& prefix) {
    QStringList names;
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (widget->objectName().startsWith(prefix) && widget->isVisible()) names << widget->objectName().mid(prefix.size());
    return names;
}

}  // namespace

// init signs in as the owner and swaps four platform services for recording objects; cleanup puts
// the originals back. Tests drive the screens, then read the service directly with the same bearer
// to check what was stored.
class TestHandover : public QObject, ScreenSession {
    Q_OBJECT

    QByteArray bearer;
    // Left as it was when no listed business has the given name.
    QJsonObject organization;
    // Id of `organization`, used by `path` to build service routes.
    QString org;
    // After init these point at objects owned through platform(); they are kept only to read what
    // was recorded.
    FakePicker* picker = nullptr;
    FakeShare* shares = nullptr;
    RecordingUrls* urls = nullptr;
    RecordingClipboard* clipboard = nullptr;
    SnackBarHost* snacks = nullptr;
    // The platform's own services, held during a test so cleanup can restore them.
    std::unique_ptr<FilePicker> desktopPicker;
    std::unique_ptr<Share> desktopShare;
    std::unique_ptr<UrlLauncher> desktopUrls;
    std::unique_ptr<Clipboard> desktopClipboard;

    // E.g. tail "/onboarding" gives "/organizations/<id>/onboarding" for the business picked at
    // sign-in.
    QString path(const QString& tail) const { return "/organizations/" + org + tail; }

    // The same token goes to the app's client and to the direct calls, so screens and checks act
    // as the same user.
    void signInAs(const QString& email, const QString& business) {
        bearer = service->signIn(email);
        api->token = QString::fromUtf8(bearer);
        for (const QJsonObject& o : js::objects(service->call("GET", "/organizations", {}, bearer).json.toArray()))
            if (js::str(o, "name") == business) organization = o;
        org = js::text(organization, "id");
    }

    // The window is 900 high with the given width; the shell test passes 1320, the others 800. The
    // snack host is made the messenger so `snacks` can read the messages screens show.
    void show(QWidget* base, int width) {
        stack = showOnStack(window, base, width, 900);
        snacks = new SnackBarHost(window.get());
        setMessenger(snacks);
    }

    // The page goes over an empty base widget; `kind` asks for that evidence at once. A load that
    // times out only warns, leaving the test's own checks to fail.
    Handover* openPage(std::optional<QString> kind = std::nullopt) {
        show(new QWidget, 800);
        auto* page = new Handover(Business(*api, organization), std::move(kind));
        stack->push(page);
        if (!QTest::qWaitFor([&] { return page->loaded() && !page->busy(); }, kAnswerMs)) qWarning("the handover did not load");
        return page;
    }

    // Read from the service, not the page, so checks see what was stored rather than what is
    // shown.
    QList<QJsonObject> evidence() const {
        return js::objects(js::array(service->call("GET", path("/handover-evidence"), {}, bearer).json.toObject(), "items"));
    }
    QJsonObject profile() const {
        return js::object(service->call("GET", path("/onboarding"), {}, bearer).json.toObject(), "profile");
    }
    // Stores the path before any page opens, so openPage starts past the choice; anything but
    // status 200 fails the test.
    void choose(const QString& way) {
        QCOMPARE(service->call("POST", path("/onboarding/choose"), QJsonObject{{"path", way}}, bearer).status, 200);
    }
    // Waits for a shown, enabled button of that name before clicking: rebuilt lists keep hidden
    // copies, and buttons can be disabled while the page is busy.
    static void click(QWidget* root, const QString& name) {
        QPushButton* button = nullptr;
        QTRY_VERIFY2((button = visible<QPushButton>(root, name)) && button->isEnabled(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

private slots:
    void initTestCase() { theme::apply(*qApp); }
    // Signs in first, then swaps; each move takes the current service out before its replacement
    // is set.
    void init() {
        startSession(false);
        signInAs("demo@quorvel.test", "Testbedrijf Eén");
        picker = new FakePicker;
        desktopPicker = std::move(platform().files_);
        platform().files_.reset(picker);
        desktopShare = std::move(platform().share_);
        shares = install(platform().share_, new FakeShare);
        desktopUrls = std::move(platform().urls_);
        urls = install(platform().urls_, new RecordingUrls);
        desktopClipboard = std::move(platform().clipboard_);
        clipboard = install(platform().clipboard_, new RecordingClipboard);
    }
    // The messenger is cleared before the session ends, then the original services go back; the
    // processEvents rounds let queued events run before the next test.
    void cleanup() {
        setMessenger(nullptr);
        snacks = nullptr;
        endSession();
        platform().files_ = std::move(desktopPicker);
        platform().share_ = std::move(desktopShare);
        platform().urls_ = std::move(desktopUrls);
        platform().clipboard_ = std::move(desktopClipboard);
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    // Home's link "Switching from a previous accountant" opens the page, which starts with the choice.
    void openedFromHomesLink() {
        auto* home = new Home(*api, organization, false);
        show(home, 800);
        click(home, "switchAccountant");
        Handover* page = nullptr;
        // The link pushes the page itself, so the test waits until the top of the stack is a
        // loaded Handover.
        QTRY_VERIFY((page = qobject_cast<Handover*>(stack->top())) && page->loaded());
        QCOMPARE(page->findChild<QLabel*>("handoverTitle")->text(), QString("Choose your start"));
        QVERIFY(visible<QPushButton>(page, "choose:PRIOR_ACCOUNTANT"));
        QVERIFY(visible<QPushButton>(page, "choose:NO_PRIOR_ACCOUNTANT"));
    }

    // The shell lists the section for the owner only; the owner's opens the page.
    void shellSectionForTheOwnerOnly_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("listed");
        QTest::newRow("owner") << "demo@quorvel.test" << true;
        // The manager account of the same business must not see the section.
        QTest::newRow("bookkeeper / manager") << "manager@quorvel.test" << false;
    }
    void shellSectionForTheOwnerOnly() {
        QFETCH(QString, email);
        QFETCH(bool, listed);
        signInAs(email, "Testbedrijf Eén");
        auto* home = new Home(*api, organization, false);
        show(home, 1320);
        QTRY_VERIFY(home->shell());
        // Listed once the shell knows its sections (another owner's section is there by then).
        QTRY_VERIFY(home->shell()->findChild<QPushButton*>("section:documents"));
        auto* button = home->shell()->findChild<QPushButton*>("section:handover");
        QCOMPARE(button != nullptr, listed);
        if (!listed) return;
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(home->shell()->current(), QString("handover"));
        Handover* page = nullptr;
        // The page lives inside the shell's handover section, not on the stack, so it is found
        // under keyFor("handover").
        QTRY_VERIFY((page = home->shell()->keyFor("handover")->findChild<Handover*>()) && page->loaded());
        QVERIFY(page->isVisible());
    }

    // A next step of the real chat opens the page with its evidence kind, whose file is asked for at
    // once and lands with the service as that kind.
    void chatNextStepOpensItWithItsKind() {
        // A real conversation is created so its id exists; only its GET answer is replaced below.
        const QString conversation =
            js::text(service->call("POST", path("/conversations"), QJsonObject{{"locale", "en"}}, bearer).json.toObject(), "id");
        const QJsonArray messages{QJsonObject{
            {"role", "assistant"},
            {"body", "Send a bank statement."},
            {"payload", QJsonObject{{"nextAction", QJsonObject{{"code", "SEND_BANK_STATEMENT"}, {"asOf", "2026-02-01"}}}}}}};
        // GET on this conversation answers with one assistant message whose next action is
        // SEND_BANK_STATEMENT.
        service->fault(path("/conversations/" + conversation), 200,
                       QJsonObject{{"id", conversation}, {"locale", "en"}, {"messages", messages}}, 3, "GET");
        // Set before any click, so the pick the page makes on opening returns this CSV at once.
        picker->file = PickedFile{"afschrift.csv", "Datum;Bedrag;Omschrijving\n2026-01-02;-12,50;Koffie\n"};

        auto* home = new Home(*api, organization, false);
        show(home, 800);
        click(home, "askAccountant");
        Chat* chat = nullptr;
        QTRY_VERIFY((chat = qobject_cast<Chat*>(stack->top())) && chat->conversationId() == conversation);
        click(chat, "nextAction");
        Handover* page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = qobject_cast<Handover*>(stack->top())), kAnswerMs);
        // Waits on the stored evidence, since the upload starts without any click on the page.
        QTRY_VERIFY_WITH_TIMEOUT(evidence().size() == 1, kAnswerMs);
        QCOMPARE(picker->asked.size(), 1);
        // The bank statement kind offers csv next to the document and image types.
        QCOMPARE(picker->asked.first(), (QStringList{"pdf", "jpg", "jpeg", "png", "csv"}));
        QCOMPARE(js::str(evidence().first(), "kind"), QString("BANK_STATEMENT"));
        // This upload is stored as UNKNOWN, while the year accounts upload below is stored as
        // FINAL.
        QCOMPARE(js::str(evidence().first(), "status"), QString("UNKNOWN"));
        QTRY_COMPARE(snacks->current(), QString("File received securely"));
        // Handled once: a reload asks for nothing more.
        page->refresh();
        QTRY_VERIFY(!page->busy() && !page->loading());
        // Still one request after the reload: the kind passed in is acted on only once.
        QCOMPARE(picker->asked.size(), 1);
    }

    // Each path asks for its own files; only the previous bookkeeper's has the exports and the date.
    void paths_data() {
        // Buttons clicked in order; the second click exists only after the first reveals it.
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QStringList>("rows");
        // Whether the exports block and the cutover card are shown.
        QTest::addColumn<bool>("bookkeeperParts");
        QTest::addColumn<QString>("heading");
        QTest::newRow("previous bookkeeper") << QStringList{"choose:PRIOR_ACCOUNTANT"} << "PRIOR_ACCOUNTANT" << ""
                                             << QStringList{"YEAR_ACCOUNTS", "CONCEPT", "VAT_RETURN", "VAT_RECEIPT"} << true
                                             << "Start with what you already have";
        QTest::newRow("none, already operating") << QStringList{"choose:NO_PRIOR_ACCOUNTANT", "stage:EXISTING"}
                                                 << "NO_PRIOR_ACCOUNTANT" << "EXISTING"
                                                 << QStringList{"BANK_STATEMENT", "HISTORIC_INVOICES", "SALES_EXPORT"} << false
                                                 << "Send what you already have";
        // Just starting asks only for the sales export.
        QTest::newRow("none, just starting") << QStringList{"choose:NO_PRIOR_ACCOUNTANT", "stage:NEW"} << "NO_PRIOR_ACCOUNTANT"
                                             << "NEW" << QStringList{"SALES_EXPORT"} << false << "Send what you already have";
    }
    void paths() {
        QFETCH(QStringList, clicks);
        QFETCH(QString, stored);
        QFETCH(QString, stage);
        QFETCH(QStringList, rows);
        QFETCH(bool, bookkeeperParts);
        QFETCH(QString, heading);
        Handover* page = openPage();
        for (const QString& name : clicks) click(page, name);
        QTRY_COMPARE(page->path(), stored);
        QTRY_VERIFY(!page->busy());
        // The service's profile must hold the same path; the stage stays empty on the previous
        // bookkeeper path.
        QCOMPARE(js::str(profile(), "path"), stored);
        QCOMPARE(js::str(profile(), "businessStage"), stage);
        QCOMPARE(visibleNames(page, "row:"), rows);
        QCOMPARE(page->findChild<QLabel*>("handoverTitle")->text(), heading);
        QCOMPARE(page->findChild<QWidget*>("extraExports")->isVisible(), bookkeeperParts);
        QCOMPARE(page->findChild<QWidget*>("cutoverCard")->isVisible(), bookkeeperParts);
        // The photo button shows only for the just starting stage.
        QCOMPARE(page->findChild<QPushButton*>("takePhoto")->isVisible(), stage == "NEW");
        // Once a path is chosen, the choice buttons are gone.
        QVERIFY(!visible<QPushButton>(page, "choose:PRIOR_ACCOUNTANT"));
    }

    // A file sent for a row lands with its kind and status and is listed; the same file again is
    // kept once and said to be there already.
    void uploadAndDuplicate() {
        choose("PRIOR_ACCOUNTANT");
        Handover* page = openPage();
        // The empty state is shown before any upload.
        QTRY_VERIFY(visible<QLabel>(page, "noFiles"));
        picker->file = PickedFile{"jaarrekening 2025.pdf", pdf("Jaarrekening 2025")};
        click(page, "add:YEAR_ACCOUNTS");
        QTRY_VERIFY(!page->busy());
        QVERIFY2(page->errorShown().isEmpty(), qPrintable(page->errorShown()));
        QTRY_COMPARE(snacks->current(), QString("File received securely"));
        QTRY_VERIFY(!page->busy());
        QCOMPARE(evidence().size(), 1);
        QCOMPARE(js::str(evidence().first(), "kind"), QString("YEAR_ACCOUNTS"));
        QCOMPARE(js::str(evidence().first(), "status"), QString("FINAL"));
        QLabel* name = visible<QLabel>(page, "receivedName");
        QVERIFY(name);
        QCOMPARE(name->text(), QString("jaarrekening 2025.pdf"));
        QCOMPARE(visible<QLabel>(page, "receivedLine")->text(), QString("Annual accounts · Received, unverified"));
        QVERIFY(!visible<QLabel>(page, "noFiles"));

        // Same bytes from pdf() under another name and another row: the service still keeps one
        // item, so the duplicate is found by content, not by name or kind.
        picker->file = PickedFile{"nog een keer.pdf", pdf("Jaarrekening 2025")};
        click(page, "add:CONCEPT");
        QTRY_COMPARE(snacks->current(), QString("This file was already received"));
        QTRY_VERIFY(!page->busy());
        QCOMPARE(evidence().size(), 1);
        // The page's own list also stays at one.
        QCOMPARE(page->received().size(), 1);
    }

    // The exports offer only their own format to the picker.
    void exportsOfferTheirFormat_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("offered");
        // The button named "extra:OTHER" is the audit file and offers only xml.
        QTest::newRow("audit file") << "extra:OTHER" << QStringList{"xml"};
        QTest::newRow("trial balance") << "extra:TRIAL_BALANCE" << QStringList{"csv"};
        QTest::newRow("open items") << "extra:OPEN_ITEMS" << QStringList{"csv"};
        QTest::newRow("VAT return") << "add:VAT_RETURN" << QStringList{"pdf", "jpg", "jpeg", "png"};
    }
    void exportsOfferTheirFormat() {
        QFETCH(QString, button);
        QFETCH(QStringList, offered);
        choose("PRIOR_ACCOUNTANT");
        Handover* page = openPage();
        // `picker->file` is never set here, so the pick returns nothing.
        click(page, button);  // the picker is cancelled
        QTRY_COMPARE(picker->asked.size(), 1);
        QCOMPARE(picker->asked.first(), offered);
        QTRY_VERIFY(!page->busy());
        // A cancelled pick stores nothing.
        QVERIFY(evidence().isEmpty());
    }

    // The first day picked in the calendar is saved; the request for the records through the day
    // before goes to the mail program as a strictly encoded mailto link, or to the clipboard.
    void requestLetter_data() {
        QTest::addColumn<bool>("mail");
        QTest::newRow("mail") << true;
        QTest::newRow("clipboard") << false;
    }
    void requestLetter() {
        QFETCH(bool, mail);
        choose("PRIOR_ACCOUNTANT");
        Handover* page = openPage();
        click(page, "cutoverDate");
        AwaitedDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()));
        dialog->findChild<QCalendarWidget*>("cutoverCalendar")->setSelectedDate(QDate(2026, 3, 1));
        // Choosing only holds the date on the page; the state line still says it is not saved.
        dialogButton(dialog, "Choose")->click();
        QTRY_COMPARE(page->cutoverDate(), QString("2026-03-01"));
        QCOMPARE(page->findChild<QLabel*>("cutoverState")->text(), QString("Date not saved · records not yet verified"));
        // An unsaved date outlives a reload.
        page->refresh();
        QTRY_VERIFY(!page->busy() && !page->loading());
        QCOMPARE(page->cutoverDate(), QString("2026-03-01"));

        // Sending the request either way saves the date: savedCutoverDate and the profile read
        // 2026-03-01 only after this click.
        click(page, mail ? "mailRequest" : "copyRequest");
        QTRY_COMPARE(page->savedCutoverDate(), QString("2026-03-01"));
        QTRY_VERIFY(!page->busy());
        QCOMPARE(js::str(profile(), "cutoverDate"), QString("2026-03-01"));
        QCOMPARE(page->findChild<QLabel*>("cutoverState")->text(),
                 QString("Saved: %1 · records not yet verified").arg(l10n::ltr("2026-03-01")));
        // With 2026-03-01 as the first day, the records are asked through 2026-02-28, the day
        // before.
        const QString letter = "Hello, we are moving to Quorvel on 2026-03-01. Please send the general ledger with all entries "
                               "through 2026-02-28, plus the detailed movements for the current VAT period. Please also send "
                               "the list of unpaid supplier and customer invoices as of 2026-02-28. Include receipts for "
                               "earlier VAT return submissions if they have not already been sent. The original files are "
                               "enough; old invoices do not need to be entered again. Thank you.";
        if (mail) {
            QCOMPARE(urls->opened.size(), 1);
            // The opened URL must equal what handover::mailLink builds with an empty recipient,
            // and the comma and spaces must come out as %2C and %20.
            QCOMPARE(urls->opened.first().toEncoded(),
                     handover::mailLink("", "Handover of the books", letter).toLatin1());
            QVERIFY(urls->opened.first().toEncoded().contains("Hello%2C%20we%20are%20moving"));
            // Mailing leaves the clipboard untouched; copying opens no URL.
            QVERIFY(clipboard->last.isEmpty());
        } else {
            QCOMPARE(clipboard->last, letter);
            QVERIFY(urls->asked.isEmpty());
        }
        QVERIFY(page->errorShown().isEmpty());
    }

    // A received file opens in the document viewer and is handed on only under a safe name with the
    // extension of its checked content.
    void receivedFileOpensInTheViewer() {
        // The name holds characters reserved in Windows file names, starts with the reserved
        // device name "aux" and has an upper-case extension; it is sent through the API directly,
        // skipping the picker.
        const QString sent = "aux*:scan?.PNG";
        await(api->uploadHandoverEvidence(org, png(), sent, "BANK_STATEMENT", "UNKNOWN"));
        const QString id = js::text(evidence().first(), "id");
        Handover* page = openPage();
        click(page, "open:" + id);
        DocumentViewer* viewer = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((viewer = qobject_cast<DocumentViewer*>(stack->top())) && viewer->loaded(), kAnswerMs);
        QTRY_COMPARE(viewer->pageCount(), 1);
        auto* share = viewer->findChild<QToolButton*>("share");
        QTRY_VERIFY(share->isVisible() && share->isEnabled());
        QTest::mouseClick(share, Qt::LeftButton);
        QTRY_COMPARE(shares->names.size(), 1);
        const QString name = shares->names.first();
        // The shared name must match receivedFileName for the sent name and the PNG type, and is
        // then checked on its own: .png extension, no reserved character, no "aux." start.
        QCOMPARE(name, handover::receivedFileName(sent, "image/png"));
        QVERIFY2(name.endsWith(".png"), qPrintable(name));
        for (const QChar reserved : QStringLiteral("<>:\"/\\|?*")) QVERIFY2(!name.contains(reserved), qPrintable(name));
        QVERIFY2(!name.startsWith("aux.", Qt::CaseInsensitive), qPrintable(name));
        // The type comes from the PNG content, not from the sent name.
        QCOMPARE(shares->mime, QString("image/png"));
    }
};

// QTEST_MAIN supplies main: it creates the application and runs each private slot, with init and
// cleanup around every test.
QTEST_MAIN(TestHandover)
#include "test_handover.moc"
