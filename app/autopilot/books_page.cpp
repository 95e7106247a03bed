/*
 * Builds and drives the "My books" page, which shows status cards for a business, runs the
 * autopilot and undoes its decisions. The constructor lays out four cards in a fixed order and
 * renders them hidden. firstShown, the Refresh button, a language change and the return from a sub
 * page each call load. load fetches the status through the Loader and stores it in status_. render
 * then recomputes every text and visibility from status_, running_, expanded_ and resultText_, so
 * state changes only need a render afterwards. runAutopilot and the undo path call the service,
 * keep a result line and reload. The autopilot helpers at the top build the texts and are also
 * used by the home banner.
 */
#include "autopilot/books_page.h"

#include "autopilot/calls.h"
#include "core/counts.h"
#include "core/formats.h"
#include "core/json.h"
#include "core/l10n.h"
#include "documents/sections.h"
#include "payroll/sections.h"
#include "questions/sections.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QFrame>
#include <QFont>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace autopilot {

// Each l10n::count gets ten texts: Dutch one and many, English one and many, then six Arabic forms
// running from none through one and two to larger counts, as their wording shows. In English,
// runResult(3, 1) would read "3 things processed. 1 question left."
QString runResult(qint64 done, qint64 questions) {
    return l10n::count(done, {QStringLiteral("%1 ding verwerkt."), QStringLiteral("%1 dingen verwerkt."),
                              QStringLiteral("%1 thing processed."), QStringLiteral("%1 things processed."),
                              QStringLiteral("لم تتم معالجة أي شيء."), QStringLiteral("تمت معالجة شيء واحد."),
                              QStringLiteral("تمت معالجة شيئين."), QStringLiteral("تمت معالجة %1 أشياء."),
                              QStringLiteral("تمت معالجة %1 شيئًا."), QStringLiteral("تمت معالجة %1 شيء.")}) +
           QLatin1Char(' ') +
           l10n::count(questions, {QStringLiteral("%1 vraag over."), QStringLiteral("%1 vragen over."),
                                   QStringLiteral("%1 question left."), QStringLiteral("%1 questions left."),
                                   QStringLiteral("لم يبقَ أي سؤال."), QStringLiteral("بقي سؤال واحد."),
                                   QStringLiteral("بقي سؤالان."), QStringLiteral("بقيت %1 أسئلة."),
                                   QStringLiteral("بقي %1 سؤالًا."), QStringLiteral("بقي %1 سؤال.")});
}

// For example, undoResult(4, 0) gives "4 undone." and undoResult(4, 2) gives "4 undone, 2 failed."
// The failed part appears only when something failed.
QString undoResult(qint64 undone, qint64 failed) {
    QString text = l10n::tr(QStringLiteral("%1 ongedaan gemaakt"), QStringLiteral("%1 undone"), QStringLiteral("تم التراجع عن %1"))
                       .arg(undone);
    if (failed > 0)
        text += l10n::tr(QStringLiteral(", %1 mislukt"), QStringLiteral(", %1 failed"), QStringLiteral("، وفشل %1")).arg(failed);
    return text + QLatin1Char('.');
}

QString bannerLine(const QJsonObject& status) {
    const qint64 questions = js::integer(status, QStringLiteral("questions"));
    const QJsonObject requests = js::object(status, QStringLiteral("requests"));
    const qint64 needed = js::array(requests, QStringLiteral("suppliers")).size() + js::array(requests, QStringLiteral("staff")).size();
    if (questions == 0 && needed == 0)
        return l10n::tr(QStringLiteral("Alles is bijgewerkt."), QStringLiteral("Everything is up to date."),
                        QStringLiteral("كل شيء محدَّث."));
    return l10n::count(questions, {QStringLiteral("%1 vraag"), QStringLiteral("%1 vragen"), QStringLiteral("%1 question"),
                                   QStringLiteral("%1 questions"), QStringLiteral("لا أسئلة"), QStringLiteral("سؤال واحد"),
                                   QStringLiteral("سؤالان"), QStringLiteral("%1 أسئلة"), QStringLiteral("%1 سؤالًا"),
                                   QStringLiteral("%1 سؤال")}) +
           QStringLiteral(" · ") +
           l10n::count(needed, {QStringLiteral("%1 ding nodig van jou"), QStringLiteral("%1 dingen nodig van jou"),
                                QStringLiteral("%1 thing needed from you"), QStringLiteral("%1 things needed from you"),
                                QStringLiteral("لا شيء مطلوب منك"), QStringLiteral("شيء واحد مطلوب منك"),
                                QStringLiteral("شيئان مطلوبان منك"), QStringLiteral("%1 أشياء مطلوبة منك"),
                                QStringLiteral("%1 شيئًا مطلوبًا منك"), QStringLiteral("%1 شيء مطلوب منك")});
}

QString runSubtitle(const QString& at, qint64 decisions) {
    // The timestamp is cut to its first 16 characters, keeping the date, hours and minutes but
    // dropping seconds and zone. The T separator then becomes a space.
    QString moment = at.left(16);
    moment.replace(QLatin1Char('T'), QLatin1Char(' '));
    return l10n::ltr(moment) + QStringLiteral(" · ") +
           l10n::count(decisions, {QStringLiteral("%1 beslissing"), QStringLiteral("%1 beslissingen"),
                                   QStringLiteral("%1 decision"), QStringLiteral("%1 decisions"), QStringLiteral("لا قرارات"),
                                   QStringLiteral("قرار واحد"), QStringLiteral("قراران"), QStringLiteral("%1 قرارات"),
                                   QStringLiteral("%1 قرارًا"), QStringLiteral("%1 قرار")});
}

bool undoable(const QJsonObject& item) {
    // A decision can be undone only while it is not yet undone and has a key. The key is what undo
    // sends for a single decision.
    return !js::flag(item, QStringLiteral("undone")) && !js::str(item, QStringLiteral("key")).isEmpty();
}

}  // namespace autopilot

namespace {

QList<QJsonObject> decisionsOf(const QJsonObject& status) {
    // These are the decisions of status.lastRun.items, as objects. renderLastRun hides the whole
    // card when this list is empty.
    return js::objects(js::array(js::object(status, QStringLiteral("lastRun")), QStringLiteral("items")));
}

// Every section card gets a QVBoxLayout here. Each build method recovers it with static_cast of
// frame->layout(), so those casts rely on this layout type.
QFrame* sectionCard(const char* name) {
    QFrame* frame = card();
    frame->setObjectName(QString::fromLatin1(name));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    return frame;
}

}  // namespace

BooksPage::BooksPage(Business business, SectionRequests* requests, QWidget* parent)
    : Page(parent), business_(std::move(business)), requests_(requests) {
    setObjectName(QStringLiteral("booksPage"));
    reload_ = secondaryButton("reloadBooks");
    body()->addWidget(reload_, 0, Qt::AlignTrailing);
    body()->addWidget(load_.waitingBar());
    body()->addWidget(load_.reloadingBar());
    buildStanding();
    body()->addWidget(errorLine());
    buildNeeded();
    buildQuestions();
    buildLastRun();
    body()->addStretch(1);

    connect(reload_, &QPushButton::clicked, this, &BooksPage::load);
    // Loader changes, such as waiting or a failure, only re-render and fetch nothing.
    connect(&load_, &Loader::changed, this, [this] { render(); });
    // The decisions' labels come in the interface language.
    connect(&appLanguage(), &Notifier::changed, this, [this] {
        // Before the first status arrives there is nothing to relabel, and firstShown will load
        // anyway.
        if (status_) load();
    });
    // The first render hides every card, since status_ is still empty.
    render();
}

BooksPage::~BooksPage() = default;

// Adds a label-and-count row with a thin bar below it to the given column. The object names follow
// the section, for example "documentsCount" and "documentsBar".
BooksPage::Progress BooksPage::progress(const char* name, QVBoxLayout* into) {
    Progress p;
    auto* row = new QHBoxLayout;
    p.label = paragraph();
    p.count = paragraph("strong");
    p.count->setObjectName(QString::fromLatin1(name) + QStringLiteral("Count"));
    row->addWidget(p.label, 1);
    row->addWidget(p.count);
    p.bar = new QProgressBar;
    p.bar->setObjectName(QString::fromLatin1(name) + QStringLiteral("Bar"));
    p.bar->setTextVisible(false);
    p.bar->setFixedHeight(8);
    into->addLayout(row);
    into->addWidget(p.bar);
    return p;
}

void BooksPage::buildStanding() {
    QFrame* frame = sectionCard("whereThingsStand");
    standing_ = frame;
    auto* column = static_cast<QVBoxLayout*>(frame->layout());
    standingTitle_ = sectionHeading(3);
    column->addWidget(standingTitle_);
    documents_ = progress("documents", column);
    bank_ = progress("bank", column);
    run_ = new BusyButton;
    run_->setObjectName(QStringLiteral("processEverything"));
    theme::setRole(run_, "primary");
    column->addWidget(run_);
    note_ = paragraph("muted");
    column->addWidget(note_);
    result_label_ = paragraph("success-strong");
    result_label_->setObjectName(QStringLiteral("runResult"));
    column->addWidget(result_label_);
    body()->addWidget(frame);
    connect(run_, &QPushButton::clicked, this, [this] { runAutopilot(); });
}

void BooksPage::buildNeeded() {
    QFrame* frame = sectionCard("stillNeeded");
    needed_ = frame;
    auto* column = static_cast<QVBoxLayout*>(frame->layout());
    neededTitle_ = sectionHeading(3);
    column->addWidget(neededTitle_);
    suppliers_ = linkButton("missingInvoices");
    suppliers_->setEnabled(false);  // the list of suppliers is shown here; sharing it is done elsewhere
    column->addWidget(suppliers_, 0, Qt::AlignLeading);
    suppliersLine_ = paragraph("muted");
    column->addWidget(suppliersLine_);
    staff_ = linkButton("staffDetails");
    column->addWidget(staff_, 0, Qt::AlignLeading);
    staffLine_ = paragraph("muted");
    column->addWidget(staffLine_);
    sendDocuments_ = secondaryButton("sendDocuments");
    column->addWidget(sendDocuments_, 0, Qt::AlignLeading);
    body()->addWidget(frame);
    // Each sub page is opened through open, which reloads the status once the sub page is popped.
    connect(staff_, &QPushButton::clicked, this, [this] { open(payroll::payrollPage(business_)); });
    connect(sendDocuments_, &QPushButton::clicked, this, [this] { open(documents::documentsPage(business_, requests_)); });
}

void BooksPage::buildQuestions() {
    QFrame* frame = sectionCard("questionsForYou");
    questions_ = frame;
    auto* column = static_cast<QVBoxLayout*>(frame->layout());
    questionsTitle_ = sectionHeading(3);
    questionsTitle_->setObjectName(QStringLiteral("questionsTitle"));
    column->addWidget(questionsTitle_);
    questionsLine_ = paragraph("muted");
    column->addWidget(questionsLine_);
    answer_ = secondaryButton("answerQuestions");
    column->addWidget(answer_, 0, Qt::AlignLeading);
    body()->addWidget(frame);
    // The questions section's row with key "questions" is looked up and built with this business.
    // If no such row exists, or it builds something that is not a Page, the click does nothing.
    connect(answer_, &QPushButton::clicked, this, [this] {
        // The questions list, as the questions' own section builds it.
        for (const SectionRow& row : questions::sections())
            if (qstrcmp(row.key, "questions") == 0 && row.build)
                if (auto* page = qobject_cast<Page*>(row.build(SectionContext{business_, requests_}))) open(page);
    });
}

void BooksPage::buildLastRun() {
    QFrame* frame = sectionCard("lastRun");
    lastRun_ = frame;
    auto* column = static_cast<QVBoxLayout*>(frame->layout());
    lastRunToggle_ = new QToolButton;
    lastRunToggle_->setObjectName(QStringLiteral("lastRunToggle"));
    lastRunToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    lastRunToggle_->setAutoRaise(true);
    lastRunToggle_->setCheckable(true);
    column->addWidget(lastRunToggle_, 0, Qt::AlignLeading);
    lastRunSubtitle_ = paragraph("muted");
    lastRunSubtitle_->setObjectName(QStringLiteral("lastRunSubtitle"));
    column->addWidget(lastRunSubtitle_);
    decisions_ = new ListSection("decisions");
    column->addWidget(decisions_);
    undoAll_ = secondaryButton("undoEverything");
    column->addWidget(undoAll_, 0, Qt::AlignLeading);
    body()->addWidget(frame);
    // The decision rows are only built while expanded, so toggling needs a full re-render.
    connect(lastRunToggle_, &QToolButton::toggled, this, [this](bool on) {
        expanded_ = on;
        render();
    });
    // An empty key marks the whole run; the label is unused in that case.
    connect(undoAll_, &QPushButton::clicked, this, [this] { askUndo(QString(), QString()); });
}

void BooksPage::firstShown() { load(); }

void BooksPage::load() {
    // The callback runs with the fetched status; failures are left to the Loader, whose change
    // signal re-renders.
    load_.run(autopilot::status(business_), [this](QJsonObject status) {
        status_ = std::move(status);
        // A successful reload clears what failed before.
        clearLines();
        render();
    });
}

Job BooksPage::runAutopilot() {
    // running_ makes a second click during a run do nothing. The button is also disabled while
    // running.
    if (running_) co_return;
    running_ = true;
    // Clearing the stored result first hides the previous run's line while the new one works.
    resultText_ = nullptr;
    clearLines();
    render();
    std::optional<QJsonObject> answer;
    try {
        answer = co_await autopilot::run(business_);
    } catch (const std::exception& error) {
        // The error is shown, and running_ is still reset below, so the button comes back after a
        // failure.
        showError(error);
    }
    running_ = false;
    if (answer) {
        const qint64 done = js::integer(*answer, QStringLiteral("done")), questions = js::integer(*answer, QStringLiteral("questions"));
        // Only the counts are kept. The text is built anew on each render, so it follows a later
        // change of language.
        resultText_ = [done, questions] { return autopilot::runResult(done, questions); };
        load();
    }
    render();
}

Job BooksPage::askUndo(QString key, QString label) {
    // busy() and asking_ keep a second dialog from opening while one is open or an action is
    // running.
    if (busy() || asking_) co_return;
    asking_ = true;
    // An empty key undoes the whole run and a key undoes one decision. The two cases only change
    // the dialog's texts here.
    const bool whole = key.isEmpty();
    const QList<Choice> choices{Choice{l10n::words::cancel()(), QVariant(false)},
                                Choice{l10n::tr(QStringLiteral("Ongedaan maken"), QStringLiteral("Undo"), QStringLiteral("تراجع")),
                                       QVariant(true), true}};
    const QString title = whole ? l10n::tr(QStringLiteral("Alles ongedaan maken?"), QStringLiteral("Undo everything?"),
                                           QStringLiteral("التراجع عن كل شيء؟"))
                                : l10n::tr(QStringLiteral("Ongedaan maken?"), QStringLiteral("Undo?"), QStringLiteral("تراجع؟"));
    const QString text =
        whole ? l10n::tr(QStringLiteral("Elke beslissing van deze ronde wordt teruggedraaid. De vragen komen terug en de app neemt "
                                        "niet nog eens dezelfde beslissing."),
                         QStringLiteral("Every decision of this run is reversed. The questions come back and the app will not "
                                        "take the same decision again."),
                         QStringLiteral("يتم التراجع عن كل قرار في هذه الجولة. تعود الأسئلة ولن يتخذ التطبيق القرار نفسه مرة أخرى."))
              : QStringLiteral("\"") + label + QStringLiteral("\"") +
                    l10n::tr(QStringLiteral(" wordt teruggedraaid en komt terug als vraag."),
                             QStringLiteral(" is reversed and comes back as a question."),
                             QStringLiteral(" سيتم التراجع عنه ويعود كسؤال."));
    const QVariant answer = co_await ask(this, title, text, choices);
    asking_ = false;
    // Any answer other than true, including an empty QVariant, ends here without undoing anything.
    if (!answer.toBool()) co_return;
    co_await act(&BooksPage::undo, key);
}

Job BooksPage::undo(QString key) {
    // The run id comes from status.lastRun.id and is empty when no status has been read yet.
    const QString runId = js::text(js::object(status_.value_or(QJsonObject()), QStringLiteral("lastRun")), QStringLiteral("id"));
    resultText_ = nullptr;
    const QJsonObject answer = co_await autopilot::undo(business_, runId, key);
    const qint64 undone = js::integer(answer, QStringLiteral("undone"));
    // undone is a count in the answer, while failed is counted as the length of the "failed"
    // array.
    const qint64 failed = js::array(answer, QStringLiteral("failed")).size();
    resultText_ = [undone, failed] { return autopilot::undoResult(undone, failed); };
    // The reload shows the reversed decisions and the returned questions.
    load();
}

Job BooksPage::open(Page* page) {
    PageStack* stack = PageStack::of(this);
    // Without a stack nobody would own the page, so it is scheduled for deletion instead.
    if (!stack) {
        page->deleteLater();
        co_return;
    }
    // The push is awaited until the page is popped. The reload afterwards picks up anything the
    // sub page changed.
    co_await stack->push(page);
    load();
}

void BooksPage::renderProgress(const Progress& p, const QString& label, qint64 done, qint64 total) {
    p.label->setText(label);
    // The count always shows the raw numbers, even where the bar below clamps them.
    p.count->setText(l10n::ltr(QStringLiteral("%1 / %2").arg(done).arg(total)));
    // Nothing to do counts as done: a full bar.
    const int whole = static_cast<int>(std::clamp<qint64>(total, 0, 1'000'000'000));
    p.bar->setRange(0, whole > 0 ? whole : 1);
    p.bar->setValue(whole > 0 ? static_cast<int>(std::clamp<qint64>(done, 0, whole)) : 1);
}

void BooksPage::render() {
    // Every text is set again on each render. This is how a language change and a new status both
    // take effect with just a render.
    setTitle(l10n::tr(QStringLiteral("Mijn boekhouding"), QStringLiteral("My books"), QStringLiteral("دفاتري")));
    reload_->setText(l10n::tr(QStringLiteral("Vernieuwen"), QStringLiteral("Refresh"), QStringLiteral("تحديث")));
    // Refresh appears once a status exists, or after a failed load, so the user can retry.
    reload_->setVisible(status_.has_value() || load_.failed());
    const QJsonObject status = status_.value_or(QJsonObject());

    standing_->setVisible(status_.has_value());
    standingTitle_->setText(l10n::tr(QStringLiteral("Waar het staat"), QStringLiteral("Where things stand"), QStringLiteral("أين تقف الأمور")));
    const QJsonObject documents = js::object(status, QStringLiteral("documents")), bank = js::object(status, QStringLiteral("bank"));
    renderProgress(documents_,
                   l10n::tr(QStringLiteral("Documenten verwerkt"), QStringLiteral("Documents processed"), QStringLiteral("المستندات المعالجة")),
                   js::integer(documents, QStringLiteral("done")), js::integer(documents, QStringLiteral("total")));
    const qint64 bankTotal = js::integer(bank, QStringLiteral("total"));
    // Bank done is total minus open; for example, 40 entries with 5 open show "35 / 40".
    renderProgress(bank_, l10n::tr(QStringLiteral("Bankregels geboekt"), QStringLiteral("Bank entries booked"), QStringLiteral("قيود البنك المسجلة")),
                   bankTotal - js::integer(bank, QStringLiteral("open")), bankTotal);
    run_->setLabel(running_ ? l10n::tr(QStringLiteral("Bezig… dit kan een minuut duren"), QStringLiteral("Working… this can take a minute"),
                                       QStringLiteral("جارٍ العمل… قد يستغرق ذلك دقيقة"))
                            : l10n::tr(QStringLiteral("Alles verwerken"), QStringLiteral("Process everything"), QStringLiteral("معالجة كل شيء")));
    run_->setBusy(running_);
    run_->setEnabled(!running_);
    note_->setText(l10n::tr(QStringLiteral("De app boekt wat duidelijk is, leest onduidelijke papieren opnieuw en zet de rest hieronder. "
                                           "Je kunt alles nakijken."),
                            QStringLiteral("The app books what is clear, reads unclear papers again and lists the rest below. You can "
                                           "review everything."),
                            QStringLiteral("يسجّل التطبيق ما هو واضح، ويعيد قراءة الأوراق غير الواضحة ويعرض الباقي أدناه. يمكنك مراجعة كل شيء.")));
    // resultText_ is evaluated here, so the result line is built in the current language. It stays
    // hidden when empty.
    const QString result = resultText_ ? resultText_() : QString();
    result_label_->setText(result);
    result_label_->setVisible(!result.isEmpty());

    // What the owner still has to send.
    const QJsonObject requests = js::object(status, QStringLiteral("requests"));
    const qint64 suppliers = js::array(requests, QStringLiteral("suppliers")).size();
    const qint64 staff = js::array(requests, QStringLiteral("staff")).size();
    // The card shows only when something is requested. Each link-and-line pair below shows only
    // for its own kind.
    needed_->setVisible(suppliers > 0 || staff > 0);
    neededTitle_->setText(l10n::tr(QStringLiteral("Nog nodig van jou"), QStringLiteral("Still needed from you"), QStringLiteral("ما زال مطلوبًا منك")));
    suppliers_->setText(l10n::count(suppliers, {QStringLiteral("Facturen van %1 leverancier"), QStringLiteral("Facturen van %1 leveranciers"),
                                                QStringLiteral("Invoices from %1 supplier"), QStringLiteral("Invoices from %1 suppliers"),
                                                QStringLiteral("لا فواتير من موردين"), QStringLiteral("فواتير من مورد واحد"),
                                                QStringLiteral("فواتير من موردَين"), QStringLiteral("فواتير من %1 موردين"),
                                                QStringLiteral("فواتير من %1 موردًا"), QStringLiteral("فواتير من %1 مورد")}));
    suppliersLine_->setText(l10n::tr(QStringLiteral("Geen btw-aftrek zonder factuur. Deel de lijst of vraag ze op."),
                                     QStringLiteral("No VAT deduction without an invoice. Share the list or request them."),
                                     QStringLiteral("لا خصم لضريبة القيمة المضافة بدون فاتورة. شارك القائمة أو اطلبها.")));
    for (QWidget* w : {static_cast<QWidget*>(suppliers_), static_cast<QWidget*>(suppliersLine_)}) w->setVisible(suppliers > 0);
    staff_->setText(l10n::count(staff, {QStringLiteral("Gegevens van %1 medewerker"), QStringLiteral("Gegevens van %1 medewerkers"),
                                        QStringLiteral("Details of %1 employee"), QStringLiteral("Details of %1 employees"),
                                        QStringLiteral("لا بيانات موظفين"), QStringLiteral("بيانات موظف واحد"),
                                        QStringLiteral("بيانات موظفَين"), QStringLiteral("بيانات %1 موظفين"),
                                        QStringLiteral("بيانات %1 موظفًا"), QStringLiteral("بيانات %1 موظف")}));
    staffLine_->setText(l10n::tr(QStringLiteral("BSN, geboortedatum en adres. Laat ze het zelf invullen of doe het zelf."),
                                 QStringLiteral("BSN, birth date and address. Let them fill it in or do it yourself."),
                                 QStringLiteral("رقم الخدمة المدنية وتاريخ الميلاد والعنوان. دعهم يملؤونها أو قم بذلك بنفسك.")));
    for (QWidget* w : {static_cast<QWidget*>(staff_), static_cast<QWidget*>(staffLine_)}) w->setVisible(staff > 0);
    sendDocuments_->setText(l10n::tr(QStringLiteral("Documenten sturen"), QStringLiteral("Send documents"), QStringLiteral("إرسال المستندات")));

    const qint64 questions = js::integer(status, QStringLiteral("questions"));
    // The questions card shows whenever a status exists, with "No open questions." at zero. The
    // answer button appears only when at least one question is open.
    questions_->setVisible(status_.has_value());
    questionsTitle_->setText(l10n::tr(QStringLiteral("Vragen voor jou (%1)"), QStringLiteral("Questions for you (%1)"),
                                      QStringLiteral("أسئلة لك (%1)"))
                                 .arg(questions));
    questionsLine_->setText(questions ? l10n::tr(QStringLiteral("Alleen wat de app zelf niet kan weten."),
                                                 QStringLiteral("Only what the app cannot know by itself."),
                                                 QStringLiteral("فقط ما لا يستطيع التطبيق معرفته بنفسه."))
                                      : l10n::tr(QStringLiteral("Geen open vragen."), QStringLiteral("No open questions."),
                                                 QStringLiteral("لا توجد أسئلة مفتوحة.")));
    answer_->setText(l10n::tr(QStringLiteral("Vragen beantwoorden"), QStringLiteral("Answer questions"), QStringLiteral("أجب عن الأسئلة")));
    answer_->setVisible(questions > 0);

    renderLastRun();
}

// The last run's card: collapsed to its title and subtitle, expanded one row per decision.
void BooksPage::renderLastRun() {
    const QJsonObject status = status_.value_or(QJsonObject());
    const QList<QJsonObject> items = decisionsOf(status);
    // A run without decisions hides the whole card.
    lastRun_->setVisible(!items.isEmpty());
    lastRunToggle_->setText(l10n::tr(QStringLiteral("Wat de app zelf deed"), QStringLiteral("What the app did itself"),
                                     QStringLiteral("ما فعله التطبيق بنفسه")));
    // A collapsed arrow points in the reading direction: left in right-to-left languages, right
    // otherwise.
    lastRunToggle_->setArrowType(expanded_ ? Qt::DownArrow : (l10n::rightToLeft() ? Qt::LeftArrow : Qt::RightArrow));
    // The subtitle's count is every item of the run, including undone ones.
    lastRunSubtitle_->setText(
        autopilot::runSubtitle(js::str(js::object(status, QStringLiteral("lastRun")), QStringLiteral("at")), items.size()));
    // Rows are rebuilt from scratch on every render, so the old ones go first.
    decisions_->clear();
    bool anyUndoable = false;
    for (const QJsonObject& item : items) {
        const bool undone = js::flag(item, QStringLiteral("undone"));
        const bool canUndo = autopilot::undoable(item);
        anyUndoable = anyUndoable || canUndo;
        // Even when collapsed, the loop goes on long enough to decide whether any decision is
        // undoable.
        if (!expanded_) continue;
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("decision"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 6, 12, 6);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        // An undone decision is muted and struck through. Its subtitle says "Undone" instead of
        // the amount.
        auto* title = paragraph(undone ? "muted" : nullptr);
        title->setObjectName(QStringLiteral("decisionLabel"));
        title->setText(js::str(item, QStringLiteral("label")));
        QFont font = title->font();
        font.setStrikeOut(undone);
        title->setFont(font);
        texts->addWidget(title);
        QString subtitle;
        // An amount in cents is shown, formatted by euro, only for decisions that are still in
        // force.
        if (undone) subtitle = l10n::tr(QStringLiteral("Ongedaan gemaakt"), QStringLiteral("Undone"), QStringLiteral("تم التراجع"));
        else if (item.contains(QStringLiteral("amountCents"))) subtitle = l10n::ltr(euro(item.value(QStringLiteral("amountCents"))));
        if (!subtitle.isEmpty()) {
            auto* sub = paragraph("muted");
            sub->setObjectName(QStringLiteral("decisionDetail"));
            sub->setText(subtitle);
            texts->addWidget(sub);
        }
        line->addLayout(texts, 1);
        if (canUndo) {
            auto* button = new QToolButton;
            button->setObjectName(QStringLiteral("undoDecision"));
            button->setText(QStringLiteral("↶"));
            button->setToolTip(l10n::tr(QStringLiteral("Ongedaan maken"), QStringLiteral("Undo"), QStringLiteral("تراجع")));
            button->setAccessibleName(button->toolTip());
            // Undo buttons follow busy(), like the "Undo everything" button below.
            button->setEnabled(!busy());
            // Key and label are copied into the lambda because the row, and the item it came from,
            // are replaced on the next render.
            const QString key = js::str(item, QStringLiteral("key")), label = js::str(item, QStringLiteral("label"));
            connect(button, &QToolButton::clicked, this, [this, key, label] { askUndo(key, label); });
            line->addWidget(button);
        }
        decisions_->addRow(row);
    }
    decisions_->setVisible(expanded_ && !items.isEmpty());
    undoAll_->setText(l10n::tr(QStringLiteral("Alles ongedaan maken"), QStringLiteral("Undo everything"), QStringLiteral("التراجع عن كل شيء")));
    // "Undo everything" appears only when expanded and at least one decision can still be undone.
    undoAll_->setVisible(expanded_ && anyUndoable);
    undoAll_->setEnabled(!busy());
}

}  // namespace quorvel
