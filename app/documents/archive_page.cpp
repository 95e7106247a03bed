/*
 * Shows a business's archive: a search field, a sales-statements button, a reload button, wrapping
 * group chips with counts, and document cards under month headers. ArchivePage fetches the archive
 * through documents::archive and keeps the items that have a title or a file name. On every filter
 * step it feeds shownItems (chosen group plus search text) to ArchiveModel, which inserts a header
 * row wherever the month changes; ArchiveDelegate paints those rows. Reloads asked for during a
 * load collapse into one more pass. Opening a card either requests a review, goes to the sales
 * statements or pushes a DocumentViewer.
 */
#include "documents/archive_page.h"

#include "core/api.h"
#include "core/formats.h"
#include "core/json.h"
#include "documents/archive_calls.h"
#include "documents/document_viewer.h"
#include "documents/sales_statements.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMetaMethod>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace documents {

namespace {

// Any month outside 2 to 12, including 0 and 13 and above, falls through to January.
QString monthName(int month) {
    switch (month) {
    case 2: return l10n::tr("Februari", "February", "فبراير");
    case 3: return l10n::tr("Maart", "March", "مارس");
    case 4: return l10n::tr("April", "April", "أبريل");
    case 5: return l10n::tr("Mei", "May", "مايو");
    case 6: return l10n::tr("Juni", "June", "يونيو");
    case 7: return l10n::tr("Juli", "July", "يوليو");
    case 8: return l10n::tr("Augustus", "August", "أغسطس");
    case 9: return l10n::tr("September", "September", "سبتمبر");
    case 10: return l10n::tr("Oktober", "October", "أكتوبر");
    case 11: return l10n::tr("November", "November", "نوفمبر");
    case 12: return l10n::tr("December", "December", "ديسمبر");
    default: return l10n::tr("Januari", "January", "يناير");
    }
}

// The searched text of an item: "{title} {subtitle} {date}", absent parts empty.
QString searched(const QJsonObject& item) {
    return js::str(item, QStringLiteral("title")) + QLatin1Char(' ') + js::str(item, QStringLiteral("subtitle")) +
           QLatin1Char(' ') + js::str(item, QStringLiteral("date"));
}

// A text from outside set apart, so that it keeps its own direction inside a line of the other.
QString isolated(const QString& text) { return QChar(0x2068) + text + QChar(0x2069); }

// Joins the subtitle (isolated), the date (left to right) and the status label with " · ". An
// empty subtitle or date is left out, but the status is always present, so a bare item with an
// unknown status reads just "Filed".
QString detailLine(const QJsonObject& item) {
    QStringList parts;
    const QString subtitle = js::str(item, QStringLiteral("subtitle"));
    if (!subtitle.isEmpty()) parts << isolated(subtitle);
    const QString date = js::str(item, QStringLiteral("date"));
    if (!date.isEmpty()) parts << l10n::ltr(date);
    parts << statusLabel(js::str(item, QStringLiteral("status")))();
    return parts.join(QStringLiteral(" · "));
}

// Only a JSON number counts: an amountCents that is text, null or absent shows no amount.
bool hasAmount(const QJsonObject& item) {
    const QJsonValue amount = item.value(QStringLiteral("amountCents"));
    return amount.isDouble();
}

}  // namespace

// The chip order on the page, with "ALL" first; the other names are the group keys compared by
// archiveGroupLabel and by each item's "group".
const QStringList& archiveGroups() {
    static const QStringList groups{QStringLiteral("ALL"),      QStringLiteral("PURCHASES"), QStringLiteral("RECEIPTS"),
                                    QStringLiteral("SALES"),    QStringLiteral("OFFICIAL"),  QStringLiteral("PAYROLL"),
                                    QStringLiteral("OTHER")};
    return groups;
}

// Any name not listed, including an empty one, reads as Other.
l10n::Text archiveGroupLabel(const QString& group) {
    if (group == QLatin1String("ALL")) return {QStringLiteral("Alle"), QStringLiteral("All"), QStringLiteral("الكل")};
    if (group == QLatin1String("PURCHASES")) return {QStringLiteral("Inkoopfacturen"), QStringLiteral("Purchase invoices"), QStringLiteral("فواتير الشراء")};
    if (group == QLatin1String("RECEIPTS")) return {QStringLiteral("Bonnen"), QStringLiteral("Receipts"), QStringLiteral("الإيصالات")};
    if (group == QLatin1String("SALES")) return {QStringLiteral("Omzet"), QStringLiteral("Sales"), QStringLiteral("المبيعات")};
    if (group == QLatin1String("OFFICIAL")) return {QStringLiteral("Officiële brieven"), QStringLiteral("Official letters"), QStringLiteral("الرسائل الرسمية")};
    if (group == QLatin1String("PAYROLL")) return {QStringLiteral("Personeel"), QStringLiteral("Staff"), QStringLiteral("الموظفون")};
    return {QStringLiteral("Overig"), QStringLiteral("Other"), QStringLiteral("أخرى")};
}

// Any status not listed, including an empty or absent one, reads as Filed.
l10n::Text statusLabel(const QString& status) {
    if (status == QLatin1String("BOOKED")) return {QStringLiteral("Geboekt"), QStringLiteral("Booked"), QStringLiteral("مُسجَّل")};
    if (status == QLatin1String("TO_REVIEW")) return {QStringLiteral("Te controleren"), QStringLiteral("To check"), QStringLiteral("للمراجعة")};
    if (status == QLatin1String("SIGNED")) return {QStringLiteral("Ondertekend"), QStringLiteral("Signed"), QStringLiteral("موقَّع")};
    if (status == QLatin1String("DRAFT")) return {QStringLiteral("Concept"), QStringLiteral("Draft"), QStringLiteral("مسودة")};
    return {QStringLiteral("Gearchiveerd"), QStringLiteral("Filed"), QStringLiteral("محفوظ")};
}

// Takes characters five and six as the month and the first four as the year. A text shorter than
// seven characters gets the no-date header. A month that does not parse becomes January, and so do
// 0 or 13 through monthName.
QString monthHeader(const QString& date) {
    if (date.size() < 7) return l10n::tr("Geen datum", "No date", "بلا تاريخ");
    bool ok = false;
    const int month = date.mid(5, 2).toInt(&ok);
    return monthName(ok ? month : 1) + QLatin1Char(' ') + date.left(4);
}

// Case-insensitive substring match of the trimmed search over title, subtitle and date. An empty
// or all-space search keeps every item of the group, and items stay in their input order.
QList<QJsonObject> shownItems(const QList<QJsonObject>& items, const QString& group, const QString& search) {
    const QString needle = search.trimmed().toLower();
    const bool all = group == QLatin1String("ALL");
    QList<QJsonObject> shown;
    for (const QJsonObject& item : items) {
        if (!all && js::str(item, QStringLiteral("group")) != group) continue;
        if (!needle.isEmpty() && !searched(item).toLower().contains(needle)) continue;
        shown.append(item);
    }
    return shown;
}

// Rebuilds the flat row list inside a model reset. A header row (item -1) goes before the first
// item and before each item whose month header differs from the previous item's; then comes one
// row per item, pointing at its index. Because only neighbours are compared, months March, March,
// April give rows H(March), 0, 1, H(April), 2, and a month can repeat if items are out of order.
void ArchiveModel::setItems(const QList<QJsonObject>& items) {
    beginResetModel();
    items_ = items;
    rows_.clear();
    // Reserves room for the items plus about one header per ten items; this is only a capacity
    // hint.
    rows_.reserve(items_.size() * 11 / 10 + 1);
    QString previous;
    for (int i = 0; i < items_.size(); ++i) {
        const QString header = monthHeader(js::str(items_[i], QStringLiteral("date")));
        if (i == 0 || header != previous) rows_.append(Row{-1, header});
        previous = header;
        rows_.append(Row{i, {}});
    }
    endResetModel();
}

// Month names are fixed in the current language when rows are built, so a language change rebuilds
// the rows from the same items.
void ArchiveModel::retranslate() { setItems(items_); }

// A flat list: any valid parent has no children.
int ArchiveModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(rows_.size()); }

// A header row answers only DisplayRole and TitleRole (its month text) and HeaderRole (true). An
// item row answers with the record, title, detail line, formatted amount, whether it awaits
// checking, a multi-line display text and, under UserRole, its group.
QVariant ArchiveModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const Row& row = rows_[index.row()];
    if (row.item < 0) {
        if (role == Qt::DisplayRole || role == TitleRole) return row.header;
        if (role == HeaderRole) return true;
        return {};
    }
    const QJsonObject& item = items_[row.item];
    switch (role) {
    case HeaderRole: return false;
    case ItemRole: return item;
    case TitleRole: return js::str(item, QStringLiteral("title"));
    case DetailRole: return detailLine(item);
    // Made left to right so that the minus and the euro sign keep their order inside a
    // right-to-left row.
    case AmountRole: return hasAmount(item) ? l10n::ltr(euro(item.value(QStringLiteral("amountCents")))) : QString();
    case WarningRole: return js::str(item, QStringLiteral("status")) == QLatin1String("TO_REVIEW");
    case Qt::DisplayRole: {
        QString text = js::str(item, QStringLiteral("title")) + QLatin1Char('\n') + detailLine(item);
        if (hasAmount(item)) text += QLatin1Char('\n') + euro(item.value(QStringLiteral("amountCents")));
        return text;
    }
    // The display text on one line, with its line breaks turned into ", ".
    case Qt::AccessibleTextRole: return data(index, Qt::DisplayRole).toString().replace(QLatin1Char('\n'), QStringLiteral(", "));
    case Qt::UserRole: return js::str(item, QStringLiteral("group"));
    default: return {};
    }
}

// Header rows are enabled but not selectable, so they can never become the selection.
Qt::ItemFlags ArchiveModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rows_.size() || rows_[index.row()].item < 0) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace documents

namespace {

using documents::ArchiveModel;

// Fixed row heights in pixels that ArchiveDelegate::sizeHint gives to month headers and to cards.
constexpr int kHeaderHeight = 40;
constexpr int kItemHeight = 84;

// Chips that wrap onto the next line when the row is full.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    // Deletes every layout item still held; the chip widgets themselves stay with their parent
    // widget.
    ~FlowLayout() override {
        while (auto* item = takeAt(0)) delete item;
    }
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }
    // Asks for no extra space in either direction; its height comes from heightForWidth.
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of place at the given width: returns the height the chips need there without
    // moving them.
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        place(rect, true);
    }
    QSize sizeHint() const override { return minimumSize(); }
    // The widest and the tallest single chip: enough room to show any one chip, since further
    // chips wrap onto more lines.
    QSize minimumSize() const override {
        QSize size;
        for (auto* item : items_) size = size.expandedTo(item->minimumSize());
        return size;
    }

private:
    // Places chips in sequence 6 pixels apart and starts a new line when a chip would pass the
    // right edge; returns the total height. For example, at width 200 three chips 90 wide sit at x
    // 0 and 96, and the third wraps, so the height is two chip heights plus 6.
    int place(const QRect& rect, bool apply) const {
        const int gap = 6;
        const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
        int x = 0, y = 0, line = 0;
        for (auto* item : items_) {
            // Hidden chips take no place.
            if (item->isEmpty()) continue;
            const QSize size = item->sizeHint();
            // The x > 0 test keeps a chip wider than the row on its own line instead of leaving an
            // empty line above it.
            if (x > 0 && x + size.width() > rect.width()) {
                x = 0;
                y += line + gap;
                line = 0;
            }
            if (apply) {
                // In right-to-left the same x is measured from the right edge, so the first chip's
                // right side touches rect.right().
                const int left = rtl ? rect.right() + 1 - x - size.width() : rect.x() + x;
                item->setGeometry(QRect(QPoint(left, rect.y() + y), size));
            }
            x += size.width() + gap;
            line = qMax(line, size.height());
        }
        return y + line;
    }
    QList<QLayoutItem*> items_;
};

// The small picture of a group: a line drawing in the brand colour on a light square.
void drawGroupGlyph(QPainter& p, const QRectF& box, const QString& group, const QString& mime) {
    // Fills a rounded square in the container colour, then strokes a line drawing chosen by group:
    // one each for receipts, sales, official letters and payroll. Any other group gets a page with
    // a folded corner, marked "PDF" for PDF files and with three text lines otherwise.
    QPainterPath back;
    back.addRoundedRect(box, 10, 10);
    p.fillPath(back, theme::primaryContainer);
    p.setPen(QPen(theme::seed, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = box.center();
    // All coordinates are in units of a fortieth of the box width, so the drawing scales with the
    // box; r() gives a rectangle offset from the centre in those units.
    const qreal u = box.width() / 40.0;
    auto r = [&](qreal x, qreal y, qreal w, qreal h) { return QRectF(c.x() + x * u, c.y() + y * u, w * u, h * u); };
    if (group == QLatin1String("RECEIPTS")) {
        QPainterPath slip;
        slip.moveTo(c.x() - 7 * u, c.y() - 11 * u);
        slip.lineTo(c.x() + 7 * u, c.y() - 11 * u);
        slip.lineTo(c.x() + 7 * u, c.y() + 11 * u);
        // Four zigzag teeth along the bottom edge, 3.5 units each, running from x = 7 to x = -7.
        for (int i = 0; i < 4; ++i) {
            slip.lineTo(c.x() + (5.25 - 3.5 * i) * u, c.y() + 9 * u);
            slip.lineTo(c.x() + (3.5 - 3.5 * i) * u, c.y() + 11 * u);
        }
        slip.lineTo(c.x() - 7 * u, c.y() - 11 * u);
        p.drawPath(slip);
        for (int i = 0; i < 3; ++i) p.drawLine(QPointF(c.x() - 4 * u, c.y() + (-6 + 4 * i) * u), QPointF(c.x() + 4 * u, c.y() + (-6 + 4 * i) * u));
    } else if (group == QLatin1String("SALES")) {
        p.drawRoundedRect(r(-10, -1, 20, 11), 2 * u, 2 * u);
        p.drawRect(r(-6, -11, 12, 6));
        p.drawLine(QPointF(c.x(), c.y() - 5 * u), QPointF(c.x(), c.y() - 1 * u));
        p.drawLine(QPointF(c.x() - 6 * u, c.y() + 5 * u), QPointF(c.x() + 6 * u, c.y() + 5 * u));
    } else if (group == QLatin1String("OFFICIAL")) {
        QPolygonF roof{{c.x() - 12 * u, c.y() - 4 * u}, {c.x(), c.y() - 11 * u}, {c.x() + 12 * u, c.y() - 4 * u}};
        p.drawPolygon(roof);
        for (int i = 0; i < 4; ++i) p.drawLine(QPointF(c.x() + (-8 + 5.33 * i) * u, c.y() - 2 * u), QPointF(c.x() + (-8 + 5.33 * i) * u, c.y() + 7 * u));
        p.drawLine(QPointF(c.x() - 12 * u, c.y() + 10 * u), QPointF(c.x() + 12 * u, c.y() + 10 * u));
    } else if (group == QLatin1String("PAYROLL")) {
        p.drawRoundedRect(r(-12, -8, 24, 16), 2.5 * u, 2.5 * u);
        p.drawEllipse(r(-8.5, -4.5, 6, 6));
        p.drawLine(QPointF(c.x() + 1 * u, c.y() - 2 * u), QPointF(c.x() + 8 * u, c.y() - 2 * u));
        p.drawLine(QPointF(c.x() + 1 * u, c.y() + 3 * u), QPointF(c.x() + 6 * u, c.y() + 3 * u));
    } else {
        QPainterPath page;
        page.moveTo(c.x() - 8 * u, c.y() - 11 * u);
        page.lineTo(c.x() + 3 * u, c.y() - 11 * u);
        page.lineTo(c.x() + 8 * u, c.y() - 6 * u);
        page.lineTo(c.x() + 8 * u, c.y() + 11 * u);
        page.lineTo(c.x() - 8 * u, c.y() + 11 * u);
        page.closeSubpath();
        p.drawPath(page);
        p.drawPolyline(QPolygonF{{c.x() + 3 * u, c.y() - 11 * u}, {c.x() + 3 * u, c.y() - 6 * u}, {c.x() + 8 * u, c.y() - 6 * u}});
        if (mime == QLatin1String("application/pdf")) {
            QFont font = p.font();
            // The text size follows the box but never drops below 7 pixels.
            font.setPixelSize(qMax(7, int(7 * u)));
            font.setBold(true);
            p.setFont(font);
            p.drawText(r(-8, -1, 16, 9), Qt::AlignCenter, QStringLiteral("PDF"));
        } else {
            for (int i = 0; i < 3; ++i) p.drawLine(QPointF(c.x() - 4.5 * u, c.y() + (-2 + 4 * i) * u), QPointF(c.x() + 4.5 * u, c.y() + (-2 + 4 * i) * u));
        }
    }
}

// Up to `lines` lines of `text` in `rect`, the last one cut with "…" when the text goes on.
void drawLines(QPainter& p, const QRect& rect, const QString& text, int lines, Qt::LayoutDirection direction) {
    // Breaks the text with QTextLayout at the rect's width. Lines before the last are drawn
    // trimmed. The last line takes all the remaining text, with whitespace simplified, and elides
    // it at the width. Each line sits one font height below the previous one, aligned to the start
    // side of `direction`.
    const QFontMetrics metrics(p.font());
    QTextLayout layout(text, p.font());
    QTextOption option(QStyle::visualAlignment(direction, Qt::AlignLeft));
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int y = 0;
    for (int n = 0; n < lines; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(rect.width());
        const bool last = n == lines - 1;
        // A length of -1 takes the rest of the text, so the ellipsis appears only when more text
        // remains than fits.
        const QString part = text.mid(line.textStart(), last ? -1 : line.textLength());
        const QString shown = last ? metrics.elidedText(part.simplified(), Qt::ElideRight, rect.width()) : part.trimmed();
        p.drawText(QRect(rect.x(), rect.y() + y, rect.width(), metrics.height()),
                   int(QStyle::visualAlignment(direction, Qt::AlignLeft) | Qt::AlignVCenter), shown);
        y += metrics.height();
    }
    layout.endLayout();
}

class ArchiveDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height depends only on whether the row is a header.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        return QSize(200, index.data(ArchiveModel::HeaderRole).toBool() ? kHeaderHeight : kItemHeight);
    }

    // A header row is only its month text, in the muted colour with 12 pixels above it. A card is
    // a rounded shape filled according to selection or hover, with a 2-pixel brand-colour outline
    // only when it is both selected and focused. Inside, the glyph sits at the start, the amount
    // at the end, and the title and detail between them.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setLayoutDirection(option.direction);
        const Qt::LayoutDirection dir = option.direction;
        QFont font = option.font;
        if (index.data(ArchiveModel::HeaderRole).toBool()) {
            font.setPixelSize(13);
            font.setWeight(QFont::DemiBold);
            p->setFont(font);
            p->setPen(theme::muted);
            const QRect text = option.rect.adjusted(4, 12, -4, -4);
            p->drawText(text, int(QStyle::visualAlignment(dir, Qt::AlignLeft) | Qt::AlignVCenter),
                        index.data(ArchiveModel::TitleRole).toString());
            p->restore();
            return;
        }
        // Taking 3 pixels off the top and bottom leaves a 6-pixel gap between neighbouring cards.
        const QRect card = option.rect.adjusted(0, 3, 0, -3);
        QPainterPath shape;
        // Inset by half a pixel so that the 1-pixel outline stays inside the card.
        shape.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const bool hover = option.state & QStyle::State_MouseOver;
        const bool selected = option.state & QStyle::State_Selected;
        p->fillPath(shape, selected ? theme::primaryContainer : hover ? QColor(0xF0, 0xF6, 0xF3) : theme::surface);
        const bool focused = (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Selected);
        p->setPen(QPen(focused ? theme::seed : QColor(0xDC, 0xE5, 0xE1), focused ? 2 : 1));
        p->drawPath(shape);

        const QJsonObject item = index.data(ArchiveModel::ItemRole).toJsonObject();
        const int pad = 14;
        // All rectangles are computed left to right; visualRect mirrors each one within the card
        // for right-to-left rows.
        const QRect glyph(card.x() + pad, card.center().y() - 19, 38, 38);
        drawGroupGlyph(*p, QStyle::visualRect(dir, card, glyph), js::str(item, QStringLiteral("group")),
                       js::str(item, QStringLiteral("mime")));

        const QString amount = index.data(ArchiveModel::AmountRole).toString();
        QFont amountFont = font;
        amountFont.setPixelSize(14);
        amountFont.setWeight(QFont::DemiBold);
        // The amount width gets 8 pixels of slack, plus another 8 pixels of gap before the text
        // when there is an amount. With no amount, the title runs up to the padding.
        const int amountWidth = amount.isEmpty() ? 0 : QFontMetrics(amountFont).horizontalAdvance(amount) + 8;
        const int textLeft = glyph.right() + 12;
        const int textRight = card.right() - pad - amountWidth - (amountWidth ? 8 : 0);
        QFont titleFont = font;
        titleFont.setPixelSize(14);
        titleFont.setWeight(QFont::DemiBold);
        QFont detailFont = font;
        detailFont.setPixelSize(12);
        const int titleLine = QFontMetrics(titleFont).height();
        const int detailLine = QFontMetrics(detailFont).height();
        const QString title = index.data(ArchiveModel::TitleRole).toString();
        p->setFont(titleFont);
        // Two title lines only when the title is wider than the text column. The title and detail
        // block is then centred vertically; with a 18-pixel title line and a 15-pixel detail line,
        // one title line gives a block of 18 + 4 + 15 = 37.
        const int titleLines = QFontMetrics(titleFont).horizontalAdvance(title) > textRight - textLeft ? 2 : 1;
        const int block = titleLines * titleLine + 4 + detailLine;
        const int top = card.center().y() - block / 2;
        const QRect titleRect(textLeft, top, qMax(10, textRight - textLeft), titleLines * titleLine);
        p->setPen(theme::onSurface);
        // Isolated the same way isolated() does it, and cut with "…" on its second line.
        drawLines(*p, QStyle::visualRect(dir, card, titleRect), QChar(0x2068) + title + QChar(0x2069), 2, dir);
        p->setFont(detailFont);
        // The detail line of an item awaiting checking is drawn in the warning colour.
        p->setPen(index.data(ArchiveModel::WarningRole).toBool() ? theme::warning : theme::muted);
        const QRect detailRect(textLeft, titleRect.bottom() + 5, titleRect.width(), detailLine);
        drawLines(*p, QStyle::visualRect(dir, card, detailRect), index.data(ArchiveModel::DetailRole).toString(), 1, dir);
        if (!amount.isEmpty()) {
            p->setFont(amountFont);
            p->setPen(theme::onSurface);
            // The amount spans the card's full height, vertically centred, on the end side.
            const QRect amountRect(card.right() - pad - amountWidth, card.y(), amountWidth, card.height());
            p->drawText(QStyle::visualRect(dir, card, amountRect),
                        int(QStyle::visualAlignment(dir, Qt::AlignRight) | Qt::AlignVCenter), amount);
        }
        p->restore();
    }
};

// Drawn at 48 pixels and shown at the button's 20-pixel icon size: a 290-degree arc starting at
// 100 degrees, with an arrowhead near its top.
QIcon reloadIcon(const QColor& colour) {
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 3.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawArc(QRectF(10, 10, 28, 28), 100 * 16, 290 * 16);
    p.drawPolyline(QPolygonF{{27, 4}, {22, 10}, {28, 15}});
    return QIcon(pixmap);
}

}  // namespace

// Builds the widgets once and renders them; nothing is fetched here, since firstShown starts the
// first load. An empty group opens on ALL.
ArchivePage::ArchivePage(Business business, QString group, QWidget* parent)
    : Page(parent), business_(std::move(business)), group_(group.isEmpty() ? QStringLiteral("ALL") : std::move(group)) {
    setObjectName(QStringLiteral("archive"));
    setMaxContentWidth(820);
    // The list scrolls by itself; the page around it stays put.
    scrollArea()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body()->setAlignment(Qt::Alignment());

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("archiveSearch"));
    search_->setClearButtonEnabled(true);
    // Each keystroke refilters the items already loaded, with no request.
    connect(search_, &QLineEdit::textChanged, this, [this] { filter(); });
    reload_ = new QToolButton;
    reload_->setObjectName(QStringLiteral("archiveReload"));
    reload_->setAutoRaise(true);
    reload_->setIcon(reloadIcon(theme::seed));
    reload_->setIconSize(QSize(20, 20));
    connect(reload_, &QToolButton::clicked, this, [this] { reload(); });
    // Till reports and payouts waiting to be booked have a page of their own.
    sales_ = secondaryButton("salesStatements");
    connect(sales_, &QPushButton::clicked, this, [this] { openSalesStatements(); });
    searchRow->addWidget(search_, 1);
    searchRow->addWidget(sales_);
    searchRow->addWidget(reload_);
    body()->addLayout(searchRow);

    chips_ = new QWidget;
    chips_->setObjectName(QStringLiteral("archiveChips"));
    // The layout becomes chips_'s layout through its parent; renderChips reads it back with
    // layout().
    new FlowLayout(chips_);
    body()->addWidget(chips_);

    body()->addWidget(errorLine());
    // Runs while the first list is awaited and while any action (a reload too) is busy.
    progress_ = progressBar(QStringLiteral("archiveLoading"));
    body()->addWidget(progress_);
    nothing_ = paragraph("muted");
    nothing_->setObjectName(QStringLiteral("archiveNothing"));
    nothing_->setAlignment(Qt::AlignCenter);
    body()->addWidget(nothing_);

    model_ = new documents::ArchiveModel(this);
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("archiveList"));
    list_->setModel(model_);
    list_->setItemDelegate(new ArchiveDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->setAttribute(Qt::WA_Hover);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view lays out rows in batches of 400 rather than all at once, which helps with a long
    // archive.
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(400);
    list_->viewport()->setAutoFillBackground(false);
    // Transparent, so the page shows between the cards.
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    list_->setMinimumHeight(160);
    // A row is a card: one click opens it, as Enter does (and a double click opens it once).
    const auto openRow = [this](const QModelIndex& index) {
        // Header rows open nothing.
        if (index.isValid() && !index.data(ArchiveModel::HeaderRole).toBool())
            open(index.data(ArchiveModel::ItemRole).toJsonObject());
    };
    connect(list_, &QListView::clicked, this, openRow);
    connect(list_, &QListView::activated, this, openRow);
    // The hand over a card, the arrow over a month header.
    connect(list_, &QListView::entered, this, [this](const QModelIndex& index) {
        const bool header = index.data(ArchiveModel::HeaderRole).toBool();
        list_->viewport()->setCursor(header ? Qt::ArrowCursor : Qt::PointingHandCursor);
    });
    connect(list_, &QListView::viewportEntered, this, [this] { list_->viewport()->unsetCursor(); });
    body()->addWidget(list_, 1);
    // A document stored for this business from anywhere in the app (the chat, an upload) is listed
    // without a manual reload.
    connect(&business_.api(), &Api::documentsChanged, this, [this](const QString& org) {
        // Only this business's id triggers a reload, and reload() queues it when a load is already
        // running.
        if (org == business_.id()) reload();
    });
    render();
}

// Filtered by the current group and search text at the time of the call.
QList<QJsonObject> ArchivePage::shown() const { return documents::shownItems(items_, group_, search_->text()); }

// The first load starts as an action, in the same way reload starts one.
void ArchivePage::firstShown() { act(&ArchivePage::loadAll); }

void ArchivePage::reload() {
    // Asked while a load is under way: once more after it, so that the newest state is shown.
    if (busy()) reloadAgain_ = true;
    else act(&ArchivePage::loadAll);
}

// Loops while a reload was asked for during the previous pass. The flag is cleared before each
// load, so any number of requests during one load lead to exactly one more pass.
Job ArchivePage::loadAll() {
    do {
        reloadAgain_ = false;
        co_await load();
    } while (reloadAgain_);
}

// Renders before the request so the progress bar shows, passes the answer to take, and renders
// again once run returns.
Job ArchivePage::load() {
    render();
    const auto keep = [this](QJsonObject answer) { take(answer); };
    co_await load_.run(documents::archive(business_), keep);
    render();
}

// Drops entries that are not objects, and items with neither a title nor a file name. The
// per-group counts for the chips are taken as sent, while ALL counts only the items kept here.
void ArchivePage::take(const QJsonObject& answer) {
    QList<QJsonObject> items;
    for (const QJsonValue& value : js::array(answer, QStringLiteral("items"))) {
        if (!value.isObject()) continue;
        const QJsonObject item = value.toObject();
        if (!js::str(item, QStringLiteral("title")).isEmpty() || !js::str(item, QStringLiteral("fileName")).isEmpty())
            items.append(item);
    }
    items_ = items;
    counts_ = js::object(answer, QStringLiteral("counts"));
    // Rebuilds the model from the current group and search text, then renders.
    filter();
}

// The group is kept even if it has no chip, and the list filters to it.
void ArchivePage::choose(const QString& group) {
    group_ = group;
    filter();
}

void ArchivePage::filter() {
    model_->setItems(shown());
    render();
}

void ArchivePage::keyPressEvent(QKeyEvent* event) {
    // F5 or the platform's Refresh shortcut reloads; every other key goes on to Page.
    if (event->key() == Qt::Key_F5 || event->matches(QKeySequence::Refresh)) {
        reload();
        return;
    }
    Page::keyPressEvent(event);
}

Job ArchivePage::open(QJsonObject item) {
    // Only from the top of the stack: a click and the activation of the same row open one page.
    auto* pages = stack();
    if (!pages || pages->currentWidget() != this) co_return;
    // An item awaiting checking with a "/documents/" path opens elsewhere. Purchases and receipts
    // send the id after that prefix through reviewRequested, but only when something listens.
    // Sales go to the statements page. Every other item, including a purchase with no listener,
    // opens in the viewer.
    const bool toCheck = js::str(item, QStringLiteral("status")) == QLatin1String("TO_REVIEW");
    const QString group = js::str(item, QStringLiteral("group"));
    const QString path = js::str(item, QStringLiteral("path"));
    const QString documents = QStringLiteral("/documents/");
    if (toCheck && path.startsWith(documents)) {
        if ((group == QLatin1String("PURCHASES") || group == QLatin1String("RECEIPTS")) &&
            isSignalConnected(QMetaMethod::fromSignal(&ArchivePage::reviewRequested))) {
            // For example, the path "/documents/12" sends "12".
            emit reviewRequested(path.mid(documents.size()));
            co_return;
        }
        if (group == QLatin1String("SALES")) {
            co_await openSalesStatements();
            co_return;
        }
    }
    co_await pages->push(new DocumentViewer(business_, item));
}

// What was booked or set aside there is filed differently here: the list is read again after.
Job ArchivePage::openSalesStatements() {
    auto* pages = stack();
    if (!pages) co_return;
    co_await pages->push(new SalesStatementsPage(business_));
    reload();
}

void ArchivePage::renderChips() {
    auto* flow = chips_->layout();
    QList<QPair<QString, qint64>> wanted;
    for (const QString& group : documents::archiveGroups()) {
        // ALL always gets a chip counting the loaded items. Every other group gets one only with a
        // positive count from counts_, in archiveGroups order.
        const qint64 n = group == QLatin1String("ALL") ? items_.size() : js::count(counts_, group);
        if (group == QLatin1String("ALL") || n > 0) wanted.append({group, n});
    }
    // Rebuilt only when the set of groups changed, so that the chip with the keyboard focus stays.
    bool same = wanted.size() == chipButtons_.size();
    for (int i = 0; same && i < wanted.size(); ++i)
        same = chipButtons_[i]->objectName() == QStringLiteral("chip-") + wanted[i].first;
    if (!same) {
        // The old chips leave the flow and are hidden at once; deleteLater frees them once control
        // returns to the event loop.
        for (auto* chip : std::as_const(chipButtons_)) {
            flow->removeWidget(chip);
            chip->hide();
            chip->deleteLater();
        }
        chipButtons_.clear();
        for (const auto& [group, n] : wanted) {
            auto* chip = new Chip(QString(), chips_);
            chip->setObjectName(QStringLiteral("chip-") + group);
            // Captured by value, so each chip chooses its own group after wanted is gone.
            connect(chip, &QPushButton::clicked, this, [this, group = group] { choose(group); });
            flow->addWidget(chip);
            chipButtons_.append(chip);
        }
    }
    // The texts and the checked state are refreshed on every render, even when the chips were not
    // rebuilt.
    for (int i = 0; i < wanted.size(); ++i) {
        chipButtons_[i]->setText(documents::archiveGroupLabel(wanted[i].first)() + QStringLiteral(" (") +
                                 QString::number(wanted[i].second) + QLatin1Char(')'));
        chipButtons_[i]->setChecked(wanted[i].first == group_);
    }
    // The chips stay hidden while the first list is awaited.
    chips_->setVisible(!load_.waiting());
    chips_->updateGeometry();
}

// Sets every text in the current language, so a language change only needs a render. The model's
// rows are rebuilt only when the language differs from the one last rendered.
void ArchivePage::render() {
    setTitle(l10n::tr("Archief", "Archive", "الأرشيف"));
    search_->setPlaceholderText(
        l10n::tr("Zoek leverancier, maand of nummer", "Search supplier, month or number", "ابحث عن مورد أو شهر أو رقم"));
    reload_->setToolTip(l10n::tr("Opnieuw laden (F5)", "Reload (F5)", "إعادة التحميل (F5)"));
    reload_->setAccessibleName(reload_->toolTip());
    reload_->setEnabled(!busy());
    sales_->setText(l10n::tr("Omzetoverzichten", "Sales statements", "كشوف المبيعات"));
    renderChips();
    if (language_ != appLanguage().value()) {
        language_ = appLanguage().value();
        model_->retranslate();
    }
    // The progress bar shows during any action or the first wait. The "Nothing found" note shows
    // only once the first list has arrived, no row matches and no error is shown. The list shows
    // only when it has rows.
    progress_->setVisible(busy() || load_.waiting());
    const bool empty = model_->rowCount() == 0;
    nothing_->setText(l10n::tr("Niets gevonden.", "Nothing found.", "لم يُعثر على شيء."));
    nothing_->setVisible(!load_.waiting() && empty && errorShown().isEmpty());
    list_->setVisible(!load_.waiting() && !empty);
}

}  // namespace quorvel
