/*
 * Builds the money card in the middle of the owner's home and the sheet that explains its
 * withdrawable amount. HomeTiles keeps an optional overview object. Its constructor builds the two
 * CardButton halves, and the employees tile when asked, once. render then fills their texts from
 * the overview, and setOverview swaps the overview and renders again. A click on the cash half
 * goes out as recordsRequested, but only when records are offered. A click on the withdrawable
 * half opens showWithdrawableSheet with the overview's "withdrawable" object. withdrawableAmount
 * and isShortfall serve both the tile and the sheet, so both pick the same amount and the same
 * shortfall wording.
 */
#include "home/home_tiles.h"

#include "core/api.h"
#include "core/formats.h"
#include "core/json.h"
#include "core/platform.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The overview key that both render and withdrawableClicked read, so the two stay in step.
const QString kWithdrawable = QStringLiteral("withdrawable");

// The line is returned without a parent; the layout it is added to takes it, and the "divider"
// role lets the theme style it.
QFrame* divider(Qt::Orientation orientation) {
    auto* line = new QFrame;
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    theme::setRole(line, "divider");
    return line;
}

// A row of the explanation: a label and an amount kept left to right.
QWidget* sheetRow(const QString& label, const QString& amount, const char* name, const char* role = nullptr) {
    // The label gets stretch factor 1, so the amount is pushed to the far end of the row. `name`
    // becomes the amount's object name so the amount can be found by name. `role` is set on the
    // amount only when it is given, e.g. "error" for a shortfall.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* text = paragraph(role);
    text->setText(label);
    layout->addWidget(text, 1);
    auto* value = amountLabel();
    value->setObjectName(QString::fromLatin1(name));
    value->setText(amount);
    if (role) theme::setRole(value, role);
    layout->addWidget(value);
    return row;
}

}  // namespace

CardButton::CardButton(const char* role, QWidget* parent) : QFrame(parent) {
    // WA_StyledBackground lets the style sheet paint the frame. StrongFocus lets Tab and clicks
    // focus the card, so keyPressEvent can react.
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);
    theme::setRole(this, role);
}

void CardButton::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // The base handler runs first. clicked is emitted only for a left-button release inside the
    // card, so a press dragged off the card emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void CardButton::keyPressEvent(QKeyEvent* event) {
    // Space, Return and Enter emit clicked and are consumed. Any other key goes on to QFrame, so
    // focus navigation keeps working.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}

QJsonValue withdrawableAmount(const QJsonObject& withdrawable) {
    // The choice rests on the key being present, not on its value: {"cents": 500, "netCents":
    // -200} gives -200.
    return withdrawable.contains(QStringLiteral("netCents")) ? withdrawable.value(QStringLiteral("netCents"))
                                                             : withdrawable.value(QStringLiteral("cents"));
}

bool isShortfall(const QJsonObject& withdrawable) {
    const QJsonValue amount = withdrawableAmount(withdrawable);
    // Only a numeric amount can count. A missing, null or string amount is never a shortfall; -1
    // gives true and 0 gives false.
    return amount.isDouble() && amount.toDouble() < 0;
}

QCoro::Task<> showWithdrawableSheet(QWidget* context, QJsonObject withdrawable) {
    // The sheet is parented to the context's window. Rows run bank plus cash, then the two
    // deductions, a divider, and the net amount.
    auto* sheet = new BottomSheet(context->window());
    sheet->setObjectName(QStringLiteral("withdrawableSheet"));
    auto* content = sheet->content();
    content->setContentsMargins(24, 4, 24, 8);
    content->setSpacing(8);
    auto* title = sectionHeading(2);
    title->setText(l10n::tr("Zo rekenen we", "How we calculate", "كيف نحسب"));
    content->addWidget(title);
    // A minus sign and a space are put before the formatted owed and reserve amounts, which show
    // them as deductions; the amounts themselves come from euro unchanged.
    const QString minus = QStringLiteral("− ");
    content->addWidget(sheetRow(l10n::tr("Bank + kas", "Bank + cash", "البنك + النقد"),
                                euro(withdrawable.value(QStringLiteral("bankAndCashCents"))), "bankAndCash"));
    content->addWidget(sheetRow(l10n::tr("Wat je al verschuldigd bent (btw, lonen, leveranciers)",
                                         "What you already owe (VAT, wages, suppliers)",
                                         "ما تدين به بالفعل (ضريبة القيمة المضافة، الأجور، الموردون)"),
                                minus + euro(withdrawable.value(QStringLiteral("knownDueCents"))), "knownDue"));
    content->addWidget(sheetRow(l10n::tr("Reservering inkomstenbelasting (30% van de winst van dit jaar)",
                                         "Income tax reserve (30% of this year’s profit)",
                                         "احتياطي ضريبة الدخل (30% من ربح هذا العام)"),
                                minus + euro(withdrawable.value(QStringLiteral("taxReserveCents"))), "taxReserve"));
    content->addWidget(divider(Qt::Horizontal));
    // This one flag picks the last row's label, its role ("error" or "strong"), and whether the
    // warning paragraph is added.
    const bool shortfall = isShortfall(withdrawable);
    content->addWidget(sheetRow(shortfall ? l10n::tr("Tekort", "Shortfall", "عجز")
                                          : l10n::tr("Opneembaar", "Withdrawable", "القابل للسحب"),
                                euro(withdrawableAmount(withdrawable)), "net", shortfall ? "error" : "strong"));
    if (shortfall) {
        auto* warning = paragraph("error");
        warning->setObjectName(QStringLiteral("shortfallWarning"));
        warning->setText(l10n::tr(
            "Bank en kas dekken niet wat je verschuldigd bent plus de reservering voor inkomstenbelasting. Neem niets op "
            "tot dit bedrag positief is.",
            "Bank and cash do not cover what you owe plus the income tax reserve. Do not withdraw anything until this "
            "is positive.",
            "لا يغطي البنك والنقد ما تدين به مع احتياطي ضريبة الدخل. لا تسحب أي شيء حتى يصبح هذا المبلغ موجبًا."));
        content->addWidget(warning);
    }
    auto* note = paragraph("muted");
    note->setText(l10n::tr("Een schatting op basis van je geboekte administratie. Ontbrekende bonnen of omzet veranderen "
                           "dit bedrag.",
                           "An estimate from your posted books. Missing receipts or sales change this amount.",
                           "تقدير من دفاترك المرحّلة. الإيصالات أو المبيعات الناقصة تغيّر هذا المبلغ."));
    content->addWidget(note);
    // The returned task completes only after the sheet's open task does.
    co_await sheet->open();
}

HomeTiles::HomeTiles(std::optional<QJsonObject> overview, bool offersPayroll, bool offersRecords, QWidget* parent)
    : Screen(parent), overview_(std::move(overview)), offersRecords_(offersRecords) {
    setObjectName(QStringLiteral("homeTiles"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    // The dark money card: cash on one half, what may be withdrawn on the other.
    auto* money = card("card-dark");
    money->setObjectName(QStringLiteral("moneyCard"));
    auto* row = new QHBoxLayout(money);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    // Hands each half's two labels back through the reference parameters, so the caller's members
    // are set. The labels ignore the mouse, so clicks land on the CardButton and reach its
    // mouseReleaseEvent.
    const auto half = [](const char* name, QLabel*& label, QLabel*& amount) {
        auto* button = new CardButton("card-half");
        button->setObjectName(QString::fromLatin1(name));
        auto* inner = new QVBoxLayout(button);
        inner->setContentsMargins(14, 10, 14, 10);
        inner->setSpacing(4);
        label = paragraph("muted");
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        amount = new QLabel;
        amount->setTextFormat(Qt::PlainText);
        amount->setAttribute(Qt::WA_TransparentForMouseEvents);
        keepLeftToRight(amount);
        amount->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        theme::setRole(amount, "figure");
        inner->addWidget(label);
        inner->addWidget(amount, 0, Qt::AlignLeading);
        return button;
    };
    cashBox_ = half("cashBox", cashLabel_, cashAmount_);
    withdrawable_ = half("withdrawable", withdrawableLabel_, withdrawableAmount_);
    // Only the withdrawable half's labels get object names; the cash labels keep none.
    withdrawableAmount_->setObjectName(QStringLiteral("withdrawableAmount"));
    withdrawableLabel_->setObjectName(QStringLiteral("withdrawableLabel"));
    row->addWidget(cashBox_, 1);
    row->addWidget(divider(Qt::Vertical));
    row->addWidget(withdrawable_, 1);
    layout->addWidget(money);
    // Without records, the cash half's clicks go nowhere, and render gives it the arrow cursor.
    if (offersRecords_) connect(cashBox_, &CardButton::clicked, this, &HomeTiles::recordsRequested);
    connect(withdrawable_, &CardButton::clicked, this, &HomeTiles::withdrawableClicked);

    // employees_ stays null when payroll is not offered; render checks for that.
    if (offersPayroll) {
        employees_ = new QPushButton;
        employees_->setObjectName(QStringLiteral("employeesTile"));
        theme::setRole(employees_, "tile");
        connect(employees_, &QPushButton::clicked, this, &HomeTiles::payrollRequested);
        layout->addWidget(employees_);
    }
    render();
}

void HomeTiles::setOverview(std::optional<QJsonObject> overview) {
    overview_ = std::move(overview);
    render();
}

void HomeTiles::withdrawableClicked() {
    // Nothing opens without an overview, or when "withdrawable" is not an object; render shows the
    // arrow cursor in that case. The sheet's task is started and not awaited, so the handler
    // returns at once.
    if (!overview_ || !overview_->value(kWithdrawable).isObject()) return;
    showWithdrawableSheet(this, js::object(*overview_, kWithdrawable));
}

void HomeTiles::render() {
    // With no overview every lookup misses: euro gets an undefined value, and the withdrawable
    // half shows a dash.
    const QJsonObject overview = overview_.value_or(QJsonObject());
    const bool hasWithdrawable = overview.value(kWithdrawable).isObject();
    const QJsonObject withdrawable = js::object(overview, kWithdrawable);
    // A shortfall needs the object to be present. For example, netCents -12000 gives the
    // "Shortfall" label and the figure-error role, while 0 gives "Withdrawable" and
    // figure-warning.
    const bool shortfall = hasWithdrawable && isShortfall(withdrawable);

    cashLabel_->setText(l10n::tr("Kas: bank + contant", "Cash box: bank + cash", "الصندوق: البنك + النقد"));
    cashAmount_->setText(euro(overview.value(QStringLiteral("bankAndCashCents"))));
    // Label and amount are joined with a space, so a screen reader reads the whole half as one
    // name.
    cashBox_->setAccessibleName(cashLabel_->text() + QStringLiteral(" ") + cashAmount_->text());
    cashBox_->setCursor(offersRecords_ ? Qt::PointingHandCursor : Qt::ArrowCursor);

    withdrawableLabel_->setText(shortfall ? l10n::tr("Tekort", "Shortfall", "عجز")
                                          : l10n::tr("Opneembaar", "Withdrawable", "القابل للسحب"));
    withdrawableAmount_->setText(hasWithdrawable ? euro(withdrawableAmount(withdrawable)) : QStringLiteral("—"));
    theme::setRole(withdrawableAmount_, shortfall ? "figure-error" : "figure-warning");
    withdrawable_->setAccessibleName(withdrawableLabel_->text() + QStringLiteral(" ") + withdrawableAmount_->text());
    withdrawable_->setCursor(hasWithdrawable ? Qt::PointingHandCursor : Qt::ArrowCursor);

    if (employees_) {
        // The newline splits the tile into a title line and a description line; the accessible
        // name repeats the full text.
        employees_->setText(l10n::tr("Medewerkers\nToevoegen, loonstroken, contracten en uit dienst",
                                     "Employees\nAdd, payslips, contracts and leaving",
                                     "الموظفون\nإضافة، قسائم الرواتب، العقود وإنهاء الخدمة"));
        employees_->setAccessibleName(employees_->text());
    }
}

}  // namespace quorvel
