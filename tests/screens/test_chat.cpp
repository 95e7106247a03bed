// The chat with the assistant against the stand-in service: one conversation per language, a question
// answered with a figure card, blanks never sent, the photo flow through the image picker (consent
// asked every time, nothing uploaded without it, nothing asked while reading is off), a start with
// a document that is attached once and opened for review, and next steps that only owners act on.
#include "core/json.h"
#include "documents/archive_page.h"
#include "documents/chat.h"
#include "documents/review.h"
#include "platform/desktop_platform.h"
#include "printed_documents.h"
#include "file_dialogs.h"
#include "screen_session.h"
#include "ui/theme.h"

#include <QCryptographicHash>
#include <QDropEvent>
#include <QListView>
#include <QProgressBar>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <QPushButton>
#include <QToolButton>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Each invoice number gives different PDF bytes, so every upload in a test is a separate document.
QByteArray invoice(const QString& number) {
    return pdfWith({"Soort: Factuur", "Leverancier: Drukkerij De Letter", "Factuurnummer: " + number,
                    "Factuurdatum: 03-02-2026", "Netto 21%: 100,00", "Btw 21%: 21,00", "Totaal: 121,00"});
}

// The picker, answered by the test: hands over the file it holds (or nothing) and counts the asks.
class FakeImagePicker : public FilePicker {
public:
    // Counts every request and keeps the extensions offered, then returns image, or nothing when
    // none is set.
    QCoro::Task<std::optional<PickedFile>> pickFile(QStringList extensions) override {
        ++asked;
        offered = extensions;
        co_return image;
    }
    QCoro::Task<std::optional<PickedFile>> pickImage() override {
        ++asked;
        co_return image;
    }
    std::optional<PickedFile> image;
    QStringList offered;
    int asked = 0;
};

// A scan the stand-in reads by its hash (see its reading rule) as one from "Buurtsuper De Hoek", a
// shop that gives till receipts: h[0] % 16 of 2 or more, h[1] % 8 == 6.
QByteArray scanFromAShopWithTillReceipts() {
    // The loop has no bound; each try hashes a different counter. The condition holds with chance
    // 14/16 × 1/8 = 7/64, so about 9 tries are needed on average.
    for (int i = 0;; ++i) {
        const QByteArray bytes = "%PDF-1.4\n% scan " + QByteArray::number(i) + "\n%%EOF\n";
        const QByteArray h = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        if (quint8(h[0]) % 16 >= 2 && quint8(h[1]) % 8 == 6) return bytes;
    }
}

QStringList labelTexts(QWidget* widget) {
    QStringList texts;
    for (auto* label : widget->findChildren<QLabel*>()) texts << label->text();
    return texts;
}

}  // namespace

// signIn sets org and bearer; init runs it for every test, so each test works in a fresh session.
class TestChat : public QObject, ScreenSession {
    Q_OBJECT

    QString org;
    QByteArray bearer;
    // A raw pointer to the picker the platform owns; the platform's unique_ptr deletes it when
    // cleanup puts desktopPicker back.
    FakeImagePicker* picker = nullptr;
    std::unique_ptr<FilePicker> desktopPicker;

    QString path(const QString& tail) const { return "/organizations/" + org + tail; }
    // Reads what the server stored directly with the bearer, without going through the chat, so a
    // test checks what was really saved and not just what the screen shows.
    QJsonValue serviceHolds(const QString& tail) const { return service->call("GET", path(tail), {}, bearer).json; }
    QJsonArray messagesHeld(const QString& conversation) const {
        return js::array(serviceHolds("/conversations/" + conversation).toObject(), "messages");
    }
    int archived() const { return js::array(serviceHolds("/archive").toObject(), "items").size(); }

    void signIn() {
        bearer = service->signIn("demo@quorvel.test");
        api->token = QString::fromUtf8(bearer);
        // The organization used is the first one the signed-in user sees.
        org = js::text(service->call("GET", "/organizations", {}, bearer).json.toArray().first().toObject(), "id");
    }

    // Opens the chat on a fresh window and waits until its conversation is loaded.
    Chat* openChat(bool owner = true, std::optional<QString> document = std::nullopt) {
        // Resetting window deletes any previous chat, so each call gives a fresh Chat. After 20 s
        // the helper only warns and still returns the chat, so the checks that follow fail with
        // the real cause.
        window.reset();
        stack = showOnStack(window, new QWidget, 900, 900);
        auto* chat = new Chat(Business(*api, QJsonObject{{"id", org}}), false, owner, false, false, document);
        stack->push(chat);
        if (!QTest::qWaitFor([&] { return !chat->conversationId().isEmpty() && !chat->busy(); }, 20000))
            qWarning("the conversation did not load");
        return chat;
    }
    // Drops local files on the chat as the desktop does.
    static void drop(Chat* chat, const QList<QPair<QString, QByteArray>>& files, const QTemporaryDir& dir) {
        QList<QUrl> urls;
        // Writes each file into dir and drops them as local file URLs, the way a desktop drag
        // brings them.
        for (const auto& [name, bytes] : files) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::WriteOnly)) qWarning("cannot write %s", qPrintable(name));
            file.write(bytes);
            urls << QUrl::fromLocalFile(file.fileName());
        }
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(chat, &enter);
        // The drop event is sent only after the drag-enter was accepted, so a chat that refuses
        // the drag fails here rather than at the drop.
        QVERIFY(enter.isAccepted());
        QDropEvent event(QPointF(40, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(chat, &event);
    }
    AwaitedDialog* consentDialog() {
        AwaitedDialog* dialog = nullptr;
        // Gives back nullptr after 10 s without a dialog; callers check this with QVERIFY.
        if (!QTest::qWaitFor([&] { return (dialog = openDialog()) != nullptr; }, 10000)) return nullptr;
        return dialog;
    }

private slots:
    void initTestCase() { theme::apply(*qApp); }
    void init() {
        startSession(false);
        signIn();
        picker = new FakeImagePicker;
        // The platform takes ownership of the FakeImagePicker through reset; the desktop picker is
        // kept aside and handed back in cleanup.
        desktopPicker = std::move(platform().files_);
        platform().files_.reset(picker);
    }
    void cleanup() {
        endSession();
        platform().files_ = std::move(desktopPicker);
        picker = nullptr;
        // Texts such as "Read invoice" and "Cancel" are English, so every test starts in English.
        appLanguage().set(AppLanguage::en);
    }

    // Each language keeps its own conversation: opening the chat again after a switch makes (or
    // finds) the one of the new language.
    void oneConversationPerLanguage() {
        appLanguage().set(AppLanguage::nl);
        // Each openChat builds a new Chat; after the language switch it must create or find the
        // English conversation.
        const QString dutch = openChat()->conversationId();
        appLanguage().set(AppLanguage::en);
        const QString english = openChat()->conversationId();
        QVERIFY(english != dutch);
        QCOMPARE(openChat()->conversationId(), english);
        QStringList held;
        for (const QJsonObject& conversation : js::objects(serviceHolds("/conversations").toArray()))
            held << js::text(conversation, "id") + "=" + js::str(conversation, "locale");
        // The order of the list is the order in which the service returns the conversations.
        QCOMPARE(held, (QStringList{dutch + "=nl", english + "=en"}));
    }

    // A question typed and sent with Enter: the owner's bubble, then the assistant's with its figure card.
    void questionAnsweredWithFigures() {
        auto* chat = openChat();
        auto* input = child<QLineEdit>("messageInput");
        // The leading spaces are trimmed away: the stored body begins with "What".
        QTest::keyClicks(input, "  What is my profit this year?");
        QTest::keyClick(input, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(chat->messages().size() >= 3 && !chat->busy(), 10000);
        QVERIFY(input->text().isEmpty());
        const QJsonArray held = messagesHeld(chat->conversationId());
        // The second-to-last stored message is the user's question and the last one is the
        // assistant's answer with its cards.
        QCOMPARE(js::str(held.at(held.size() - 2).toObject(), "body"), QString("What is my profit this year?"));
        const QJsonArray cards = js::array(js::object(held.last().toObject(), "payload"), "cards");
        QVERIFY(!cards.isEmpty());
        const QString expected = figureCardText(cards.first().toObject());
        QVERIFY(expected.contains("Sources: "));
        // The card's first line pairs the label with a euro amount; the rest of the text is the
        // detail line.
        QVERIFY(expected.section('\n', 0, 0).contains(": €"));

        const auto own = chat->findChildren<QWidget*>("ownMessage");
        QVERIFY(!own.isEmpty());
        QCOMPARE(visibleTexts(own.last(), "messageBody"), QStringList{"What is my profit this year?"});
        const auto answers = chat->findChildren<QWidget*>("assistantMessage");
        QWidget* answer = answers.last();
        // The on-screen figure card must match figureCardText for the stored card: the first line
        // in "figureLine" and everything after it in "figureDetail".
        QCOMPARE(visibleTexts(answer, "figureLine").first(), expected.section('\n', 0, 0));
        QCOMPARE(visibleTexts(answer, "figureDetail").first(), expected.section('\n', 1));
        // The body is the service's text, shown as plain text.
        for (const QLabel* body : chat->findChildren<QLabel*>("messageBody")) QCOMPARE(body->textFormat(), Qt::PlainText);
    }

    // What is typed is never lost: words typed while a question is on its way stay in the input, and
    // "What is missing?" leaves a half-typed question alone.
    void typedTextIsKept_data() {
        QTest::addColumn<QString>("how");  // "enter", "send" (the button) or "missing" ("What is missing?")
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("sent");
        QTest::newRow("typed on while sending, Enter") << "enter" << "And my VAT?" << "What is my profit?";
        QTest::newRow("typed on while sending, send button") << "send" << "And my VAT?" << "What is my profit?";
        QTest::newRow("what is missing") << "missing" << "How much VAT do I owe?" << "What is missing?";
    }
    void typedTextIsKept() {
        QFETCH(QString, how);
        QFETCH(QString, kept);
        QFETCH(QString, sent);
        auto* chat = openChat();
        window->activateWindow();
        // The window must be active so that the focus check below means something.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto* input = child<QLineEdit>("messageInput");
        input->setFocus();
        // The 400 ms delay keeps the chat busy long enough for more text to be typed while the
        // question is still on its way.
        service->delay(path("/conversations/" + chat->conversationId() + "/messages"), 400);
        // button is true only for the "missing" row, which presses "whatIsMissing" instead of
        // sending the typed text.
        const bool button = how == "missing";
        if (button) {
            QTest::keyClicks(input, "How much VAT do I");
            QTest::mouseClick(child<QPushButton>("whatIsMissing"), Qt::LeftButton);
        } else {
            QTest::keyClicks(input, "What is my profit?");
            if (how == "enter") QTest::keyClick(input, Qt::Key_Return);
            else QTest::mouseClick(child<QToolButton>("send"), Qt::LeftButton);
        }
        QVERIFY(chat->busy());
        // Typed while the question is on its way, where the keyboard's focus is.
        QVERIFY(QApplication::focusWidget() == input);
        // " owe?" completes "How much VAT do I" into the kept text. In the other rows the question
        // was already taken out of the input, so only " And my VAT?" stays after the leading space
        // is trimmed.
        QTest::keyClicks(input, button ? " owe?" : " And my VAT?");
        QTRY_VERIFY_WITH_TIMEOUT(!chat->busy(), 10000);
        QCOMPARE(input->text(), kept);
        QVERIFY(chat->errorShown().isEmpty());
        QStringList own;
        for (const QJsonObject& message : js::objects(messagesHeld(chat->conversationId())))
            if (js::str(message, "role") == "user") own << js::str(message, "body");
        // Exactly one user message is stored: the typed question, or "What is missing?" for the
        // button row.
        QCOMPARE(own, QStringList{sent});
    }

    void blanksAreNotSent_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("nothing") << "";
        QTest::newRow("spaces") << "    ";
        QTest::newRow("tab and spaces") << " \t  ";
    }
    void blanksAreNotSent() {
        QFETCH(QString, typed);
        auto* chat = openChat();
        const int before = messagesHeld(chat->conversationId()).size();
        child<QLineEdit>("messageInput")->setText(typed);
        QTest::keyClick(child<QLineEdit>("messageInput"), Qt::Key_Return);
        // Enter and the send button are both tried on the same blank input; after 300 ms the
        // stored count must still be unchanged.
        QTest::mouseClick(child<QToolButton>("send"), Qt::LeftButton);
        QTest::qWait(300);
        QCOMPARE(messagesHeld(chat->conversationId()).size(), before);
        QVERIFY(chat->errorShown().isEmpty());
    }

    // Declining the consent uploads nothing and says nothing.
    void consentRefusedUploadsNothing() {
        // An image is ready, but consent is refused, so asked must stay 0. This shows consent is
        // asked before the picker.
        picker->image = PickedFile{"bon.jpg", invoice("F-100")};
        auto* chat = openChat();
        const int documents = archived();
        const int messages = chat->messages().size();
        QTest::mouseClick(child<QToolButton>("camera"), Qt::LeftButton);
        auto* dialog = consentDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Read invoice"));
        dialogButton(dialog, "Cancel")->click();
        QTRY_VERIFY(!chat->busy());
        // Cancel in the consent dialog ends the flow before the picker, the upload and any
        // message.
        QCOMPARE(picker->asked, 0);
        QCOMPARE(archived(), documents);
        QCOMPARE(messagesHeld(chat->conversationId()).size(), messages);
        QVERIFY(chat->errorShown().isEmpty());
        QVERIFY(!chat->review());
    }

    // With consent the picked image is uploaded, attached and opened for review; the next photo asks again.
    void consentGivenUploadsAttachesAndReviews() {
        picker->image = PickedFile{"bon.jpg", invoice("F-200")};
        auto* chat = openChat();
        const int documents = archived();
        QTest::mouseClick(child<QToolButton>("gallery"), Qt::LeftButton);
        auto* dialog = consentDialog();
        QVERIFY(dialog);
        dialogButton(dialog, "Agree and continue")->click();
        // The upload, the reading and the review can take a while, hence the 15 s timeout.
        QTRY_VERIFY_WITH_TIMEOUT(chat->review() && !chat->busy(), 15000);
        QCOMPARE(picker->asked, 1);
        QCOMPARE(archived(), documents + 1);
        const QString document = chat->review()->documentId();
        QVERIFY(!document.isEmpty());
        bool attached = false;
        for (const QJsonObject& message : js::objects(messagesHeld(chat->conversationId())))
            if (js::text(js::object(message, "payload"), "documentId") == document) attached = true;
        QVERIFY(attached);
        QVERIFY(chat->errorShown().isEmpty());
        QVERIFY(!chat->findChildren<QPushButton*>("reviewInvoice").isEmpty());

        // Consent is asked again for the next photo.
        QTest::mouseClick(child<QToolButton>("camera"), Qt::LeftButton);
        dialog = consentDialog();
        QVERIFY(dialog);
        dialogButton(dialog, "Cancel")->click();
        QTRY_VERIFY(!chat->busy());
        // The second photo is cancelled at consent, so the count stays at the 1 from the first
        // photo.
        QCOMPARE(picker->asked, 1);
    }

    // The file button offers PDFs as well as photos. A chosen PDF is sent after a consent that names a
    // document, under the owner's own file name; a PDF from a shop that gives till receipts is filed
    // as a purchase invoice; and an archive that is open lists it at once.
    void chosenPdfKeepsItsNameAndShowsInTheArchive() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Bon De Hoek maart.pdf");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(scanFromAShopWithTillReceipts());
        }
        // This assignment deletes the FakeImagePicker set in init; cleanup puts back the desktop
        // picker kept in desktopPicker.
        platform().files_ = desktopFilePicker();
        std::unique_ptr<QWidget> archiveWindow;
        auto* archive = new ArchivePage(Business(*api, QJsonObject{{"id", org}}));
        showOnStack(archiveWindow, archive, 800, 700);
        // Waits until the archive has loaded and its spinner is gone, so listed is the real
        // starting count.
        QTRY_VERIFY_WITH_TIMEOUT(!archive->busy() && !archive->findChild<QProgressBar*>("archiveLoading")->isVisible(), 10000);
        const int listed = archive->shown().size();

        auto* chat = openChat();
        QTest::mouseClick(child<QToolButton>("gallery"), Qt::LeftButton);
        auto* consent = consentDialog();
        QVERIFY(consent);
        QVERIFY2(labelTexts(consent).join('|').contains("Your document is stored encrypted on the Quorvel server"),
                 qPrintable(labelTexts(consent).join('|')));
        dialogButton(consent, "Agree and continue")->click();
        QFileDialog* files = fileDialog();
        QVERIFY(files);
        QVERIFY2(files->nameFilters().join(' ').contains("*.pdf"), qPrintable(files->nameFilters().join(' ')));
        typeName(files, path);
        press(files);
        // typeName and press may fail the test inside a helper; returning here stops the rest from
        // running on a dialog that never closed.
        if (QTest::currentTestFailed()) return;
        QTRY_VERIFY_WITH_TIMEOUT(chat->review() && !chat->busy(), 15000);
        QVERIFY2(chat->errorShown().isEmpty(), qPrintable(chat->errorShown()));

        QJsonObject stored;
        // The archive item is matched by its path "/documents/<id>" of the document opened for
        // review.
        for (const QJsonObject& item : js::objects(js::array(serviceHolds("/archive").toObject(), "items")))
            if (js::str(item, "path") == "/documents/" + chat->review()->documentId()) stored = item;
        QCOMPARE(js::str(stored, "fileName"), QString("Bon De Hoek maart.pdf"));
        QCOMPARE(js::str(stored, "group"), QString("PURCHASES"));
        // The open archive lists it without being asked to reload.
        QTRY_COMPARE_WITH_TIMEOUT(archive->shown().size(), listed + 1, 10000);
        bool shown = false;
        for (const QJsonObject& item : archive->shown()) shown = shown || js::str(item, "fileName") == "Bon De Hoek maart.pdf";
        QVERIFY(shown);
    }

    // Opened straight into taking a photo: once the conversation is there, the consent is asked.
    void cameraAtStartAsksForConsent() {
        picker->image = PickedFile{"bon.jpg", invoice("F-250")};
        stack = showOnStack(window, new QWidget, 900, 900);
        // The second argument is true here, unlike in openChat; the consent dialog then comes
        // without any click, and by that time the conversation id is already set.
        auto* chat = new Chat(Business(*api, QJsonObject{{"id", org}}), true, true, false, false, std::nullopt);
        stack->push(chat);
        auto* dialog = consentDialog();
        QVERIFY(dialog);
        QVERIFY(!chat->conversationId().isEmpty());
        dialogButton(dialog, "Agree and continue")->click();
        QTRY_VERIFY_WITH_TIMEOUT(chat->review() && !chat->busy(), 15000);
        QCOMPARE(picker->asked, 1);
    }

    // While the service reads with another provider, the flow stops before asking anything.
    void readerOffAsksNothing() {
        endSession();
        // Replaces the session's service with one started with "--ai-provider none", then builds a
        // new store and Api for it and signs in again.
        service = std::make_unique<ServiceProcess>(QStringList{"--ai-provider", "none"});
        settings().useService(service->origin());
        store = &freshSecureStore();
        api = std::make_unique<Api>(settings().baseAddress);
        signIn();
        picker->image = PickedFile{"bon.jpg", invoice("F-300")};
        auto* chat = openChat();
        const int documents = archived();
        QTest::mouseClick(child<QToolButton>("camera"), Qt::LeftButton);
        // The error appears while no dialog is open and the picker is never asked, so the flow
        // stops before consent.
        QTRY_COMPARE(chat->errorShown(), QString("Invoice reading is temporarily unavailable. Please try again later."));
        QVERIFY(!openDialog());
        QCOMPARE(picker->asked, 0);
        QCOMPARE(archived(), documents);
    }

    // A dropped invoice goes the picked one's way, consent included, without the picker.
    void droppedInvoiceIsReadAfterConsent() {
        QTemporaryDir dir;
        auto* chat = openChat();
        const int documents = archived();
        drop(chat, {{"factuur.pdf", invoice("F-500")}}, dir);
        auto* dialog = consentDialog();
        QVERIFY(dialog);
        dialogButton(dialog, "Agree and continue")->click();
        QTRY_VERIFY_WITH_TIMEOUT(chat->review() && !chat->busy(), 15000);
        QCOMPARE(picker->asked, 0);
        QCOMPARE(archived(), documents + 1);
        QVERIFY(chat->errorShown().isEmpty());
    }

    // A drop holding anything but photos and PDFs sends nothing at all.
    void droppedOtherFilesAreRefused() {
        QTemporaryDir dir;
        auto* chat = openChat();
        const int documents = archived();
        // One unreadable file refuses the whole drop, the valid PDF included.
        drop(chat, {{"factuur.pdf", invoice("F-600")}, {"notes.txt", "Soort: Factuur"}}, dir);
        QCOMPARE(chat->errorShown(), QString("Send a photo (JPEG or PNG) or a PDF."));
        QTest::qWait(200);
        QVERIFY(!openDialog());
        QCOMPARE(archived(), documents);
    }

    // A start with a document: attached only when no message holds it yet, opened for review either way.
    void startWithDocument_data() {
        QTest::addColumn<bool>("alreadyAttached");
        QTest::newRow("not yet attached") << false;
        QTest::newRow("already attached") << true;
    }
    void startWithDocument() {
        QFETCH(bool, alreadyAttached);
        // The conversation is created with locale "en", matching the language init sets, so
        // openChat finds this one instead of making another.
        const QJsonObject uploaded = await(api->upload(org, PickedFile{"factuur.pdf", invoice("F-400")}));
        const QString document = js::text(uploaded, "id");
        const QString conversation =
            js::text(service->call("POST", path("/conversations"), QJsonObject{{"locale", "en"}}, bearer).json.toObject(), "id");
        if (alreadyAttached) {
            QCOMPARE(service->call("POST", path("/conversations/" + conversation + "/attachments"),
                                   QJsonObject{{"documentId", document}}, bearer).status,
                     201);
            // A second attachment would fail loudly.
            service->fault(path("/conversations/" + conversation + "/attachments"), 500, QJsonObject(), 5);
        }
        auto* chat = openChat(true, document);
        QCOMPARE(chat->conversationId(), conversation);
        QTRY_VERIFY_WITH_TIMEOUT(chat->review(), 10000);
        QCOMPARE(chat->review()->documentId(), document);
        QVERIFY2(chat->errorShown().isEmpty(), qPrintable(chat->errorShown()));
        int holding = 0;
        for (const QJsonObject& message : js::objects(messagesHeld(conversation)))
            if (js::text(js::object(message, "payload"), "documentId") == document) ++holding;
        // Exactly one message holds the document whether or not it was attached before.
        QCOMPARE(holding, 1);
    }

    // Next steps show for everyone; only owners get the button.
    void nextStepsByRole_data() {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("askOwner");
        // "PHOTO_FIRST_INVOICE" and "SEND_ACCOUNTS" have labels and "SOMETHING_NEW" has none. An
        // owner gets two buttons; anyone else gets no buttons and two "askOwner" lines.
        QTest::newRow("owner") << true << QStringList{"Take a photo", "Send a file"} << 0;
        QTest::newRow("not the owner") << false << QStringList{} << 2;
    }
    void nextStepsByRole() {
        QFETCH(bool, owner);
        QFETCH(QStringList, buttons);
        QFETCH(int, askOwner);
        const QString conversation =
            js::text(service->call("POST", path("/conversations"), QJsonObject{{"locale", "en"}}, bearer).json.toObject(), "id");
        const QJsonArray messages{
            QJsonObject{{"role", "assistant"}, {"body", "First the invoices."},
                        {"payload", QJsonObject{{"nextAction", QJsonObject{{"code", "PHOTO_FIRST_INVOICE"}, {"asOf", "2026-02-01"}}}}}},
            QJsonObject{{"role", "assistant"}, {"body", "Then the old accounts."},
                        {"payload", QJsonObject{{"nextAction", QJsonObject{{"code", "SEND_ACCOUNTS"}, {"asOf", "2026-02-01"}}}}}},
            QJsonObject{{"role", "assistant"}, {"body", "Nothing to press here."},
                        {"payload", QJsonObject{{"nextAction", QJsonObject{{"code", "SOMETHING_NEW"}, {"asOf", "2026-02-01"}}}}}}};
        // The GET on the conversation answers with this body, so the chat loads the three prepared
        // messages.
        service->fault(path("/conversations/" + conversation), 200,
                       QJsonObject{{"id", conversation}, {"locale", "en"}, {"messages", messages}}, 3, "GET");
        auto* chat = openChat(owner);
        auto steps = [chat] {
            int count = 0;
            // isVisibleTo(chat) counts the steps visible inside the chat, whatever the window
            // state.
            for (auto* step : chat->findChildren<QWidget*>("nextStep")) count += step->isVisibleTo(chat);
            return count;
        };
        QTRY_COMPARE(steps(), 3);
        QStringList shown;
        for (auto* button : chat->findChildren<QPushButton*>("nextAction"))
            if (button->isVisibleTo(chat)) shown << button->text();
        QCOMPARE(shown, buttons);
        QCOMPARE(visibleTexts(chat, "askOwner").size(), askOwner);
        const QStringList sources = visibleTexts(chat, "nextStepSource");
        QCOMPARE(sources.size(), 3);
        for (const QString& line : sources)
            QCOMPARE(line, QString("From this organization’s files · completeness unverified · 2026-02-01"));
    }

    // The chat closed while a call is held by the service: the answer lands on nothing (AddressSanitizer
    // turns any touch of the gone screen into a failure).
    void chatGoneWhileCallIsHeld_data() {
        QTest::addColumn<QString>("held");
        QTest::newRow("a question") << "/messages";
        QTest::newRow("a photo's upload") << "/documents";
        QTest::newRow("the review") << "/review";
    }
    void chatGoneWhileCallIsHeld() {
        QFETCH(QString, held);
        picker->image = PickedFile{"bon.jpg", invoice("F-700")};
        QPointer<Chat> chat = openChat();
        const QString conversation = "/conversations/" + chat->conversationId();
        // The held path is the organization's documents for a photo, the conversation's messages
        // for a question, and empty for the review, which is delayed separately below.
        const QString path = held == "/documents" ? this->path("/documents")
                             : held == "/messages" ? this->path(conversation + "/messages")
                                                   : QString();
        if (held == "/review") {
            // Held on the review of the document the photo makes: the next document's id.
            const QJsonObject uploaded = await(api->upload(org, PickedFile{"x.pdf", invoice("F-701")}));
            // The photo's document will get the next id, one above this upload's, so its review
            // call is the one delayed.
            const QString next = QString::number(js::integer(uploaded, "id") + 1);
            service->delay(this->path(conversation + "/documents/" + next + "/review"), 700);
        } else {
            service->delay(path, 700);
        }
        if (held == "/messages") {
            child<QLineEdit>("messageInput")->setText("What is my profit?");
            QTest::keyClick(child<QLineEdit>("messageInput"), Qt::Key_Return);
        } else {
            QTest::mouseClick(child<QToolButton>("camera"), Qt::LeftButton);
            auto* dialog = consentDialog();
            QVERIFY(dialog);
            dialogButton(dialog, "Agree and continue")->click();
        }
        // The wait must end while a call is still held by the 700 ms delay. For the review, 400 ms
        // lets the upload finish first.
        QTest::qWait(held == "/review" ? 400 : 150);
        QVERIFY(chat && chat->busy());
        // window.reset deletes the chat, which the QPointer confirms. The 1000 ms wait outlasts
        // the 700 ms delay, so the held answer arrives after the chat is gone.
        window.reset();
        QVERIFY(!chat);
        QTest::qWait(1000);
        QCoreApplication::processEvents();
    }

    void nextActionLabels_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");
        QTest::newRow("choose") << "CHOOSE_PATH" << "Choose your start";
        QTest::newRow("photo") << "PHOTO_FIRST_INVOICE" << "Take a photo";
        QTest::newRow("older sales") << "SEND_OLDER_SALES_REPORT" << "Send sales report";
        QTest::newRow("bank dates") << "CHECK_BANK_DATES" << "Open your files";
        QTest::newRow("ledger and open items") << "REQUEST_LEDGER_AND_OPEN_ITEMS" << "Send a file";
        QTest::newRow("old invoice") << "SEND_OLD_INVOICE" << "Send a file";
        // Codes are matched whole: a longer code or an empty one gives no label function, and the
        // test compares that with an empty string.
        QTest::newRow("unknown") << "PHOTO_FIRST_INVOICE_LATER" << "";
        QTest::newRow("empty") << "" << "";
    }
    void nextActionLabels() {
        QFETCH(QString, code);
        QFETCH(QString, label);
        const auto found = nextActionLabel(code);
        QCOMPARE(found ? (*found)() : QString(), label);
    }

    void figureCards_data() {
        QTest::addColumn<QJsonObject>("card");
        QTest::addColumn<QString>("shown");
        // 123456 cents shows as "€1234,56": no space after the sign and no thousands separator,
        // unlike the book table's "€ 950,10".
        QTest::newRow("full") << QJsonObject{{"label", "Profit"}, {"amountCents", 123456},
                                             {"period", QJsonObject{{"start", "2026-01-01"}, {"end", "2026-02-28"}}},
                                             {"sourceCount", 12}, {"status", "complete"}}
                              << "Profit: €1234,56\n2026-01-01 → 2026-02-28 · Sources: 12 · complete";
        QTest::newRow("no period") << QJsonObject{{"label", "VAT"}, {"amountCents", -5}, {"sourceCount", 0}, {"status", "open"}}
                                   << "VAT: -€0,05\nSources: 0 · open";
        // An amount that is not a whole number shows "—", a negative count shows as 0, and the
        // missing period and status are left out together with their separators.
        QTest::newRow("mistyped amount and count") << QJsonObject{{"label", "X"}, {"amountCents", 1.5}, {"sourceCount", -3}}
                                                   << "X: —\nSources: 0";
    }
    void figureCards() {
        QFETCH(QJsonObject, card);
        QFETCH(QString, shown);
        QCOMPARE(figureCardText(card), shown);
    }

    void readableFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        QTest::newRow("pdf") << QByteArray("%PDF-1.4\n") << true;
        // The length is given for these rows so the QByteArray holds exactly those bytes; the
        // "program" row ends in a zero byte that a plain C-string constructor would drop.
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n....", 12) << true;
        QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF\xE0", 4) << true;
        QTest::newRow("text") << QByteArray("Soort: Factuur") << false;
        QTest::newRow("program") << QByteArray("MZ\x90\x00", 4) << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void readableFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        // Only the leading bytes decide. Plain text, other binaries and an empty array are
        // refused.
        QCOMPARE(chatReadableFile(bytes), readable);
    }
};

QTEST_MAIN(TestChat)
#include "test_chat.moc"
