/*
 * Shows a business's records as foldable cards: documents, sales days, open bank entries, four
 * lists of what is due, the year's result and the VAT state. refresh reads every source through
 * the Loader, replaces sources_ and marks dirty_; render rebuilds the cards only when the loaded
 * state, dirty_ or the language changed, and otherwise only enables or disables the buttons
 * gathered in actions_. Actions push other pages on the PageStack (bank review, a document, the
 * VAT guide, the VAT extras), and recording a filing asks through a dialog before calling the
 * service and refreshing. A source that failed shows a failure note in its own card while the
 * other cards still show their data.
 */
#include "records/business_records.h"

#include "bank/sections.h"
#include "books/sections.h"
#include "core/api.h"
#include "core/formats.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/money.h"
#include "documents/sections.h"
#include "records/records_rules.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"
#include "vat/sections.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace quorvel {

namespace {

const QString kOwner = QStringLiteral("OWNER");

QString euro(qint64 cents) {
    money::Style style;
    style.isolated = true;
    // Every amount on this page is formatted with this one style.
    return money::format(cents, style);
}

// One row: the title over a subtitle of at most two lines, the amount at the end.
QWidget* rowWidget(const records::Row& row, const char* name = "recordRow") {
    auto* widget = new QWidget;
    widget->setObjectName(QLatin1String(name));
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = paragraph("strong");
    title->setObjectName(QStringLiteral("rowTitle"));
    title->setText(row.title);
    auto* subtitle = paragraph("muted");
    subtitle->setObjectName(QStringLiteral("rowSubtitle"));
    subtitle->setText(row.subtitle);
    // The subtitle is capped at two line spacings plus 2 pixels; with a line spacing of 16 that is
    // 34 pixels, and longer text is cut off.
    subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 2 + 2);
    // An empty subtitle is hidden so the row holds no blank line.
    subtitle->setVisible(!row.subtitle.isEmpty());
    // Names are often Latin: each line starts on the reading side of the language.
    const Qt::Alignment start = (l10n::rightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    title->setAlignment(start);
    subtitle->setAlignment(start);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    // The test is whether cents is set, not whether it is zero, so a set amount of 0 still shows.
    if (row.cents) {
        auto* amount = amountLabel();
        amount->setObjectName(QStringLiteral("rowAmount"));
        amount->setText(euro(*row.cents));
        layout->addWidget(amount, 0, Qt::AlignTop);
    }
    return widget;
}

QLabel* note(const QString& text, const char* role = "muted") {
    auto* label = paragraph(role);
    label->setText(text);
    return label;
}

QString failedText() {
    return l10n::tr("Kon deze gegevens niet laden. Trek omlaag om opnieuw te proberen.",
                    "Could not load these records. Pull down to retry.",
                    "تعذّر تحميل هذه السجلات. اسحب للأسفل لإعادة المحاولة.");
}
QString emptyText() { return l10n::tr("Hier staat nog niets.", "No records here yet.", "لا توجد سجلات هنا بعد."); }

}  // namespace

BusinessRecords::BusinessRecords(Business business, QWidget* parent) : Page(parent), business_(std::move(business)) {
    setObjectName(QStringLiteral("businessRecords"));
    refresh_ = secondaryButton("refreshRecords");
    body()->addWidget(refresh_, 0, Qt::AlignTrailing);
    name_ = sectionHeading(1);
    name_->setObjectName(QStringLiteral("recordsName"));
    body()->addWidget(name_);
    demo_ = paragraph("muted");
    demo_->setObjectName(QStringLiteral("demoNote"));
    body()->addWidget(demo_);
    body()->addWidget(load_.waitingBar());
    body()->addWidget(load_.reloadingBar());
    body()->addWidget(errorLine());
    body()->addWidget(infoLine());
    cards_ = new QWidget;
    cards_->setObjectName(QStringLiteral("recordSections"));
    cardsLayout_ = new QVBoxLayout(cards_);
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    cardsLayout_->setSpacing(10);
    body()->addWidget(cards_);
    body()->addStretch(1);

    // Every change of the Loader re-renders, so the refresh and action buttons follow busy().
    connect(refresh_, &QPushButton::clicked, this, &BusinessRecords::refresh);
    connect(&load_, &Loader::changed, this, [this] { render(); });
    render();
}

BusinessRecords::~BusinessRecords() = default;

void BusinessRecords::firstShown() { refresh(); }

void BusinessRecords::refresh() {
    // The callback replaces all of sources_ and sets dirty_, so the render that follows rebuilds
    // every card.
    load_.run(records::read(business_, amsterdamToday()), [this](records::Sources sources) {
        sources_ = std::move(sources);
        dirty_ = true;
        render();
    });
}

// Only an exact "OWNER" role counts; the owner-only VAT buttons depend on it.
bool BusinessRecords::isOwner() const { return business_.role() == kOwner; }

QString BusinessRecords::currentStart() const {
    // Empty when the vat answer is not an object or its "start" is not a string; the owner's
    // filing buttons need it to be non-empty.
    const QJsonValue start = js::object(sources_.answers.value(QStringLiteral("vat"))).value(QStringLiteral("start"));
    return start.isString() ? start.toString() : QString();
}

Job BusinessRecords::bookBankEntries() {
    PageStack* stack = PageStack::of(this);
    // reviewPage returns a plain widget; one that is not a Page, or having no stack, gets it
    // deleted (deleting null does nothing).
    auto* page = qobject_cast<Page*>(bank::reviewPage(business_));
    if (!stack || !page) {
        delete page;
        co_return;
    }
    co_await stack->push(page);
    // Refreshes once the review page is popped, so the open bank entries card shows the state
    // after the review.
    refresh();
}

Job BusinessRecords::openDocument(QJsonObject item) {
    PageStack* stack = PageStack::of(this);
    if (!stack) co_return;
    co_await stack->push(documents::documentPage(business_, item));
}

Job BusinessRecords::openGuide(QString start) {
    // The guide is for the period before the one starting at start; an empty day ends this with
    // nothing shown.
    const QString day = records::previousPeriodDay(start);
    if (day.isEmpty()) co_return;
    const QJsonObject period = co_await records::vatPeriod(business_, day);
    PageStack* stack = PageStack::of(this);
    if (!stack) co_return;
    Page* guide = books::vatGuidePage(period, nullptr);
    const QVariant submitted = co_await stack->push(guide);
    // Only a true result from the popped guide leads on to recordFiling with the same start, so
    // the recording dialog follows the guide.
    if (submitted.toBool()) co_await recordFiling(start);
}

Job BusinessRecords::openVatExtras() {
    PageStack* stack = PageStack::of(this);
    auto* page = qobject_cast<Page*>(vat::extrasPage(business_));
    if (!stack || !page) {
        delete page;
        co_return;
    }
    co_await stack->push(page);
}

// Reads the previous period again before asking, so a period already filed only shows a note and
// opens no dialog.
Job BusinessRecords::recordFiling(QString start) {
    const QString day = records::previousPeriodDay(start);
    if (day.isEmpty()) co_return;
    QJsonObject period;
    try {
        period = co_await records::vatPeriod(business_, day);
    } catch (const std::exception&) {
        co_return;  // without the previous period there is nothing to record
    }
    if (js::str(period, QStringLiteral("status")) == QLatin1String("FILED")) {
        showInfo({QStringLiteral("Deze aangifte is al vastgelegd."), QStringLiteral("This return is already recorded."),
                  QStringLiteral("تم تسجيل هذا الإقرار بالفعل.")});
        co_return;
    }

    // What is typed lives as long as the dialog; the answer keeps it.
    struct Typed {
        QString reference;
        bool submitted = false;
    };
    // The state sits behind a shared_ptr held by the two lambdas, so the typed values can still be
    // read after the dialog is gone.
    auto typed = std::make_shared<Typed>();
    auto* dialog = new AwaitedDialog(this);
    dialog->setObjectName(QStringLiteral("recordFilingDialog"));
    const QString title = l10n::tr("Aangifte %1 vastleggen", "Record return %1", "تسجيل الإقرار %1")
                              .arg(js::str(period, QStringLiteral("label")));
    dialog->setWindowTitle(title);
    auto* heading = sectionHeading();
    heading->setText(title);
    dialog->content()->addWidget(heading);
    const qint64 toPay = js::integer(js::object(period, QStringLiteral("cents")), QStringLiteral("5g"));
    auto* amount = paragraph("strong");
    amount->setObjectName(QStringLiteral("filingToPay"));
    amount->setText(l10n::tr("Te betalen (5g): %1", "To pay (5g): %1", "المبلغ المستحق (5g): %1").arg(euro(toPay)));
    dialog->content()->addWidget(amount);
    dialog->content()->addWidget(note(l10n::tr(
        "Hierna kan in deze periode niets meer worden geboekt. Correcties gaan in een latere aangifte of een suppletie.",
        "After this nothing can be booked in this period. Corrections go into a later return or a suppletie.",
        "بعد ذلك لا يمكن قيد أي شيء في هذه الفترة. تدخل التصحيحات في إقرار لاحق أو في إقرار تكميلي (suppletie).")));
    auto* reference = new QLineEdit;
    reference->setObjectName(QStringLiteral("filingReference"));
    auto* referenceLabel = fieldLabel(reference);
    referenceLabel->setText(l10n::tr("Kenmerk uit Mijn Belastingdienst", "Reference from Mijn Belastingdienst",
                                     "المرجع من Mijn Belastingdienst"));
    dialog->content()->addWidget(referenceLabel);
    dialog->content()->addWidget(reference);
    auto* box = new QCheckBox(l10n::tr("Ik heb deze aangifte ingediend", "I submitted this return", "لقد قدّمت هذا الإقرار"));
    box->setObjectName(QStringLiteral("filingSubmitted"));
    dialog->content()->addWidget(box);
    // The dialog is the context of both connections, so they end with it.
    connect(reference, &QLineEdit::textChanged, dialog, [typed](const QString& text) { typed->reference = text; });
    connect(box, &QCheckBox::toggled, dialog, [typed](bool on) { typed->submitted = on; });
    // Cancel is added with false and Record with true; the answer is read with toBool below.
    dialog->addButton(l10n::words::cancel()(), false);
    dialog->addButton(l10n::tr("Vastleggen", "Record", "تسجيل"), true, true);
    const QVariant answer = co_await dialog->ask();
    // "Record" counts only with the box ticked and a reference of at least three characters.
    if (!answer.toBool() || !typed->submitted || !records::referenceAccepted(typed->reference)) co_return;

    // The reference is sent trimmed; the info line and refresh follow only once this call returns.
    co_await records::recordFiling(business_, day, typed->reference.trimmed());
    showInfo({QStringLiteral("Vastgelegd. De periode is afgesloten."), QStringLiteral("Recorded. The period is closed."),
              QStringLiteral("تم التسجيل. أُغلقت الفترة.")});
    refresh();
}

void BusinessRecords::render() {
    setTitle(l10n::tr("Mijn administratie", "My records", "سجلاتي"));
    refresh_->setText(l10n::tr("Vernieuwen", "Refresh", "تحديث"));
    refresh_->setToolTip(l10n::tr("Vernieuwen", "Refresh", "تحديث"));
    // Refresh stays disabled while a load or action is running.
    refresh_->setEnabled(!busy());
    name_->setText(business_.name());
    name_->setAlignment((l10n::rightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    demo_->setText(l10n::tr("Privédemo — gebruik alleen voorbeeldgegevens.", "Private demo — use sample data only.",
                            "عرض تجريبي خاص — استخدم بيانات تجريبية فقط."));
    // The demo note shows only when the business record's is_demo flag is set.
    demo_->setVisible(js::flag(business_.record(), QStringLiteral("is_demo")));
    // The cards are made again only when what they show changed: new answers, a section folded,
    // another language. A busy change only enables or disables their buttons.
    const int language = static_cast<int>(appLanguage().value());
    // built_ remembers load_.loaded() at the last build; a load finishing for the first time flips
    // it from false to true and forces a build.
    if (built_ != load_.loaded() || dirty_ || language != builtLanguage_) {
        built_ = load_.loaded();
        dirty_ = false;
        builtLanguage_ = language;
        rebuild();
    }
    for (QPushButton* button : actions_)
        if (button) button->setEnabled(!busy());
}

QWidget* BusinessRecords::section(const QString& key, const QString& title, QWidget* content) {
    auto* frame = card();
    frame->setObjectName(QStringLiteral("records:") + key);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(6);
    auto* header = linkButton("sectionHeader");
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    // folded_ is a member keyed by the section key, so a fold survives each rebuild of the cards.
    const bool folded = folded_.contains(key);
    header->setText((folded ? QStringLiteral("▸ ") : QStringLiteral("▾ ")) + title);
    layout->addWidget(header, 0, Qt::AlignLeading);
    layout->addWidget(content);
    content->setVisible(!folded);
    connect(header, &QPushButton::clicked, this, [this, key] {
        // remove returns false when the key was not folded, and the key is then inserted, so each
        // click toggles the section.
        if (!folded_.remove(key)) folded_.insert(key);
        // Marking dirty_ makes render rebuild every card, which redraws this header's arrow and
        // shows or hides its content.
        dirty_ = true;
        render();
    });
    return frame;
}

QWidget* BusinessRecords::vatContent(const QJsonObject& period) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    const bool filed = js::str(period, QStringLiteral("status")) == QLatin1String("FILED");
    const QString label = js::str(period, QStringLiteral("label"));
    // A filed period shows its label with "filed" and its reference; any other status shows the
    // draft row.
    if (filed) {
        layout->addWidget(rowWidget({label + QStringLiteral(" — ") + l10n::tr("ingediend", "filed", "مُقدَّم"),
                                     js::str(period, QStringLiteral("reference")), std::nullopt},
                                    "vatStatus"));
    } else {
        layout->addWidget(rowWidget({l10n::tr("Concept — nog niet klaar om in te dienen", "Draft — not ready to file",
                                              "مسودة — غير جاهزة للتقديم"),
                                     l10n::tr("Bronnen en btw-behandeling moeten nog worden gecontroleerd.",
                                              "Sources and tax treatment still need verification.",
                                              "لا تزال المصادر والمعاملة الضريبية بحاجة إلى التحقق."),
                                     std::nullopt},
                                    "vatStatus"));
    }
    // The period before: filed or not.
    const QJsonObject previous = js::object(sources_.answers.value(QStringLiteral("previousVat")));
    // An empty or missing previousVat adds no row.
    if (!previous.isEmpty()) {
        const bool previousFiled = js::str(previous, QStringLiteral("status")) == QLatin1String("FILED");
        layout->addWidget(rowWidget(
            {js::str(previous, QStringLiteral("label")),
             previousFiled ? l10n::tr("Ingediend · kenmerk %1", "Filed · reference %1", "مُقدَّم · المرجع %1")
                                 .arg(js::str(previous, QStringLiteral("reference")))
                           : l10n::tr("Nog niet als ingediend vastgelegd", "Not yet recorded as filed", "لم يُسجَّل كمُقدَّم بعد"),
             std::nullopt},
            "previousVatStatus"));
    }
    const QString start = currentStart();
    // The step-by-step and record buttons need both the owner role and a current start; the extras
    // button is shown to everyone.
    if (isOwner() && !start.isEmpty()) {
        auto* guide = secondaryButton("fileStepByStep");
        guide->setText(l10n::tr("Stap voor stap indienen", "File step by step", "التقديم خطوة بخطوة"));
        actions_ << guide;
        // start is captured when the card is built, so the click uses the start of the last build.
        connect(guide, &QPushButton::clicked, this, [this, start] { act(&BusinessRecords::openGuide, start); });
        layout->addWidget(guide, 0, Qt::AlignLeading);
    }
    // The VAT filings beside the return, for everyone who sees the records.
    auto* extras = secondaryButton("vatExtras");
    extras->setText(l10n::tr("ICP, OSS, correcties en KOR", "ICP, OSS, corrections and KOR", "ICP وOSS والتصحيحات وKOR"));
    actions_ << extras;
    connect(extras, &QPushButton::clicked, this, [this] { act(&BusinessRecords::openVatExtras); });
    layout->addWidget(extras, 0, Qt::AlignLeading);
    if (isOwner() && !start.isEmpty()) {
        auto* record = secondaryButton("recordFiled");
        record->setText(l10n::tr("Ik heb de vorige aangifte ingediend", "I filed the previous return", "قدّمت الإقرار السابق"));
        actions_ << record;
        connect(record, &QPushButton::clicked, this, [this, start] { act(&BusinessRecords::recordFiling, start); });
        layout->addWidget(record, 0, Qt::AlignLeading);
    }
    return content;
}

void BusinessRecords::placeCard(QWidget* card) {
    cardsLayout_->addWidget(card);
    // Shown now, not on the next turn, so that what was just read is there at once.
    card->setVisible(cards_->isVisible());
}

void BusinessRecords::rebuild() {
    // The old cards go on the next turn: a button may be in its own click.
    for (QWidget* old : cards_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    actions_.clear();
    // Before the first load ends only the old cards are removed and no new ones are built.
    if (!load_.loaded()) return;

    // Builds one list card: a failure note wins over the empty note, and otherwise rows come from
    // listRows with the given limit.
    auto list = [this](const QString& key, const QString& title, int limit = 20) {
        const QList<QJsonObject> all = records::rowsOf(sources_.answers.value(key));
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        if (sources_.failures.contains(key)) layout->addWidget(note(failedText(), "error"));
        else if (all.isEmpty()) layout->addWidget(note(emptyText()));
        else
            for (const records::Row& row : records::listRows(key, all, limit)) layout->addWidget(rowWidget(row));
        // The count in the title is every row of the answer, not the limited number passed to
        // listRows; with 35 rows and a limit of 20 the title reads 35.
        return std::make_pair(content, title.arg(all.size()));
    };

    // Documents: the groups that hold any, the latest five and the way to all of them.
    {
        const QString key = QStringLiteral("archive");
        const QJsonObject archive = js::object(sources_.answers.value(key));
        const QList<QJsonObject> items = js::objects(js::array(archive, QStringLiteral("items")));
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        if (sources_.failures.contains(key)) {
            layout->addWidget(note(failedText(), "error"));
        } else {
            const QJsonObject counts = js::object(archive, QStringLiteral("counts"));
            bool any = false;
            // Only groups whose count is above zero get a row, in the order archiveGroups gives.
            for (const QString& group : records::archiveGroups()) {
                const qint64 n = js::count(counts, group);
                if (n <= 0) continue;
                any = true;
                layout->addWidget(rowWidget({records::archiveGroupLabel(group), QString::number(n), std::nullopt}, "archiveGroup"));
            }
            if (!items.isEmpty()) {
                auto* latest = sectionHeading(3);
                latest->setText(l10n::tr("Laatste", "Latest", "الأحدث"));
                layout->addWidget(latest);
                // At most the first five items of the list get a link and a detail row.
                for (int i = 0; i < items.size() && i < 5; ++i) {
                    const QJsonObject item = items.at(i);
                    QStringList parts;
                    for (const char* k : {"subtitle", "date"})
                        if (const QString part = js::str(item, QLatin1String(k)); !part.isEmpty()) parts << part;
                    const QJsonValue cents = item.value(QStringLiteral("amountCents"));
                    auto* open = linkButton("latestDocument");
                    const QString title = js::str(item, QStringLiteral("title"));
                    // An empty title shows as a dash, so the link still has a target to click.
                    open->setText(title.isEmpty() ? QStringLiteral("—") : title);
                    connect(open, &QPushButton::clicked, this, [this, item] { openDocument(item); });
                    layout->addWidget(open, 0, Qt::AlignLeading);
                    layout->addWidget(rowWidget({QString(), parts.join(QStringLiteral(" · ")),
                                                 cents.isUndefined() ? std::nullopt : std::optional<qint64>(records::centsOf(cents))},
                                                "latestDetail"));
                }
            }
            // The empty note shows only when no group has documents and there are no latest items.
            if (!any && items.isEmpty()) layout->addWidget(note(emptyText()));
        }
        placeCard(
            section(key, l10n::tr("Documenten (%1)", "Documents (%1)", "المستندات (%1)").arg(items.size()), content));
    }

    {
        auto [content, title] = list(QStringLiteral("sales"), l10n::tr("Verkoopdagen (%1)", "Sales days (%1)", "أيام المبيعات (%1)"));
        placeCard(section(QStringLiteral("sales"), title, content));
    }

    // Open bank lines: the way to book them and what keeps some from being booked.
    {
        const QString key = QStringLiteral("bank");
        auto [content, title] = list(key, l10n::tr("Open bankposten (%1)", "Open bank entries (%1)", "قيود بنكية مفتوحة (%1)"));
        const QList<QJsonObject> open = records::rowsOf(sources_.answers.value(key));
        // The cast holds because list always gives its content a QVBoxLayout.
        auto* layout = static_cast<QVBoxLayout*>(content->layout());
        int at = 0;
        if (!open.isEmpty()) {
            auto* book = primaryButton("bookBankEntries");
            book->setText(l10n::tr("Bankposten boeken", "Book bank entries", "قيد القيود البنكية"));
            actions_ << book;
            connect(book, &QPushButton::clicked, this, [this] { bookBankEntries(); });
            // The book button and each warning are inserted in turn from index 0, so they stand
            // above the rows or notes of the list.
            layout->insertWidget(at++, book, 0, Qt::AlignLeading);
        }
        for (const QString& warning : records::bankWarnings(open)) {
            auto* line = note(warning, "warning");
            line->setObjectName(QStringLiteral("bankWarning"));
            layout->insertWidget(at++, line);
        }
        placeCard(section(key, title, content));
    }

    struct Due {
        const char* key;
        l10n::Text title;
    };
    const Due due[] = {
        {"supplierInvoices",
         {QStringLiteral("Te betalen inkoopfacturen (%1)"), QStringLiteral("Supplier invoices due (%1)"),
          QStringLiteral("فواتير الموردين المستحقة (%1)")}},
        {"customerInvoices",
         {QStringLiteral("Te ontvangen verkoopfacturen (%1)"), QStringLiteral("Customer invoices due (%1)"),
          QStringLiteral("فواتير العملاء المستحقة (%1)")}},
        {"supplierRefunds",
         {QStringLiteral("Terugbetalingen van leveranciers (%1)"), QStringLiteral("Supplier refunds due (%1)"),
          QStringLiteral("مبالغ مستردة من الموردين (%1)")}},
        {"customerRefunds",
         {QStringLiteral("Terugbetalingen aan klanten (%1)"), QStringLiteral("Customer refunds due (%1)"),
          QStringLiteral("مبالغ مستردة للعملاء (%1)")}},
    };
    // Each due list is an ordinary list card with its own key and title.
    for (const Due& d : due) {
        auto [content, title] = list(QLatin1String(d.key), d.title());
        placeCard(section(QLatin1String(d.key), title, content));
    }

    // The result of the year so far.
    {
        const QString key = QStringLiteral("pnl");
        const QJsonValue pnl = sources_.answers.value(key);
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        if (sources_.failures.contains(key)) {
            layout->addWidget(note(failedText(), "error"));
        } else if (!pnl.isObject()) {
            layout->addWidget(note(emptyText()));
        } else {
            const QJsonObject p = pnl.toObject();
            const QString posted = l10n::tr("Uit geboekte posten", "From posted entries", "من القيود المرحّلة");
            layout->addWidget(rowWidget({l10n::tr("Opbrengsten", "Revenue", "الإيرادات"), posted,
                                         records::centsOf(p.value(QStringLiteral("revenue")))}, "pnlRevenue"));
            layout->addWidget(rowWidget({l10n::tr("Lasten", "Expenses", "المصروفات"), posted,
                                         records::centsOf(p.value(QStringLiteral("expenses")))}, "pnlExpenses"));
            layout->addWidget(rowWidget({l10n::tr("Resultaat", "Result", "النتيجة"),
                                         l10n::tr("Geen bedrag dat veilig kan worden opgenomen", "Not an amount safe to withdraw",
                                                  "ليس مبلغًا آمنًا للسحب"),
                                         records::centsOf(p.value(QStringLiteral("profit")))}, "pnlResult"));
        }
        placeCard(section(key, l10n::tr("Resultaat dit jaar", "Result this year", "نتيجة هذا العام"), content));
    }

    // The VAT state.
    {
        const QString key = QStringLiteral("vat");
        const QJsonValue vat = sources_.answers.value(key);
        QWidget* content = nullptr;
        // A failure note or empty note becomes the card's content directly; only a VAT object gets
        // the full vatContent.
        if (sources_.failures.contains(key)) content = note(failedText(), "error");
        else if (!vat.isObject()) content = note(emptyText());
        else content = vatContent(vat.toObject());
        placeCard(section(key, l10n::tr("Btw-status", "VAT status", "حالة ضريبة القيمة المضافة"), content));
    }
}

}  // namespace quorvel
