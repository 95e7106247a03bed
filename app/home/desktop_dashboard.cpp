/*
 * Builds the overview page's widget tree once in the constructor and leaves every text, amount,
 * visibility and row list to render(), which reads only the stored overview_ object and the has_
 * callback. setData() swaps in a new overview and error and re-renders, so one call redraws the
 * whole page. The four figure cards come from figure(); only the withdrawable one is a clickable
 * CardButton, and it opens the withdrawable sheet. Cards from outside go in by position:
 * addNotice() puts them above the error line, and placeQuestions()/placeBooks() put them above the
 * still-to-process card.
 */
#include "home/desktop_dashboard.h"

#include "core/counts.h"
#include "core/formats.h"
#include "core/json.h"
#include "documents/sections.h"
#include "home/home_tiles.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

namespace {
// Shared by render() and the withdrawable card's click handler, so both test the same key.
const QString kWithdrawable = QStringLiteral("withdrawable");
const QString kMissing = QStringLiteral("missing");

// Lets a click on the text fall through to the frame beneath, so a click anywhere on the
// withdrawable card reaches its CardButton.
QLabel* transparentLabel(const char* role) {
    auto* label = paragraph(role);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
}  // namespace

// Any key not listed falls through to "Other liabilities". This includes an empty key and one of
// different case, since the comparison is exact.
QString dueLabel(const QString& key) {
    if (key == QLatin1String("WAGES")) return l10n::tr("Nettolonen", "Net wages", "صافي الأجور");
    if (key == QLatin1String("PAYROLL_TAX")) return l10n::tr("Loonheffingen", "Payroll taxes", "ضرائب الرواتب");
    if (key == QLatin1String("PENSION")) return l10n::tr("Pensioen", "Pension", "التقاعد");
    if (key == QLatin1String("VAT")) return l10n::tr("Btw", "VAT", "ضريبة القيمة المضافة");
    if (key == QLatin1String("CUSTOMER_REFUNDS"))
        return l10n::tr("Terug te betalen aan klanten", "Owed back to customers", "مستحق للعملاء");
    if (key == QLatin1String("STOCK_PURCHASES")) return l10n::tr("Voorraadinkopen", "Stock purchases", "مشتريات المخزون");
    if (key == QLatin1String("OPERATING_BILLS")) return l10n::tr("Bedrijfskosten", "Operating bills", "فواتير التشغيل");
    if (key == QLatin1String("SUPPLIER_REVIEW"))
        return l10n::tr("Leveranciers (te controleren)", "Suppliers (to check)", "الموردون (للمراجعة)");
    return l10n::tr("Overige schulden", "Other liabilities", "التزامات أخرى");
}

// Keeps the service's order and drops any group whose "cents" is not a JSON number above zero.
// Example: cents of 1200, 0, "50" and a missing value leave only the first group; a missing
// "dueGroups" gives an empty list.
QList<QJsonObject> owedGroups(const QJsonObject& overview) {
    QList<QJsonObject> groups;
    for (const QJsonObject& group : js::objects(js::array(overview, QStringLiteral("dueGroups")))) {
        const QJsonValue cents = group.value(QStringLiteral("cents"));
        if (cents.isDouble() && cents.toDouble() > 0) groups << group;
    }
    return groups;
}

// Notices given here are added in list order above the error line. render() at the end fills in
// all texts; no overview exists yet, so the figures start from an empty object.
DesktopDashboard::DesktopDashboard(Business business, std::function<QString()> name, QList<QWidget*> notices,
                                   HasSection has, QWidget* parent)
    : Screen(parent), business_(std::move(business)), name_(std::move(name)), has_(std::move(has)) {
    setObjectName(QStringLiteral("desktopDashboard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("page"));
    // The body follows the scroll area's width, so the page scrolls only vertically when it is
    // taller than the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 24, 0, 24);
    column->setSpacing(16);
    scroll->setWidget(body);

    // 1. The heading.
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    overline_ = paragraph("overline");
    title_ = sectionHeading(1);
    title_->setObjectName(QStringLiteral("dashboardTitle"));
    // Plain text, so a business name that holds markup is shown as typed.
    title_->setTextFormat(Qt::PlainText);
    asOf_ = paragraph("muted");
    asOf_->setObjectName(QStringLiteral("asOf"));
    titles->addWidget(overline_);
    titles->addWidget(title_);
    titles->addWidget(asOf_);
    header->addLayout(titles, 1);
    refreshButton_ = secondaryButton("refresh");
    // The dashboard loads nothing itself: the button only re-emits, and the owner answers with
    // setData().
    connect(refreshButton_, &QPushButton::clicked, this, &DesktopDashboard::refreshRequested);
    header->addWidget(refreshButton_, 0, Qt::AlignTop);
    column->addLayout(header);

    // 2. The notices and the error line.
    column_ = column;
    for (QWidget* notice : notices) column->addWidget(notice);
    // The error line is the anchor addNotice() looks up. Notices stay above it, in the order they
    // arrive.
    column->addWidget(errorLine());

    // 3. The figures.
    auto* figures = new QHBoxLayout;
    figures->setSpacing(12);
    bank_ = figure("bankFigure", false);
    // The only figure built as a button. The static_cast in the click handler below relies on
    // this.
    withdrawable_ = figure("withdrawableFigure", true);
    owed_ = figure("owedFigure", false);
    profit_ = figure("profitFigure", false);
    // Stretch 1 on each gives the four cards equal widths.
    for (const Figure* f : {&bank_, &withdrawable_, &owed_, &profit_}) figures->addWidget(f->frame, 1);
    column->addLayout(figures);
    // Does nothing until an overview whose "withdrawable" is an object has been set. render()
    // shows the pointing cursor on the same condition.
    connect(static_cast<CardButton*>(withdrawable_.frame), &CardButton::clicked, this, [this] {
        if (overview_ && overview_->value(kWithdrawable).isObject())
            showWithdrawableSheet(this, js::object(*overview_, kWithdrawable));
    });

    // 4. What is still to process.
    auto* stillCard = card();
    still_ = stillCard;
    still_->setObjectName(QStringLiteral("stillToProcess"));
    auto* stillLayout = new QVBoxLayout(stillCard);
    stillLayout->setContentsMargins(18, 14, 18, 14);
    stillTitle_ = sectionHeading(2);
    stillLayout->addWidget(stillTitle_);
    documents_ = linkButton("documentsToCheck");
    bankLines_ = linkButton("openBankEntries");
    stillLayout->addWidget(documents_, 0, Qt::AlignLeading);
    stillLayout->addWidget(bankLines_, 0, Qt::AlignLeading);
    // These links emit fixed section keys. render() enables each one only when has_ reports that
    // section.
    connect(documents_, &QPushButton::clicked, this, [this] { emit sectionRequested(QStringLiteral("documents")); });
    connect(bankLines_, &QPushButton::clicked, this, [this] { emit sectionRequested(QStringLiteral("bankbook")); });
    // The upload card takes three fifths of the row beside what is still to process.
    auto* workRow = new QHBoxLayout;
    workRow->setSpacing(12);
    // After an upload the card asks for a refresh, so the figures and counts pick up the new
    // document.
    upload_ = documents::uploadCard(business_, this, [this] { emit refreshRequested(); });
    workRow->addWidget(upload_, 3, Qt::AlignTop);
    // The 2 of the 3:2 split. The trailing stretch keeps the banners and the still-to-process card
    // at the top when the upload card is taller.
    side_ = new QVBoxLayout;
    side_->setSpacing(12);
    side_->addWidget(still_);
    side_->addStretch(1);
    workRow->addLayout(side_, 2);
    column->addLayout(workRow);

    // 5. What is owed, and the shortcuts.
    auto* lastRow = new QHBoxLayout;
    lastRow->setSpacing(12);
    auto* oweCard = card();
    oweCard->setObjectName(QStringLiteral("whatYouOwe"));
    auto* oweLayout = new QVBoxLayout(oweCard);
    oweLayout->setContentsMargins(18, 14, 18, 14);
    oweTitle_ = sectionHeading(2);
    oweLayout->addWidget(oweTitle_);
    // Its rows are cleared and rebuilt on every render().
    owe_ = new ListSection("dueGroups");
    oweLayout->addWidget(owe_);
    nothingOwed_ = paragraph("muted");
    nothingOwed_->setObjectName(QStringLiteral("nothingOutstanding"));
    oweLayout->addWidget(nothingOwed_);
    lastRow->addWidget(oweCard, 3);
    auto* goToCard = card();
    goTo_ = goToCard;
    goTo_->setObjectName(QStringLiteral("goTo"));
    auto* goToLayout = new QVBoxLayout(goToCard);
    goToLayout->setContentsMargins(18, 14, 18, 14);
    goToTitle_ = sectionHeading(2);
    goToLayout->addWidget(goToTitle_);
    // Each key is both the button's object-name suffix and the section emitted on click. The pairs
    // are kept so render() can label and hide each button.
    for (const char* key : {"chat", "purchases", "bankbook", "pnl", "vat"}) {
        auto* button = linkButton((QByteArray("goTo:") + key).constData());
        const QString section = QString::fromLatin1(key);
        connect(button, &QPushButton::clicked, this, [this, section] { emit sectionRequested(section); });
        goToLayout->addWidget(button, 0, Qt::AlignLeading);
        shortcuts_ << qMakePair(section, button);
    }
    goToLayout->addStretch(1);
    lastRow->addWidget(goToCard, 2);
    column->addLayout(lastRow);
    column->addStretch(1);
    render();
}

// A frame with label, amount and note stacked in that order. The Figure initializer follows the
// field order frame, label, amount, line. The amount is kept left to right, so a euro figure does
// not flip on an Arabic screen. The fixed minimum height keeps the four cards level when a note
// wraps.
DesktopDashboard::Figure DesktopDashboard::figure(const char* name, bool button) {
    QWidget* frame = button ? new CardButton("card") : static_cast<QWidget*>(card());
    frame->setObjectName(QString::fromLatin1(name));
    frame->setMinimumHeight(104);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(4);
    Figure f{frame, transparentLabel("muted"), new QLabel, transparentLabel("muted")};
    f.amount->setTextFormat(Qt::PlainText);
    f.amount->setAttribute(Qt::WA_TransparentForMouseEvents);
    f.amount->setObjectName(QString::fromLatin1(name) + QStringLiteral("Amount"));
    f.label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
    keepLeftToRight(f.amount);
    f.amount->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    theme::setRole(f.amount, "figure");
    layout->addWidget(f.label);
    layout->addWidget(f.amount, 0, Qt::AlignLeading);
    layout->addWidget(f.line);
    layout->addStretch(1);
    return f;
}

// The index is looked up on each call because earlier inserts move the error line down. Example:
// with the error line at index 3, a new notice goes to 3 and the error line moves to 4.
void DesktopDashboard::addNotice(QWidget* notice) { column_->insertWidget(column_->indexOf(errorLine()), notice); }

// Inserts directly above still_. Example: side_ holds [still_]; after placeQuestions it holds
// [questions, still_], and placeBooks then gives [questions, books, still_].
void DesktopDashboard::placeQuestions(QWidget* banner) {
    banner->setObjectName(QStringLiteral("dashboardQuestions"));
    side_->insertWidget(side_->indexOf(still_), banner);
}

// Lands below the questions card only when placeQuestions() ran first. Called alone, it sits
// straight above still_.
void DesktopDashboard::placeBooks(QWidget* banner) {
    banner->setObjectName(QStringLiteral("dashboardBooks"));
    side_->insertWidget(side_->indexOf(still_), banner);
}

// A nullopt overview renders as an empty object. The error is passed as the same string for all
// three languages because it is already translated.
void DesktopDashboard::setData(std::optional<QJsonObject> overview, QString error) {
    overview_ = std::move(overview);
    // The home reads the overview once for both of its layouts and hands its failure on, already in
    // the language shown (it hands it again after a language switch).
    if (error.isEmpty())
        clearLines();
    else
        showError(l10n::Text{error, error, error});
    render();
}

// Sets every text, visibility and list row from scratch. Calling it again after new data or a
// language change leaves nothing from the previous pass.
void DesktopDashboard::render() {
    const QJsonObject overview = overview_.value_or(QJsonObject());
    overline_->setText(l10n::tr("OVERZICHT", "OVERVIEW", "نظرة عامة"));
    title_->setText(name_ ? name_() : QString());
    // A name in Latin letters still starts on the reading side of an Arabic screen.
    title_->setAlignment((l10n::rightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    const QString asOf = js::str(overview, QStringLiteral("asOf"));
    asOf_->setText(l10n::tr("Stand per ", "As of ", "حتى تاريخ ") + l10n::ltr(asOf));
    // With no "asOf" in the overview the whole line is hidden, not shown as a bare "As of ".
    asOf_->setVisible(!asOf.isEmpty());
    refreshButton_->setText(l10n::tr("Vernieuwen", "Refresh", "تحديث"));

    bank_.label->setText(l10n::tr("Bank + kas", "Bank + cash", "البنك + النقد"));
    bank_.amount->setText(euro(overview.value(QStringLiteral("bankAndCashCents"))));
    // Each amount kept left to right inside a line that follows the language.
    bank_.line->setText(l10n::tr("Bank", "Bank", "البنك") + QStringLiteral(" ") +
                        l10n::ltr(euro(overview.value(QStringLiteral("bankCents")))) + QStringLiteral(" · ") +
                        l10n::tr("Contant", "Cash", "النقد") + QStringLiteral(" ") +
                        l10n::ltr(euro(overview.value(QStringLiteral("cashCents")))));

    // A shortfall needs both an object under "withdrawable" and isShortfall() on it. It switches
    // the label to "Shortfall" and the amount's role to figure-error; otherwise the role is
    // figure-warning.
    const bool hasWithdrawable = overview.value(kWithdrawable).isObject();
    const QJsonObject withdrawable = js::object(overview, kWithdrawable);
    const bool shortfall = hasWithdrawable && isShortfall(withdrawable);
    // The ⓘ marker appears only when the card can open its sheet, the same condition as the
    // pointing cursor below.
    const QString info = hasWithdrawable ? QStringLiteral("  ⓘ") : QString();
    withdrawable_.label->setText((shortfall ? l10n::tr("Tekort", "Shortfall", "عجز")
                                            : l10n::tr("Opneembaar", "Withdrawable", "القابل للسحب")) +
                                 info);
    withdrawable_.amount->setText(euro(withdrawableAmount(withdrawable)));
    theme::setRole(withdrawable_.amount, shortfall ? "figure-error" : "figure-warning");
    withdrawable_.line->setText(
        l10n::tr("Na schulden en belastingreserve", "After debts and tax reserve", "بعد الديون واحتياطي الضريبة"));
    withdrawable_.frame->setCursor(hasWithdrawable ? Qt::PointingHandCursor : Qt::ArrowCursor);

    owed_.label->setText(l10n::tr("Al verschuldigd", "Already owed", "مستحق بالفعل"));
    owed_.amount->setText(euro(overview.value(QStringLiteral("knownDueCents"))));
    owed_.line->setText(l10n::tr("Btw, lonen en leveranciers", "VAT, wages and suppliers",
                                 "ضريبة القيمة المضافة والأجور والموردون"));
    profit_.label->setText(l10n::tr("Winst dit jaar", "Profit this year", "ربح هذا العام"));
    profit_.amount->setText(euro(overview.value(QStringLiteral("preTaxProfitYearCents"))));
    profit_.line->setText(l10n::tr("Voor inkomstenbelasting", "Before income tax", "قبل ضريبة الدخل"));
    // Runs after all labels and amounts are set, so a screen reader hears the current pair, e.g.
    // "Already owed " followed by the amount text.
    for (const Figure* f : {&bank_, &withdrawable_, &owed_, &profit_})
        f->frame->setAccessibleName(f->label->text() + QStringLiteral(" ") + f->amount->text());

    // The still-to-process card is hidden unless the overview carries a "missing" object. Its two
    // counts are read from that object.
    const bool missing = overview.value(kMissing).isObject();
    const QJsonObject counts = js::object(overview, kMissing);
    still_->setVisible(missing);
    stillTitle_->setText(l10n::tr("Nog te verwerken", "Still to process", "ما زال قيد المعالجة"));
    documents_->setText(l10n::tr("Te controleren documenten", "Documents to check", "مستندات للمراجعة") +
                        QStringLiteral(": ") + QString::number(js::count(counts, QStringLiteral("unreviewedDocuments"))));
    bankLines_->setText(l10n::tr("Open bankposten", "Open bank entries", "قيود بنكية مفتوحة") + QStringLiteral(": ") +
                        QString::number(js::count(counts, QStringLiteral("openBankLines"))));
    // has_ may be an empty function; both links are then disabled rather than called.
    documents_->setEnabled(has_ && has_(QStringLiteral("documents")));
    bankLines_->setEnabled(has_ && has_(QStringLiteral("bankbook")));

    oweTitle_->setText(l10n::tr("Wat je verschuldigd bent", "What you owe", "ما تدين به"));
    // Clearing first means repeated renders do not stack duplicate rows.
    owe_->clear();
    const QList<QJsonObject> groups = owedGroups(overview);
    for (const QJsonObject& group : groups) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("dueGroup"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 8, 4, 8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = paragraph("strong");
        title->setObjectName(QStringLiteral("dueTitle"));
        title->setText(dueLabel(js::str(group, QStringLiteral("key"))));
        auto* count = paragraph("muted");
        // The count is the number of entries in "items", whatever they hold. l10n::count receives
        // ten forms: Dutch singular and plural, English singular and plural, then six Arabic
        // forms.
        const int items = js::array(group, QStringLiteral("items")).size();
        count->setText(l10n::count(items, {QStringLiteral("%1 post"), QStringLiteral("%1 posten"),
                                           QStringLiteral("%1 item"), QStringLiteral("%1 items"),
                                           QStringLiteral("لا بنود"), QStringLiteral("بند واحد"),
                                           QStringLiteral("بندان"), QStringLiteral("%1 بنود"),
                                           QStringLiteral("%1 بندًا"), QStringLiteral("%1 بند")}));
        texts->addWidget(title);
        texts->addWidget(count);
        layout->addLayout(texts, 1);
        auto* amount = amountLabel();
        amount->setObjectName(QStringLiteral("dueAmount"));
        amount->setText(euro(group.value(QStringLiteral("cents"))));
        layout->addWidget(amount);
        owe_->addRow(row);
    }
    // Exactly one of the two is visible: the list when any group owes something, the muted
    // sentence otherwise.
    owe_->setVisible(!groups.isEmpty());
    nothingOwed_->setVisible(groups.isEmpty());
    nothingOwed_->setText(l10n::tr("Niets openstaand.", "Nothing outstanding.", "لا شيء مستحق."));

    goToTitle_->setText(l10n::tr("Ga naar", "Go to", "انتقل إلى"));
    bool anyShortcut = false;
    // A shortcut shows only for a section has_ reports. The whole "Go to" card hides when none
    // does.
    for (const auto& [section, button] : shortcuts_) {
        const bool present = has_ && has_(section);
        button->setVisible(present);
        anyShortcut = anyShortcut || present;
        // The final else labels every key other than the four tested ones. From the constructor's
        // list only "vat" reaches it.
        if (section == QLatin1String("chat"))
            button->setText(l10n::tr("Vraag het je AI-boekhouder", "Ask your AI accountant", "اسأل محاسبك الذكي"));
        else if (section == QLatin1String("purchases"))
            button->setText(l10n::tr("Inkoopfacturen", "Purchase invoices", "فواتير الشراء"));
        else if (section == QLatin1String("bankbook"))
            button->setText(l10n::tr("Bankregels", "Bank lines", "حركات البنك"));
        else if (section == QLatin1String("pnl"))
            button->setText(l10n::tr("Winst en verlies", "Profit and loss", "الأرباح والخسائر"));
        else
            button->setText(l10n::tr("Btw-aangifte", "VAT return", "إقرار ضريبة القيمة المضافة"));
    }
    goTo_->setVisible(anyShortcut);
}

}  // namespace quorvel
