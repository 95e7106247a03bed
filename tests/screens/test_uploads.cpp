// "Upload anything" and the documents page against the stand-in service: files picked or dropped on
// the window, sent one after another, filed by the service; what the card says of each; the
// documents page reached from home with its evidence rows and their guides.

#include "books/official_sources.h"
#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "documents/documents_page.h"
#include "documents/upload_everything.h"
#include "documents/upload_rules.h"
#include "home/desktop_dashboard.h"
#include "home/desktop_shell.h"
#include "home/home.h"
#include "printed_documents.h"
#include "screen_session.h"
#include "ui/theme.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <zip.h>

#include <deque>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Upper bound, in milliseconds, for each wait on an answer from the service; pick allows up to 60
// s for a whole batch.
constexpr int kAnswerMs = 20000;

// The platform's picker answered by the test: the files the user chose, in the dialog's order.
class PickingFiles : public FilePicker {
public:
    // Counts each single pick and answers with whatever single holds, which may be no file at all.
    QCoro::Task<std::optional<PickedFile>> pickFile(QStringList) override {
        ++singlePicks;
        co_return single;
    }
    // Answers with the same single file, without counting the pick.
    QCoro::Task<std::optional<PickedFile>> pickImage() override { co_return single; }
    // Keeps the extensions the card offers, so a test can check them, and hands back the files set
    // before the click.
    QCoro::Task<QList<PickedFile>> pickFiles(QStringList offered) override {
        extensions = offered;
        co_return files;
    }
    // files and single are set by a test before it clicks; extensions and singlePicks are read
    // afterwards.
    QList<PickedFile> files;
    std::optional<PickedFile> single;
    QStringList extensions;
    int singlePicks = 0;
};

// A ZIP in memory with the given entries, in order.
QByteArray zipOf(const QList<QPair<QString, QByteArray>>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    // The archive is built in an empty libzip buffer source; keeping the source holds it past
    // zip_close, which would otherwise free it with the archive, so the finished bytes can still
    // be read back.
    zip_source_keep(source);
    // zip_source_buffer with a zero last argument does not copy, so each entry's bytes must stay
    // in place until zip_close writes them; a deque does not move earlier elements when one is
    // added.
    std::deque<QByteArray> kept;
    for (const auto& [name, bytes] : entries) {
        const QByteArray& data = kept.emplace_back(bytes);
        // Entry names are stored flagged as UTF-8.
        zip_file_add(archive, name.toUtf8().constData(), zip_source_buffer(archive, data.constData(), data.size(), 0),
                     ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive);
    // After zip_close the source holds the finished archive; it is read out in 64 KiB chunks until
    // a read returns zero or less.
    zip_source_open(source);
    QByteArray out;
    char buffer[65536];
    zip_int64_t n = 0;
    while ((n = zip_source_read(source, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<qsizetype>(n));
    zip_source_close(source);
    // Drops the reference kept above, which frees the source.
    zip_source_free(source);
    zip_error_fini(&error);
    return out;
}

// A bank export in CSV with two entries, one outgoing and one incoming; filesDroppedOnHome expects
// exactly two new bank lines from it.
const QByteArray kBank = "Boekdatum,Tegenpartij,Omschrijving,Bedrag,Valuta\n"
                         "2026-12-01,Kantoorhuis Noord,Huur december,\"-1.250,00\",EUR\n"
                         "2026-12-02,Klant Jansen,Factuur 17,\"484,00\",EUR\n";

// A PDF invoice built by pdfWith; only the number differs between calls, so two invoices count as
// two documents.
QByteArray invoice(const QString& number) {
    return pdfWith({"Soort: Factuur", "Leverancier: Drukwerk Zuid", "Factuurnummer: " + number, "Factuurdatum: 02-12-2026",
                    "Netto 21%: 100,00", "Btw 21%: 21,00", "Totaal: 121,00"});
}

QStringList texts(const QList<QLabel*>& labels) {
    QStringList out;
    for (auto* label : labels) out << label->text();
    return out;
}

}  // namespace

// Each test signs into the test account in init, takes its first organization and puts
// PickingFiles in place of the platform's file picker; cleanup ends the session and restores the
// picker.
class TestUploads : public QObject, ScreenSession {
    Q_OBJECT

    QByteArray bearer;
    // The first organization the account has. The token in bearer, from init, serves both api and
    // the direct service calls that read back what was stored.
    QJsonObject organization;
    // The organization's id, built into every organization path.
    QString org;
    PickingFiles* picker = nullptr;
    // The platform's own picker, moved out in init and moved back in cleanup.
    std::unique_ptr<FilePicker> desktopPicker;

    // For example, "/owner-overview" becomes "/organizations/<org>/owner-overview".
    QString path(const QString& tail) const { return "/organizations/" + org + tail; }
    QJsonValue serviceHolds(const QString& tail) const { return service->call("GET", path(tail), {}, bearer).json; }
    // The "missing" object of the owner overview; tests compare its counts before and after
    // uploading.
    QJsonObject missing() const { return serviceHolds("/owner-overview").toObject()["missing"].toObject(); }
    // The number of items in the handover evidence; each stored upload adds one.
    int evidenceCount() const { return serviceHolds("/handover-evidence").toObject()["items"].toArray().size(); }

    UploadEverything* showCard() {
        // Built from the api and the organization, and shown on a stack at 800 by 900.
        auto* card = new UploadEverything(Business(*api, organization));
        stack = showOnStack(window, card, 800, 900);
        return card;
    }
    // Only visible rows count, so rows the card keeps hidden are left out.
    QList<QWidget*> rows(UploadEverything* card) const {
        QList<QWidget*> shown;
        for (auto* row : card->findChildren<QWidget*>("uploadResult"))
            if (row->isVisible()) shown << row;
        return shown;
    }
    // The rows top to bottom: their place line and their detail.
    QStringList places(UploadEverything* card) const {
        QList<QLabel*> labels;
        for (auto* row : rows(card)) labels << row->findChild<QLabel*>("resultPlace");
        // findChildren need not return rows in screen order, so the labels are sorted by their
        // vertical place in the window, top first.
        std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) {
            return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
        });
        return texts(labels);
    }
    QStringList details(UploadEverything* card) const {
        QList<QLabel*> labels;
        for (auto* row : rows(card)) labels << row->findChild<QLabel*>("resultDetail");
        std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) {
            return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
        });
        return texts(labels);
    }
    // Waits first for the card to become busy, then up to 60 s for it to finish, so the check
    // cannot pass before the upload has started.
    void pick(UploadEverything* card, QList<PickedFile> files) {
        picker->files = std::move(files);
        auto* button = card->findChild<QPushButton*>("uploadFiles");
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(card->busy(), kAnswerMs);
        QTRY_VERIFY_WITH_TIMEOUT(!card->busy(), 60000);
    }
    // A drag of the files over the window and their drop, as the desktop hands them to the program.
    void dropOnWindow(const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
        data.setUrls(urls);
        // The events go to the window's QWindow, so Qt's own routing finds the widget under the
        // centre, as with a real drag; enter, move and drop come in that order.
        QWindow* target = window->windowHandle();
        QVERIFY(target);
        const QPointF at(window->width() / 2.0, window->height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        // Both the move and the drop must be accepted by whatever widget is under the centre.
        QVERIFY(move.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
    }

private slots:
    void initTestCase() { theme::apply(*qApp); }
    void init() {
        startSession(false);
        // English, so the texts compared below match.
        appLanguage().set(AppLanguage::en);
        bearer = service->signIn("demo@quorvel.test");
        api->token = QString::fromUtf8(bearer);
        organization = service->call("GET", "/organizations", {}, bearer).json.toArray().first().toObject();
        org = js::text(organization, "id");
        picker = new PickingFiles;
        desktopPicker = std::move(platform().files_);
        // The platform slot takes ownership of picker; the test keeps only the raw pointer.
        platform().files_.reset(picker);
    }
    void cleanup() {
        endSession();
        platform().files_ = std::move(desktopPicker);
        picker = nullptr;
        // Lets events queued by the ended session run before the next test starts.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    // Each row's name says which field decides the text when several fields are present.
    void placeText_data() {
        QTest::addColumn<QJsonObject>("result");
        QTest::addColumn<QString>("place");
        const QJsonObject proposed{{"state", "PROPOSED"}};
        // Without a status, the error text is shown as it is, and the route is ignored.
        QTest::newRow("error first") << QJsonObject{{"error", "Exception: offline"}, {"route", "INVOICE"}} << "Exception: offline";
        // With a status, the text is a generic line with the number, unless the code has its own
        // words, as UNSAFE_ZIP_PATH does.
        QTest::newRow("refused with status") << QJsonObject{{"error", "x"}, {"status", 500}, {"code", "BOOM"}}
                                             << "This file could not be saved (500).";
        QTest::newRow("zip path escape") << QJsonObject{{"error", "x"}, {"status", 422}, {"code", "UNSAFE_ZIP_PATH"}}
                                         << "This ZIP was refused: a file in it points to a folder outside the ZIP. Nothing was stored.";
        QTest::newRow("unsupported") << QJsonObject{{"route", "UNSUPPORTED"}} << "This kind of file is not supported: nothing was stored.";
        // The number of files comes from count, not from the size of results.
        QTest::newRow("zip processing") << QJsonObject{{"route", "ZIP"}, {"state", "PROCESSING"}, {"count", 25}}
                                        << "ZIP with 25 files: the app is sorting them in the background. Check My books shortly.";
        QTest::newRow("zip sorted, none unsupported")
            << QJsonObject{{"route", "ZIP"}, {"count", 3}, {"results", QJsonArray{QJsonObject{{"route", "BANK"}}}}}
            << "3 files from the ZIP sorted.";
        // Two of the three results are UNSUPPORTED; the file count still comes from count, which
        // is 4.
        QTest::newRow("zip sorted, two unsupported")
            << QJsonObject{{"route", "ZIP"}, {"count", 4}, {"state", "DONE"},
                           {"results", QJsonArray{QJsonObject{{"route", "UNSUPPORTED"}}, QJsonObject{{"route", "INVOICE"}},
                                                  QJsonObject{{"route", "UNSUPPORTED"}}}}}
            << "4 files from the ZIP sorted, 2 not supported.";
        // A wage list with people and months wins over the route.
        QTest::newRow("wages before payslips") << QJsonObject{{"route", "WAGES"}, {"people", 2}, {"months", 3}, {"wageList", 1}}
                                               << "Wage list: 2 people in 3 months. Confirm it in My books › Questions.";
        // An empty wageList object still reads as payslips, and it wins over the partners list.
        QTest::newRow("payslips before partners") << QJsonObject{{"route", "EVIDENCE"}, {"wageList", QJsonObject{}}, {"partners", QJsonArray{}}}
                                                  << "Payslips read: confirm them in My books › Questions.";
        // A partners list wins over the BANK route.
        QTest::newRow("partners before bank") << QJsonObject{{"route", "BANK"}, {"partners", QJsonArray{"A"}}}
                                              << "KVK extract: the partners are ready in My books › Questions.";
        // newCount gives the number of new entries.
        QTest::newRow("bank") << QJsonObject{{"route", "BANK"}, {"newCount", 7}} << "Bank statement: 7 new entries read.";
        // The INVOICE route wins over a proposed sales statement.
        QTest::newRow("invoice before sales") << QJsonObject{{"route", "INVOICE"}, {"salesStatement", proposed}}
                                              << "Purchase invoice: ready to check and book.";
        QTest::newRow("sales proposed") << QJsonObject{{"route", "SALES"}, {"salesStatement", proposed}, {"evidenceKind", "SALES_EXPORT"}}
                                        << "Sales read: ready to book in Documents.";
        // A sales statement still in NEEDS_REVIEW falls back to the filing place for its kind.
        QTest::newRow("sales not proposed") << QJsonObject{{"route", "SALES"}, {"salesStatement", QJsonObject{{"state", "NEEDS_REVIEW"}}},
                                                           {"evidenceKind", "SALES_EXPORT"}}
                                            << "Filed under: Sales";
        // Known evidence kinds have a place name; an unknown kind goes under other paperwork.
        QTest::newRow("evidence kind") << QJsonObject{{"route", "EVIDENCE"}, {"evidenceKind", "TAX_LETTER"}}
                                       << "Filed under: Belastingdienst letters";
        QTest::newRow("unknown kind") << QJsonObject{{"route", "EVIDENCE"}, {"evidenceKind", "CONTRACT"}} << "Filed under: Other paperwork";
    }
    void placeText() {
        QFETCH(QJsonObject, result);
        QFETCH(QString, place);
        QCOMPARE(quorvel::placeText(result), place);
    }

    void detailText_data() {
        QTest::addColumn<QJsonObject>("result");
        QTest::addColumn<QString>("detail");
        // An EVIDENCE result with nothing read says so; a failed or unsupported result has no
        // detail.
        QTest::newRow("nothing read") << QJsonObject{{"route", "EVIDENCE"}} << "Not recognised automatically; kept under other.";
        QTest::newRow("failed, nothing read") << QJsonObject{{"error", "x"}} << "";
        QTest::newRow("not supported") << QJsonObject{{"route", "UNSUPPORTED"}} << "";
        // The parts come in a fixed order, whatever the key order in sort: title, period, amount,
        // due date, then the filled notes. A filled code without a label is shown as it is.
        QTest::newRow("everything, in order")
            << QJsonObject{{"sort", QJsonObject{{"dueDate", "2027-01-31"}, {"amountDue", "1234.00"}, {"periodEnd", "2026-12-31"},
                                                {"periodStart", "2026-10-01"}, {"title", "Aanslag btw"}}},
                           {"filled", QJsonArray{"VAT_PERIOD", "WAGE_TAX_NUMBER", "SOMETHING_NEW"}}}
            << "Aanslag btw · 2026-10-01 – 2026-12-31 · € 1234.00 · due 2027-01-31 · VAT period noted · payroll tax number filled in · SOMETHING_NEW";
        // A period with only its start, and a due date without an amount, both drop out, leaving
        // nothing.
        QTest::newRow("half a period, due date without amount")
            << QJsonObject{{"sort", QJsonObject{{"periodStart", "2026-10-01"}, {"dueDate", "2027-01-31"}}}} << "";
        // An amount stands on its own without a due date.
        QTest::newRow("amount without due date") << QJsonObject{{"sort", QJsonObject{{"amountDue", "12.50"}}}} << "€ 12.50";
        QTest::newRow("filled only") << QJsonObject{{"sort", QJsonObject{}}, {"filled", QJsonArray{"WAGE_TAX_NUMBER"}}}
                                     << "payroll tax number filled in";
    }
    void detailText() {
        QFETCH(QJsonObject, result);
        QFETCH(QString, detail);
        QCOMPARE(quorvel::detailText(result), detail);
    }

    // Twelve files, the fifth empty (the service refuses it): all sent in pick order, the others
    // land, the ten newest show newest first, the refused one with its status and a way to retry.
    void twelveFilesInPickOrder() {
        auto* card = showCard();
        QList<PickedFile> files;
        // Zero-padded names, note-01 to note-12, so names and pick order agree.
        for (int i = 1; i <= 12; ++i)
            files << PickedFile{QStringLiteral("note-%1.txt").arg(i, 2, 10, QLatin1Char('0')),
                                i == 5 ? QByteArray() : QByteArray("Note number ") + QByteArray::number(i)};
        const int evidenceBefore = evidenceCount();
        pick(card, files);
        // The file types the card lets the picker offer, in this order.
        QCOMPARE(picker->extensions, QStringList({"pdf", "jpg", "jpeg", "png", "zip", "csv", "rtf", "txt"}));

        // What the service received, in the order it received it.
        QList<qint64> ids;
        // Ascending upload ids are taken as the order in which the service received the files;
        // failed results carry no id.
        for (const QJsonObject& result : card->results())
            if (!result.contains("error")) ids << js::text(result, "uploadId").toLongLong();
        std::sort(ids.begin(), ids.end());
        QStringList received;
        for (qint64 id : ids) received << js::str(serviceHolds("/smart-uploads/" + QString::number(id)).toObject(), "fileName");
        QStringList expected;
        for (int i = 1; i <= 12; ++i)
            if (i != 5) expected << QStringLiteral("note-%1.txt").arg(i, 2, 10, QLatin1Char('0'));
        QCOMPARE(received, expected);
        // Eleven files stored and one refused.
        QCOMPARE(evidenceCount(), evidenceBefore + 11);

        // Ten rows, newest first: 12 down to 3, the fifth refused.
        QCOMPARE(card->results().size(), 12);
        // All twelve results are kept, but only ten rows are shown.
        QCOMPARE(rows(card).size(), 10);
        const QStringList shownDetails = details(card);
        // Each detail line begins with the file name.
        QVERIFY2(shownDetails.first().startsWith("note-12.txt"), qPrintable(shownDetails.first()));
        QVERIFY2(shownDetails.last().startsWith("note-03.txt"), qPrintable(shownDetails.last()));
        const QStringList shownPlaces = places(card);
        // The rows run from note-12 down to note-03, so the eighth from the top, index 7, is
        // note-05, refused with 422.
        QCOMPARE(shownPlaces.at(7), QString("This file could not be saved (422)."));
        // The other nine rows are filed as other paperwork.
        QCOMPARE(shownPlaces.count("Filed under: Other paperwork"), 9);
        // Only the refused row offers a retry.
        QCOMPARE(card->findChildren<QPushButton*>("retryUpload").size(), 1);
    }

    // A file that failed on the way is sent again on its own, and lands.
    void failedFileRetried() {
        auto* card = showCard();
        // The service answers a POST to the upload path with 503. The expected row order shows
        // that only the first file, brief.txt, meets it: memo.txt, the newest, sits on top and is
        // filed.
        service->fault(path("/smart-upload"), 503, QJsonObject{{"message", "BUSY"}}, 1, "POST");
        const int evidenceBefore = evidenceCount();
        pick(card, {PickedFile{"brief.txt", "Een brief van de gemeente"}, PickedFile{"memo.txt", "Een memo"}});
        QTRY_COMPARE_WITH_TIMEOUT(places(card), QStringList({"Filed under: Other paperwork", "This file could not be saved (503)."}), kAnswerMs);
        QCOMPARE(evidenceCount(), evidenceBefore + 1);

        auto* retry = card->findChild<QPushButton*>("retryUpload");
        QVERIFY(retry && retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        // Waits until the retry is done, the results still number two, and the first, brief.txt,
        // no longer has an error; results stay in pick order while rows show newest first.
        QTRY_VERIFY_WITH_TIMEOUT(!card->busy() && card->results().size() == 2 &&
                                     !card->results().first().contains("error"),
                                 kAnswerMs);
        QCOMPARE(js::str(card->results().first(), "name"), QString("brief.txt"));
        QTRY_COMPARE_WITH_TIMEOUT(places(card), QStringList({"Filed under: Other paperwork", "Filed under: Other paperwork"}), kAnswerMs);
        // With nothing failed, no retry button remains.
        QVERIFY(card->findChildren<QPushButton*>("retryUpload").isEmpty());
        QCOMPARE(evidenceCount(), evidenceBefore + 2);
    }

    // A file of a kind the service does not take in is shown as refused, not with a success tick.
    void unsupportedFileShownRefused() {
        auto* card = showCard();
        // Bytes that are not text, under a .txt name, which the service does not support.
        pick(card, {PickedFile{"plaatje.txt", QByteArray("\x01\x02\x03binary", 9)}, PickedFile{"memo.txt", "Een memo"}});
        QTRY_COMPARE_WITH_TIMEOUT(rows(card).size(), 2, kAnswerMs);
        QStringList icons;
        QStringList roles;
        for (auto* row : rows(card)) {
            const bool refused = row->findChild<QLabel*>("resultPlace")->text() == "This kind of file is not supported: nothing was stored.";
            // Each row is tagged refused or stored before sorting, so the comparison does not
            // depend on row order.
            icons << (refused ? "refused:" : "stored:") + row->findChild<QLabel*>("resultIcon")->text();
            roles << (refused ? "refused:" : "stored:") + row->property("role").toString();
        }
        icons.sort();
        roles.sort();
        // A cross for the refused row and a tick for the stored one.
        QCOMPARE(icons, QStringList({QString::fromUtf8("refused:\u2715"), QString::fromUtf8("stored:\u2713")}));
        // The role property carries the card style: error or success.
        QCOMPARE(roles, QStringList({"refused:card-error", "stored:card-success"}));
    }

    // A ZIP with an entry that climbs out of its folder is refused whole, and the card says so.
    void zipWithPathEscapeRefused() {
        auto* card = showCard();
        const int evidenceBefore = evidenceCount();
        // The second entry's name climbs out of the archive's folder with "../".
        const QByteArray zip = zipOf({{"brief.txt", "Een brief"}, {"../buiten.txt", "Ontsnapt"}});
        pick(card, {PickedFile{"map.zip", zip}});
        QTRY_COMPARE_WITH_TIMEOUT(places(card),
                 QStringList({"This ZIP was refused: a file in it points to a folder outside the ZIP. Nothing was stored."}), kAnswerMs);
        QTRY_COMPARE_WITH_TIMEOUT(details(card), QStringList({"map.zip"}), kAnswerMs);
        // The whole ZIP is refused, so no evidence is added, not even the first entry.
        QCOMPARE(evidenceCount(), evidenceBefore);
        // The same words in Dutch once the language changes.
        appLanguage().set(AppLanguage::nl);
        QTRY_COMPARE(places(card).value(0),
                     QString("Deze ZIP is geweigerd: een bestand erin wijst naar een map buiten de ZIP. Er is niets opgeslagen."));
    }

    // A ZIP sorted after the answer is followed until it is done; the row then counts its files.
    void zipSortedInTheBackgroundFollowed() {
        auto* card = showCard();
        QList<QPair<QString, QByteArray>> entries;
        // Twenty-one text entries plus one binary entry make twenty-two files, one of them
        // unsupported.
        for (int i = 0; i < 21; ++i) entries << qMakePair(QStringLiteral("notes/%1.txt").arg(i), QByteArray("Note ") + QByteArray::number(i));
        entries << qMakePair(QString("video.bin"), QByteArray("\x00\x01\x02", 3));
        pick(card, {PickedFile{"notes.zip", zipOf(entries)}});
        // The first answer says the ZIP is still being sorted; the card keeps asking until the
        // final count replaces it.
        QTRY_COMPARE_WITH_TIMEOUT(places(card), QStringList({"ZIP with 22 files: the app is sorting them in the background. Check My books shortly."}), kAnswerMs);
        QTRY_COMPARE_WITH_TIMEOUT(places(card), QStringList({"22 files from the ZIP sorted, 1 not supported."}), kAnswerMs);
    }

    // A bank statement, a ZIP with an invoice in it and an invoice dropped on the narrow home: each
    // goes where it belongs (bank lines, documents to review).
    void filesDroppedOnHome() {
        // What the owner overview lists as missing before the drop.
        const QJsonObject before = missing();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Writes one file into the temporary folder and returns its path, or an empty string when
        // the file cannot be opened.
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::WriteOnly)) return QString();
            file.write(bytes);
            return file.fileName();
        };
        // A bank CSV, a ZIP holding one invoice and a loose invoice, each invoice with its own
        // number.
        const QStringList paths{write("afschrift.csv", kBank), write("facturen.zip", zipOf({{"dz-91.pdf", invoice("DZ-91")}})),
                                write("dz-92.pdf", invoice("DZ-92"))};
        // At 800 wide the home shows the upload card inside itself; the card is looked up in the
        // window once the overview has loaded.
        auto* home = new Home(*api, organization, false);
        stack = showOnStack(window, home, 800, 900);
        QTRY_VERIFY_WITH_TIMEOUT(home->overview().has_value(), kAnswerMs);
        auto* card = window->findChild<UploadEverything*>();
        QVERIFY(card && card->isVisible());

        dropOnWindow(paths);
        QTRY_VERIFY_WITH_TIMEOUT(card->results().size() == 3 && !card->busy(), kAnswerMs);
        // Rows show newest first, so they come in the reverse of the drop order.
        QTRY_COMPARE_WITH_TIMEOUT(places(card), QStringList({"Purchase invoice: ready to check and book.", "1 file from the ZIP sorted.",
                                            "Bank statement: 2 new entries read."}), kAnswerMs);
        const QJsonObject after = missing();
        // Two bank lines come from the CSV, and two invoices wait for review: one from the ZIP and
        // one loose.
        QCOMPARE(js::count(after, "openBankLines"), js::count(before, "openBankLines") + 2);
        QCOMPARE(js::count(after, "unreviewedDocuments"), js::count(before, "unreviewedDocuments") + 2);
    }

    // On the wide window the dashboard shows the card, and a drop lands there (the overview shown).
    void filesDroppedOnTheWideWindow() {
        QTemporaryDir dir;
        QFile file(dir.filePath("brief.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Een brief");
        file.close();
        auto* home = new Home(*api, organization, false);
        // At 1320 wide the home builds its shell; the journal is opened first, so the drop has to
        // switch back.
        stack = showOnStack(window, home, 1320, 900);
        QTRY_VERIFY_WITH_TIMEOUT(home->shell(), kAnswerMs);
        home->shell()->open("journal");
        dropOnWindow({file.fileName()});
        // The drop brings the shell back to the overview, where the dashboard's upload card takes
        // the file.
        QCOMPARE(home->shell()->current(), QString("overview"));
        auto* dashboard = window->findChild<DesktopDashboard*>();
        QVERIFY(dashboard);
        auto* card = qobject_cast<UploadEverything*>(dashboard->uploadCard());
        QVERIFY(card && card->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(card->results().size() == 1 && !card->busy(), kAnswerMs);
        QTRY_COMPARE_WITH_TIMEOUT(places(card), QStringList({"Filed under: Other paperwork"}), kAnswerMs);
    }

    // From the home's tile to the documents page; an evidence row opened shows its guide, whose
    // upload sends the file as that kind, and the row counts it.
    void documentsPageFromTheHomeTile() {
        auto* home = new Home(*api, organization, false);
        stack = showOnStack(window, home, 800, 900);
        QTRY_VERIFY_WITH_TIMEOUT(home->overview().has_value(), kAnswerMs);
        auto* tile = window->findChild<QWidget*>("documentsTile");
        QVERIFY(tile && tile->isVisible());
        QTest::mouseClick(tile, Qt::LeftButton);
        DocumentsPage* page = nullptr;
        // The tile pushes the documents page on top of the stack.
        QTRY_VERIFY_WITH_TIMEOUT((page = qobject_cast<DocumentsPage*>(stack->top())) != nullptr, kAnswerMs);

        // The per-kind rows, named "evidence:" plus the kind, show behind this button.
        auto* advanced = page->findChild<QToolButton*>("advancedByType");
        QTest::mouseClick(advanced, Qt::LeftButton);
        auto* row = page->findChild<QToolButton*>("evidence:KVK_EXTRACT");
        QVERIFY(row && row->isVisible());
        // The row text ends with how many files of its kind have arrived, as loaded from the
        // service.
        QTRY_VERIFY_WITH_TIMEOUT(row->text().endsWith("Nothing received yet"), kAnswerMs);
        QTest::mouseClick(row, Qt::LeftButton);
        OfficialSourceGuide* guide = nullptr;
        // Opening the row shows the guide for its kind, found among the page's guides by that
        // kind.
        for (auto* g : page->findChildren<OfficialSourceGuide*>())
            if (g->kind() == "KVK_EXTRACT") guide = g;
        QVERIFY(guide && guide->isVisible());
        // The rows of kinds without a source offer a plain upload; "Other paperwork" is one.
        auto* other = page->findChild<QToolButton*>("evidence:OTHER");
        QVERIFY(other);

        // The guide's upload uses the single-file pick, answered with this PDF.
        picker->single = PickedFile{"uittreksel.pdf", pdfWith({"Soort: KVK-uittreksel", "Titel: Uittreksel KVK"})};
        QPushButton* upload = nullptr;
        // The upload button is found by its visible text, the way a user would find it.
        for (auto* b : guide->findChildren<QPushButton*>())
            if (b->isVisible() && b->text().contains("Upload", Qt::CaseInsensitive)) upload = b;
        QVERIFY(upload);
        QTest::mouseClick(upload, Qt::LeftButton);
        // The row's count rises once the file is stored.
        QTRY_VERIFY_WITH_TIMEOUT(row->text().endsWith("1 received"), kAnswerMs);
        const QJsonArray items = serviceHolds("/handover-evidence").toObject()["items"].toArray();
        bool stored = false;
        // The service stored the file under the guide's kind.
        for (const auto& item : items) stored = stored || item.toObject()["kind"].toString() == "KVK_EXTRACT";
        QVERIFY(stored);
    }

    // "From your previous accountant" is sent through its guide as other paperwork and counted
    // with it; a kind without a source ("Other paperwork") offers a plain upload.
    void accountantRowCountsAsOther() {
        // The page is built on its own, without the home.
        auto* page = new DocumentsPage(Business(*api, organization));
        stack = showOnStack(window, page, 800, 900);
        QTest::mouseClick(page->findChild<QToolButton*>("advancedByType"), Qt::LeftButton);
        auto* accountant = page->findChild<QToolButton*>("evidence:ACCOUNTANT_EXPORT");
        auto* other = page->findChild<QToolButton*>("evidence:OTHER");
        // Waits for the counts to load before uploading.
        QTRY_VERIFY_WITH_TIMEOUT(other->text().endsWith("Nothing received yet"), kAnswerMs);
        QTest::mouseClick(accountant, Qt::LeftButton);
        OfficialSourceGuide* guide = nullptr;
        for (auto* g : page->findChildren<OfficialSourceGuide*>())
            if (g->kind() == "ACCOUNTANT_EXPORT") guide = g;
        QVERIFY(guide && guide->isVisible());
        QPushButton* upload = nullptr;
        for (auto* b : guide->findChildren<QPushButton*>())
            if (b->isVisible() && b->text().contains("Upload", Qt::CaseInsensitive)) upload = b;
        QVERIFY(upload);
        picker->single = PickedFile{"export.pdf", pdfWith({"Overzicht van de vorige boekhouder"})};
        QTest::mouseClick(upload, Qt::LeftButton);
        // The accountant's file is stored as OTHER, so both rows count it.
        QTRY_VERIFY_WITH_TIMEOUT(other->text().endsWith("1 received"), kAnswerMs);
        QVERIFY(accountant->text().endsWith("1 received"));
        const QJsonArray items = serviceHolds("/handover-evidence").toObject()["items"].toArray();
        int others = 0;
        // A bool adds as 0 or 1, so this counts the OTHER items.
        for (const auto& item : items) others += item.toObject()["kind"].toString() == "OTHER";
        QCOMPARE(others, 1);

        // Opening the OTHER row shows a plain upload button named uploadEvidence.
        QTest::mouseClick(other, Qt::LeftButton);
        QPushButton* plain = nullptr;
        for (auto* b : page->findChildren<QPushButton*>("uploadEvidence"))
            if (b->isVisible()) plain = b;
        QVERIFY(plain);
        QCOMPARE(plain->text(), QString("Upload a file"));
    }
};

// Builds the application and runs each private slot in turn.
QTEST_MAIN(TestUploads)
#include "test_uploads.moc"
