/*
 * Shows the business's open bank lines for booking: a card that books every "certain" suggestion
 * in one go, a collapsible list of missing invoices or receipts that can be shared, a search field
 * and the list of open lines. BankLinesModel keeps the open lines together with precomputed
 * display rows and the indices the current filter lets through, and LineDelegate paints each row.
 * BankReviewPage loads ReviewData when first shown and hands the model the open lines plus a
 * pointer to its own data_, which the detail text reads. Tapping an unblocked line opens a
 * BookSheet, which books through the page's book(); after a single booking the page drops that row
 * and reloads only invoices and missing documents, while a bulk run reloads everything.
 */
#include "bank/bank_review.h"

#include "bank/bank_rules.h"
#include "core/api.h"
#include "core/formats.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/money.h"
#include "core/platform.h"
#include "ui/form.h"
#include "ui/keyboard.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace quorvel {

namespace bank {

namespace {

// Returns the full_name of the first record whose id text equals id, or an empty string. An empty
// id returns at once, so records without an id never match; the empty result lets suggestionText
// fall back to the employees.
QString nameOf(const QList<QJsonObject>& records, const QString& id) {
    if (id.isEmpty()) return {};
    for (const QJsonObject& r : records)
        if (js::text(r, QStringLiteral("id")) == id) return js::str(r, QStringLiteral("full_name"));
    return {};
}

}  // namespace

// Joins the suggestion's parts with " · ": the category label, then a person, then the matched
// invoice as supplier and number, then an expense label. For example, an EXPENSE suggestion with
// no person, no invoice and expenseCode 6100 gives the category label, a dot and the label of
// 6100.
QString suggestionText(const QJsonObject& s, const ReviewData& data) {
    const QString category = js::text(s, QStringLiteral("category"));
    QStringList parts{categoryLabel(category)};
    QString person = nameOf(data.partners, js::text(s, QStringLiteral("partnerId")));
    // The employee is looked up only when no partner name was found, so a suggestion carrying both
    // shows just the partner.
    if (person.isEmpty()) person = nameOf(data.employees, js::text(s, QStringLiteral("employeeId")));
    if (!person.isEmpty()) parts << person;
    const QString invoice = js::text(s, QStringLiteral("invoiceId"));
    // Only the first invoice with that id is added; an id matching no open invoice adds nothing.
    if (!invoice.isEmpty())
        for (const QJsonObject& i : data.invoices)
            if (js::text(i, QStringLiteral("id")) == invoice) {
                parts << js::str(i, QStringLiteral("supplier")) + QLatin1Char(' ') + js::str(i, QStringLiteral("invoice_number"));
                break;
            }
    const QString code = js::text(s, QStringLiteral("expenseCode"));
    // An expense code is shown only for the EXPENSE category; a code on any other category is left
    // out.
    if (!code.isEmpty() && category == QLatin1String("EXPENSE")) parts << expenseLabel(code);
    return parts.join(QStringLiteral(" · "));
}

// Builds the plain text handed to the share action: a heading line, then one line per counterparty
// as "- name: count× total (dates)". An entry with count 2 and two dates gives "- name: 2× "
// followed by the euro total and both dates in brackets, separated by a comma.
QString missingText(const QList<QJsonObject>& missing) {
    QStringList lines{l10n::tr("Ontbrekende facturen of bonnen:", "Missing invoices or receipts:",
                               "فواتير أو إيصالات مفقودة:")};
    for (const QJsonObject& m : missing) {
        QStringList dates;
        for (const QJsonValue& d : js::array(m, QStringLiteral("dates"))) dates << jsonText(d);
        // The last arg() fills %3 and %4 in a single call, with the total first and the joined
        // dates second.
        lines << QStringLiteral("- %1: %2× %3 (%4)")
                     .arg(js::str(m, QStringLiteral("counterparty")))
                     .arg(js::count(m, QStringLiteral("count")))
                     .arg(euro(m.value(QStringLiteral("totalCents"))), dates.join(QStringLiteral(", ")));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace bank

namespace {

// Keeps the part of booking_date before the first 'T', so a timestamp shows as its day alone; a
// value without 'T' comes back whole.
QString dayOf(const QJsonObject& t) { return js::str(t, QStringLiteral("booking_date")).section(QLatin1Char('T'), 0, 0); }

// Falls back to the description when the counterparty is missing or only spaces; the description
// itself is not trimmed.
QString nameShown(const QJsonObject& t) {
    const QString name = js::str(t, QStringLiteral("counterparty")).trimmed();
    return name.isEmpty() ? js::str(t, QStringLiteral("description")) : name;
}

// Vertical padding above and below the two text lines; sizeHint and paint both use it, so the
// painted text fits the height the view allots.
constexpr int kPad = 10;

// One row: the name over "date · suggestion", the amount on the trailing side (bold; money in in
// the success colour), a divider below; a blocked row is muted.
class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Height is the bold line plus the plain line plus a 2px gap plus twice kPad; with a bold
    // height of 17 and a plain height of 16 that gives 17+16+2+20 = 55. Because the list uses
    // uniform item sizes, one row's hint serves every row.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        QFont bold = option.font;
        bold.setBold(true);
        return {option.rect.width(), QFontMetrics(bold).height() + QFontMetrics(option.font).height() + 2 + 2 * kPad};
    }

    // Paints background, divider, the bold name, the amount and the muted detail line in that
    // order, then a focus ring on top.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        const QRect row = option.rect;
        const bool rtl = option.direction == Qt::RightToLeft;
        // Selection wins over hover, so a selected row under the mouse keeps the selection colour.
        if (option.state & QStyle::State_Selected) painter->fillRect(row, theme::primaryContainer);
        else if (option.state & QStyle::State_MouseOver) painter->fillRect(row, theme::pageBackground);
        painter->setPen(theme::outline.lighter(115));
        // The divider is inset 12px on each side and drawn on the row's bottom pixel.
        painter->drawLine(row.left() + 12, row.bottom(), row.right() - 12, row.bottom());
        QFont bold = option.font;
        bold.setBold(true);
        const QFontMetrics boldMetrics(bold), metrics(option.font);
        const QString amount = index.data(BankLinesModel::AmountRole).toString();
        // The amount gets 4px of slack beyond its measured width so it is not clipped.
        const int amountWidth = boldMetrics.horizontalAdvance(amount) + 4;
        // Worked example: a 400px row leaves a text rect 376px wide; an 80px amount takes the
        // trailing 80px and the name gets 376-80-12 = 284px.
        QRect text = row.adjusted(12, kPad, -12, -kPad);
        QRect money = text;
        // In right-to-left layout the amount sits at the left edge and the text starts after it
        // plus a 12px gap; left-to-right mirrors this.
        if (rtl) {
            money.setRight(text.left() + amountWidth);
            text.setLeft(text.left() + amountWidth + 12);
        } else {
            money.setLeft(text.right() - amountWidth);
            text.setRight(text.right() - amountWidth - 12);
        }
        const bool blocked = index.data(BankLinesModel::BlockedRole).toBool();
        // AlignAbsolute stops Qt from swapping Left and Right for RTL, because the leading side is
        // already chosen here by hand.
        const Qt::Alignment leading = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
        painter->setFont(bold);
        painter->setPen(blocked ? theme::muted : theme::onSurface);
        painter->drawText(QRect(text.left(), text.top(), text.width(), boldMetrics.height()), leading | Qt::AlignTop,
                          boldMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        painter->setPen(index.data(BankLinesModel::IncomingRole).toBool() ? theme::success : theme::onSurface);
        // The amount is forced left-to-right so its sign, digits and currency symbol are not
        // reordered in RTL text.
        QTextOption amountOption((rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter);
        amountOption.setTextDirection(Qt::LeftToRight);
        painter->drawText(QRectF(money), amount, amountOption);
        painter->setFont(option.font);
        painter->setPen(theme::muted);
        // The detail line starts 2px below the bold line, the same gap sizeHint reserves.
        painter->drawText(QRect(text.left(), text.top() + boldMetrics.height() + 2, text.width(), metrics.height()),
                          leading | Qt::AlignTop,
                          metrics.elidedText(index.data(BankLinesModel::DetailRole).toString(), Qt::ElideRight, text.width()));
        // The focus ring is drawn last so it stays visible over the row's fill and text.
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(theme::seed, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(row).adjusted(1, 1, -1, -1), 6, 6);
        }
        // Matches the save() at the top, so pen, brush and font changes do not leak into the next
        // row.
        painter->restore();
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The model

BankLinesModel::BankLinesModel(QObject* parent) : QAbstractListModel(parent) {}

// Replaces everything under one model reset. data is kept as a raw pointer and read for the detail
// text, so it must stay alive while the model shows these lines; the page passes its own member.
// Each row gets the shown name, the day, the amount in cents and a lowercase search string of
// name, description and plainly formatted amount. The current filter is applied again here, so
// text typed before a reload still filters the new lines.
void BankLinesModel::setLines(QList<QJsonObject> lines, const bank::ReviewData* data) {
    beginResetModel();
    data_ = data;
    lines_ = std::move(lines);
    rows_.clear();
    rows_.reserve(lines_.size());
    for (const QJsonObject& t : lines_) {
        Row r;
        r.name = nameShown(t);
        r.date = dayOf(t);
        // A missing or unreadable amount becomes 0, which then counts as incoming.
        r.cents = money::fromJson(t.value(QStringLiteral("amount_cents"))).value_or(0);
        r.search = (r.name + QLatin1Char(' ') + js::str(t, QStringLiteral("description")) + QLatin1Char(' ') +
                    money::format(r.cents, money::kPlain))
                       .toLower();
        rows_ << r;
    }
    shown_.clear();
    for (int i = 0; i < lines_.size(); ++i)
        if (filter_.isEmpty() || rows_.at(i).search.contains(filter_)) shown_ << i;
    endResetModel();
}

// The filter is trimmed and lowercased; if it is unchanged, such as after adding a trailing space,
// the reset is skipped.
void BankLinesModel::setFilter(const QString& text) {
    const QString wanted = text.trimmed().toLower();
    if (wanted == filter_) return;
    filter_ = wanted;
    refilter();
}

// shown_ holds indices into lines_ and rows_, in their order, for every row whose search string
// contains the filter; an empty filter shows all.
void BankLinesModel::refilter() {
    beginResetModel();
    shown_.clear();
    for (int i = 0; i < rows_.size(); ++i)
        if (filter_.isEmpty() || rows_.at(i).search.contains(filter_)) shown_ << i;
    endResetModel();
}

// Removes the first line with that id. A visible line is removed with row signals at its view
// position; a line hidden by the filter is dropped without signals, since the view's row count
// does not change. An unknown id changes nothing.
void BankLinesModel::remove(const QString& id) {
    for (int i = 0; i < lines_.size(); ++i) {
        if (js::text(lines_.at(i), QStringLiteral("id")) != id) continue;
        const int at = static_cast<int>(shown_.indexOf(i));
        if (at >= 0) beginRemoveRows({}, at, at);
        lines_.removeAt(i);
        rows_.removeAt(i);
        if (at >= 0) shown_.removeAt(at);
        for (int& s : shown_)
            if (s > i) --s;
        if (at >= 0) endRemoveRows();
        return;
    }
}

// Signals every shown row as changed without a reset, so the view repaints the translated detail
// text and keeps its scroll position.
void BankLinesModel::retranslate() {
    if (!shown_.isEmpty()) emit dataChanged(index(0), index(static_cast<int>(shown_.size()) - 1));
}

int BankLinesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(shown_.size()); }

// A view row maps to its line through shown_, so every role answers for the filtered position.
QVariant BankLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= shown_.size()) return {};
    const int at = shown_.at(index.row());
    const Row& r = rows_.at(at);
    const QJsonObject& t = lines_.at(at);
    switch (role) {
    case Qt::DisplayRole: return r.name;
    case DetailRole: {
        QString detail;
        // A possible duplicate overrides any suggestion; the suggestion text needs both a
        // suggestion object and the ReviewData pointer, otherwise the row asks the user to choose.
        if (js::flag(t, QStringLiteral("duplicate")))
            detail = l10n::tr("Mogelijk dubbel", "Possible duplicate", "قد يكون مكررًا");
        else if (t.value(QStringLiteral("suggestion")).isObject() && data_)
            detail = bank::suggestionText(js::object(t, QStringLiteral("suggestion")), *data_);
        else
            detail = l10n::tr("Kies wat dit is", "Choose what this is", "اختر ما هذا");
        return r.date + QStringLiteral(" · ") + detail;
    }
    case AmountRole: return money::format(r.cents);
    // Zero counts as incoming, so a 0-cent line is painted in the success colour.
    case IncomingRole: return r.cents >= 0;
    case BlockedRole: return js::flag(t, QStringLiteral("bookingBlocked"));
    case IdRole: return js::text(t, QStringLiteral("id"));
    // Screen readers get the name and the formatted amount, without the date or detail.
    case Qt::AccessibleTextRole: return r.name + QStringLiteral(", ") + money::format(r.cents);
    default: return {};
    }
}

// ---------------------------------------------------------------------------------------------
// The page

BankReviewPage::BankReviewPage(Business business, QWidget* parent) : Page(parent), business_(std::move(business)) {
    setObjectName(QStringLiteral("bankReview"));
    body()->addWidget(load_.waitingBar());

    auto* sure = new QFrame;
    sure->setObjectName(QStringLiteral("sureCard"));
    theme::setRole(sure, "card");
    auto* sureColumn = new QVBoxLayout(sure);
    sureCount_ = sectionHeading(3);
    sureCount_->setObjectName(QStringLiteral("sureCount"));
    sureText_ = paragraph("muted");
    bookAll_ = primaryButton("bookAllSure");
    sureColumn->addWidget(sureCount_);
    sureColumn->addWidget(sureText_);
    sureColumn->addWidget(bookAll_, 0, Qt::AlignLeading);
    sureCard_ = sure;
    body()->addWidget(sure);
    bulkBar_ = progressBar(QStringLiteral("bulkProgress"));
    body()->addWidget(bulkBar_);
    result_Label_ = paragraph("success");
    result_Label_->setObjectName(QStringLiteral("bulkResult"));
    body()->addWidget(result_Label_);
    bulkErrorsLabel_ = paragraph("error");
    bulkErrorsLabel_->setObjectName(QStringLiteral("bulkErrors"));
    // Error lines carry counterparty names from bank data, so plain text keeps any '<' in them
    // from being read as markup.
    bulkErrorsLabel_->setTextFormat(Qt::PlainText);
    body()->addWidget(bulkErrorsLabel_);
    body()->addWidget(errorLine());

    auto* missing = new QFrame;
    missing->setObjectName(QStringLiteral("missingCard"));
    theme::setRole(missing, "card");
    auto* missingColumn = new QVBoxLayout(missing);
    missingToggle_ = linkButton("missingToggle");
    missingSubtitle_ = paragraph("muted");
    missingList_ = paragraph();
    missingList_->setObjectName(QStringLiteral("missingList"));
    // The missing list is built from counterparty names, so it is shown as plain text too.
    missingList_->setTextFormat(Qt::PlainText);
    share_ = secondaryButton("shareMissing");
    missingColumn->addWidget(missingToggle_, 0, Qt::AlignLeading);
    missingColumn->addWidget(missingSubtitle_);
    missingColumn->addWidget(missingList_);
    missingColumn->addWidget(share_, 0, Qt::AlignLeading);
    missingCard_ = missing;
    body()->addWidget(missing);

    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("searchLines"));
    search_->setClearButtonEnabled(true);
    body()->addWidget(search_);
    allBooked_ = paragraph("muted");
    allBooked_->setObjectName(QStringLiteral("allBooked"));
    allBooked_->setAlignment(Qt::AlignCenter);
    body()->addWidget(allBooked_);

    model_ = new BankLinesModel(this);
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("openLines"));
    theme::setRole(list_, "card-list");
    list_->setModel(model_);
    list_->setItemDelegate(new LineDelegate(list_));
    // Safe for this delegate because every row has the same two-line layout and the same height.
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setMouseTracking(true);
    list_->setMinimumHeight(360);
    oneTabStop(list_);
    // Stretch 1 lets the list take the page's remaining height.
    body()->addWidget(list_, 1);

    connect(bookAll_, &QPushButton::clicked, this, [this] { bookAllSure(); });
    // Only render() reads missingOpen_, so the toggle flips it and renders again.
    connect(missingToggle_, &QPushButton::clicked, this, [this] {
        missingOpen_ = !missingOpen_;
        render();
    });
    connect(share_, &QPushButton::clicked, this, [this] { shareMissing(); });
    // Every keystroke goes straight to the model's filter.
    connect(search_, &QLineEdit::textChanged, model_, &BankLinesModel::setFilter);
    // Both activated and clicked call open(); where one click emits both, the second call returns
    // at the sheet_ check because sheet_ is set before the sheet opens.
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { open(index.row()); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { open(index.row()); });
    // Rendered once before any data arrives; with nothing loaded the cards, search and list stay
    // hidden.
    render();
}

BankReviewPage::~BankReviewPage() = default;

// Data is first fetched when the page is first shown, not when it is built.
void BankReviewPage::firstShown() { refresh(); }

// On success data_ is replaced first and the model then gets a copy of the open lines plus a
// pointer to the member data_, which stays valid for the page's life.
void BankReviewPage::refresh() {
    load_.run(bank::reviewData(business_), [this](bank::ReviewData data) {
        data_ = std::move(data);
        model_->setLines(data_.open, &data_);
        render();
    });
}

// The booked row has already left data_.open and the model; every other field of data_ is kept as
// it was.
Job BankReviewPage::reloadSide() {
    // Only what a single booking changes besides its own row: open invoices and missing documents
    // (reading the open lines again would cost a full list at ten thousand lines).
    const bank::ReviewData fresh = co_await bank::sideData(business_);
    data_.invoices = fresh.invoices;
    data_.missing = fresh.missing;
    render();
}

// Yields nothing on success, else the message to show. An ApiError with server code PERIOD_FILED
// gets its own text; every other exception goes through errorText. Both the sheet and the bulk run
// book through here.
QCoro::Task<std::optional<QString>> BankReviewPage::book(QJsonObject transaction, QJsonObject choice) {
    try {
        co_await bank::book(business_, js::text(transaction, QStringLiteral("id")), choice);
    } catch (const std::exception& error) {
        // A day in a VAT period already filed cannot take a booking: say so rather than the bare status.
        const auto* api = dynamic_cast<const ApiError*>(&error);
        if (api && api->serverCode == QLatin1String("PERIOD_FILED"))
            co_return l10n::tr("Deze dag valt in een btw-periode die al is aangegeven; boeken kan daar niet meer.",
                               "This day falls in a VAT period that is already filed; nothing can be booked in it.",
                               "يقع هذا اليوم في فترة ضريبة قيمة مضافة تم تقديم إقرارها؛ لا يمكن القيد فيها.");
        co_return errorText(error);
    }
    co_return std::nullopt;
}

// Removes the first matching line from data_.open before render(), so the certain count and the
// "everything booked" state already leave it out. reloadSide() is started without waiting for it.
void BankReviewPage::booked(const QString& id) {
    for (int i = 0; i < data_.open.size(); ++i)
        if (js::text(data_.open.at(i), QStringLiteral("id")) == id) {
            data_.open.removeAt(i);
            break;
        }
    model_->remove(id);
    render();
    reloadSide();
}

// Does nothing during a bulk run, for a row outside the filtered list, for a line whose booking is
// blocked, or while a sheet is already set.
Job BankReviewPage::open(int row) {
    if (bulk_ || row < 0 || row >= model_->rowCount()) co_return;
    const QJsonObject transaction = model_->line(row);
    if (js::flag(transaction, QStringLiteral("bookingBlocked")) || sheet_) co_return;
    auto* sheet = new BookSheet(this, transaction);
    sheet_ = sheet;
    co_await sheet->open();
}

// Takes the certain lines once at the start, then books them one after another, each with its own
// suggestion as the choice. bulk_ blocks a second run and opening sheets, and the first render
// shows the progress bar and disables the button. Worked example: 12 certain lines with 10
// successes and 2 failures show "10 booked." and two "counterparty: message" lines.
Job BankReviewPage::bookAllSure() {
    if (bulk_) co_return;
    const QList<QJsonObject> sure = bank::sureLines(data_.open);
    bulk_ = true;
    result_.reset();
    bulkErrors_.clear();
    clearLines();
    render();
    int done = 0;
    QStringList failures;
    for (const QJsonObject& t : sure) {
        const std::optional<QString> failed = co_await book(t, js::object(t, QStringLiteral("suggestion")));
        if (!failed) ++done;
        else failures << js::str(t, QStringLiteral("counterparty")) + QStringLiteral(": ") + *failed;
    }
    // After many bookings the whole review data is read again, not just the side data as after a
    // single booking.
    const bank::ReviewData fresh = co_await bank::reviewData(business_);
    data_ = fresh;
    model_->setLines(data_.open, &data_);
    bulk_ = false;
    const QString count = QString::number(done);
    result_ = l10n::Text{count + QStringLiteral(" geboekt."), count + QStringLiteral(" booked."),
                         count + QStringLiteral(" تم قيدها.")};
    // At most the first five failures are shown; the count of successes covers all of them.
    bulkErrors_ = failures.mid(0, 5).join(QLatin1Char('\n'));
    render();
}

// Shares the text from missingText, which differs from the on-page layout of the same list.
Job BankReviewPage::shareMissing() {
    platform().share().shareText(bank::missingText(data_.missing));
    co_return;
}

// Sets every text and visibility from state each time, so a language switch or any state change
// only needs another call.
void BankReviewPage::render() {
    setTitle(l10n::tr("Bank boeken", "Book bank", "قيد البنك"));
    const bool loaded = load_.loaded();
    // The certain count is computed again from data_.open on each render.
    const qsizetype sure = bank::sureLines(data_.open).size();
    sureCard_->setVisible(loaded && sure > 0);
    sureCount_->setText(l10n::tr("%1 suggesties zijn zeker", "%1 suggestions are certain", "%1 اقتراحات مؤكدة").arg(sure));
    sureText_->setText(l10n::tr("Precies passende facturen, uitbetalingen, lonen van bekend personeel en opnames van vennoten.",
                                "Exactly matching invoices, payouts, wages of registered staff and partner withdrawals.",
                                "فواتير مطابقة تمامًا ودفعات وأجور الموظفين المسجلين وسحوبات الشركاء."));
    bookAll_->setText(l10n::tr("Alle zekere boeken", "Book all certain ones", "قيد كل المؤكدة"));
    // The progress bar and the disabled button both follow bulk_, so they switch together.
    bookAll_->setEnabled(!bulk_);
    bulkBar_->setVisible(bulk_);
    result_Label_->setText(result_ ? (*result_)() : QString());
    result_Label_->setVisible(result_.has_value());
    bulkErrorsLabel_->setText(bulkErrors_);
    bulkErrorsLabel_->setVisible(!bulkErrors_.isEmpty());

    missingCard_->setVisible(loaded && !data_.missing.isEmpty());
    missingToggle_->setText(l10n::tr("Vraag om facturen (%1)", "Ask for invoices (%1)", "اطلب الفواتير (%1)")
                                .arg(data_.missing.size()));
    missingSubtitle_->setText(l10n::tr("Betalingen zonder factuur: zonder factuur geen btw-aftrek.",
                                       "Payments without an invoice: no VAT deduction without it.",
                                       "مدفوعات بدون فاتورة: لا خصم لضريبة القيمة المضافة بدونها."));
    // On the page each entry shows counterparty, three spaces and total, then on a second line
    // count× · dates; entries are separated by a blank line.
    QStringList lines;
    for (const QJsonObject& m : data_.missing) {
        QStringList dates;
        for (const QJsonValue& d : js::array(m, QStringLiteral("dates"))) dates << jsonText(d);
        lines << js::str(m, QStringLiteral("counterparty")) + QStringLiteral("   ") + euro(m.value(QStringLiteral("totalCents"))) +
                     QLatin1Char('\n') + QString::number(js::count(m, QStringLiteral("count"))) + QStringLiteral("× · ") +
                     dates.join(QStringLiteral(", "));
    }
    missingList_->setText(lines.join(QStringLiteral("\n\n")));
    // The card shows whenever documents are missing, but the list and the share button only while
    // expanded.
    missingList_->setVisible(missingOpen_);
    share_->setText(l10n::tr("Lijst delen", "Share list", "مشاركة القائمة"));
    share_->setVisible(missingOpen_);

    search_->setPlaceholderText(l10n::tr("Zoeken", "Search", "بحث"));
    // Search and list depend on open lines, not on filter matches, so a filter that matches
    // nothing leaves an empty list with the search still visible.
    search_->setVisible(loaded && !data_.open.isEmpty());
    allBooked_->setText(l10n::tr("Alles is geboekt.", "Everything is booked.", "تم قيد كل شيء."));
    allBooked_->setVisible(loaded && data_.open.isEmpty());
    list_->setVisible(loaded && !data_.open.isEmpty());
    list_->setEnabled(!bulk_);
    // Called last so the rows repaint with the texts set above.
    model_->retranslate();
}

// ---------------------------------------------------------------------------------------------
// The booking sheet

BookSheet::BookSheet(BankReviewPage* page, QJsonObject transaction)
    : BottomSheet(page->window()), page_(page), transaction_(std::move(transaction)) {
    // The initial choice is taken from the line's suggestion; a line without one starts with an
    // empty category.
    setObjectName(QStringLiteral("bookSheet"));
    suggestion_ = js::object(transaction_, QStringLiteral("suggestion"));
    outgoing_ = bank::outgoing(transaction_);
    category_ = js::text(suggestion_, QStringLiteral("category"));
    invoiceId_ = js::text(suggestion_, QStringLiteral("invoiceId"));
    partnerId_ = js::text(suggestion_, QStringLiteral("partnerId"));
    employeeId_ = js::text(suggestion_, QStringLiteral("employeeId"));
    expenseCode_ = js::text(suggestion_, QStringLiteral("expenseCode"));
    // Without a suggested code the cost type falls back to 6100, so the cost box has a selection.
    if (expenseCode_.isEmpty()) expenseCode_ = QStringLiteral("6100");

    auto* c = content();
    name_ = sectionHeading(2);
    name_->setTextFormat(Qt::PlainText);
    when_ = paragraph("muted");
    description_ = paragraph();
    description_->setTextFormat(Qt::PlainText);
    c->addWidget(name_);
    c->addWidget(when_);
    c->addWidget(description_);
    // Creates a combo box with its field label and adds the label and then the box to the sheet's
    // content, in that order.
    auto combo = [c](const char* name, QLabel*& label, QComboBox*& box) {
        box = new QComboBox;
        box->setObjectName(QString::fromLatin1(name));
        label = fieldLabel(box);
        c->addWidget(label);
        c->addWidget(box);
    };
    combo("category", categoryLabel_, categoryBox_);
    combo("invoice", invoiceLabel_, invoiceBox_);
    combo("costType", costLabel_, costBox_);
    combo("partner", partnerLabel_, partnerBox_);
    combo("employee", employeeLabel_, employeeBox_);
    employeeNote_ = paragraph("muted");
    partnerNote_ = paragraph("warning");
    partnerNote_->setObjectName(QStringLiteral("partnerNote"));
    error_Label_ = paragraph("error");
    error_Label_->setObjectName(QStringLiteral("sheetError"));
    error_Label_->setTextFormat(Qt::PlainText);
    book_ = primaryButton("bookLine");
    c->addWidget(employeeNote_);
    c->addWidget(partnerNote_);
    c->addWidget(error_Label_);
    c->addWidget(book_);

    // The combo boxes react to activated, which fires on user choice only, so refilling them in
    // render() does not feed back into these handlers.
    connect(categoryBox_, &QComboBox::activated, this, [this](int i) {
        category_ = categoryBox_->itemData(i).toString();
        render();
    });
    connect(invoiceBox_, &QComboBox::activated, this, [this](int i) {
        invoiceId_ = invoiceBox_->itemData(i).toString();
        render();
    });
    // The cost type changes nothing else on the sheet, so no render is needed.
    connect(costBox_, &QComboBox::activated, this, [this](int i) { expenseCode_ = costBox_->itemData(i).toString(); });
    connect(partnerBox_, &QComboBox::activated, this, [this](int i) {
        partnerId_ = partnerBox_->itemData(i).toString();
        render();
    });
    connect(employeeBox_, &QComboBox::activated, this, [this](int i) {
        employeeId_ = employeeBox_->itemData(i).toString();
        render();
    });
    // Busy and ready are checked again even though render() already disables the button in those
    // states.
    connect(book_, &QPushButton::clicked, this, [this] {
        if (!busy_ && ready()) save();
    });
    render();
}

// Whether the current category and invoice allow booking is decided entirely by bank::readyToBook.
bool BookSheet::ready() const { return bank::readyToBook(category_, invoiceId_); }

// findData returns -1 when no item carries current, leaving the box without a selection; the
// partner and employee lists start with an empty-valued "Not known" entry so an empty id selects
// it.
void BookSheet::fill(QComboBox* box, const QList<QPair<QString, QString>>& items, const QString& current) {
    box->clear();
    for (const auto& [text, value] : items) box->addItem(text, value);
    box->setCurrentIndex(box->findData(current));
}

// Marks the sheet busy and clears the old error, then books through the page. page_ is checked
// again after the await before booked() is called; on success the sheet closes, on failure it
// becomes usable again and shows the message.
Job BookSheet::save() {
    if (!page_) co_return;
    busy_ = true;
    error_.clear();
    render();
    const QJsonObject choice = bank::sheetChoice(category_, invoiceId_, expenseCode_, partnerId_, employeeId_);
    const std::optional<QString> failed = co_await page_->book(transaction_, choice);
    if (!failed) {
        const QString id = js::text(transaction_, QStringLiteral("id"));
        if (page_) page_->booked(id);
        close(true);
        co_return;
    }
    busy_ = false;
    error_ = *failed;
    render();
}

// Rebuilds every list from the page's current data on each call and returns at once when the page
// is gone.
void BookSheet::render() {
    if (!page_) return;
    const bank::ReviewData& data = page_->data();
    name_->setText(js::str(transaction_, QStringLiteral("counterparty")).trimmed());
    when_->setText(dayOf(transaction_) + QStringLiteral(" · ") + euro(transaction_.value(QStringLiteral("amount_cents"))));
    QString description = js::str(transaction_, QStringLiteral("description")).simplified();
    description_->setText(description);
    // The description is capped at four lines plus 4px so a long bank text cannot push the fields
    // off the sheet.
    description_->setMaximumHeight(description_->fontMetrics().lineSpacing() * 4 + 4);

    categoryLabel_->setText(l10n::tr("Wat is dit?", "What is this?", "ما هذا؟"));
    QList<QPair<QString, QString>> categories;
    // The category list comes from categoriesFor with the direction and the current category.
    for (const QString& c : bank::categoriesFor(outgoing_, category_)) categories << qMakePair(bank::categoryLabel(c), c);
    fill(categoryBox_, categories, category_);
    categoryBox_->setEnabled(!busy_);

    // The invoice box is always filled but only shown for SUPPLIER_INVOICE.
    const bool invoice = category_ == QLatin1String("SUPPLIER_INVOICE");
    invoiceLabel_->setText(l10n::tr("Factuur", "Invoice", "الفاتورة"));
    QList<QPair<QString, QString>> invoices;
    for (const QJsonObject& i : data.invoices)
        invoices << qMakePair(js::str(i, QStringLiteral("supplier")) + QStringLiteral(" · ") +
                                  js::str(i, QStringLiteral("invoice_number")) + QStringLiteral(" · ") +
                                  euro(i.value(QStringLiteral("remaining_cents"))),
                              js::text(i, QStringLiteral("id")));
    fill(invoiceBox_, invoices, invoiceId_);
    invoiceLabel_->setVisible(invoice);
    invoiceBox_->setVisible(invoice);

    // The cost type applies to both EXPENSE and COST_REFUND.
    const bool cost = category_ == QLatin1String("EXPENSE") || category_ == QLatin1String("COST_REFUND");
    costLabel_->setText(l10n::tr("Soort uitgave", "Type of cost", "نوع التكلفة"));
    QList<QPair<QString, QString>> costs;
    for (const QString& code : bank::expenseCodes()) costs << qMakePair(bank::expenseLabel(code), code);
    fill(costBox_, costs, expenseCode_);
    costLabel_->setVisible(cost);
    costBox_->setVisible(cost);

    const QString unknown = l10n::tr("Niet bekend", "Not known", "غير معروف");
    // The partner box stays hidden when the business has no partners, even for a partner category.
    const bool partner = (category_ == QLatin1String("PARTNER_DRAWING") || category_ == QLatin1String("PARTNER_CAPITAL")) &&
                         !data.partners.isEmpty();
    partnerLabel_->setText(l10n::tr("Vennoot", "Partner", "الشريك"));
    QList<QPair<QString, QString>> partners{qMakePair(unknown, QString())};
    for (const QJsonObject& p : data.partners)
        partners << qMakePair(js::str(p, QStringLiteral("full_name")), js::text(p, QStringLiteral("id")));
    fill(partnerBox_, partners, partnerId_);
    partnerLabel_->setVisible(partner);
    partnerBox_->setVisible(partner);

    const bool wages = category_ == QLatin1String("WAGES");
    const bool employee = wages && !data.employees.isEmpty();
    employeeLabel_->setText(l10n::tr("Medewerker", "Employee", "الموظف"));
    QList<QPair<QString, QString>> employees{qMakePair(unknown, QString())};
    for (const QJsonObject& e : data.employees)
        employees << qMakePair(js::str(e, QStringLiteral("full_name")), js::text(e, QStringLiteral("id")));
    fill(employeeBox_, employees, employeeId_);
    employeeLabel_->setVisible(employee);
    employeeBox_->setVisible(employee);
    employeeNote_->setText(l10n::tr("Het rekeningnummer wordt onthouden voor volgende betalingen.",
                                    "The account number is remembered for next payments.",
                                    "سيتم تذكّر رقم الحساب للمدفوعات القادمة."));
    // The note needs the WAGES category and a chosen employee, which may come from the suggestion
    // even when the employee box is hidden.
    employeeNote_->setVisible(wages && !employeeId_.isEmpty());
    partnerNote_->setText(l10n::tr("Heeft de vennoot zakelijke kosten voorgeschoten? Upload de bon; dan zijn het zakelijke kosten.",
                                   "Did the partner advance business costs? Upload the receipt; then they are business costs.",
                                   "هل دفع الشريك تكاليف العمل مقدمًا؟ ارفع الإيصال؛ عندها تُعد تكاليف عمل."));
    // Shown only for a PARTNER_DRAWING line whose suggestion has confidence "medium".
    partnerNote_->setVisible(category_ == QLatin1String("PARTNER_DRAWING") &&
                             js::str(suggestion_, QStringLiteral("confidence")) == QLatin1String("medium"));
    error_Label_->setText(error_);
    error_Label_->setVisible(!error_.isEmpty());
    book_->setText(l10n::tr("Boeken", "Book", "قيد"));
    // Booking needs an idle sheet and a ready choice, the same test the click handler makes.
    book_->setEnabled(!busy_ && ready());
}

}  // namespace quorvel
