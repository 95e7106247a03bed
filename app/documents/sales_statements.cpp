/*
 * Sales statements (till reports and platform payouts that were read) are shown as one card each
 * on a page, with their figures, their failed checks and the actions that fit their state. The
 * page fetches the list, keeps one SalesStatementCard per statement id across reloads, and reloads
 * when a card reports that it was booked or set aside. Each card holds its own copy of the
 * statement and a state string. book, setAside and sendCorrection update these from the service's
 * answer and then call render, which rebuilds the figure rows and check lines and decides which
 * buttons show. The free helpers format figures, titles and check codes for these widgets.
 */
#include "documents/sales_statements.h"

#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "documents/chat_calls.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

using l10n::Text;

// Only this kind gets the fee, refund, tips and payout rows; every other kind is shown as a till
// report with channels.
bool payout(const QJsonObject& statement) {
    return js::str(statement, QStringLiteral("kind")) == QLatin1String("PLATFORM_PAYOUT");
}

// Figures live under "result"; a statement without it gives an empty object, and every figure then
// counts as absent.
QJsonObject figuresOf(const QJsonObject& statement) { return js::object(statement, QStringLiteral("result")); }

// A figure is there when it is a number or a text.
bool present(const QJsonObject& figures, const char* key) {
    // A JSON null or a missing key counts as absent, so a row guarded by this test is left out
    // rather than shown as "–".
    const QJsonValue value = figures.value(QLatin1String(key));
    return value.isDouble() || value.isString();
}

// The figure as the statement gives it, with a decimal point ("" when absent or not a number).
QString decimalText(const QJsonValue& value) {
    // An optional minus sign, at most 15 integer digits and at most 6 decimals; texts such as
    // "+5", "1e3" or "12,50" fail and give "".
    static const QRegularExpression decimal(QStringLiteral("^-?\\d{1,15}(\\.\\d{1,6})?$"));
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        return decimal.match(text).hasMatch() ? text : QString();
    }
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Non-finite values and values of 1e15 or more are refused before formatting, because the
        // pattern allows only 15 integer digits.
        if (!std::isfinite(d) || std::fabs(d) >= 1e15) return {};
        // This gives the shortest round-trip form in fixed notation, so 12.5 gives "12.5", not
        // "12.500000"; a double whose shortest form needs more than six decimals fails the pattern
        // and gives "".
        const QString text = QString::number(d, 'f', QLocale::FloatingPointShortest);
        return decimal.match(text).hasMatch() ? text : QString();
    }
    return {};
}

// The failed checks of a statement (their codes; anything but a text is passed over).
QStringList checksOf(const QJsonObject& statement) {
    QStringList codes;
    for (const QJsonValue& check : js::array(statement, QStringLiteral("checks")))
        if (check.isString() && !check.toString().isEmpty()) codes << check.toString();
    return codes;
}

// Only a right-to-left screen wraps the text, so dates keep their left-to-right order among
// Arabic; in a left-to-right screen the text is unchanged.
QString maybeLeftToRight(const QString& text) { return l10n::rightToLeft() ? l10n::ltr(text) : text; }

// On the reading side, also for a Latin name in an Arabic screen.
Qt::Alignment readingSide() {
    // AlignAbsolute makes Left and Right literal, so the side chosen here from the language is not
    // flipped again by the layout direction.
    return (l10n::rightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
}

}  // namespace

// An unknown code comes back as the code itself, so a code not listed here still shows,
// untranslated.
QString checkText(const QString& code) {
    if (code == QLatin1String("PAYOUT_MISMATCH"))
        return l10n::tr("Uitbetaling klopt niet met omzet min kosten", "Payout does not match sales minus fees",
                    "المبلغ المدفوع لا يطابق المبيعات ناقص الرسوم");
    if (code == QLatin1String("FEE_VAT_MISMATCH"))
        return l10n::tr("Btw op de kosten klopt niet", "VAT on the fees does not add up",
                    "ضريبة القيمة المضافة على الرسوم غير صحيحة");
    if (code == QLatin1String("VAT_SPLIT_MISMATCH"))
        return l10n::tr("9% en 21% tellen niet op tot het totaal", "9% and 21% do not add up to the total",
                    "مبلغا 9% و21% لا يساويان المجموع");
    // Both kinds of split mismatch share one message.
    if (code == QLatin1String("PAYMENT_SPLIT_MISMATCH") || code == QLatin1String("CHANNEL_TOTAL_MISMATCH"))
        return l10n::tr("Contant, pin en online tellen niet op", "Cash, card and online do not add up",
                    "النقد والبطاقة والدفع الإلكتروني لا تساوي المجموع");
    if (code == QLatin1String("OVERLAPS_BOOKED_STATEMENT"))
        return l10n::tr("Deze periode is al geboekt uit een ander overzicht", "This period is already booked from another statement",
                    "هذه الفترة مُرحَّلة بالفعل من كشف آخر");
    if (code == QLatin1String("OVERLAPS_DAILY_SALES"))
        return l10n::tr("De dagomzet van deze periode is al geboekt", "Daily sales are already booked for this period",
                    "المبيعات اليومية لهذه الفترة مُرحَّلة بالفعل");
    if (code == QLatin1String("INVALID_PERIOD"))
        return l10n::tr("Periode niet goed gelezen", "Period not read correctly", "لم تُقرأ الفترة بشكل صحيح");
    if (code == QLatin1String("REFUND_VAT_MISMATCH"))
        return l10n::tr("Btw op terugbetalingen klopt niet", "VAT on refunds does not add up",
                    "ضريبة القيمة المضافة على المبالغ المستردة غير صحيحة");
    if (code == QLatin1String("PLATFORM_FEE_INVOICE"))
        return l10n::tr("Factuur voor platformkosten: de omzet staat al in je bestelsysteem",
                    "Platform fee invoice: the sales are already in your ordering system",
                    "فاتورة رسوم المنصة: المبيعات موجودة بالفعل في نظام الطلبات لديك");
    return code;
}

QString statementMoney(const QJsonValue& value) {
    // An absent or malformed figure shows as a dash, never as 0; "12.5" becomes "€ 12,5", with no
    // padding to two decimals.
    const QString decimal = decimalText(value);
    if (decimal.isEmpty()) return QStringLiteral("–");
    return QStringLiteral("€ ") + QString(decimal).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString statementTitle(const QJsonObject& statement) {
    const QJsonObject figures = figuresOf(statement);
    // The brand from the figures wins over the statement's platform, and the translated word for
    // sales is the last fallback; a missing period end shows as "?", as in "Sales · ? – ?".
    QString name = js::str(figures, QStringLiteral("brand"));
    if (name.isEmpty()) name = js::str(statement, QStringLiteral("platform"));
    if (name.isEmpty()) name = l10n::tr("Omzet", "Sales", "المبيعات");
    auto day = [&](const char* key) {
        const QString value = js::str(statement, QLatin1String(key));
        return value.isEmpty() ? QStringLiteral("?") : maybeLeftToRight(value);
    };
    return name + QStringLiteral(" · ") + day("periodFrom") + QStringLiteral(" – ") + day("periodTo");
}

// Each key serves both as the JSON key sent back in a correction and as the object name of the
// dialog's input; a payout gets ten fields, and any other kind gets the three gross figures.
QList<CorrectableField> correctableFields(const QString& kind) {
    const CorrectableField grossTotal{QStringLiteral("grossTotal"),
                                      l10n::Text{QStringLiteral("Omzet incl. btw"), QStringLiteral("Sales incl. VAT"), QStringLiteral("المبيعات شاملة الضريبة")}};
    if (kind == QLatin1String("PLATFORM_PAYOUT"))
        return {grossTotal,
                {QStringLiteral("fees"), l10n::Text{QStringLiteral("Kosten excl. btw"), QStringLiteral("Fees excl. VAT"), QStringLiteral("الرسوم دون الضريبة")}},
                {QStringLiteral("feesVat"), l10n::Text{QStringLiteral("Btw op kosten (21%)"), QStringLiteral("VAT on fees (21%)"), QStringLiteral("الضريبة على الرسوم (21%)")}},
                {QStringLiteral("refunds"), l10n::Text{QStringLiteral("Terugbetaald aan klanten excl. btw"), QStringLiteral("Refunded to customers excl. VAT"),
                                                 QStringLiteral("المبالغ المستردة للعملاء دون الضريبة")}},
                {QStringLiteral("refundsVat"), l10n::Text{QStringLiteral("Btw op terugbetalingen (9%)"), QStringLiteral("VAT on refunds (9%)"),
                                                    QStringLiteral("الضريبة على المبالغ المستردة (9%)")}},
                {QStringLiteral("extra9"), l10n::Text{QStringLiteral("Extra omzet 9% excl. btw"), QStringLiteral("Extra sales 9% excl. VAT"),
                                                QStringLiteral("مبيعات إضافية 9% دون الضريبة")}},
                {QStringLiteral("extra9Vat"), l10n::Text{QStringLiteral("Btw op extra omzet (9%)"), QStringLiteral("VAT on extra sales (9%)"),
                                                   QStringLiteral("الضريبة على المبيعات الإضافية (9%)")}},
                {QStringLiteral("other0"), l10n::Text{QStringLiteral("Overig zonder btw (+ of -)"), QStringLiteral("Other without VAT (+ or -)"),
                                                QStringLiteral("مبالغ أخرى دون ضريبة (+ أو -)")}},
                {QStringLiteral("tips"), l10n::Text{QStringLiteral("Fooien"), QStringLiteral("Tips"), QStringLiteral("الإكراميات")}},
                {QStringLiteral("payout"), l10n::Text{QStringLiteral("Uitbetaald"), QStringLiteral("Paid out"), QStringLiteral("المبلغ المدفوع")}}};
    return {grossTotal,
            {QStringLiteral("gross9"), l10n::Text{QStringLiteral("waarvan 9%"), QStringLiteral("of which 9%"), QStringLiteral("منها 9%")}},
            {QStringLiteral("gross21"), l10n::Text{QStringLiteral("waarvan 21%"), QStringLiteral("of which 21%"), QStringLiteral("منها 21%")}}};
}

// ---------------------------------------------------------------------------------------------
// The card

SalesStatementCard::SalesStatementCard(Business business, QJsonObject statement, QWidget* parent)
    : Screen(parent),
      business_(std::move(business)),
      statement_(std::move(statement)),
      state_(js::str(statement_, QStringLiteral("state"))) {
    setObjectName(QStringLiteral("salesStatement"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    frame_ = card();
    outer->addWidget(frame_);
    auto* layout = new QVBoxLayout(frame_);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(10);

    title_ = paragraph();
    theme::heading(title_, 2);
    // Plain text keeps a brand name that holds markup characters from being read as rich text.
    title_->setTextFormat(Qt::PlainText);
    title_->setObjectName(QStringLiteral("statementTitle"));
    layout->addWidget(title_);

    figures_ = new QGridLayout;
    figures_->setHorizontalSpacing(16);
    figures_->setVerticalSpacing(6);
    // Column 0 takes the spare width, so the names stretch and the amounts stay in a narrow column
    // 1.
    figures_->setColumnStretch(0, 1);
    layout->addLayout(figures_);

    checks_ = new QVBoxLayout;
    checks_->setSpacing(4);
    layout->addLayout(checks_);

    allFood_ = new QCheckBox;
    allFood_->setObjectName(QStringLiteral("confirmAll9"));
    layout->addWidget(allFood_);
    // The tick only records the owner's confirmation and renders again, which enables the book
    // button when the split is assumed; nothing is sent until booking.
    connect(allFood_, &QCheckBox::toggled, this, [this](bool on) {
        confirmAll9_ = on;
        render();
    });

    layout->addWidget(errorLine());

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    book_ = primaryButton("bookSales");
    correct_ = secondaryButton("correctAmounts");
    setAside_ = secondaryButton("setAside");
    booked_ = paragraph("success-strong");
    booked_->setObjectName(QStringLiteral("booked"));
    actions->addWidget(book_);
    actions->addWidget(correct_);
    actions->addWidget(setAside_);
    actions->addWidget(booked_);
    actions->addStretch(1);
    layout->addLayout(actions);

    // Booking and setting aside go through act, but the correction does not: correct checks busy
    // itself and hands its result to act only after the dialog is answered.
    connect(book_, &QPushButton::clicked, this, [this] { act(&SalesStatementCard::book); });
    connect(correct_, &QPushButton::clicked, this, [this] { correct(); });
    connect(setAside_, &QPushButton::clicked, this, [this] { act(&SalesStatementCard::setAside); });
    render();
}

SalesStatementCard::~SalesStatementCard() = default;

QString SalesStatementCard::id() const { return js::text(statement_, QStringLiteral("id")); }

Job SalesStatementCard::book() {
    // The all-9% confirmation is sent as true only when the service assumed the split and the
    // owner ticked the box; a statement with a known split always sends false.
    const bool assumed = js::flag(statement_, QStringLiteral("vatSplitAssumed"));
    co_await documents::bookSalesStatement(business_, id(), assumed && confirmAll9_);
    // The state is set here rather than read back, so the card shows as booked at once; booked
    // then makes the page reload its list.
    state_ = QStringLiteral("POSTED");
    render();
    emit booked();
}

Job SalesStatementCard::setAside() {
    // The service's answer replaces the whole statement, figures and checks included; after
    // wasSetAside the page reloads and skips SET_ASIDE statements, so this card is deleted.
    const QJsonObject updated = co_await documents::setSalesStatementAside(business_, id());
    statement_ = updated;
    state_ = js::str(statement_, QStringLiteral("state"));
    render();
    emit wasSetAside();
}

Job SalesStatementCard::correct() {
    // No dialog opens while another action of this card is running.
    if (busy()) co_return;
    const QJsonObject figures = figuresOf(statement_);
    auto* dialog = new AwaitedDialog(this);
    const QString heading = l10n::tr("Bedragen verbeteren", "Correct the amounts", "تصحيح المبالغ");
    dialog->setWindowTitle(heading);
    dialog->setObjectName(QStringLiteral("correctionDialog"));
    auto* title = new QLabel(heading);
    theme::heading(title, 2);
    dialog->content()->addWidget(title);
    // A QPointer turns null if its input is destroyed while the dialog is awaited, and the loop
    // below then sends that field as null instead of reading a destroyed widget.
    QList<QPair<QString, QPointer<QLineEdit>>> inputs;
    for (const CorrectableField& field : correctableFields(js::str(statement_, QStringLiteral("kind")))) {
        auto* input = new QLineEdit;
        input->setObjectName(field.key);
        input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        input->setMaxLength(20);
        keepLeftToRight(input);
        // Each field starts with the figure in decimal-comma form, or empty when the statement's
        // value is absent or malformed.
        input->setText(decimalText(figures.value(field.key)).replace(QLatin1Char('.'), QLatin1Char(',')));
        auto* label = fieldLabel(input);
        label->setText(field.label());
        input->setAccessibleName(label->text());
        dialog->content()->addWidget(label);
        dialog->content()->addWidget(input);
        inputs.append({field.key, input});
    }
    // Cancel answers with an empty QVariant, whose toBool is false, so only the Check button goes
    // on to send.
    dialog->addButton(l10n::words::cancel()(), QVariant());
    dialog->addButton(l10n::tr("Controleren", "Check", "تحقّق"), QVariant(true), true);
    const QVariant answer = co_await dialog->ask();
    if (!answer.toBool()) co_return;
    QJsonObject sent;
    for (const auto& [key, input] : inputs) {
        // The comma is turned back into a dot ("12,50" is sent as "12.50") and an empty field goes
        // as JSON null; apart from that, the text is sent as typed.
        const QString typed = input ? input->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')) : QString();
        sent.insert(key, typed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(typed));
    }
    act(&SalesStatementCard::sendCorrection, sent);
}

Job SalesStatementCard::sendCorrection(QJsonObject figures) {
    // The corrected statement replaces the card's copy; if the service now reports no failed
    // checks and a PROPOSED state, render shows the book button instead of the correct button.
    const QJsonObject updated = co_await documents::correctSalesStatement(business_, id(), figures);
    statement_ = updated;
    state_ = js::str(statement_, QStringLiteral("state"));
    render();
}

void SalesStatementCard::render() {
    const QJsonObject figures = figuresOf(statement_);
    const bool isPayout = payout(statement_);
    title_->setText(statementTitle(statement_));
    title_->setAlignment(readingSide());

    // Every render rebuilds the rows from nothing: the items are taken out and their widgets are
    // deleted later, so rows never pile up across renders.
    while (QLayoutItem* item = figures_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    int row = 0;
    auto addRow = [&](const QString& name, const QString& value, const char* objectName = nullptr) {
        auto* label = paragraph();
        label->setText(name);
        label->setAlignment(readingSide());
        if (objectName) label->setObjectName(QLatin1String(objectName));
        auto* amount = amountLabel();
        amount->setObjectName(QStringLiteral("figure"));
        // A left-to-right mark first: the line holds no letter that would set its direction.
        amount->setText(l10n::rightToLeft() ? QChar(0x200E) + value : value);
        figures_->addWidget(label, row, 0);
        figures_->addWidget(amount, row, 1);
        ++row;
    };
    auto money = [&](const char* key) { return statementMoney(figures.value(QLatin1String(key))); };
    // Sales incl. VAT always shows, and for payouts so do the fees and the paid-out amount, each
    // with "–" when absent; the other rows appear only when at least one of their figures is
    // present.
    addRow(l10n::tr("Omzet incl. btw", "Sales incl. VAT", "المبيعات شاملة الضريبة"), money("grossTotal"));
    if (present(figures, "gross9") || present(figures, "gross21"))
        addRow(l10n::tr("waarvan 9% / 21%", "of which 9% / 21%", "منها 9% / 21%"), money("gross9") + " / " + money("gross21"));
    if (!isPayout) {
        // A till report lists one indented row per channel, under the channel name the statement
        // gives.
        for (const QJsonObject& channel : js::objects(js::array(figures, QStringLiteral("channels"))))
            addRow(QStringLiteral("  ") + js::str(channel, QStringLiteral("channel")),
                   statementMoney(channel.value(QStringLiteral("total"))), "channel");
    } else {
        addRow(l10n::tr("Platformkosten + btw", "Platform fees + VAT", "رسوم المنصة + الضريبة"),
               money("fees") + " + " + money("feesVat"));
        if (present(figures, "extra9") || present(figures, "extra9Vat"))
            addRow(l10n::tr("Extra omzet 9% + btw", "Extra sales 9% + VAT", "مبيعات إضافية 9% + الضريبة"),
                   money("extra9") + " + " + money("extra9Vat"));
        if (present(figures, "other0"))
            addRow(l10n::tr("Overig zonder btw", "Other without VAT", "مبالغ أخرى دون ضريبة"), money("other0"));
        if (present(figures, "refunds") || present(figures, "refundsVat"))
            addRow(l10n::tr("Terugbetaald + btw", "Refunded + VAT", "المبالغ المستردة + الضريبة"),
                   money("refunds") + " + " + money("refundsVat"));
        if (present(figures, "tips"))
            addRow(l10n::tr("Fooien (voor personeel)", "Tips (for staff)", "الإكراميات (للموظفين)"), money("tips"));
        addRow(l10n::tr("Uitbetaald", "Paid out", "المبلغ المدفوع"), money("payout"));
    }

    while (QLayoutItem* item = checks_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    const QStringList checks = checksOf(statement_);
    for (const QString& code : checks) {
        auto* line = paragraph("error");
        line->setObjectName(QStringLiteral("check"));
        line->setText(checkText(code));
        checks_->addWidget(line);
    }

    // Booking is offered only for a PROPOSED statement with no failed checks; a PROPOSED statement
    // that has checks gets neither book nor correct, only set aside, and only for the owner.
    const bool proposed = state_ == QLatin1String("PROPOSED") && checks.isEmpty();
    const bool assumed = js::flag(statement_, QStringLiteral("vatSplitAssumed"));
    const bool posted = state_ == QLatin1String("POSTED");
    allFood_->setText(l10n::tr("Het overzicht noemt geen btw-tarief. Alles is eten (9%).",
                           "The statement shows no VAT rate. Everything is food (9%).",
                           "لا يذكر الكشف أي نسبة ضريبة. كل المبيعات طعام (9%)."));
    allFood_->setVisible(proposed && assumed);
    allFood_->setEnabled(!busy());
    book_->setText(l10n::tr("Omzet boeken", "Book sales", "ترحيل المبيعات"));
    book_->setVisible(proposed);
    // When the split is assumed, the owner must tick the all-9% box before booking is enabled.
    book_->setEnabled(!busy() && (!assumed || confirmAll9_));
    correct_->setText(l10n::tr("Bedragen verbeteren", "Correct the amounts", "تصحيح المبالغ"));
    correct_->setVisible(state_ == QLatin1String("NEEDS_REVIEW"));
    correct_->setEnabled(!busy());
    // A statement that cannot be booked as it stands may hold no sales at all (its days' takings
    // are booked already, or it is a platform's fee invoice); the owner may set it aside.
    setAside_->setText(l10n::tr("Geen omzet: apart zetten", "Not sales: set aside", "ليست مبيعات: ضعها جانبًا"));
    // The set-aside button shows only to the owner, and never on a statement that is posted or
    // already set aside; a NEEDS_REVIEW statement qualifies even with no failed checks.
    setAside_->setVisible(business_.owner() && !posted && state_ != QLatin1String("SET_ASIDE") &&
                          (state_ == QLatin1String("NEEDS_REVIEW") || !checks.isEmpty()));
    setAside_->setEnabled(!busy());
    booked_->setText(l10n::tr("Geboekt", "Booked", "مُرحَّل"));
    booked_->setVisible(posted);
    const char* role = posted ? "card-success" : "card";
    // The role is set only when it changes, so a render that keeps the same state does not restyle
    // the frame.
    if (frame_->property("role").toString() != QLatin1String(role)) theme::setRole(frame_, role);
}

// ---------------------------------------------------------------------------------------------
// The page

SalesStatementsPage::SalesStatementsPage(Business business, QWidget* parent)
    : Page(parent), business_(std::move(business)) {
    setObjectName(QStringLiteral("salesStatementsPage"));
    intro_ = paragraph("muted");
    body()->addWidget(intro_);
    body()->addWidget(load_.waitingBar());
    body()->addWidget(errorLine());
    empty_ = paragraph("muted");
    empty_->setObjectName(QStringLiteral("empty"));
    body()->addWidget(empty_);
    list_ = new QVBoxLayout;
    list_->setSpacing(14);
    body()->addLayout(list_);
    render();
}

SalesStatementsPage::~SalesStatementsPage() = default;

// The list is fetched the first time the page is shown, not when it is built.
void SalesStatementsPage::firstShown() { load(); }

// Cards come in the order of the last list taken; an id whose card is gone is skipped.
QList<SalesStatementCard*> SalesStatementsPage::cards() const {
    QList<SalesStatementCard*> out;
    for (const QString& id : order_)
        if (auto card = cards_.value(id)) out << card;
    return out;
}

Job SalesStatementsPage::load() {
    // Rendering before and after the fetch lets the empty line follow load_.loaded(), so "no sales
    // statements yet" never shows before a list has come.
    render();
    const auto keep = [this](QJsonArray list) { take(list); };
    co_await load_.run(documents::salesStatements(business_), keep);
    render();
}

void SalesStatementsPage::take(const QJsonArray& list) {
    clearLines();
    // Each statement keeps its card (and the card its own state) across reloads.
    QList<QString> order;
    for (const QJsonObject& statement : js::objects(list)) {
        const QString id = js::text(statement, QStringLiteral("id"));
        // Statements with no id, repeats of an id already taken, and set-aside statements get no
        // card.
        if (id.isEmpty() || order.contains(id)) continue;
        if (js::str(statement, QStringLiteral("state")) == QLatin1String("SET_ASIDE")) continue;
        order << id;
        // An existing card is kept as it is and is not updated from the new record; only a new id
        // gets a card, connected so that booking it or setting it aside reloads the page.
        if (!cards_.value(id)) {
            auto* card = new SalesStatementCard(business_, statement);
            connect(card, &SalesStatementCard::booked, this, [this] { load(); });
            connect(card, &SalesStatementCard::wasSetAside, this, [this] { load(); });
            cards_.insert(id, card);
        }
    }
    // A card whose id is no longer listed, such as one just set aside, is erased from the map and
    // deleted later.
    for (auto it = cards_.begin(); it != cards_.end();) {
        if (!order.contains(it.key())) {
            if (it.value()) it.value()->deleteLater();
            it = cards_.erase(it);
        } else {
            ++it;
        }
    }
    order_ = order;
    // The cards are laid out in the order the service listed them.
    for (const QString& id : order_) list_->addWidget(cards_.value(id));
}

void SalesStatementsPage::render() {
    setTitle(l10n::tr("Omzetoverzichten", "Sales statements", "كشوف المبيعات"));
    intro_->setText(l10n::tr("Kassarapporten en uitbetalingen van platforms die we lazen. Controleer de bedragen en boek de omzet.",
                         "Till reports and platform payouts we read. Check the amounts and book the sales.",
                         "تقارير الصندوق ودفعات المنصات التي قرأناها. راجع المبالغ ثم رحّل المبيعات."));
    empty_->setText(l10n::tr("Nog geen omzetoverzichten.", "No sales statements yet.", "لا توجد كشوف مبيعات بعد."));
    // The empty line shows only after a load has finished and left no card.
    empty_->setVisible(load_.loaded() && order_.isEmpty());
}

}  // namespace quorvel
