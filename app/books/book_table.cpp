/*
 * Puts a BookRows on screen as a searchable, sortable table with an optional totals row and CSV
 * export. BookTable owns the BookRows. BookTableModel shows its visible rows and BookTotalsModel
 * its per-column totals; both read it by reference and are reset together through changed() after
 * every search, sort, row or language change. The totals row is a second view without a header,
 * styled the same, whose column widths and sideways scroll follow the rows view. measure() works
 * out least column widths once per set of rows, and fitColumns() shares the viewport width by
 * flex, never below them, until the user resizes a column.
 */
#include "books/book_table.h"

#include "books/book_format.h"
#include "books/book_widgets.h"
#include "books/csv_export.h"

#include "core/api.h"
#include "core/counts.h"
#include "core/l10n.h"
#include "core/money.h"
#include "core/platform.h"
#include "ui/keyboard.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Used for every row of the rows view and for the totals view's fixed height.
constexpr int rowHeight = 34;
// What a cell and a header section take beside their text: the style sheet's padding on both sides
// and the style's own text margins.
constexpr int kCellPadding = 30;
constexpr int kHeaderPadding = 28;

// One money form for cells, totals and the widths measured for them, so a measured width fits what
// is drawn.
QString amountText(qint64 cents) { return money::format(cents, {.isolated = true}); }

// Leading and trailing follow the layout direction, so amounts sit at the end of the cell in both
// left-to-right and right-to-left languages.
QVariant alignment(bool numeric) {
    return QVariant::fromValue(Qt::Alignment((numeric ? Qt::AlignTrailing : Qt::AlignLeading) | Qt::AlignVCenter));
}

// Both the rows view and the totals view go through this, so their cells share padding and line up
// column for column. The style sheet's %1, %2 and %3 are filled by the three arg() values in
// order: surface, outline, seed.
void styleView(QTableView* view) {
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(rowHeight);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, theme::surface);
    palette.setColor(QPalette::AlternateBase, theme::pageBackground);
    palette.setColor(QPalette::Highlight, theme::primaryContainer);
    palette.setColor(QPalette::HighlightedText, theme::onSurface);
    view->setPalette(palette);
    // A ring around the table while it has the focus; the same room kept free without it, so that
    // the rows never move.
    view->setStyleSheet(QStringLiteral("QTableView { border: 2px solid transparent; border-radius: 6px; }"
                                       "QTableView:focus { border-color: %3; }"
                                       "QTableView::item { padding: 0 10px; border: none; }"
                                       "QHeaderView::section { background: %1; padding: 6px 10px; border: none;"
                                       " border-bottom: 1px solid %2; }")
                            .arg(theme::surface.name(), theme::outline.name(), theme::seed.name()));
}

}  // namespace

// ---- the visible rows

BookTableModel::BookTableModel(const BookRows& rows, QObject* parent) : QAbstractTableModel(parent), rows_(rows) {}

int BookTableModel::rowCount(const QModelIndex& parent) const {
    // Only visible rows count: model row r is visible()[r], an index into rows().
    return parent.isValid() ? 0 : static_cast<int>(rows_.visible().size());
}

int BookTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_.columnCount(); }

QVariant BookTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const int given = rows_.visible()[static_cast<size_t>(index.row())];
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: {
            // The tooltip repeats the full text, which shows what an elided cell holds.
            if (rows_.isCents(given, column)) return amountText(rows_.amount(given, column));
            return rows_.shown(given, column).toString();
        }
        case Qt::ForegroundRole: {
            if (!rows_.isCents(given, column)) return theme::onSurface;
            // The index keeps no colours, so an amount's own colour is read again from its record.
            const Cell cell = rows_.cell(given, column);
            if (const auto* amount = std::get_if<Cents>(&cell)) {
                if (amount->colour) return *amount->colour;
                return amount->value < 0 ? theme::error : theme::onSurface;
            }
            return theme::onSurface;
        }
        case Qt::TextAlignmentRole: return alignment(rows_.columns()[column].numeric);
        // Gives the index into rows() for a model row.
        case Qt::UserRole: return given;
        default: return {};
    }
}

QVariant BookTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const Col& col = rows_.columns()[section];
    switch (role) {
        case Qt::DisplayRole: {
            QString title = col.title ? col.title() : QString();
            // The sorted column's title carries an arrow for its direction; measure() leaves room
            // for it on every column.
            if (section == rows_.sortColumn()) title += rows_.ascending() ? QStringLiteral(" ↑") : QStringLiteral(" ↓");
            return title;
        }
        case Qt::ToolTipRole: return col.title ? col.title() : QString();
        case Qt::FontRole: {
            QFont font;
            font.setBold(true);
            font.setPixelSize(12);
            return font;
        }
        case Qt::ForegroundRole: return theme::muted;
        case Qt::TextAlignmentRole: return alignment(col.numeric);
        default: return {};
    }
}

// A full reset, since a search or sort can change both the number and the order of the visible
// rows.
void BookTableModel::refresh() {
    beginResetModel();
    endResetModel();
}

// ---- the totals row

BookTotalsModel::BookTotalsModel(const BookRows& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows) {}

int BookTotalsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

int BookTotalsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_.columnCount(); }

QVariant BookTotalsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= columnCount()) return {};
    const int column = index.column();
    const auto total = rows_.total(column);
    switch (role) {
        case Qt::DisplayRole:
            // Column 0 carries the label; total() never gives a value there, so no amount is
            // hidden by it.
            if (column == 0) return l10n::tr("Totaal", "Total", "الإجمالي");
            return total ? amountText(*total) : QString();
        case Qt::FontRole: {
            QFont font;
            font.setBold(true);
            return font;
        }
        // A negative total shows in the error colour; columns without a total use the normal text
        // colour.
        case Qt::ForegroundRole: return total && *total < 0 ? theme::error : theme::onSurface;
        case Qt::TextAlignmentRole: return alignment(rows_.columns()[column].numeric);
        default: return {};
    }
}

void BookTotalsModel::refresh() {
    beginResetModel();
    endResetModel();
}

// ---- the table

BookTable::BookTable(QList<Col> columns, QList<QJsonObject> rows, bool rowsActivate, bool totals, QString fileName,
                     QList<QWidget*> extras, QWidget* parent)
    : QWidget(parent),
      rows_(std::move(columns), std::move(rows)),
      rowsActivate_(rowsActivate),
      totals_(totals),
      fileName_(std::move(fileName)) {
    setObjectName(QStringLiteral("bookTable"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    // The toolbar builder lays out the search field, the row count and the export button, together
    // with the given extra widgets.
    const books::BookToolbar toolbar = books::bookToolbar(QStringLiteral("book"), extras);
    search_ = toolbar.search;
    count_ = toolbar.count;
    export_ = toolbar.exportButton;
    layout->addLayout(toolbar.layout);

    // Both models hold a reference to rows_, which is initialised before them as a member of this
    // table.
    model_ = new BookTableModel(rows_, this);
    totalsModel_ = new BookTotalsModel(rows_, this);

    body_ = new QStackedWidget;
    view_ = new QTableView;
    view_->setObjectName(QStringLiteral("bookRows"));
    styleView(view_);
    view_->setAlternatingRowColors(true);
    view_->setModel(model_);
    oneTabStop(view_);
    auto* header = view_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(48);
    header->setTextElideMode(Qt::ElideRight);
    header->setDefaultAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    if (rowsActivate_) view_->viewport()->setCursor(Qt::PointingHandCursor);
    // Filters the view for Enter keys and its viewport for resizes, which change the width that
    // fitColumns() shares out.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    body_->addWidget(view_);
    empty_ = new QLabel;
    empty_->setObjectName(QStringLiteral("bookEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    theme::setRole(empty_, "muted");
    body_->addWidget(empty_);
    layout->addWidget(body_, 1);

    totalsView_ = new QTableView;
    totalsView_->setObjectName(QStringLiteral("bookTotals"));
    styleView(totalsView_);
    totalsView_->setModel(totalsModel_);
    totalsView_->horizontalHeader()->hide();
    totalsView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    totalsView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    totalsView_->setSelectionMode(QAbstractItemView::NoSelection);
    // Not a focus stop: only the rows view takes keyboard focus.
    totalsView_->setFocusPolicy(Qt::NoFocus);
    totalsView_->setFixedHeight(rowHeight + 2);
    // Placed before it is shown: shown without a parent it would open as a window of its own (and
    // take the activation from the program's window).
    layout->addWidget(totalsView_);
    totalsView_->setVisible(totals_);

    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Models are reset only when the visible rows changed; a query differing only in case or
        // outer spaces does nothing.
        if (rows_.setQuery(text)) changed();
    });
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        // Sorting changes the order, not the rows; changed() also redraws the header arrows.
        rows_.sortBy(column);
        changed();
    });
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // fitting_ is set while fitColumns() sizes columns itself, so only a hand resize sets
        // userSized_, which stops all later fitting. Each new width is copied to the totals view.
        if (!fitting_) userSized_ = true;
        totalsView_->setColumnWidth(column, size);
    });
    // The totals row has no scroll bar of its own and follows the rows' sideways scroll.
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, totalsView_->horizontalScrollBar(),
            &QScrollBar::setValue);
    // A click passes the visible row; activate() maps it to the given row.
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex& index) { activate(index.row()); });
    connect(export_, &QPushButton::clicked, this, [this] { exportCsv(); });

    // Anywhere on the book's screen, also from its period picker.
    screenShortcut(this, QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    });
    screenShortcut(this, QKeySequence(Qt::CTRL | Qt::Key_E), [this] { exportCsv(); });

    // Texts such as account kinds follow the language, and search reads what is shown.
    connect(&appLanguage(), &Notifier::changed, this, [this] {
        // Shown texts and titles change with the language: the index is rebuilt for search and
        // sort, and the widths are measured again.
        rows_.rebuild();
        measure();
        changed();
    });
    // Least widths must exist before the first fit.
    measure();
    changed();
}

BookTable::~BookTable() = default;

void BookTable::setRows(QList<QJsonObject> rows) {
    // The search text and the sort carry over to the new rows.
    rows_.setRows(std::move(rows));
    measure();
    changed();
}

void BookTable::changed() {
    // Order matters: the models are reset first, fitColumns() then samples the new visible rows,
    // and render() updates the count, the empty state and the header.
    model_->refresh();
    totalsModel_->refresh();
    fitColumns();
    render();
}

void BookTable::render() {
    search_->setPlaceholderText(l10n::tr("Zoeken", "Search", "بحث"));
    export_->setText(l10n::tr("Exporteren (CSV)", "Export (CSV)", "تصدير (CSV)"));
    // Disabled while an export waits for its file to be saved.
    export_->setEnabled(!exporting_);
    count_->setText(l10n::count(static_cast<qint64>(rows_.visible().size()),
                                {QStringLiteral("%1 rij"), QStringLiteral("%1 rijen"), QStringLiteral("%1 row"),
                                 QStringLiteral("%1 rows"), QStringLiteral("لا صفوف"), QStringLiteral("صف واحد"),
                                 QStringLiteral("صفان"), QStringLiteral("%1 صفوف"), QStringLiteral("%1 صفًا"),
                                 QStringLiteral("%1 صف")}));
    empty_->setText(l10n::tr("Geen gegevens in deze periode.", "No data in this period.",
                             "لا توجد بيانات في هذه الفترة."));
    // The empty label also replaces the table when the search leaves no rows.
    body_->setCurrentWidget(rows_.visible().empty() ? static_cast<QWidget*>(empty_) : view_);
    // Makes the header re-read its titles and sort arrows.
    model_->headerDataChanged(Qt::Horizontal, 0, qMax(0, rows_.columnCount() - 1));
}

void BookTable::activate(int visibleRow) {
    // Ignores rows out of range, and every row when the table's rows do not activate.
    if (!rowsActivate_ || visibleRow < 0 || visibleRow >= static_cast<int>(rows_.visible().size())) return;
    const int given = rows_.visible()[static_cast<size_t>(visibleRow)];
    emit rowActivated(given);  // nothing of this table is touched after: a receiver may replace it
}

bool BookTable::eventFilter(QObject* watched, QEvent* event) {
    // The viewport's width also changes when a vertical scroll bar appears or goes, not only when
    // the table is resized.
    if (watched == view_->viewport() && event->type() == QEvent::Resize) fitColumns();
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return or Enter on the current row activates it like a click; the event is consumed so
        // the view does not act on it too.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && view_->currentIndex().isValid()) {
            activate(view_->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BookTable::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitColumns();
}

// The least width of each column: its header (with room for the sort arrow) in the header's font,
// and for a column of amounts its widest figure, reckoned from the largest and smallest amount and
// the largest totals any search can give, in the totals' bold font.
void BookTable::measure() {
    const int columns = rows_.columnCount();
    least_ = QList<int>(columns, 0);
    QFont headerFont;
    headerFont.setBold(true);
    headerFont.setPixelSize(12);
    const QFontMetrics headerMetrics(headerFont);
    QFont bold = view_->font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    const int count = static_cast<int>(rows_.rows().size());
    for (int c = 0; c < columns; ++c) {
        const Col& col = rows_.columns()[c];
        // The arrow is added to the title, since any column can become the sorted one.
        least_[c] = widthToShow(headerMetrics, {(col.title ? col.title() : QString()) + QStringLiteral(" ↓")},
                                kHeaderPadding);
        if (!col.numeric) continue;
        // Example: amounts -5, 10 and -3 give lowest -5, highest 10, negatives -8 and positives
        // 10. Any sum over some of the rows lies between -8 and 10, so these four figures bound
        // every total a search can show.
        qint64 lowest = 0, highest = 0, negatives = 0, positives = 0;
        QString longest;
        for (int r = 0; r < count; ++r) {
            if (rows_.isCents(r, c)) {
                const qint64 value = rows_.amount(r, c);
                lowest = qMin(lowest, value);
                highest = qMax(highest, value);
                (value < 0 ? negatives : positives) += value;
            } else if (const QStringView text = rows_.shown(r, c); text.size() > longest.size()) {
                // Cells in an amount column that are not amounts count by their longest text in
                // characters.
                longest = text.toString();
            }
        }
        // Measured in bold, the totals' font, so both the regular cells and the totals fit.
        least_[c] = qMax(least_[c], widthToShow(boldMetrics,
                                                {amountText(lowest), amountText(highest), amountText(negatives),
                                                 amountText(positives), longest},
                                                kCellPadding));
    }
}

// Shares the width out by the columns' flex until the user resizes a column by hand.
int BookTable::shortTextWidth(int column, const QFontMetrics& metrics) const {
    // Looks at no more than the first 40 visible rows. A single text longer than 12 units means
    // the column may hold long texts and gives no floor (0). Otherwise the result is the widest
    // sampled text plus padding, or 0 when every sampled cell is empty.
    constexpr int kSample = 40;
    constexpr qsizetype kShort = 12;
    int widest = 0;
    const auto& visible = rows_.visible();
    for (size_t i = 0; i < visible.size() && i < kSample; ++i) {
        const QStringView text = rows_.shown(visible[i], column);
        if (text.size() > kShort) return 0;
        widest = qMax(widest, metrics.horizontalAdvance(text.toString()));
    }
    return widest == 0 ? 0 : widest + kCellPadding;
}

void BookTable::fitColumns() {
    const int columns = rows_.columnCount();
    // After a hand resize the user's widths stand.
    if (userSized_ || columns == 0) return;
    int flexSum = 0;
    // A flex below 1 counts as 1, here and in the shares below.
    for (const Col& col : rows_.columns()) flexSum += qMax(1, col.flex);
    const int width = view_->viewport()->width();
    // There is no width before layout, so nothing to share yet.
    if (width <= 0) return;
    // Marks these resizes as the table's own for the sectionResized handler.
    fitting_ = true;
    int used = 0;
    const QFontMetrics metrics(view_->font());
    for (int c = 0; c < columns; ++c) {
        // An amount is never cut: below its least width the table scrolls sideways instead. Nor is a
        // column of short texts (dates, codes, numbers): its least width is its widest cell among the
        // first rows shown, as long as none of them is a longer text that may well be elided.
        int least = qMax(rows_.columns()[c].numeric ? 104 : 64, least_.value(c));
        if (!rows_.columns()[c].numeric) least = qMax(least, shortTextWidth(c, metrics));
        // Example: width 1000 and flexes 2, 1, 1 give shares of 500 and 250, and the last column
        // takes what is left, 250. When a floor widens an earlier column, the last gets less, down
        // to its own least width, and the table scrolls sideways.
        const int share = c == columns - 1 ? width - used : width * qMax(1, rows_.columns()[c].flex) / flexSum;
        const int size = qMax(least, share);
        view_->setColumnWidth(c, size);
        // The totals columns take the same widths.
        totalsView_->setColumnWidth(c, size);
        used += size;
    }
    fitting_ = false;
}

QByteArray BookTable::csvBytes() const { return csv::bookFile(rows_); }

Job BookTable::exportCsv() {
    // The flag stops a second export while the first is still waiting, such as Ctrl+E pressed
    // during a save.
    if (exporting_) co_return;
    exporting_ = true;
    render();
    // The file bytes are made before the wait, from the rows as they are now.
    const QByteArray bytes = csvBytes();
    co_await books::saveCsv(fileName_, bytes);
    exporting_ = false;
    render();
}

}  // namespace quorvel
