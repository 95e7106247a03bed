/*
 * Shows one quarter's VAT return as the service computes it, and saves it as a PDF. VatBook is a
 * screen that holds a single BookPage for the quarter containing day_. Stepping to another quarter
 * throws that page away and makes a new one with its own loader, tools and generation number, so a
 * late answer for an old quarter is dropped. An answer is kept in shown_ and drawn by fill into a
 * grid of the return's boxes in a fixed order, and render refreshes the texts and redraws when the
 * language has changed. report turns the same boxes into report lines, with whole euros held as
 * cents.
 */
#include "books/vat_book.h"

#include "books/book_format.h"
#include "books/book_page.h"
#include "books/calls.h"
#include "books/ledger_paths.h"
#include "books/period_loader.h"
#include "books/report_pdf.h"
#include "books/statement_books.h"

#include "core/api.h"
#include "core/formats.h"
#include "core/l10n.h"
#include "ui/form.h"
#include "ui/page_stack.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace quorvel {

namespace books {

QString quarterLabel(const QDate& day) {
    // The quarter comes from the month: month 11 gives (11 - 1) / 3 + 1 = 4, shown as "Q4"
    // followed by the year.
    return QStringLiteral("Q%1 %2").arg((day.month() - 1) / 3 + 1).arg(day.year());
}

QDate quarterStep(const QDate& day, int steps) {
    const QDate month(day.year(), day.month(), 1);
    // Counting from the first of the month, each step lands on the 15th, three months away per
    // step, a day every month has. From the 31st of month 5, one step back gives the 15th of month
    // 2.
    return month.addMonths(3 * steps).addDays(14);
}

}  // namespace books

namespace {

// One box of the return: its code and its name in the three languages.
struct Box {
    const char* code;
    l10n::Text name;
};

// The boxes of the return in the portal's order, with the portal's Dutch names.
const QList<Box>& boxes() {
    // This order is the order of the grid rows and of the report lines; codes starting with 5 are
    // the totals.
    static const QList<Box> list{
        {"1a", {QStringLiteral("Leveringen/diensten belast met hoog tarief"), QStringLiteral("Supplies taxed at the standard rate"),
                QStringLiteral("توريدات وخدمات خاضعة للنسبة العامة")}},
        {"1b", {QStringLiteral("Leveringen/diensten belast met laag tarief"), QStringLiteral("Supplies taxed at the reduced rate"),
                QStringLiteral("توريدات وخدمات خاضعة للنسبة المخفضة")}},
        {"1c", {QStringLiteral("Overige tarieven"), QStringLiteral("Other rates"), QStringLiteral("نسب أخرى")}},
        {"1d", {QStringLiteral("Privégebruik"), QStringLiteral("Private use"), QStringLiteral("الاستخدام الشخصي")}},
        {"1e", {QStringLiteral("Belast met 0% of niet bij u belast"), QStringLiteral("Taxed at 0% or not taxed with you"),
                QStringLiteral("خاضعة لنسبة 0% أو غير خاضعة للضريبة لديك")}},
        {"2a", {QStringLiteral("Verlegd naar u"), QStringLiteral("Reverse-charged to you"),
                QStringLiteral("محوّلة إليك بالتحويل العكسي")}},
        {"3a", {QStringLiteral("Leveringen naar landen buiten de EU"), QStringLiteral("Supplies outside the EU"),
                QStringLiteral("توريدات إلى دول خارج الاتحاد الأوروبي")}},
        {"3b", {QStringLiteral("Leveringen naar of diensten in landen binnen de EU"), QStringLiteral("Supplies to EU countries"),
                QStringLiteral("توريدات إلى دول الاتحاد الأوروبي")}},
        {"4a", {QStringLiteral("Leveringen/diensten uit landen buiten de EU"), QStringLiteral("Purchases from outside the EU"),
                QStringLiteral("مشتريات من خارج الاتحاد الأوروبي")}},
        {"4b", {QStringLiteral("Leveringen/diensten uit landen binnen de EU"), QStringLiteral("Purchases from EU countries"),
                QStringLiteral("مشتريات من دول الاتحاد الأوروبي")}},
        {"5a", {QStringLiteral("Verschuldigde omzetbelasting"), QStringLiteral("VAT due"), QStringLiteral("الضريبة المستحقة")}},
        {"5b", {QStringLiteral("Voorbelasting"), QStringLiteral("Input VAT"), QStringLiteral("ضريبة المدخلات")}},
        {"5g", {QStringLiteral("Totaal te betalen / terug te vragen"), QStringLiteral("Total to pay / reclaim"),
                QStringLiteral("الإجمالي المستحق دفعه أو استرداده")}},
    };
    return list;
}

QLabel* plain(const QString& text) {
    auto* label = new QLabel(text);
    // Plain text, so a value from the service is never read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Beyond this a whole-euro figure no longer fits in cents.
constexpr qint64 kMaxEuros = std::numeric_limits<qint64>::max() / 100;

// Whole euros as the service gives them, "€ " in front; "—" when there is no figure (a list or a
// record is no figure either).
QLabel* euros(const QJsonValue& value) {
    // Numbers and strings both count as a figure; anything else, such as null, a missing value, a
    // list or a record, shows "—".
    const bool none = !value.isDouble() && !value.isString();
    const QString text = none ? QStringLiteral("—") : QStringLiteral("€ ") + jsonText(value);
    auto* label = plain(text);
    keepLeftToRight(label);
    label->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    return label;
}

}  // namespace

VatBook::VatBook(Business business, bool offersExtras, QWidget* parent)
    : Screen(parent), business_(std::move(business)), offersExtras_(offersExtras) {
    setObjectName(QStringLiteral("vatBook"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Today's date in Amsterdam picks the first quarter shown; if that text does not parse, the
    // machine's date is used.
    day_ = QDate::fromString(amsterdamToday(), Qt::ISODate);
    if (!day_.isValid()) day_ = QDate::currentDate();
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    makeBook();
}

void VatBook::firstShown() {}

void VatBook::reload() {
    if (book_) book_->loader()->load();
}

void VatBook::setDay(const QDate& day) {
    // An invalid day or the same day does nothing. Any other day, even one in the same quarter,
    // makes a new page.
    if (!day.isValid() || day == day_) return;
    day_ = day;
    makeBook();
}

void VatBook::previous() { setDay(books::quarterStep(day_, -1)); }
void VatBook::next() { setDay(books::quarterStep(day_, 1)); }

// A new page with its own loader for the day's quarter; the old one goes with its answer.
void VatBook::makeBook() {
    // Focus on an arrow is noted before the old buttons go, so keyboard users can carry on with
    // the new ones.
    const bool previousFocused = previous_ && previous_->hasFocus();
    const bool nextFocused = next_ && next_->hasFocus();
    if (book_) {
        // Out of this book at once (its buttons may be what asked for the change), deleted later.
        book_->hide();
        book_->setParent(nullptr);
        book_->deleteLater();
    }
    // The old quarter's answer and content are dropped; build makes new content for the new page.
    shown_ = {};
    content_ = nullptr;

    previous_ = new QToolButton;
    previous_->setObjectName(QStringLiteral("vatPrevious"));
    quarter_ = plain(books::quarterLabel(day_));
    quarter_->setObjectName(QStringLiteral("vatQuarter"));
    theme::setRole(quarter_, "strong");
    keepLeftToRight(quarter_);
    next_ = new QToolButton;
    next_->setObjectName(QStringLiteral("vatNext"));
    connect(previous_, &QToolButton::clicked, this, &VatBook::previous);
    connect(next_, &QToolButton::clicked, this, &VatBook::next);
    pdf_ = books::savePdfButton();
    connect(pdf_, &QPushButton::clicked, this, [this] { act(&VatBook::savePdf); });
    // The tools come in this order: save, back, quarter, forward, with the extras link put before
    // them when it is offered.
    QList<QWidget*> tools{pdf_, previous_, quarter_, next_};
    extras_ = nullptr;
    if (offersExtras_) {
        extras_ = linkButton("vatExtras");
        connect(extras_, &QPushButton::clicked, this, &VatBook::extrasRequested);
        tools.prepend(extras_);
    }

    // The loader ignores the page's period and asks for the return of the day captured now.
    auto* loader = new PeriodLoader([business = business_, day = day_](BookPeriod) {
        return books::vatReturn(business, day);
    });
    // Each page gets the next generation number, and its build callback returns nullptr once a
    // newer page has been made.
    book_ = new BookPage([] { return l10n::tr("Btw-aangifte", "VAT return", "إقرار ضريبة القيمة المضافة"); },
                         [] {
                             return l10n::tr("Rubrieken zoals in Mijn Belastingdienst Zakelijk, in hele euro's. "
                                             "Je dient de aangifte zelf in.",
                                             "Boxes as in Mijn Belastingdienst Zakelijk, in whole euros. "
                                             "You submit it yourself.",
                                             "الخانات كما في Mijn Belastingdienst Zakelijk، باليورو الكامل. "
                                             "أنت من يقدّم الإقرار بنفسك.");
                         },
                         loader,
                         [this, generation = ++generation_](const QJsonValue& data) -> QWidget* {
                             // A quarter left behind may still answer before its page is gone.
                             if (generation != generation_) return nullptr;
                             return build(data);
                         },
                         tools, false);
    layout_->addWidget(book_);
    if (previousFocused) previous_->setFocus();
    if (nextFocused) next_->setFocus();
    // Sets the new buttons' texts, arrows and tooltips at once.
    render();
}

Job VatBook::openExtras(Page* extras) {
    PageStack* stack = PageStack::of(this);
    // Without a page stack the extras page cannot be shown, so it is deleted here; this function
    // took it over.
    if (!stack) {
        delete extras;
        co_return;
    }
    co_await stack->push(extras);
    // After the extras page closes, the return is loaded again so that anything filed there shows.
    reload();
}

QWidget* VatBook::build(const QJsonValue& data) {
    // The whole answer is kept, because report and savePdf read it later.
    shown_ = js::object(data);
    if (!content_) {
        content_ = new QWidget;
        auto* holder = new QVBoxLayout(content_);
        holder->setContentsMargins(0, 0, 0, 0);
    }
    fill();
    render();
    return content_;
}

// The return in the language of the moment.
void VatBook::fill() {
    if (!content_) return;
    // Every widget in the holder is deleted before the new view is added, so the return is never
    // shown twice.
    while (QLayoutItem* item = content_->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    content_->layout()->addWidget(returnView());
    // Recorded so that render can tell when the language has changed and refill.
    builtLanguage_ = static_cast<int>(appLanguage().value());
}

QWidget* VatBook::returnView() {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("vatReturn"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    const QString days = books::textOr(shown_, QStringLiteral("start")) + QStringLiteral(" – ") +
                         books::textOr(shown_, QStringLiteral("end"));
    auto* range = plain(days);
    range->setObjectName(QStringLiteral("vatRange"));
    keepLeftToRight(range);
    QFont bold = range->font();
    bold.setBold(true);
    range->setFont(bold);
    top->addWidget(range);
    const QString deadline = books::textOr(shown_, QStringLiteral("deadline"));
    if (!deadline.isEmpty()) {
        // In Arabic the deadline is wrapped with l10n::ltr, so its date keeps its left-to-right
        // order.
        auto* due = plain(l10n::tr("Uiterlijk %1", "Due %1", "الموعد النهائي %1").arg(l10n::rightToLeft() ? l10n::ltr(deadline) : deadline));
        due->setObjectName(QStringLiteral("vatDue"));
        theme::setRole(due, "muted");
        top->addWidget(due);
    }
    const bool filed = books::textOr(shown_, QStringLiteral("status")) == QLatin1String("FILED");
    // The chip only shows the status: it is checked for FILED, kept out of the tab order, and lets
    // clicks pass through.
    auto* state = new Chip(filed ? l10n::tr("Ingediend", "Filed", "مُقدَّم") : l10n::tr("Concept", "Draft", "مسودة"));
    state->setObjectName(QStringLiteral("vatStatus"));
    state->setChecked(filed);
    state->setFocusPolicy(Qt::NoFocus);
    state->setAttribute(Qt::WA_TransparentForMouseEvents);
    top->addWidget(state);
    top->addStretch(1);
    column->addLayout(top);

    QFrame* sheet = card();
    sheet->setObjectName(QStringLiteral("vatBoxes"));
    auto* grid = new QGridLayout(sheet);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    // Column 0 holds the code, column 1 the name taking the spare width, and columns 2 and 3 the
    // base and the VAT, each at least 110 wide. Row 0 holds the two headings.
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(2, 110);
    grid->setColumnMinimumWidth(3, 110);
    for (const auto& [column, text] : {std::pair{2, l10n::tr("Grondslag", "Base", "الأساس")},
                                       std::pair{3, l10n::tr("Btw", "VAT", "ضريبة القيمة المضافة")}}) {
        auto* head = plain(text);
        head->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        theme::setRole(head, "muted");
        QFont font = head->font();
        font.setBold(true);
        head->setFont(font);
        grid->addWidget(head, 0, column);
    }
    const QJsonObject values = js::object(shown_, QStringLiteral("boxes"));
    int row = 1;
    // Rows count from 1, past the heading row, and go up by one per box, so every box gets a row
    // even without a value.
    for (const Box& box : boxes()) {
        const QString code = QString::fromLatin1(box.code);
        // Codes starting with 5 are the totals: bold names and extra-bold amounts.
        const bool total = code.startsWith(QLatin1Char('5'));
        const QJsonValue entry = values.value(code);
        auto* codeLabel = plain(code);
        theme::setRole(codeLabel, "muted");
        keepLeftToRight(codeLabel);
        grid->addWidget(codeLabel, row, 0);
        auto* name = plain(box.name());
        name->setWordWrap(true);
        if (total) {
            QFont font = name->font();
            font.setBold(true);
            name->setFont(font);
        }
        grid->addWidget(name, row, 1);
        // A box sent as an object has a base and a VAT; any other entry is taken as the VAT alone
        // and gets an empty base.
        QLabel* base = entry.isObject() ? euros(entry.toObject().value(QStringLiteral("base"))) : plain(QString());
        base->setObjectName(QStringLiteral("vatBase-") + code);
        grid->addWidget(base, row, 2);
        QLabel* vat = euros(entry.isObject() ? entry.toObject().value(QStringLiteral("vat")) : entry);
        vat->setObjectName(QStringLiteral("vatAmount-") + code);
        if (total) {
            QFont font = vat->font();
            font.setWeight(QFont::ExtraBold);
            vat->setFont(font);
        }
        grid->addWidget(vat, row, 3);
        ++row;
    }
    column->addWidget(sheet);
    column->addStretch(1);
    scroll->setWidget(page);
    return scroll;
}

books::Report VatBook::report(const QString& business) const {
    books::Report report;
    report.business = business;
    report.title = l10n::tr("Btw-aangifte", "VAT return", "إقرار ضريبة القيمة المضافة") + QLatin1Char(' ') +
                   books::quarterLabel(day_);
    report.period = books::textOr(shown_, QStringLiteral("start")) + QStringLiteral(" – ") +
                    books::textOr(shown_, QStringLiteral("end"));
    report.made = QDate::fromString(amsterdamToday(), Qt::ISODate);
    // For the fourth quarter this gives "btw-aangifte-Q4-" and the year, with the space turned
    // into a hyphen.
    report.fileName = QStringLiteral("btw-aangifte-") + books::quarterLabel(day_).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QJsonObject values = js::object(shown_, QStringLiteral("boxes"));
    for (const Box& box : boxes()) {
        const QString code = QString::fromLatin1(box.code);
        const QJsonValue entry = values.value(code);
        // The VAT is the object's vat field, or the entry itself when the box is a bare figure, as
        // in the grid.
        const QJsonValue vat = entry.isObject() ? entry.toObject().value(QStringLiteral("vat")) : entry;
        QString label = box.name();
        if (entry.isObject()) {
            const QJsonValue base = entry.toObject().value(QStringLiteral("base"));
            const QString shown = !base.isDouble() && !base.isString() ? QStringLiteral("—") : QStringLiteral("€ ") + jsonText(base);
            // The base goes into the label in brackets, since a report line holds only one amount.
            label += QStringLiteral("  (") + l10n::tr("Grondslag", "Base", "الأساس") + QLatin1Char(' ') + shown +
                     QLatin1Char(')');
        }
        // Whole euros, as cents for the report's money format.
        std::optional<qint64> cents;
        if (vat.isDouble() || vat.isString()) {
            const qint64 euros = books::cents(vat);
            // Bounded so the times 100 cannot overflow: 1234 euros become 123400 cents, while a
            // figure of kMaxEuros or more in size leaves the line without an amount.
            if (euros > -kMaxEuros && euros < kMaxEuros) cents = euros * 100;
        }
        // Codes starting with 5 become total lines, and the box code goes into the report's code
        // column.
        report.lines.append({label, cents, false, code.startsWith(QLatin1Char('5')), code});
    }
    return report;
}

Job VatBook::savePdf() {
    // Nothing is saved before a return has been shown.
    if (shown_.isEmpty()) co_return;
    // As in the statement books, a given name is used as it is; the service is asked only when no
    // name was given.
    QString business = businessName_.value_or(QString());
    if (!businessName_) {
        try {
            business = co_await books::businessName(business_);
        } catch (const std::exception&) {
            // The report is made without the name rather than not at all.
        }
    }
    co_await books::saveReportPdf(this, report(business));
}

void VatBook::render() {
    // Before makeBook has made the tool buttons, there is nothing to update.
    if (!previous_) return;
    pdf_->setText(books::savePdfText());
    // Enabled only while no job runs and a return is shown.
    pdf_->setEnabled(!busy() && !shown_.isEmpty());
    if (extras_) extras_->setText(l10n::tr("Overige btw-aangiftes", "Other VAT filings", "إقرارات ضريبة أخرى"));
    const bool rtl = l10n::rightToLeft();
    // In right-to-left layouts the arrows swap, so back still points toward the start of reading.
    previous_->setArrowType(rtl ? Qt::RightArrow : Qt::LeftArrow);
    next_->setArrowType(rtl ? Qt::LeftArrow : Qt::RightArrow);
    previous_->setToolTip(l10n::tr("Kwartaal terug", "Previous quarter", "الربع السابق"));
    next_->setToolTip(l10n::tr("Volgend kwartaal", "Next quarter", "الربع التالي"));
    // The accessible names follow the tooltips, which were just set in the current language.
    previous_->setAccessibleName(previous_->toolTip());
    next_->setAccessibleName(next_->toolTip());
    quarter_->setText(books::quarterLabel(day_));
    // Redrawn only when the language differs from the one the return was filled in.
    if (builtLanguage_ != static_cast<int>(appLanguage().value())) fill();
}

}  // namespace quorvel
