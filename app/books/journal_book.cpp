/*
 * Turns a journal answer into entries, shows them as a two-level tree and exports them as CSV.
 * journalEntries parses the JSON once. JournalModel holds the entries, a lower-cased search text
 * per entry built in slices across event-loop turns, and the list of visible entry positions that
 * every model index refers to. JournalView owns the model and a tree view, measures least column
 * widths from all entries, shares the viewport width out in fitColumns and refreshes its texts in
 * render. JournalBook hands each loaded period to one reused JournalView.
 */
#include "books/journal_book.h"

#include "books/book_format.h"
#include "books/book_widgets.h"
#include "books/calls.h"
#include "books/csv_export.h"
#include "books/ledger_paths.h"
#include "books/period_loader.h"

#include "core/api.h"
#include "core/counts.h"
#include "core/l10n.h"
#include "core/money.h"
#include "core/platform.h"
#include "ui/keyboard.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace books {

namespace {

// A member's text form; "" when it is null or absent.
QString textOf(const QJsonValue& v) {
    if (v.isNull() || v.isUndefined()) return {};
    return jsonText(v);
}

}  // namespace

// A hundred thousand lines are read here: members are looked up by Latin-1 name, which compares
// without converting the stored names.
std::vector<JournalEntry> journalEntries(const QJsonValue& answer) {
    // Accepts either a bare array or an object holding the entries under "journals".
    const QJsonArray list = answer.isArray() ? answer.toArray() : js::object(answer).value(QLatin1StringView("journals")).toArray();
    std::vector<JournalEntry> entries;
    entries.reserve(static_cast<size_t>(list.size()));
    for (const QJsonValue& value : list) {
        if (!value.isObject()) continue;
        const QJsonObject record = value.toObject();
        JournalEntry entry;
        entry.date = date(record.value(QLatin1StringView("date")));
        // The source stays raw JSON; books::source turns it into the shown text when a row or a
        // search text is made.
        entry.source = record.value(QLatin1StringView("source"));
        entry.memo = textOf(record.value(QLatin1StringView("memo")));
        // Only the exact status "REVERSED" marks an entry; a missing or null status reads as ""
        // and so as not reversed.
        entry.reversed = textOf(record.value(QLatin1StringView("status"))) == QLatin1String("REVERSED");
        entry.total = cents(record.value(QLatin1StringView("totalCents")));
        const QJsonArray lines = record.value(QLatin1StringView("lines")).toArray();
        entry.lines.reserve(static_cast<size_t>(lines.size()));
        for (const QJsonValue& l : lines) {
            if (!l.isObject()) continue;
            const QJsonObject line = l.toObject();
            entry.lines.push_back({textOf(line.value(QLatin1StringView("code"))), textOf(line.value(QLatin1StringView("name"))),
                                   cents(line.value(QLatin1StringView("debitCents"))),
                                   cents(line.value(QLatin1StringView("creditCents")))});
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace books

namespace {

// Shown in the status cell, written into each reversed entry's search text and its CSV line, so a
// change of language needs retranslate to rebuild the search texts.
QString reversedText() { return l10n::tr("Tegengeboekt", "Reversed", "معكوسة"); }

// Amounts read left to right, also inside a right-to-left row.
QString amountText(qint64 cents, bool blankZero) {
    return money::format(cents, {.blankZero = blankZero, .isolated = true});
}

bool isAmountColumn(int column) {
    return column == JournalModel::StatusOrDebit || column == JournalModel::TotalOrCredit;
}

// A thin line above every entry but the first, so that entries read as separate rows.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        // Line rows and the first visible entry get no rule. The rule is drawn in every cell of
        // the row, so the cells together give one line across the full width.
        if (index.parent().isValid() || index.row() == 0) return;
        painter->save();
        painter->setPen(QPen(theme::outline, 1));
        painter->drawLine(option.rect.topLeft(), option.rect.topRight());
        painter->restore();
    }
};

// Passed into the style sheet as the height of every item.
constexpr int kRowHeight = 32;
// What a cell and a header section take beside their text: the padding on both sides and the
// style's own text margins.
constexpr int kCellPadding = 26;
constexpr int kHeaderPadding = 28;

// The fourth header reads Debit although top rows show "Reversed" there: the header names what the
// line rows show.
QString columnTitle(int column) {
    switch (column) {
    case JournalModel::DateOrCode: return l10n::tr("Datum / rekening", "Date / account", "التاريخ / الحساب");
    case JournalModel::SourceOrName: return l10n::tr("Bron / naam", "Source / name", "المصدر / الاسم");
    case JournalModel::Memo: return l10n::tr("Omschrijving", "Description", "الوصف");
    case JournalModel::StatusOrDebit: return l10n::tr("Debet", "Debit", "مدين");
    case JournalModel::TotalOrCredit: return l10n::tr("Credit", "Credit", "دائن");
    default: return {};
    }
}

QFont headerFont() {
    QFont font;
    font.setBold(true);
    font.setPixelSize(12);
    return font;
}

}  // namespace

// ---- the model

JournalModel::JournalModel(QObject* parent) : QAbstractItemModel(parent) {}

// restartIndex must come before refilter. It drops the old entries' search texts, so if a search
// is already typed, refilter indexes the new entries from the first one instead of matching stale
// texts.
void JournalModel::setEntries(std::vector<books::JournalEntry> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    restartIndex();
    refilter(false);
    endResetModel();
}

// The same reset without new entries: the search texts hold translated words such as "Reversed"
// and the source text, so they are made again.
void JournalModel::retranslate() {
    beginResetModel();
    restartIndex();
    refilter(false);
    endResetModel();
}

namespace {
// Entries indexed per turn of the event loop: a few milliseconds of work.
constexpr size_t kIndexSlice = 2000;
}  // namespace

void JournalModel::restartIndex() {
    searchText_.clear();
    searchText_.reserve(entries_.size());
    // Bumping the round makes any slice still scheduled for earlier entries find round !=
    // indexRound_ and do nothing.
    const int round = ++indexRound_;
    if (entries_.empty()) return;
    // A timer, not a queued call: the list's first frame, already asked for, comes first.
    QTimer::singleShot(1, this, [this, round] {
        if (round == indexRound_) indexSlice();
    });
}

// Indexes up to kIndexSlice more entries and schedules another slice only while some remain; with
// 4500 entries the slices reach 2000, 4000 and 4500, then stop. Once indexAll has finished
// everything, a pending slice indexes nothing and schedules none.
void JournalModel::indexSlice() {
    index(std::min(entries_.size(), searchText_.size() + kIndexSlice));
    if (searchText_.size() < entries_.size()) {
        const int round = indexRound_;
        QTimer::singleShot(0, this, [this, round] {
            if (round == indexRound_) indexSlice();
        });
    }
}

void JournalModel::indexAll() { index(entries_.size()); }

// Every text an entry shows, with its lines', lower-cased: what the search looks in.
void JournalModel::index(size_t upTo) {
    const QString reversed = reversedText();
    // A unit separator between fields, so ordinary query text does not match across the end of one
    // field and the start of the next.
    const QChar gap(0x1F);
    for (size_t e = searchText_.size(); e < upTo; ++e) {
        const books::JournalEntry& entry = entries_[e];
        QString text;
        text.reserve(64 + static_cast<qsizetype>(entry.lines.size()) * 48);
        text += entry.date + gap + books::source(entry.source) + gap + entry.memo + gap;
        if (entry.reversed) text += reversed + gap;
        text += books::money(entry.total) + gap;
        for (const books::JournalLine& line : entry.lines)
            text += line.code + gap + line.name + gap + books::money(line.debit, true) + gap +
                    books::money(line.credit, true) + gap;
        // Lower-cased once here, so each search only lowers the query and compares.
        searchText_.push_back(text.toLower());
    }
}

bool JournalModel::setQuery(const QString& text) {
    const QString query = text.trimmed().toLower();
    // An unchanged query, such as one with only a trailing space added, changes nothing and
    // reports false.
    if (query == query_) return false;
    // When the new query contains the old one, every text matching the new query also matched the
    // old one, so only the visible entries need checking: typing "ren" then "rent" filters the
    // shorter list. An empty old query does not count as narrowing.
    const bool narrowing = !query_.isEmpty() && query.contains(query_);
    // A reset, not row removals: line indexes carry their entry's visible row, and that row shifts
    // when the filter changes.
    beginResetModel();
    query_ = query;
    refilter(narrowing);
    endResetModel();
    return true;
}

void JournalModel::refilter(bool narrowing) {
    // Only a search needs the search texts, so any indexing still in progress is finished first;
    // an empty query shows every entry without them.
    if (!query_.isEmpty()) indexAll();
    const auto matches = [this](int e) { return searchText_[static_cast<size_t>(e)].contains(query_); };
    if (narrowing) {
        // erase_if keeps the remaining entries in their order.
        std::erase_if(visible_, [&](int e) { return !matches(e); });
        return;
    }
    visible_.clear();
    visible_.reserve(entries_.size());
    for (int e = 0; e < static_cast<int>(entries_.size()); ++e)
        if (query_.isEmpty() || matches(e)) visible_.push_back(e);
}

// Top rows carry id 0; a line carries its entry's visible row + 1.
QModelIndex JournalModel::index(int row, int column, const QModelIndex& parent) const {
    if (column < 0 || column >= Columns || row < 0) return {};
    if (!parent.isValid()) return row < visibleCount() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    if (parent.internalId() != 0 || parent.row() >= visibleCount()) return {};
    if (row >= static_cast<int>(visibleEntry(parent.row()).lines.size())) return {};
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex JournalModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0) return {};
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

int JournalModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return visibleCount();
    // Only the column-0 index of an entry has children, as a tree view expects.
    if (parent.internalId() != 0 || parent.column() != 0 || parent.row() >= visibleCount()) return 0;
    return static_cast<int>(visibleEntry(parent.row()).lines.size());
}

int JournalModel::columnCount(const QModelIndex&) const { return Columns; }

bool JournalModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant JournalModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int column = index.column();
    const bool line = index.internalId() != 0;
    const int entryRow = line ? static_cast<int>(index.internalId() - 1) : index.row();
    if (entryRow >= visibleCount()) return {};
    const books::JournalEntry& entry = visibleEntry(entryRow);
    if (line && index.row() >= static_cast<int>(entry.lines.size())) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (line) {
            const books::JournalLine& l = entry.lines[static_cast<size_t>(index.row())];
            switch (column) {
            case DateOrCode: return l.code;
            case SourceOrName: return l.name;
            case StatusOrDebit: return amountText(l.debit, true);
            case TotalOrCredit: return amountText(l.credit, true);
            default: return {};
            }
        }
        switch (column) {
        case DateOrCode: return entry.date;
        case SourceOrName: return books::source(entry.source);
        case Memo: return entry.memo;
        // Top rows use the debit column for the "Reversed" mark and leave it blank otherwise.
        case StatusOrDebit: return entry.reversed ? reversedText() : QString();
        case TotalOrCredit: return amountText(entry.total, false);
        default: return {};
        }
    case Qt::ForegroundRole:
        // The status cell is always red, but only a reversed entry has text there.
        if (!line && column == StatusOrDebit) return theme::error;
        if (!line && column == TotalOrCredit && entry.total < 0) return theme::error;
        if (line && column == DateOrCode) return theme::muted;
        return theme::onSurface;
    case Qt::FontRole:
        if (!line && column == TotalOrCredit) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::TextAlignmentRole:
        // Amounts align to the trailing edge: every amount on a line row, and on a top row only
        // the total. This leaves "Reversed" in the status column starting at the leading edge like
        // text.
        return QVariant::fromValue(
            Qt::Alignment((isAmountColumn(column) && (line || column == TotalOrCredit) ? Qt::AlignTrailing
                                                                                        : Qt::AlignLeading) |
                          Qt::AlignVCenter));
    default: return {};
    }
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= Columns) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return columnTitle(section);
    case Qt::FontRole: return headerFont();
    case Qt::ForegroundRole: return theme::muted;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            Qt::Alignment((isAmountColumn(section) ? Qt::AlignTrailing : Qt::AlignLeading) | Qt::AlignVCenter));
    default: return {};
    }
}

// Builds the whole file as text, then encodes it once. Each of an entry's lines repeats its date,
// source, description and status. An entry without lines still gets one line with four empty
// cells. Text cells go through the formula guard; amounts go only through quoting.
QByteArray JournalModel::csvBytes() const {
    QString out;
    out.reserve(64 + visibleCount() * 160);
    out += QChar(0xFEFF);  // the byte-order mark
    const auto line = [&out](const QStringList& cells) {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0) out += QLatin1Char(';');
            out += cells[i];
        }
        out += QLatin1Char('\n');
    };
    const auto text = [](const QString& value) { return csv::quoted(csv::textCell(value)); };
    line({text(l10n::tr("Datum", "Date", "التاريخ")), text(l10n::tr("Bron", "Source", "المصدر")),
          text(columnTitle(Memo)), text(l10n::tr("Status", "Status", "الحالة")),
          text(l10n::tr("Rekening", "Account", "الحساب")), text(l10n::tr("Naam", "Name", "الاسم")),
          text(columnTitle(StatusOrDebit)), text(columnTitle(TotalOrCredit))});
    const QString reversed = reversedText();
    for (int row = 0; row < visibleCount(); ++row) {
        const books::JournalEntry& entry = visibleEntry(row);
        const QStringList head{text(entry.date), text(books::source(entry.source)), text(entry.memo),
                               text(entry.reversed ? reversed : QString())};
        if (entry.lines.empty()) line(head + QStringList{text({}), text({}), text({}), text({})});
        for (const books::JournalLine& l : entry.lines)
            line(head + QStringList{text(l.code), text(l.name), csv::quoted(csv::amount(l.debit)),
                                    csv::quoted(csv::amount(l.credit))});
    }
    return out.toUtf8();
}

// ---- the view

JournalView::JournalView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("journalView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    const books::BookToolbar toolbar = books::bookToolbar(QStringLiteral("journal"));
    search_ = toolbar.search;
    count_ = toolbar.count;
    export_ = toolbar.exportButton;
    layout->addLayout(toolbar.layout);

    model_ = new JournalModel(this);
    body_ = new QStackedWidget;
    view_ = new QTreeView;
    view_->setObjectName(QStringLiteral("journalEntries"));
    view_->setModel(model_);
    view_->setItemDelegate(new EntryDelegate(view_));
    view_->header()->setSectionsClickable(false);
    view_->header()->setHighlightSections(false);
    view_->header()->setDefaultAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // Uniform heights let the view place rows without asking each one its size, which keeps
    // scrolling through many entries cheap.
    view_->setUniformRowHeights(true);
    view_->setRootIsDecorated(true);
    // Opening and closing are left to toggle, reached by a single click or by Return.
    view_->setExpandsOnDoubleClick(false);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setTextElideMode(Qt::ElideRight);
    view_->setWordWrap(false);
    view_->setAllColumnsShowFocus(true);
    view_->header()->setStretchLastSection(false);
    // Widths come only from fitColumns; the user cannot drag them.
    view_->header()->setSectionResizeMode(QHeaderView::Fixed);
    QPalette palette = view_->palette();
    palette.setColor(QPalette::Base, theme::surface);
    palette.setColor(QPalette::Highlight, theme::primaryContainer);
    palette.setColor(QPalette::HighlightedText, theme::onSurface);
    view_->setPalette(palette);
    // .arg(a, b) fills %1 and %2. The next .arg fills the lowest remaining marker, %3, with the
    // row height, and the last fills %4 with the seed colour.
    view_->setStyleSheet(QStringLiteral("QTreeView#journalEntries { border: 1px solid %1; border-radius: 8px;"
                                        " background: %2; padding: 4px; }"
                                        "QTreeView#journalEntries:focus { border: 2px solid %4; padding: 3px; }"
                                        "QTreeView#journalEntries::item { height: %3px; padding: 0 8px; }"
                                        "QTreeView#journalEntries QHeaderView::section { background: %2; padding: 6px 8px;"
                                        " border: none; border-bottom: 1px solid %1; }")
                             .arg(theme::outline.name(), theme::surface.name())
                             .arg(kRowHeight)
                             .arg(theme::seed.name()));
    oneTabStop(view_);
    // The view itself is watched for Return and Enter, its viewport for resizes.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    view_->viewport()->setCursor(Qt::PointingHandCursor);
    body_->addWidget(view_);
    empty_ = new QLabel;
    empty_->setObjectName(QStringLiteral("journalEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    theme::setRole(empty_, "muted");
    body_->addWidget(empty_);
    layout->addWidget(body_, 1);

    connect(view_, &QTreeView::clicked, this, &JournalView::toggle);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (model_->setQuery(text)) render();
    });
    connect(export_, &QPushButton::clicked, this, [this] { exportCsv(); });
    // Anywhere on the journal's screen, also from its period picker.
    screenShortcut(this, QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    });
    screenShortcut(this, QKeySequence(Qt::CTRL | Qt::Key_E), [this] { exportCsv(); });
    // A new language changes the titles, "Reversed" and the search texts, so the model is reset
    // and the widths are measured again before rendering.
    connect(&appLanguage(), &Notifier::changed, this, [this] {
        model_->retranslate();
        measure();
        render();
    });
    // measure fills least_ before render, because render's fitColumns returns early without it.
    measure();
    render();
}

void JournalView::setEntries(std::vector<books::JournalEntry> entries) {
    model_->setEntries(std::move(entries));
    measure();
    render();
}

Job JournalView::exportCsv() {
    // A second export while one is saving, such as Ctrl+E pressed again, returns at once; render
    // disables the button until saving finishes.
    if (exporting_) co_return;
    exporting_ = true;
    render();
    const QString name = fileName_.isEmpty() ? QStringLiteral("journaal") : fileName_;
    // The bytes are taken before awaiting, so the file holds the rows that were visible when the
    // export began.
    const QByteArray bytes = model_->csvBytes();
    co_await books::saveCsv(name, bytes);
    exporting_ = false;
    render();
}

// The least width of each column: its header, and for the first column the widest date or code
// beside the tree's indentation, for the amount columns the widest amount (in the totals' bold
// font) or "Reversed".
void JournalView::measure() {
    const QFontMetrics header(headerFont());
    QFont boldFont = view_->font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    least_ = QList<int>(JournalModel::Columns, 0);
    for (int c = 0; c < JournalModel::Columns; ++c) least_[c] = widthToShow(header, {columnTitle(c)}, kHeaderPadding);
    // Both bounds start at 0 and run over all entries, not only the visible ones, so widths do not
    // change while searching. The widest amount text comes from the most negative or the largest
    // value, and both are measured beside "Reversed".
    qint64 lowest = 0, highest = 0;
    QString widestFirst;
    for (int given = 0; given < model_->entryCount(); ++given) {
        const books::JournalEntry& entry = model_->entry(given);
        lowest = qMin(lowest, entry.total);
        highest = qMax(highest, entry.total);
        if (entry.date.size() > widestFirst.size()) widestFirst = entry.date;
        for (const books::JournalLine& line : entry.lines) {
            lowest = qMin(lowest, qMin(line.debit, line.credit));
            highest = qMax(highest, qMax(line.debit, line.credit));
            if (line.code.size() > widestFirst.size()) widestFirst = line.code;
        }
    }
    const int amounts = widthToShow(bold, {amountText(lowest, false), amountText(highest, false), reversedText()},
                                    kCellPadding);
    least_[JournalModel::StatusOrDebit] = qMax(least_[JournalModel::StatusOrDebit], amounts);
    least_[JournalModel::TotalOrCredit] = qMax(least_[JournalModel::TotalOrCredit], amounts);
    // Codes sit on indented line rows, so the tree's indentation is added.
    least_[JournalModel::DateOrCode] =
        qMax(least_[JournalModel::DateOrCode], view_->indentation() + widthToShow(bold, {widestFirst}, kCellPadding));
}

// Sets every text on each call, so a language change shows after one render; then fits the
// columns.
void JournalView::render() {
    search_->setPlaceholderText(l10n::tr("Zoeken", "Search", "بحث"));
    empty_->setText(l10n::tr("Geen boekingen in deze periode.", "No entries in this period.",
                             "لا توجد قيود في هذه الفترة."));
    count_->setText(l10n::count(model_->visibleCount(),
                                {QStringLiteral("%1 boeking"), QStringLiteral("%1 boekingen"), QStringLiteral("%1 entry"),
                                 QStringLiteral("%1 entries"), QStringLiteral("لا قيود"), QStringLiteral("قيد واحد"),
                                 QStringLiteral("قيدان"), QStringLiteral("%1 قيود"), QStringLiteral("%1 قيدًا"),
                                 QStringLiteral("%1 قيد")}));
    export_->setText(l10n::tr("Exporteren (CSV)", "Export (CSV)", "تصدير (CSV)"));
    export_->setEnabled(!exporting_);
    // The empty label replaces the list whenever no entry is visible, including when a search
    // matches none.
    body_->setCurrentWidget(model_->visibleCount() == 0 ? static_cast<QWidget*>(empty_) : view_);
    fitColumns();
}

// Opens or closes an entry to show its lines.
void JournalView::toggle(const QModelIndex& index) {
    // Line rows do not open. Expansion is kept on the row's column-0 index, so a click on any cell
    // of an entry toggles the same state.
    if (!index.isValid() || index.parent().isValid()) return;
    const QModelIndex first = index.siblingAtColumn(0);
    view_->setExpanded(first, !view_->isExpanded(first));
}

bool JournalView::eventFilter(QObject* watched, QEvent* event) {
    // The list may get its width only when it is first shown: share it out then.
    if (watched == view_->viewport() && event->type() == QEvent::Resize) fitColumns();
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return or Enter on the current row toggles it and is consumed, even on a line row, where
        // toggle does nothing.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && view_->currentIndex().isValid()) {
            toggle(view_->currentIndex());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void JournalView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitColumns();
}

// Date or code, source or name, the memo taking what is left, and two amount columns; none below
// what it needs to show its header and figures (the list scrolls sideways instead).
void JournalView::fitColumns() {
    const int width = view_->viewport()->width();
    // Nothing to do before the viewport has a width or measure has filled least_.
    if (width <= 0 || least_.size() != JournalModel::Columns) return;
    const int amount = qMax(qMax(least_[JournalModel::StatusOrDebit], least_[JournalModel::TotalOrCredit]),
                            qBound(110, width / 8, 150));
    const int first = qMax(124, least_[JournalModel::DateOrCode]);
    const int second = qMax(least_[JournalModel::SourceOrName], qBound(140, width / 4, 280));
    // At a viewport width of 800 with small least widths: amount = 110 (800/8 = 100, raised to
    // 110), first = 124, second = 200 (800/4), and the memo gets 800 − 124 − 200 − 220 = 256. When
    // the least widths add up to more than the viewport, the memo keeps at least 80 or its own
    // least width, and the list scrolls sideways.
    const int memo = qMax(qMax(80, least_[JournalModel::Memo]), width - first - second - 2 * amount);
    view_->setColumnWidth(JournalModel::DateOrCode, first);
    view_->setColumnWidth(JournalModel::SourceOrName, second);
    view_->setColumnWidth(JournalModel::Memo, memo);
    view_->setColumnWidth(JournalModel::StatusOrDebit, amount);
    view_->setColumnWidth(JournalModel::TotalOrCredit, amount);
}

// ---- the book

JournalBook::JournalBook(const Business& business, QWidget* parent)
    : BookPage([] { return l10n::tr("Journaal", "Journal", "دفتر اليومية"); },
               [] {
                   return l10n::tr("Elke geboekte boeking met haar regels; debet is altijd gelijk aan credit.",
                                   "Every posted entry with its lines; debit always equals credit.",
                                   "كل قيد مُرحَّل مع بنوده؛ المدين يساوي الدائن دائمًا.");
               },
               new PeriodLoader([business](BookPeriod p) {
                   // Each period the loader asks for becomes one journals call for this business.
                   return books::journals(business, p.first, p.last);
               }),
               [this](const QJsonValue& data) { return build(data); }, {}, true, parent) {
    setObjectName(QStringLiteral("journalBook"));
}

void JournalBook::reload() { loader()->load(); }

QWidget* JournalBook::build(const QJsonValue& data) {
    // One JournalView is made on the first load and reused afterwards, so a search typed before a
    // reload still filters the new entries.
    if (!journal_) journal_ = new JournalView;
    const BookPeriod& period = loader()->dataPeriod();
    // The name follows the period of the loaded data, as loader()->dataPeriod() reports it, with
    // its first and last day.
    journal_->setFileName(QStringLiteral("journaal-") + period.first + QLatin1Char('-') + period.last);
    journal_->setEntries(books::journalEntries(data));
    return journal_;
}

}  // namespace quorvel
