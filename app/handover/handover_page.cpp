/*
 * Builds the getting-started page that takes a business from choosing how it starts, through
 * sending evidence files, to fixing a first day and requesting records from a previous bookkeeper.
 * The constructor creates every widget once through the build methods. render then sets all texts,
 * visibility and enabled states from path_, stage_, cutover_, savedCutover_, items_ and the load
 * state, and runs after every change. refresh loads the service's state through handover::read,
 * passes it to apply and renders. The actions add, choosePath and saveAndRequest run through act
 * and await refresh, so the page ends showing what the service now holds.
 */
#include "handover/handover_page.h"

#include "core/formats.h"
#include "core/json.h"
#include "core/platform.h"
#include "documents/sections.h"
#include "handover/calls.h"
#include "handover/handover_rules.h"
#include "handover/handover_texts.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QCalendarWidget>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Stage values sent as businessStage and compared with stage_; NEW together with the no-prior path
// switches the page into its just-starting form.
const QString kNew = QStringLiteral("NEW");
const QString kExisting = QStringLiteral("EXISTING");

// Messages go to the app's messenger when one exists; without one the text is dropped.
void say(const QString& text) {
    if (auto* host = messenger()) host->say(text);
}

// Removes what a list shows; a button may be in its own click, so the widgets go later.
void clearList(QVBoxLayout* list) {
    while (QLayoutItem* item = list->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // hide takes the widget off screen at once, because the deletion itself waits for the
            // event loop.
            widget->hide();
            widget->deleteLater();
        }
        // After takeAt the layout item belongs to this code and is deleted here. Deleting it does
        // not delete its widget, which deleteLater handles.
        delete item;
    }
}

// Labels inside a row pass mouse events through to the card beneath them.
QLabel* passive(QLabel* label) {
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

// cutover_ starts at amsterdamToday() and keeps that value until apply brings a saved day.
Handover::Handover(Business business, std::optional<QString> kindAtStart, QWidget* parent)
    : Page(parent), business_(std::move(business)), kindAtStart_(std::move(kindAtStart)), cutover_(amsterdamToday()) {
    setObjectName(QStringLiteral("handover"));
    title_ = sectionHeading();
    title_->setObjectName(QStringLiteral("handoverTitle"));
    intro_ = paragraph("muted");
    intro_->setObjectName(QStringLiteral("handoverIntro"));
    body()->addWidget(title_);
    body()->addWidget(intro_);
    demo_ = card("card-warning");
    demo_->setObjectName(QStringLiteral("demoWarning"));
    auto* demoLayout = new QVBoxLayout(demo_);
    demoLayout->setContentsMargins(16, 12, 16, 12);
    demoText_ = paragraph();
    demoLayout->addWidget(demoText_);
    body()->addWidget(demo_);
    body()->addWidget(load_.waitingBar());
    body()->addWidget(errorLine());
    retry_ = secondaryButton("retry");
    // Retry reruns refresh through act, like the other actions; render shows it only after a
    // failed load while nothing is running.
    connect(retry_, &QPushButton::clicked, this, [this] { act(&Handover::refresh); });
    body()->addWidget(retry_);
    buildChoice();
    buildDocuments();
    buildCutover();
    buildReceived();
    body()->addStretch(1);
    // The first render runs before any load, so loaded is false and the choice, documents, cutover
    // and received sections stay hidden until firstShown starts refresh.
    render();
}

Handover::~Handover() = default;

// Choosing a previous bookkeeper posts at once with no stage. Choosing none only opens the stage
// question, and the post waits for one of the two stage buttons.
void Handover::buildChoice() {
    choice_ = new QWidget;
    auto* layout = new QVBoxLayout(choice_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    prior_ = primaryButton("choose:PRIOR_ACCOUNTANT");
    priorHint_ = paragraph("muted");
    noPrior_ = secondaryButton("choose:NO_PRIOR_ACCOUNTANT");
    noPriorHint_ = paragraph("muted");
    for (QWidget* widget : {static_cast<QWidget*>(prior_), static_cast<QWidget*>(priorHint_), static_cast<QWidget*>(noPrior_),
                            static_cast<QWidget*>(noPriorHint_)})
        layout->addWidget(widget);
    connect(prior_, &QPushButton::clicked, this,
            [this] { act(&Handover::choosePath, handover::kPriorAccountant, std::optional<QString>()); });
    connect(noPrior_, &QPushButton::clicked, this, [this] {
        // askingStage_ only drives the stage box's visibility. It is cleared after the service
        // accepts a choice.
        askingStage_ = true;
        render();
    });
    // Without a previous bookkeeper the business's stage decides what is asked for.
    stageBox_ = card();
    stageBox_->setObjectName(QStringLiteral("stageQuestion"));
    auto* stage = new QVBoxLayout(stageBox_);
    stage->setContentsMargins(16, 12, 16, 12);
    stageQuestion_ = paragraph("strong");
    existing_ = secondaryButton("stage:EXISTING");
    starting_ = secondaryButton("stage:NEW");
    stage->addWidget(stageQuestion_);
    stage->addWidget(existing_);
    stage->addWidget(starting_);
    connect(existing_, &QPushButton::clicked, this,
            [this] { act(&Handover::choosePath, handover::kNoPriorAccountant, std::optional<QString>(kExisting)); });
    connect(starting_, &QPushButton::clicked, this,
            [this] { act(&Handover::choosePath, handover::kNoPriorAccountant, std::optional<QString>(kNew)); });
    layout->addWidget(stageBox_);
    body()->addWidget(choice_);
}

void Handover::buildDocuments() {
    documents_ = new QWidget;
    auto* layout = new QVBoxLayout(documents_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    documentsHeading_ = sectionHeading(3);
    layout->addWidget(documentsHeading_);
    photo_ = primaryButton("takePhoto");
    connect(photo_, &QPushButton::clicked, this, [this] { takePhoto(); });
    layout->addWidget(photo_);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(8);
    layout->addLayout(rows_);

    // The previous bookkeeper's own exports, where they exist.
    extras_ = card();
    extras_->setObjectName(QStringLiteral("extraExports"));
    auto* extras = new QVBoxLayout(extras_);
    extras->setContentsMargins(16, 12, 16, 12);
    extras->setSpacing(6);
    extrasTitle_ = paragraph("strong");
    extrasText_ = paragraph("muted");
    auditFile_ = secondaryButton("extra:OTHER");
    trialBalance_ = secondaryButton("extra:TRIAL_BALANCE");
    openItems_ = secondaryButton("extra:OPEN_ITEMS");
    for (QWidget* widget : {static_cast<QWidget*>(extrasTitle_), static_cast<QWidget*>(extrasText_),
                            static_cast<QWidget*>(auditFile_), static_cast<QWidget*>(trialBalance_),
                            static_cast<QWidget*>(openItems_)})
        extras->addWidget(widget);
    const QString unknown = QStringLiteral("UNKNOWN");
    // The audit-file button uploads as kind OTHER and offers xml; trial balance and open items
    // offer csv. All three send status UNKNOWN.
    connect(auditFile_, &QPushButton::clicked, this,
            [this, unknown] { act(&Handover::add, QStringLiteral("OTHER"), unknown, QStringLiteral("xml")); });
    connect(trialBalance_, &QPushButton::clicked, this,
            [this, unknown] { act(&Handover::add, QStringLiteral("TRIAL_BALANCE"), unknown, QStringLiteral("csv")); });
    connect(openItems_, &QPushButton::clicked, this,
            [this, unknown] { act(&Handover::add, QStringLiteral("OPEN_ITEMS"), unknown, QStringLiteral("csv")); });
    layout->addWidget(extras_);
    note_ = paragraph("muted");
    note_->setObjectName(QStringLiteral("handoverNote"));
    layout->addWidget(note_);
    body()->addWidget(documents_);
}

void Handover::buildCutover() {
    cutoverCard_ = card();
    cutoverCard_->setObjectName(QStringLiteral("cutoverCard"));
    auto* layout = new QVBoxLayout(cutoverCard_);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    cutoverTitle_ = paragraph("strong");
    cutoverText_ = paragraph("muted");
    dateButton_ = secondaryButton("cutoverDate");
    cutoverState_ = paragraph("muted");
    cutoverState_->setObjectName(QStringLiteral("cutoverState"));
    copyRequest_ = secondaryButton("copyRequest");
    mailRequest_ = primaryButton("mailRequest");
    for (QWidget* widget : {static_cast<QWidget*>(cutoverTitle_), static_cast<QWidget*>(cutoverText_),
                            static_cast<QWidget*>(dateButton_), static_cast<QWidget*>(cutoverState_),
                            static_cast<QWidget*>(copyRequest_), static_cast<QWidget*>(mailRequest_)})
        layout->addWidget(widget);
    connect(dateButton_, &QPushButton::clicked, this, [this] { pickCutoverDate(); });
    connect(copyRequest_, &QPushButton::clicked, this, [this] { act(&Handover::saveAndRequest, false); });
    connect(mailRequest_, &QPushButton::clicked, this, [this] { act(&Handover::saveAndRequest, true); });
    body()->addWidget(cutoverCard_);
}

void Handover::buildReceived() {
    receivedHeading_ = sectionHeading(3);
    body()->addWidget(receivedHeading_);
    busyBar_ = progressBar(QStringLiteral("busy"));
    body()->addWidget(busyBar_);
    noFiles_ = paragraph("muted");
    noFiles_->setObjectName(QStringLiteral("noFiles"));
    body()->addWidget(noFiles_);
    files_ = new QVBoxLayout;
    files_->setSpacing(8);
    body()->addLayout(files_);
}

// Loading starts when the page is first shown, not in the constructor.
void Handover::firstShown() { refresh(); }

// keep hands each loaded state to apply. render follows the awaited load so the retry button, the
// sections and the enabled states reflect its outcome.
Job Handover::refresh() {
    const auto keep = [this](QJsonObject state) { apply(state); };
    co_await load_.run(handover::read(business_), keep);
    render();
    // The kind asked for at the start is handled once, after the first load that succeeded.
    if (load_.loaded() && kindAtStart_ && !kindHandled_) {
        kindHandled_ = true;
        const QString kind = *kindAtStart_;
        // The add is posted with a zero-delay timer so it starts from the event loop after this
        // refresh returns. kindHandled_ is set first, so the later refresh calls made by add
        // itself do not ask again.
        QTimer::singleShot(0, this, [this, kind] { act(&Handover::add, kind, handover::statusFor(kind), QString()); });
    }
}

// An empty path_ after this makes render offer the path choice. stage_ only matters on the
// no-prior path.
void Handover::apply(const QJsonObject& state) {
    const QJsonObject profile = js::object(state, QStringLiteral("profile"));
    path_ = js::str(profile, QStringLiteral("path"));
    stage_ = js::str(profile, QStringLiteral("businessStage"));
    savedCutover_ = js::str(profile, QStringLiteral("cutoverDate"));
    // A picked date that is not saved yet outlives a reload.
    if (!dateEdited_) cutover_ = savedCutover_.isEmpty() ? amsterdamToday() : savedCutover_;
    // items_ keeps the raw array; renderReceived reads id, fileName and kind from each entry on
    // every render.
    items_ = state.value(QStringLiteral("items")).toArray();
    clearLines();
}

// A cancelled picker ends the action without sending. The page reloads before the message, so the
// list already holds the file when the message appears. The duplicate flag outranks the
// sales-report message.
Job Handover::add(QString kind, QString status, QString format) {
    const std::optional<PickedFile> picked = co_await platform().files().pickFile(handover::extensionsFor(kind, format));
    if (!picked) co_return;
    const QJsonObject record = co_await handover::send(business_, *picked, kind, status);
    co_await refresh();
    if (js::flag(record, QStringLiteral("duplicate")))
        say(l10n::tr("Dit bestand hadden we al ontvangen", "This file was already received", "تم استلام هذا الملف من قبل"));
    else if (kind == QLatin1String("SALES_EXPORT"))
        say(l10n::tr("Omzetrapport opgeslagen; de cijfers zijn niet gelezen of geboekt",
                     "Sales report saved; figures have not been read or posted",
                     "تم حفظ تقرير المبيعات؛ لم تُقرأ الأرقام ولم تُسجَّل"));
    else
        say(l10n::tr("Bestand veilig ontvangen", "File received securely", "تم استلام الملف بأمان"));
}

// askingStage_ is cleared only after the service accepts the choice. If the call throws, the rest
// is skipped and the stage box stays open.
Job Handover::choosePath(QString path, std::optional<QString> stage) {
    co_await handover::choosePath(business_, path, stage);
    askingStage_ = false;
    co_await refresh();
}

// Text that is not a valid ISO date is ignored. dateEdited_ stays true only while the picked day
// differs from the saved one, so picking the saved day again clears the unsaved state.
void Handover::setCutoverDate(const QString& day) {
    if (!QDate::fromString(day, Qt::ISODate).isValid()) return;
    cutover_ = day;
    dateEdited_ = day != savedCutover_;
    render();
}

// The calendar opens on cutover_. Only an "ok" answer changes the date, and the dialog is
// scheduled for deletion whichever button closed it.
Job Handover::pickCutoverDate() {
    auto* dialog = new AwaitedDialog(this);
    dialog->setObjectName(QStringLiteral("cutoverDialog"));
    dialog->setWindowTitle(l10n::tr("Eerste dag met Quorvel", "First day with Quorvel", "اليوم الأول مع Quorvel"));
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("cutoverCalendar"));
    calendar->setMinimumDate(QDate(1900, 1, 1));
    calendar->setMaximumDate(QDate(2100, 1, 1));
    calendar->setSelectedDate(QDate::fromString(cutover_, Qt::ISODate));
    dialog->content()->addWidget(calendar);
    dialog->addButton(l10n::words::cancel()(), QVariant());
    dialog->addButton(l10n::tr("Kiezen", "Choose", "اختيار"), QStringLiteral("ok"), true);
    const QVariant answer = co_await dialog->ask();
    // The selected date is read while the dialog still exists and is passed as ISO text, so
    // setCutoverDate's validity check always sees a well-formed string.
    if (answer.toString() == QLatin1String("ok")) setCutoverDate(calendar->selectedDate().toString(Qt::ISODate));
    dialog->deleteLater();
}

Job Handover::saveAndRequest(bool mail) {
    // Only a business that comes from a previous bookkeeper asks for records up to a first day.
    if (path_ != handover::kPriorAccountant) co_return;
    // The day is copied before the await, so a pick made while saving does not change the day that
    // is saved and put in the request. If saving throws, nothing is copied or mailed.
    const QString day = cutover_;
    co_await handover::saveCutoverDate(business_, day);
    savedCutover_ = day;
    dateEdited_ = false;
    const QString request = handover::accountantRequestText(day, l10n::code());
    // The clipboard branch leaves handedOn true; only the mail branch can report failure, through
    // the result of urls().open limited to the mailto scheme.
    bool handedOn = true;
    if (mail) {
        const QString subject = l10n::tr("Overdracht van de administratie", "Handover of the books", "تسليم الدفاتر");
        // The mail link carries no recipient. Its text is parsed as an already-encoded URL in
        // strict mode.
        const QUrl link = QUrl::fromEncoded(handover::mailLink(QString(), subject, request).toLatin1(), QUrl::StrictMode);
        handedOn = platform().urls().open(link, {QStringLiteral("mailto")});
    } else {
        platform().clipboard().setText(request);
    }
    // The reload comes before any report, so the date shows as saved even when handing the request
    // on failed.
    co_await refresh();
    if (!handedOn) {
        showError(l10n::Text{QStringLiteral("Datum opgeslagen, maar versturen of kopiëren mislukte. Probeer de knop opnieuw."),
                             QStringLiteral("Date saved, but sharing or copying failed. Try the button again."),
                             QStringLiteral("تم حفظ التاريخ، لكن فشلت المشاركة أو النسخ. جرّب الزر مرة أخرى.")});
        co_return;
    }
    say(mail ? l10n::tr("Datum opgeslagen; het verzoek staat klaar in je e-mail", "Date saved; the request is ready in your mail",
                        "تم حفظ التاريخ؛ الطلب جاهز في بريدك")
             : l10n::tr("Datum opgeslagen; verzoek gekopieerd", "Date saved; request copied", "تم حفظ التاريخ؛ تم نسخ الطلب"));
}

// Without a page stack nothing opens. The record points the document page at
// /handover-evidence/<id> with the item's mime type, a title from its kind and a file name from
// receivedFileName.
Job Handover::openReceived(QJsonObject item) {
    PageStack* stack = PageStack::of(this);
    if (!stack) co_return;
    const QString mime = js::str(item, QStringLiteral("mime"));
    QJsonObject record;
    record.insert(QStringLiteral("path"), QStringLiteral("/handover-evidence/") + js::text(item, QStringLiteral("id")));
    record.insert(QStringLiteral("mime"), mime);
    // Saved or handed on only under a safe name whose extension is that of the checked content.
    record.insert(QStringLiteral("fileName"), handover::receivedFileName(js::str(item, QStringLiteral("fileName")), mime));
    record.insert(QStringLiteral("title"), handover::titleFor(js::str(item, QStringLiteral("kind"))));
    stack->push(documents::documentPage(business_, record));
}

// Without a page stack nothing happens. Once the pushed chat page returns, refresh is started
// without awaiting, so anything sent from there shows in the received list.
Job Handover::takePhoto() {
    PageStack* stack = PageStack::of(this);
    if (!stack) co_return;
    co_await stack->push(documents::chatPage(business_, true));
    refresh();
}

void Handover::renderRows() {
    clearList(rows_);
    // A new business without a previous bookkeeper gets a single SALES_EXPORT row with status
    // UNKNOWN and its own hint in place of rowsFor(path_), and a fixed title instead of titleFor.
    const bool starting = path_ == handover::kNoPriorAccountant && stage_ == kNew;
    QList<handover::EvidenceRow> rows = handover::rowsFor(path_);
    if (starting)
        rows = {{QStringLiteral("SALES_EXPORT"), QStringLiteral("UNKNOWN"),
                 {QStringLiteral("Maak een foto of kies een pdf, afbeelding of csv. We bewaren het bestand; de cijfers zijn niet "
                                 "gelezen of geboekt."),
                  QStringLiteral("Take a photo or choose a PDF, image or CSV. We save the file; its figures have not been read "
                                 "or posted."),
                  QStringLiteral("التقط صورة أو اختر ملف PDF أو صورة أو CSV. نحفظ الملف؛ لم تُقرأ أرقامه ولم تُسجَّل.")}}};
    for (const handover::EvidenceRow& row : rows) {
        auto* frame = card();
        frame->setObjectName(QStringLiteral("row:") + row.kind);
        auto* layout = new QHBoxLayout(frame);
        layout->setContentsMargins(16, 10, 16, 10);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* title = passive(paragraph("strong"));
        title->setText(starting ? l10n::tr("Stuur je eerste omzetrapport", "Send your first sales report", "أرسل أول تقرير مبيعات")
                                : handover::titleFor(row.kind));
        QLabel* hint = passive(paragraph("muted"));
        hint->setText(row.hint());
        texts->addWidget(title);
        texts->addWidget(hint);
        layout->addLayout(texts, 1);
        // The button's object name is add:<kind>, one per row.
        QPushButton* button = secondaryButton(qPrintable(QStringLiteral("add:") + row.kind));
        button->setText(l10n::tr("Toevoegen", "Add", "إضافة"));
        // While busy() is true the buttons are disabled, so a second upload cannot start beside
        // the first.
        button->setEnabled(!busy());
        // Kind and status are copied for the lambda, because rows is a local that is gone when the
        // click arrives.
        const QString kind = row.kind;
        const QString status = row.status;
        connect(button, &QPushButton::clicked, this, [this, kind, status] { act(&Handover::add, kind, status, QString()); });
        layout->addWidget(button, 0, Qt::AlignVCenter);
        rows_->addWidget(frame);
    }
}

// One card per entry of items_, in the order the service sent them, each rebuilt from scratch on
// every render.
void Handover::renderReceived() {
    clearList(files_);
    for (const QJsonValue& value : items_) {
        const QJsonObject item = value.toObject();
        auto* frame = card();
        const QString id = js::text(item, QStringLiteral("id"));
        frame->setObjectName(QStringLiteral("received:") + id);
        auto* layout = new QHBoxLayout(frame);
        layout->setContentsMargins(16, 10, 16, 10);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* name = passive(paragraph("strong"));
        name->setObjectName(QStringLiteral("receivedName"));
        // Plain text, so a file name containing markup is shown literally.
        name->setTextFormat(Qt::PlainText);
        name->setText(js::str(item, QStringLiteral("fileName")));
        // A Latin name starts on the reading side of an Arabic screen too.
        name->setAlignment((l10n::rightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
        QLabel* line = passive(paragraph("muted"));
        line->setObjectName(QStringLiteral("receivedLine"));
        line->setText(handover::titleFor(js::str(item, QStringLiteral("kind"))) + QStringLiteral(" · ") +
                      l10n::tr("Ontvangen, niet gecontroleerd", "Received, unverified", "مستلم، غير متحقق منه"));
        texts->addWidget(name);
        texts->addWidget(line);
        layout->addLayout(texts, 1);
        QPushButton* open = secondaryButton(qPrintable(QStringLiteral("open:") + id));
        open->setText(l10n::tr("Open", "Open", "فتح"));
        open->setToolTip(l10n::tr("Openen of bewaren", "Open or save", "فتح أو حفظ"));
        open->setEnabled(!busy());
        // The item is captured by value; opening uses the data of the render that built the
        // button.
        connect(open, &QPushButton::clicked, this, [this, item] { openReceived(item); });
        layout->addWidget(open, 0, Qt::AlignVCenter);
        files_->addWidget(frame);
    }
}

// Every text is set on each call, so a change of language shows on the next render. Visibility and
// enabled states follow from path_, stage_, the load state and busy().
void Handover::render() {
    setTitle(l10n::tr("Aan de slag", "Getting started", "البدء"));
    const bool prior = path_ == handover::kPriorAccountant;
    const bool noPrior = path_ == handover::kNoPriorAccountant;
    const bool starting = noPrior && stage_ == kNew;
    const bool loaded = load_.loaded();

    if (prior) title_->setText(l10n::tr("Begin met wat je al hebt", "Start with what you already have", "ابدأ بما لديك بالفعل"));
    else if (noPrior) title_->setText(l10n::tr("Stuur wat je al hebt", "Send what you already have", "أرسل ما لديك بالفعل"));
    else title_->setText(l10n::tr("Kies je start", "Choose your start", "اختر بدايتك"));
    if (prior)
        intro_->setText(l10n::tr("Stuur je laatste jaarrekening of concept en je btw-aangiften. Vijf jaar facturen opnieuw invoeren "
                                 "is niet nodig.",
                                 "Send your latest annual accounts or draft and VAT returns. No need to re-enter five years of "
                                 "invoices.",
                                 "أرسل آخر حسابات سنوية أو مسودتها وإقرارات الضريبة. لا حاجة لإعادة إدخال فواتير خمس سنوات."));
    else if (starting)
        intro_->setText(l10n::tr("Je begint net. Stuur je eerste stukken zodra je ze hebt; nu hoef je niets te verzinnen.",
                                 "You are just starting. Send your first records when you have them; nothing to make up now.",
                                 "أنت في البداية. أرسل أول سجلاتك عندما تتوفر؛ لا شيء لاختلاقه الآن."));
    else if (noPrior)
        intro_->setText(l10n::tr("Geen vorige boekhouder? Stuur een bankafschrift, oudere facturen of een omzetexport die je al "
                                 "hebt. Niets overtypen.",
                                 "No previous accountant? Send a bank statement, earlier invoices or a sales export you already "
                                 "have. No retyping.",
                                 "لا محاسب سابق؟ أرسل كشف حساب أو فواتير سابقة أو تصدير مبيعات لديك بالفعل. دون إعادة كتابة."));
    else
        intro_->setText(l10n::tr("Eén keuze, daarna kun je een foto maken of een bestaand bestand sturen.",
                                 "One choice, then you can take a photo or send an existing file.",
                                 "اختيار واحد، ثم يمكنك التقاط صورة أو إرسال ملف موجود."));
    demo_->setVisible(business_.demo());
    demoText_->setText(l10n::tr("Dit is een voorbeeld. Upload alleen verzonnen documenten.",
                                "This is a preview. Upload fictional documents only.",
                                "هذه معاينة. ارفع مستندات وهمية فقط."));
    retry_->setText(l10n::words::retry()());
    retry_->setVisible(load_.failed() && !busy());

    // The choice needs a successful load with no path yet, so it never shows together with the
    // retry button.
    choice_->setVisible(loaded && path_.isEmpty() && !load_.failed());
    prior_->setText(l10n::tr("Ik had een boekhouder", "I had an accountant", "كان لدي محاسب"));
    priorHint_->setText(l10n::tr("Jaarrekening of concept en btw-stukken", "Annual accounts or draft and VAT documents",
                                 "الحسابات السنوية أو مسودتها ومستندات الضريبة"));
    noPrior_->setText(l10n::tr("Ik had geen boekhouder", "I had no accountant", "لم يكن لدي محاسب"));
    noPriorHint_->setText(l10n::tr("Begin met je eigen bestaande stukken", "Start with your own existing records",
                                   "ابدأ بسجلاتك الموجودة"));
    stageBox_->setVisible(askingStage_);
    stageQuestion_->setText(l10n::tr("Waar staat je bedrijf nu?", "Where is your business now?", "أين وصلت منشأتك الآن؟"));
    existing_->setText(l10n::tr("Al actief", "Already operating", "تعمل بالفعل"));
    starting_->setText(l10n::tr("Net begonnen", "Just starting", "في البداية"));
    for (QPushButton* button : {prior_, noPrior_, existing_, starting_}) button->setEnabled(!busy());

    documents_->setVisible(loaded && !path_.isEmpty());
    documentsHeading_->setText(starting ? l10n::tr("1 · Stuur je eerste factuur", "1 · Send your first invoice", "1 · أرسل أول فاتورة")
                                        : l10n::tr("1 · Stuur de documenten", "1 · Send the documents", "1 · أرسل المستندات"));
    photo_->setVisible(starting);
    photo_->setText(l10n::tr("Maak een foto", "Take a photo", "التقط صورة"));
    photo_->setEnabled(!busy());
    renderRows();
    extras_->setVisible(prior);
    extrasTitle_->setText(l10n::tr("Meer bestanden, als je ze hebt", "More files, if you have them", "ملفات أخرى إن وُجدت"));
    extrasText_->setText(l10n::tr("Een export van je vorige boekhouder", "An export from your previous accountant",
                                  "تصدير من محاسبك السابق"));
    auditFile_->setText(l10n::tr("Auditfile Financieel (XML)", "Financial Auditfile (XML)", "ملف التدقيق المالي (XML)"));
    trialBalance_->setText(l10n::tr("Proef- en saldibalans (CSV)", "Trial balance (CSV)", "ميزان المراجعة (CSV)"));
    openItems_->setText(l10n::tr("Openstaande posten (CSV)", "Open items (CSV)", "البنود المفتوحة (CSV)"));
    for (QPushButton* button : {auditFile_, trialBalance_, openItems_}) button->setEnabled(!busy());
    if (starting)
        note_->setText(l10n::tr("De factuur gaat eerst naar controle; niets wordt geboekt zonder bevestiging.",
                                "The invoice goes to review first; nothing is posted without confirmation.",
                                "تذهب الفاتورة إلى المراجعة أولًا؛ لا يُسجَّل شيء دون تأكيد."));
    else if (noPrior)
        note_->setText(l10n::tr("Bestanden worden hier bewaard. De cijfers zijn nog niet gelezen of geboekt.",
                                "Files are stored here. Their figures have not yet been read or posted.",
                                "تُحفظ الملفات هنا. لم تُقرأ أرقامها ولم تُسجَّل بعد."));
    else
        note_->setText(l10n::tr("Een label ‘ingediend’ bewijst geen ontvangst. Bestanden worden hier bewaard; de cijfers zijn nog "
                                "niet gelezen of afgestemd.",
                                "A submitted label does not prove receipt. Files are stored here; figures have not yet been read "
                                "or reconciled.",
                                "وسم ‘مُقدَّم’ لا يثبت الاستلام. تُحفظ الملفات هنا؛ لم تُقرأ الأرقام ولم تُطابَق بعد."));

    // The cutover card shows only on the previous-bookkeeper path, the same path saveAndRequest
    // requires before it does anything.
    cutoverCard_->setVisible(loaded && prior);
    cutoverTitle_->setText(l10n::tr("Eerste dag met Quorvel", "First day with Quorvel", "اليوم الأول مع Quorvel"));
    cutoverText_->setText(l10n::tr("We vragen de vorige boekhouder om de stukken tot en met de dag ervoor. Kies de datum en stuur "
                                   "één duidelijk verzoek.",
                                   "We ask the previous accountant for records through the day before. Choose the date and send "
                                   "one clear request.",
                                   "نطلب من المحاسب السابق السجلات حتى اليوم السابق. اختر التاريخ وأرسل طلبًا واحدًا واضحًا."));
    dateButton_->setText(l10n::ltr(cutover_));
    // The state reads "not saved" while nothing is saved or the picked day differs from the saved
    // one. Otherwise it shows the saved day wrapped through l10n::ltr, as the date button does.
    cutoverState_->setText(savedCutover_.isEmpty() || dateEdited_
                               ? l10n::tr("Datum niet opgeslagen · stukken nog niet gecontroleerd",
                                          "Date not saved · records not yet verified",
                                          "التاريخ غير محفوظ · السجلات غير متحقق منها بعد")
                               : l10n::tr("Opgeslagen: %1 · stukken nog niet gecontroleerd", "Saved: %1 · records not yet verified",
                                          "محفوظ: %1 · السجلات غير متحقق منها بعد")
                                     .arg(l10n::ltr(savedCutover_)));
    copyRequest_->setText(l10n::tr("Opslaan en verzoek kopiëren", "Save and copy request", "حفظ ونسخ الطلب"));
    mailRequest_->setText(l10n::tr("Opslaan en mailen", "Save and email", "حفظ وإرسال بالبريد"));
    for (QPushButton* button : {dateButton_, copyRequest_, mailRequest_}) button->setEnabled(!busy());

    receivedHeading_->setText(l10n::tr("2 · Ontvangen bestanden", "2 · Received files", "2 · الملفات المستلمة"));
    receivedHeading_->setVisible(loaded);
    busyBar_->setVisible(busy());
    noFiles_->setText(l10n::tr("Nog geen bestanden ontvangen", "No files received yet", "لم تُستلم ملفات بعد"));
    // The empty-list line needs a successful load, so a failed first load never claims that no
    // files were received.
    noFiles_->setVisible(loaded && items_.isEmpty());
    renderReceived();
}

}  // namespace quorvel
