/*
 * Runs the upload card. Picked or dropped files join a queue, and a single sendAll loop takes them
 * out one at a time and prepends each answer as a result. render rebuilds the queue rows and the
 * newest results from that state whenever it is called. Every waiting file and result takes its id
 * from the same counter, which is how progress callbacks, retries and a followed ZIP find their
 * row. batchFinished fires when the queue empties, and again when a followed ZIP settles.
 */
#include "documents/upload_everything.h"

#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "documents/upload_calls.h"
#include "documents/upload_rules.h"
#include "ui/form.h"
#include "ui/load.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMimeData>
#include <QUrl>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// How often a ZIP sorted in the background is asked after, and for how long at most.
constexpr int kFollowMs = 1000;
// At one question per 1000 ms, 600 turns follow a ZIP for at least ten minutes; a ZIP still
// PROCESSING after that keeps its last answer in its row.
constexpr int kFollowTimes = 600;

}  // namespace

// Builds the widgets once; their texts, visibility and rows are set by render, which is called at
// the end and after each change of state.
UploadEverything::UploadEverything(Business business, QWidget* parent) : Screen(parent), business_(std::move(business)) {
    setObjectName(QStringLiteral("uploadEverything"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = card();
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(8);
    title_ = sectionHeading(2);
    intro_ = paragraph("muted");
    layout->addWidget(title_);
    layout->addWidget(intro_);
    files_ = primaryButton("uploadFiles");
    connect(files_, &QPushButton::clicked, this, [this] { choose(); });
    layout->addWidget(files_, 0, Qt::AlignLeading);

    sending_ = new QWidget;
    sending_->setObjectName(QStringLiteral("uploadSending"));
    auto* sending = new QVBoxLayout(sending_);
    sending->setContentsMargins(0, 0, 0, 0);
    sending->setSpacing(6);
    batchBar_ = progressBar(QStringLiteral("batchProgress"));
    sending->addWidget(batchBar_);
    reading_ = paragraph("muted");
    reading_->setObjectName(QStringLiteral("uploadReading"));
    sending->addWidget(reading_);
    queue_ = new ListSection("uploadQueue");
    sending->addWidget(queue_);
    layout->addWidget(sending_);

    layout->addWidget(errorLine());
    list_ = new ListSection("uploadResults");
    layout->addWidget(list_);
    render();
}

UploadEverything::~UploadEverything() = default;

QList<QJsonObject> UploadEverything::results() const {
    QList<QJsonObject> all;
    for (const Result& r : results_) all << r.json;
    return all;
}

Job UploadEverything::choose() {
    const QStringList extensions = smartUploadExtensions();
    QList<PickedFile> files = co_await platform().files().pickFiles(extensions);
    if (files.isEmpty()) co_return;
    addFiles(std::move(files));
}

void UploadEverything::addFiles(QList<PickedFile> files) {
    if (files.isEmpty()) return;
    // Counters restart only for a new batch, and files added during a batch enlarge it: with 1 of
    // 3 sent and 2 more added, the bar reads 1 / 5.
    if (!busy()) {
        batchSize_ = 0;
        batchDone_ = 0;
    }
    for (PickedFile& file : files) waiting_.append(Waiting{nextId_++, std::move(file)});
    batchSize_ += static_cast<int>(files.size());
    // While busy, the new files only join waiting_; sendAll checks waiting_ again after each file,
    // so they are sent in the same batch.
    if (busy()) {
        render();
        return;
    }
    act(&UploadEverything::sendAll);
}

std::optional<QStringList> UploadEverything::filesOf(const QMimeData* data) {
    if (!data || !data->hasUrls()) return std::nullopt;
    QStringList paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) paths << url.toLocalFile();
    if (paths.isEmpty()) return std::nullopt;
    return paths;
}

void UploadEverything::addDropped(const QMimeData* data) {
    const auto paths = filesOf(data);
    if (!paths) return;
    QList<PickedFile> files;
    for (const QString& path : *paths) {
        const QFileInfo info(path);
        QFile file(path);
        QJsonObject failed;
        // The size on disk is checked first, so an oversized file is refused without being loaded.
        if (info.size() > kLimit) {
            failed = {{"error", QStringLiteral("FILE_TOO_LARGE")}, {"code", QStringLiteral("FILE_TOO_LARGE")}};
        } else if (!file.open(QIODevice::ReadOnly)) {
            failed = {{"error", file.errorString()}};
        } else {
            // Reading one byte past the limit shows whether the file exceeds kLimit even if it
            // grew after the size check: a file of exactly kLimit bytes passes, and one byte more
            // fails.
            QByteArray bytes = file.read(kLimit + 1);
            if (bytes.size() > kLimit)
                failed = {{"error", QStringLiteral("FILE_TOO_LARGE")}, {"code", QStringLiteral("FILE_TOO_LARGE")}};
            else
                files << PickedFile{info.fileName(), std::move(bytes)};
        }
        // A file that fails here becomes a result with no kept file, so its row offers no retry.
        if (!failed.isEmpty()) {
            failed.insert(QStringLiteral("name"), info.fileName());
            results_.prepend(Result{nextId_++, failed, std::nullopt});
        }
    }
    // Rendered before addFiles, which returns at once when every dropped file failed, so the
    // failed rows still show.
    render();
    addFiles(std::move(files));
}

// One file after another, in their order; a failure is that file's result and the next goes on.
Job UploadEverything::sendAll() {
    while (!waiting_.isEmpty()) {
        const Waiting next = waiting_.takeFirst();
        current_ = next.id;
        currentName_ = next.file.name;
        sent_ = 0;
        total_ = next.file.bytes.size();
        render();
        // The callback holds a QPointer and the file's id, so it does nothing once the card is
        // destroyed, and progressed ignores it once another file is current.
        QPointer<UploadEverything> self(this);
        const int id = next.id;
        const auto progress = [self, id](qint64 sent, qint64 total) {
            if (self) self->progressed(id, sent, total);
        };
        Result result{next.id, {}, std::nullopt};
        // A refusal from the service keeps its status and server code, while any other exception
        // keeps only its text. Both keep the file so the row can offer a retry, and the loop goes
        // on with the next file.
        try {
            result.json = co_await documents::smartUpload(business_, next.file, progress);
        } catch (const ApiError& refused) {
            result.json = {{"error", refused.text()}, {"status", refused.status}, {"code", refused.serverCode}};
            result.file = next.file;
        } catch (const std::exception& failure) {
            result.json = {{"error", errorText(failure)}};
            result.file = next.file;
        }
        result.json.insert(QStringLiteral("name"), next.file.name);
        results_.prepend(result);
        // Cleared so that late progress callbacks for this file are ignored.
        current_ = 0;
        ++batchDone_;
        const QString upload = js::text(result.json, QStringLiteral("uploadId"));
        // Only a ZIP answer still PROCESSING and carrying an upload id is followed; follow is
        // called without co_await, so sendAll does not wait for it here.
        if (js::str(result.json, QStringLiteral("route")) == QLatin1String("ZIP") &&
            js::str(result.json, QStringLiteral("state")) == QLatin1String("PROCESSING") && !upload.isEmpty())
            follow(next.id, upload);
        render();
    }
    emit batchFinished();
}

// Asks after a ZIP sorted in the background until it is no longer being sorted; its row then
// shows what became of its files.
Job UploadEverything::follow(int id, QString upload) {
    // A failed question still uses up one of the kFollowTimes turns, and any state other than
    // PROCESSING ends the loop.
    for (int i = 0; i < kFollowTimes; ++i) {
        co_await documents::pause(kFollowMs);
        QJsonObject state;
        try {
            state = co_await documents::smartUploadState(business_, upload);
        } catch (const std::exception&) {
            continue;  // asked again on the next turn
        }
        if (js::str(state, QStringLiteral("state")) == QLatin1String("PROCESSING")) continue;
        // The row's JSON becomes the state answer, with the name the row already had carried over.
        for (Result& result : results_)
            if (result.id == id) {
                const QString name = js::str(result.json, QStringLiteral("name"));
                result.json = state;
                result.json.insert(QStringLiteral("name"), name);
            }
        render();
        emit batchFinished();
        co_return;
    }
}

// Only a result that kept its file can be retried: it leaves the results, and its file goes back
// into the queue under a new id, starting a batch if none runs.
void UploadEverything::retry(int id) {
    for (qsizetype i = 0; i < results_.size(); ++i)
        if (results_[i].id == id && results_[i].file) {
            PickedFile file = *results_[i].file;
            results_.removeAt(i);
            addFiles({std::move(file)});
            render();
            return;
        }
}

void UploadEverything::progressed(int id, qint64 sent, qint64 total) {
    if (id != current_) return;
    sent_ = sent;
    // A total of 0 keeps the byte size set in sendAll.
    if (total > 0) total_ = total;
    showProgress();
}

void UploadEverything::showProgress() {
    // Percent sent, clamped to 0..100: 5 of 20 bytes gives 25, and a total of 0 gives 0.
    // currentBar_ is a QPointer, so it reads null once the bar has been deleted.
    if (currentBar_) currentBar_->setValue(total_ > 0 ? static_cast<int>(qBound<qint64>(qint64(0), sent_ * 100 / total_, qint64(100))) : 0);
}

QWidget* UploadEverything::waitingRow(const Waiting& waiting) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("uploadWaiting"));
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(4, 6, 4, 6);
    layout->setSpacing(4);
    auto* name = paragraph();
    name->setTextFormat(Qt::PlainText);
    name->setText(waiting.file.name);
    layout->addWidget(name);
    auto* bar = progressBar(QStringLiteral("fileProgress"));
    bar->setRange(0, 100);
    bar->setValue(0);
    layout->addWidget(bar);
    return row;
}

QWidget* UploadEverything::resultRow(const Result& result) {
    const QJsonObject& json = result.json;
    // A file the service could not take in is shown as refused, whether the transfer failed or the
    // service answered that it does not support the kind: neither stored anything.
    const bool failed = json.contains(QStringLiteral("error")) || js::str(json, QStringLiteral("route")) == QLatin1String("UNSUPPORTED");
    const bool invoice = js::str(json, QStringLiteral("route")) == QLatin1String("INVOICE");
    auto* row = card(failed ? "card-error" : "card-success");
    row->setObjectName(QStringLiteral("uploadResult"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(10);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("resultIcon"));
    icon->setText(failed ? QStringLiteral("✕") : invoice ? QStringLiteral("€") : QStringLiteral("✓"));
    theme::setRole(icon, failed ? "error" : "success");
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = paragraph("strong");
    title->setObjectName(QStringLiteral("resultPlace"));
    title->setTextFormat(Qt::PlainText);
    title->setText(placeText(json));
    texts->addWidget(title);
    QStringList lines;
    const QString name = js::str(json, QStringLiteral("name"));
    const QString detail = detailText(json);
    if (!name.isEmpty()) lines << name;
    if (!detail.isEmpty()) lines << detail;
    auto* subtitle = paragraph("muted");
    subtitle->setObjectName(QStringLiteral("resultDetail"));
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setText(lines.join(QLatin1Char('\n')));
    subtitle->setVisible(!lines.isEmpty());
    texts->addWidget(subtitle);
    // Only results that kept their file get a retry button; an UNSUPPORTED answer arrives without
    // an exception, so it shows as refused but offers no retry.
    if (result.file) {
        auto* again = secondaryButton("retryUpload");
        again->setText(l10n::words::retry()());
        const int id = result.id;
        connect(again, &QPushButton::clicked, this, [this, id] { retry(id); });
        texts->addWidget(again, 0, Qt::AlignLeading);
    }
    layout->addLayout(texts, 1);
    return row;
}

void UploadEverything::render() {
    title_->setText(l10n::tr("Upload alles", "Upload anything", "ارفع أي شيء"));
    intro_->setText(l10n::tr("Brief, aangifte, bankafschrift, factuur of bon: de AI herkent het, zet het op de goede plek "
                             "en vult de gegevens in. Je kunt bestanden ook op het venster slepen.",
                             "Letter, return, bank statement, invoice or receipt: the AI recognises it, files it in the "
                             "right place and fills in the details. You can also drop files on the window.",
                             "رسالة أو إقرار أو كشف حساب أو فاتورة أو إيصال: يتعرّف عليه الذكاء الاصطناعي ويحفظه في "
                             "المكان الصحيح ويملأ التفاصيل. يمكنك أيضًا إفلات الملفات على النافذة."));
    files_->setText(l10n::tr("Bestanden", "Files", "الملفات"));
    files_->setEnabled(!busy());

    sending_->setVisible(busy());
    // The maximum is at least 1, because a 0–0 range makes QProgressBar show a busy indicator
    // instead of a value.
    batchBar_->setRange(0, qMax(1, batchSize_));
    batchBar_->setValue(batchDone_);
    reading_->setText(l10n::tr("De AI leest en sorteert…", "The AI is reading and sorting…", "الذكاء الاصطناعي يقرأ ويفرز…") +
                      QStringLiteral(" ") + l10n::ltr(QString::number(batchDone_) + QStringLiteral(" / ") + QString::number(batchSize_)));
    queue_->clear();
    queue_->setVisible(busy() && (current_ != 0 || !waiting_.isEmpty()));
    // The current file's row and bar are made anew on every render, and showProgress restores the
    // bar's value from sent_ and total_.
    if (current_ != 0) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("uploadCurrent"));
        auto* layout = new QVBoxLayout(row);
        layout->setContentsMargins(4, 6, 4, 6);
        layout->setSpacing(4);
        auto* name = paragraph("strong");
        name->setTextFormat(Qt::PlainText);
        name->setText(currentName_);
        layout->addWidget(name);
        currentBar_ = progressBar(QStringLiteral("fileProgress"));
        currentBar_->setRange(0, 100);
        layout->addWidget(currentBar_);
        showProgress();
        queue_->addRow(row);
    }
    for (const Waiting& w : waiting_) queue_->addRow(waitingRow(w));

    list_->clear();
    // Only the kShown newest results get rows; the older ones stay in results_.
    for (const Result& r : results_.mid(0, kShown)) list_->addRow(resultRow(r));
    list_->setVisible(!results_.isEmpty());
}

}  // namespace quorvel
