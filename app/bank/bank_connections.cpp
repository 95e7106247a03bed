/*
 * Shows a business's bank connections, starts a new one at a chosen bank, and imports bank
 * statement files. refresh loads the provider offer, the connections and, when offered, the bank
 * list through the Loader, keeps view_ and the chosen bank, and calls render, which rebuilds the
 * connection cards and shows the bank picker only when bank connections are offered and none is
 * linked or pending. The connect, fetch, disconnect and import actions run through act, and render
 * disables their buttons while busy() holds. A statement is read on a worker thread while a timer
 * copies its progress into the bar, then sent in one request whose counts fill the status line.
 */
#include "bank/bank_connections.h"

#include "bank/calls.h"
#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/platform.h"
#include "core/settings.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include "core/completion.h"
#include "core/file_rules.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace quorvel {

namespace bank {

// available turns true if any listed provider is "ENABLE_BANKING"; the given banks are kept only
// then, so with providers ["X"] the view has no banks even when some were passed. Only connections
// of kind "BANK" are kept.
ConnectionsView connectionsView(const QJsonObject& answer, QStringList banks) {
    ConnectionsView view;
    const QJsonObject offer = js::object(js::object(answer, QStringLiteral("available")), QStringLiteral("bank"));
    for (const QJsonValue& provider : js::array(offer, QStringLiteral("providers")))
        if (provider.toString() == QLatin1String("ENABLE_BANKING")) view.available = true;
    view.sandbox = js::str(offer, QStringLiteral("environment")) == QLatin1String("SANDBOX");
    if (view.available) view.banks = std::move(banks);
    for (const QJsonObject& c : js::objects(js::array(answer, QStringLiteral("connections"))))
        if (js::str(c, QStringLiteral("kind")) == QLatin1String("BANK")) view.connections << c;
    return view;
}

QString keptBank(const QString& chosen, const QStringList& banks) {
    // Keeps the earlier choice while the list still holds it, else falls back to the first bank:
    // chosen "A" with banks ["B", "C"] gives "B"; an empty list gives an empty choice.
    if (!chosen.isEmpty() && banks.contains(chosen)) return chosen;
    return banks.isEmpty() ? QString() : banks.first();
}

QString statusLabel(const QString& status) {
    if (status == QLatin1String("LINKED")) return l10n::tr("Verbonden", "Connected", "متصل");
    if (status == QLatin1String("PENDING")) return l10n::tr("Wacht op toestemming", "Awaiting consent", "بانتظار الموافقة");
    if (status == QLatin1String("EXPIRED")) return l10n::tr("Toestemming verlopen", "Consent expired", "انتهت صلاحية الموافقة");
    if (status == QLatin1String("SIMULATED")) return l10n::tr("Proefverbinding", "Sample test", "اختبار تجريبي");
    // An unknown status is shown as the raw value the service sent.
    return status;
}

}  // namespace bank

namespace {

// The provider and the connections; the banks only when the provider offers bank connections.
QCoro::Task<bank::ConnectionsView> readView(Business business) {
    const QJsonObject answer = co_await bank::connections(business);
    QStringList banks;
    // The first view, built with no banks, only tells whether banks are offered, so the bank list
    // is requested only when they are; the second view carries them.
    if (bank::connectionsView(answer, {}).available) banks = co_await bank::banks(business);
    co_return bank::connectionsView(answer, banks);
}

const l10n::Text invalidLink{QStringLiteral("Ongeldige banklink"), QStringLiteral("Invalid bank link"),
                             QStringLiteral("رابط البنك غير صالح")};
// The statement files offered by the picker, and the largest one read.
const QStringList kStatementExtensions{QStringLiteral("xml"), QStringLiteral("sta"), QStringLiteral("940"),
                                       QStringLiteral("mt940"), QStringLiteral("swi")};
constexpr qint64 kStatementLimit = static_cast<qint64>(kEvidenceLimit);  // as the picker

const l10n::Text statementTooLarge{QStringLiteral("Het afschrift is groter dan 10 MB"),
                                   QStringLiteral("The statement is larger than 10 MB"),
                                   QStringLiteral("كشف الحساب أكبر من 10 ميغابايت")};

// The statement files among dropped ones; none when the drop holds none.
QStringList droppedStatements(const QMimeData* data) {
    // Null data or data without URLs gives an empty list; a URL counts only when it is a local
    // path to an existing regular file whose name statementFileName accepts.
    QStringList paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile() && bank::statementFileName(url.toLocalFile()))
            paths << url.toLocalFile();
    return paths;
}

const l10n::Text couldNotOpen{QStringLiteral("Kon de bankpagina niet openen"), QStringLiteral("Could not open the bank page"),
                              QStringLiteral("تعذّر فتح صفحة البنك")};

}  // namespace

BankConnections::BankConnections(Business business, QWidget* parent)
    : Page(parent), business_(std::move(business)),
      hosts_{settings().bankAuthHost, settings().bankSandboxAuthHost, settings().baseAddress} {
    setObjectName(QStringLiteral("bankConnections"));
    refresh_ = secondaryButton("refreshConnections");
    body()->addWidget(refresh_, 0, Qt::AlignTrailing);
    body()->addWidget(load_.waitingBar());
    body()->addWidget(load_.reloadingBar());
    body()->addWidget(errorLine());
    heading_ = sectionHeading();
    body()->addWidget(heading_);
    intro_ = paragraph();
    body()->addWidget(intro_);
    unavailable_ = paragraph();
    unavailable_->setObjectName(QStringLiteral("bankUnavailable"));
    theme::setRole(unavailable_, "card");
    body()->addWidget(unavailable_);
    cards_ = new QWidget;
    cards_->setObjectName(QStringLiteral("connectionCards"));
    cardsLayout_ = new QVBoxLayout(cards_);
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    cardsLayout_->setSpacing(8);
    body()->addWidget(cards_);
    picker_ = new QComboBox;
    picker_->setObjectName(QStringLiteral("bankPicker"));
    pickerLabel_ = fieldLabel(picker_);
    body()->addWidget(pickerLabel_);
    body()->addWidget(picker_);
    continue_ = primaryButton("continueToBank");
    body()->addWidget(continue_, 0, Qt::AlignLeading);
    noBanks_ = paragraph("muted");
    noBanks_->setObjectName(QStringLiteral("noBanks"));
    body()->addWidget(noBanks_);
    pendingHint_ = paragraph("muted");
    pendingHint_->setObjectName(QStringLiteral("pendingHint"));
    body()->addWidget(pendingHint_);

    // The statement import, set apart from the connection above it.
    body()->addSpacing(16);
    importHeading_ = sectionHeading(3);
    body()->addWidget(importHeading_);
    importHint_ = paragraph("muted");
    body()->addWidget(importHint_);
    importButton_ = secondaryButton("importStatement");
    body()->addWidget(importButton_, 0, Qt::AlignLeading);
    importProgress_ = new QProgressBar;
    importProgress_->setObjectName(QStringLiteral("importProgress"));
    importProgress_->setRange(0, 1000);
    importProgress_->setTextVisible(false);
    body()->addWidget(importProgress_);
    importStatus_ = paragraph();
    importStatus_->setObjectName(QStringLiteral("importStatus"));
    importStatus_->setTextFormat(Qt::PlainText);
    body()->addWidget(importStatus_);
    body()->addStretch(1);
    setAcceptDrops(true);
    // The import runs through act, so it counts as busy and disables the other actions until every
    // picked file is sent or one fails.
    connect(importButton_, &QPushButton::clicked, this, [this] { act(&BankConnections::chooseStatement); });

    connect(refresh_, &QPushButton::clicked, this, &BankConnections::refresh);
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        // The picker's items are filled from view_.banks in the same order, so an index maps
        // straight to a bank; an index outside the list leaves the choice as it was.
        if (index >= 0 && index < view_.banks.size()) chosen_ = view_.banks.at(index);
    });
    connect(continue_, &QPushButton::clicked, this, [this] { act(&BankConnections::connectBank); });
    // Back from the browser: the consent may have been given.
    connect(&platform().foreground(), &AppForeground::foreground, this, &BankConnections::refresh);
    // The Loader's state drives the waiting bars and the picker's visibility, so each change
    // renders again.
    connect(&load_, &Loader::changed, this, [this] { render(); });
    // Before the first load loaded() is false, so the picker, its hints and the unavailable card
    // stay hidden.
    render();
}

BankConnections::~BankConnections() = default;

// The connections are read only when the page is first shown, not when it is built.
void BankConnections::firstShown() { refresh(); }

void BankConnections::refresh() {
    load_.run(readView(business_), [this](bank::ConnectionsView view) {
        view_ = std::move(view);
        // A refresh may change the bank list; the choice survives when the bank is still offered.
        chosen_ = bank::keptBank(chosen_, view_.banks);
        render();
    });
}

Job BankConnections::connectBank() {
    // Without an offer or a chosen bank nothing is requested.
    if (!view_.available || chosen_.isEmpty()) co_return;
    const QJsonObject answer = co_await bank::startConnection(business_, chosen_);
    const QString url = js::str(answer, QStringLiteral("authUrl"));
    // Whatever happens next, the list shows the new connection (a pending one can be stopped).
    refresh();
    // The link is checked against the answer's status, the sandbox flag and the allowed hosts
    // before anything opens it; a rejected link shows the invalid-link problem.
    if (!bank::acceptedAuthUrl(js::str(answer, QStringLiteral("status")), url, view_.sandbox, hosts_))
        throw Problem(invalidLink);
    // Accepted above: https, or the service's own scheme for its sandbox page.
    const QStringList schemes{QUrl(url).scheme()};
    // Only the link's own scheme is allowed to open, and a failed open shows its own problem.
    if (!platform().urls().open(QUrl(url), schemes)) throw Problem(couldNotOpen);
}

Job BankConnections::chooseStatement() {
    QList<PickedFile> files = co_await platform().files().pickFiles(kStatementExtensions);
    // A cancelled pick returns no files and nothing is imported.
    if (files.isEmpty()) co_return;
    co_await importFiles(std::move(files));
}

Job BankConnections::importFiles(QList<PickedFile> files) {
    // Files are imported one after another; a problem thrown by one leaves the loop, so the later
    // files are not imported.
    for (PickedFile& file : files) co_await importOne(std::move(file));
}

// Read aside from the window (a file of ten thousand lines takes a moment), the progress bar
// following the reading; then sent in one request, which the service stores whole or not at all.
Job BankConnections::importOne(PickedFile file) {
    // Clearing the last result and setting the file name with zero lines makes render show the bar
    // and "Reading {name}…" for this file.
    imported_.reset();
    importing_ = file.name;
    importLines_ = 0;
    importProgress_->setRange(0, 1000);
    importProgress_->setValue(0);
    render();
    // The counter is shared by the worker's lambda, which writes through the raw pointer, and the
    // timer, which reads it; both hold the shared pointer so it outlives either.
    auto done = std::make_shared<std::atomic<int>>(0);
    Completion<bool> ready;
    auto* watcher = new QFutureWatcher<bank::Statement>(this);
    // The watcher's finished signal completes the awaited Completion, resuming this coroutine on
    // the page's thread once reading ended.
    connect(watcher, &QFutureWatcher<bank::Statement>::finished, watcher, [ready]() mutable { ready.complete(true); });
    // Parented to the watcher, the timer is deleted with it after the read, which stops the
    // polling; every 50 ms it copies the counter into the bar.
    auto* poll = new QTimer(watcher);
    connect(poll, &QTimer::timeout, this, [this, done] { importProgress_->setValue(done->load()); });
    poll->start(50);
    const QString name = file.name;
    const QByteArray bytes = std::move(file.bytes);
    // The name and bytes are captured by value, so the worker owns its copy however long the read
    // takes.
    auto read = [name, bytes, done] { return bank::readStatement(name, bytes, done.get()); };
    watcher->setFuture(QtConcurrent::run(read));
    co_await ready;
    const bank::Statement statement = watcher->result();
    // The watcher and its timer are released only after the result was taken.
    watcher->deleteLater();
    if (statement.error != bank::StatementError::none) {
        // Clearing the file name hides the bar and the reading text before the read's problem is
        // shown.
        importing_.clear();
        render();
        throw Problem(bank::statementProblem(statement));
    }
    // A nonzero line count switches the status from reading to "Sending N transactions…".
    importLines_ = static_cast<int>(statement.lines.size());
    importProgress_->setRange(0, 0);  // sending: no share to show
    render();
    QJsonObject answer;
    try {
        answer = co_await bank::importStatement(business_, name, statement);
    } catch (...) {
        importing_.clear();
        render();
        throw;
    }
    importing_.clear();
    // The answer's counts are kept for the status line: added, already known, and possible
    // duplicates.
    imported_ = Imported{name, js::integer(answer, QStringLiteral("added")), js::integer(answer, QStringLiteral("known")),
                         js::integer(answer, QStringLiteral("duplicates"))};
    render();
}

void BankConnections::dragEnterEvent(QDragEnterEvent* event) {
    // A drag is accepted only when it holds at least one statement file and no action is running.
    if (!droppedStatements(event->mimeData()).isEmpty() && !busy()) event->acceptProposedAction();
}

void BankConnections::dropEvent(QDropEvent* event) {
    const QStringList paths = droppedStatements(event->mimeData());
    // Busy is checked again at drop time, since an action may have started during the drag.
    if (paths.isEmpty() || busy()) return;
    event->acceptProposedAction();
    QList<PickedFile> files;
    for (const QString& path : paths) {
        QFile f(path);
        // One file over the limit stops the whole drop with an error, so none of its files is
        // imported.
        if (f.size() > kStatementLimit) {
            showError(statementTooLarge);
            return;
        }
        // A file that cannot be opened is skipped without a message.
        if (!f.open(QIODevice::ReadOnly)) continue;
        files << PickedFile{QFileInfo(path).fileName(), f.readAll()};
    }
    if (!files.isEmpty()) act(&BankConnections::importFiles, files);
}

Job BankConnections::fetch(QString connection) {
    co_await bank::fetchTransactions(business_, connection);
    // After fetching, the list is read again so the card shows the new last sync.
    refresh();
}

Job BankConnections::askDisconnect(QString connection) {
    // No question is asked while another action runs; the stop itself still goes through act.
    if (busy()) co_return;
    const QList<Choice> choices{Choice{l10n::words::cancel()(), QVariant(false)},
                                Choice{l10n::tr("Loskoppelen", "Disconnect", "فصل"), QVariant(true), true}};
    const QVariant answer = co_await ask(this, l10n::tr("Bank loskoppelen?", "Disconnect bank?", "فصل البنك؟"),
                                         l10n::tr("Nieuwe transacties worden niet meer opgehaald.",
                                                  "New transactions will no longer be fetched.",
                                                  "لن يتم جلب معاملات جديدة بعد الآن."),
                                         choices);
    // Only the Disconnect choice carries true; Cancel and any other answer end here without a
    // request.
    if (!answer.toBool()) co_return;
    co_await act(&BankConnections::stop, connection);
}

Job BankConnections::stop(QString connection) {
    co_await bank::disconnect(business_, connection);
    refresh();
}

void BankConnections::render() {
    // Every text is set on each render, not once in the constructor.
    setTitle(l10n::tr("Bankverbindingen", "Bank connections", "الاتصالات البنكية"));
    refresh_->setText(l10n::tr("Vernieuwen", "Refresh", "تحديث"));
    refresh_->setEnabled(!busy());
    heading_->setText(l10n::tr("Bankgegevens alleen met jouw toestemming", "Bank data only with your consent",
                               "بيانات البنك بموافقتك فقط"));
    intro_->setText(l10n::tr(
        "Quorvel leest toegestane rekeningen, saldi en transacties. Je geeft toestemming bij je bank. We vragen nooit je "
        "bankwachtwoord en doen geen betalingen.",
        "Quorvel reads permitted accounts, balances and transactions. You consent at your bank. We never ask for your bank "
        "password or make payments.",
        "يقرأ Quorvel الحسابات والأرصدة والمعاملات المسموح بها. تمنح موافقتك لدى بنكك. لا نطلب أبدًا كلمة مرور البنك ولا نقوم "
        "بأي مدفوعات."));
    // Only a first load counts as loading; a reload with data already loaded leaves the content in
    // place.
    const bool loading = !load_.loaded() && load_.running();
    unavailable_->setText(l10n::tr(
        "Bankkoppeling is in deze omgeving nog niet beschikbaar. Je kunt nu geen echte bankrekening koppelen.",
        "Bank connection is not yet available in this workspace. You cannot connect a real bank account now.",
        "الاتصال البنكي غير متاح بعد في مساحة العمل هذه. لا يمكنك ربط حساب بنكي حقيقي الآن."));
    // The unavailable card appears only after a load found no bank offer, never while the first
    // load runs.
    unavailable_->setVisible(load_.loaded() && !view_.available);

    renderConnections();

    // A linked or pending connection counts as active and hides the picker, so a second connection
    // cannot be started; only pending ones show the return hint.
    bool active = false, pending = false;
    for (const QJsonObject& c : view_.connections) {
        const QString status = js::str(c, QStringLiteral("status"));
        active = active || status == QLatin1String("LINKED") || status == QLatin1String("PENDING");
        pending = pending || status == QLatin1String("PENDING");
    }
    // The picker is offered once loaded, with banks offered and no active connection; it appears
    // only when the list has banks, the no-banks line otherwise.
    const bool offerPicker = load_.loaded() && !loading && view_.available && !active;
    const bool picker = offerPicker && !view_.banks.isEmpty();
    pickerLabel_->setText(l10n::tr("Kies je bank", "Choose your bank", "اختر بنكك"));
    // The combo is refilled only when its items differ from view_.banks: items [A, B] with banks
    // [A, C] differ at the second and are refilled, while an equal list is left untouched.
    if (picker_->count() != view_.banks.size() || [&] {
            for (int i = 0; i < picker_->count(); ++i)
                if (picker_->itemText(i) != view_.banks.at(i)) return true;
            return false;
        }()) {
        picker_->clear();
        picker_->addItems(view_.banks);
    }
    // indexOf gives -1 when the choice is not listed (an empty choice or list), which leaves the
    // combo with no selection.
    picker_->setCurrentIndex(static_cast<int>(view_.banks.indexOf(chosen_)));
    picker_->setEnabled(!busy());
    pickerLabel_->setVisible(picker);
    picker_->setVisible(picker);
    continue_->setText(l10n::tr("Verder naar mijn bank", "Continue to my bank", "المتابعة إلى بنكي"));
    continue_->setEnabled(!busy());
    continue_->setVisible(picker);
    noBanks_->setText(l10n::tr("De aanbieder heeft nu geen zakelijke banken.", "The provider currently lists no business banks.",
                               "لا يعرض المزوّد حاليًا أي بنوك للأعمال."));
    noBanks_->setVisible(offerPicker && view_.banks.isEmpty());
    pendingHint_->setText(l10n::tr("Kom na je toestemming bij de bank hier terug en vernieuw.",
                                   "After consenting at your bank, return here and refresh.",
                                   "بعد الموافقة لدى بنكك، عد إلى هنا وقم بالتحديث."));
    pendingHint_->setVisible(pending);

    importHeading_->setText(l10n::tr("Afschrift inlezen", "Import a statement", "استيراد كشف حساب"));
    // The two forms read left to right in every language.
    const QString camt = l10n::ltr(QStringLiteral("CAMT.053 (.xml)")), mt = l10n::ltr(QStringLiteral("MT940 (.sta, .940)"));
    importHint_->setText(l10n::tr("Kies of sleep hierheen een afschrift dat je bank maakt: %1 of %2. Transacties die er al "
                                  "zijn, worden herkend en niet dubbel geboekt.",
                                  "Choose or drop here a statement your bank exports: %1 or %2. Transactions already here "
                                  "are recognised and not booked twice.",
                                  "اختر أو اسحب إلى هنا كشف حساب يصدره بنكك: %1 أو %2. يتم التعرّف على المعاملات الموجودة "
                                  "مسبقًا ولا تُقيَّد مرتين.")
                             .arg(camt, mt));
    importButton_->setText(l10n::tr("Afschrift kiezen…", "Choose statement…", "اختيار كشف حساب…"));
    importButton_->setEnabled(!busy());
    // The bar shows only while a file is being read or sent.
    importProgress_->setVisible(!importing_.isEmpty());
    // The status prefers the running import, then the last result, then nothing; a new import
    // resets the result, so an old count never shows beside a running one.
    if (!importing_.isEmpty()) {
        if (importLines_ == 0)
            importStatus_->setText(l10n::tr("%1 lezen…", "Reading %1…", "جارٍ قراءة %1…").arg(importing_));
        else
            importStatus_->setText(l10n::tr("%1 transacties versturen…", "Sending %1 transactions…", "جارٍ إرسال %1 معاملة…")
                                       .arg(importLines_));
    } else if (imported_) {
        QString text = l10n::tr("%1: %2 nieuw, %3 waren er al.", "%1: %2 new, %3 already here.", "%1: %2 جديدة، %3 موجودة مسبقًا.")
                           .arg(imported_->file)
                           .arg(imported_->added)
                           .arg(imported_->known);
        // The duplicates sentence is added only when the service reported some.
        if (imported_->duplicates > 0)
            text += QLatin1Char(' ') + l10n::tr("%1 mogelijk dubbel, te controleren bij Banktransacties boeken.",
                                                "%1 possible duplicates to check when booking bank transactions.",
                                                "%1 مكررة محتملة للتحقق منها عند قيد المعاملات البنكية.")
                                           .arg(imported_->duplicates);
        importStatus_->setText(text);
    } else {
        importStatus_->clear();
    }
    // The label is hidden whenever it has no text, so no empty gap remains.
    importStatus_->setVisible(!importStatus_->text().isEmpty());
}

// One card per connection: the bank, its state and, when connected, the last fetch and the two
// actions; a connection awaiting consent can be stopped too.
void BankConnections::renderConnections() {
    // The cards are rebuilt from scratch on each render: old ones are hidden at once because
    // deleteLater removes them only later, and qobject_cast skips the layout, which is a child of
    // the same widget.
    for (QObject* old : cards_->children())
        if (auto* card = qobject_cast<QWidget*>(old)) {
            card->hide();
            card->deleteLater();
        }
    // Actions on cards are disabled while busy and whenever the provider offers no bank
    // connections.
    const bool enabled = !busy() && view_.available;
    for (const QJsonObject& c : view_.connections) {
        // The id names the card and is captured by value in the buttons' handlers, so each acts on
        // its own connection after view_ changes.
        const QString id = js::text(c, QStringLiteral("id"));
        const QString status = js::str(c, QStringLiteral("status"));
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("connection:") + id);
        theme::setRole(card, "card");
        auto* column = new QVBoxLayout(card);
        auto* name = sectionHeading(3);
        name->setObjectName(QStringLiteral("connectionBank"));
        name->setTextFormat(Qt::PlainText);
        // A connection without an institution is titled "Bank".
        name->setText(js::str(c, QStringLiteral("institution"), l10n::tr("Bank", "Bank", "البنك")));
        column->addWidget(name);
        auto* state = paragraph("muted");
        state->setObjectName(QStringLiteral("connectionStatus"));
        state->setText(bank::statusLabel(status));
        column->addWidget(state);
        const bool linked = status == QLatin1String("LINKED");
        if (linked) {
            auto* synced = paragraph("muted");
            synced->setObjectName(QStringLiteral("lastSync"));
            synced->setTextFormat(Qt::PlainText);
            const QString last = js::str(c, QStringLiteral("last_synced_at"));
            synced->setText(l10n::tr("Laatste synchronisatie", "Last sync", "آخر مزامنة") + QStringLiteral(": ") +
                            (last.isEmpty() ? QStringLiteral("—") : last));
            column->addWidget(synced);
        }
        // Only linked and pending connections get actions: fetching for linked ones, disconnecting
        // for both; expired and other states show only their label.
        if (linked || status == QLatin1String("PENDING")) {
            auto* row = new QHBoxLayout;
            if (linked) {
                auto* fetchButton = primaryButton("fetchTransactions");
                fetchButton->setText(l10n::tr("Transacties ophalen", "Fetch transactions", "جلب المعاملات"));
                fetchButton->setEnabled(enabled);
                connect(fetchButton, &QPushButton::clicked, this, [this, id] { act(&BankConnections::fetch, id); });
                row->addWidget(fetchButton);
            }
            auto* stopButton = secondaryButton("disconnect");
            stopButton->setText(l10n::tr("Loskoppelen", "Disconnect", "فصل"));
            stopButton->setEnabled(enabled);
            // The disconnect goes straight to askDisconnect, which checks busy itself and runs the
            // stop through act only after confirmation.
            connect(stopButton, &QPushButton::clicked, this, [this, id] { askDisconnect(id); });
            row->addWidget(stopButton);
            row->addStretch(1);
            column->addLayout(row);
        }
        cardsLayout_->addWidget(card);
    }
    // With no connections the empty cards area is hidden.
    cards_->setVisible(!view_.connections.isEmpty());
}

}  // namespace quorvel
