/*
 * Builds the shared pieces of the book screens: outline icons painted at run time, the toolbar
 * row, choice chips, figure boxes and a scrolling financial statement, plus two coroutines, one
 * handing CSV bytes to the platform's save dialog and one fetching a source document's archive
 * record. Every label goes through plain, and every statement amount goes through amountLabel, so
 * formatting and the negative colour are set in one place. Nothing here keeps state between calls;
 * each builder returns fresh widgets that the caller places.
 */
#include "books/book_widgets.h"
#include "books/calls.h"

#include "books/book_format.h"
#include "books/csv_export.h"

#include "core/api.h"
#include "core/l10n.h"
#include "core/platform.h"
#include "ui/keyboard.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel::books {

namespace {

// Paints into a 48×48 transparent pixmap with a 3.5-wide round-capped pen and no brush, so each
// draw callback gives an outline icon and works in that 48-unit space.
QIcon drawn(const std::function<void(QPainter&)>& draw, const QColor& colour) {
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    draw(painter);
    // Ends painting before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

QLabel* plain(const QString& text) {
    auto* label = new QLabel(text);
    // Keeps names and titles holding "<" or "&" from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* amountLabel(qint64 cents) {
    auto* label = plain(books::money(cents));
    keepLeftToRight(label);
    label->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    // Only negative amounts get the "error" role; zero and positive keep the default colour.
    if (cents < 0) theme::setRole(label, "error");
    return label;
}

}  // namespace

// The search field takes the stretch but is capped at 320, and the later addStretch pushes the
// count and export button to the trailing edge; their texts stay empty here.
BookToolbar bookToolbar(const QString& name, const QList<QWidget*>& extras) {
    BookToolbar bar;
    bar.layout = new QHBoxLayout;
    bar.layout->setSpacing(8);
    bar.search = new QLineEdit;
    bar.search->setObjectName(name + QStringLiteral("Search"));
    bar.search->setClearButtonEnabled(true);
    bar.search->addAction(searchIcon(), QLineEdit::LeadingPosition);
    bar.search->setMaximumWidth(320);
    bar.layout->addWidget(bar.search, 1);
    for (QWidget* extra : extras) bar.layout->addWidget(extra);
    bar.layout->addStretch(1);
    bar.count = new QLabel;
    bar.count->setObjectName(name + QStringLiteral("Count"));
    theme::setRole(bar.count, "muted");
    bar.layout->addWidget(bar.count);
    bar.exportButton = new QPushButton;
    bar.exportButton->setObjectName(name + QStringLiteral("Export"));
    actsOnEnter(bar.exportButton);
    bar.layout->addWidget(bar.exportButton);
    return bar;
}

QIcon searchIcon() {
    return drawn(
        [](QPainter& p) {
            // The handle starts at 28.5, just past the rim, which is at 20 + 11·0.707 ≈ 27.8 along
            // the diagonal.
            p.drawEllipse(QPointF(20, 20), 11, 11);
            p.drawLine(QPointF(28.5, 28.5), QPointF(39, 39));
        },
        theme::muted);
}

QIcon calendarIcon() {
    return drawn(
        [](QPainter& p) {
            // The body spans 8–40 across and 11–40 down; the line at 19 marks the header band, and
            // the two rings run from 7 to 14, crossing the top edge at 11.
            p.drawRoundedRect(QRectF(8, 11, 32, 29), 4, 4);
            p.drawLine(QPointF(8, 19), QPointF(40, 19));
            p.drawLine(QPointF(16, 7), QPointF(16, 14));
            p.drawLine(QPointF(32, 7), QPointF(32, 14));
        },
        theme::brand);
}

ChoiceChips::ChoiceChips(const QString& selected, const QList<QPair<QString, QString>>& entries, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("bookChips"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const auto& [key, label] : entries) {
        auto* chip = new Chip(label);
        chip->setObjectName(QStringLiteral("chip-") + key);
        chip->setChecked(key == selected);
        // `selected` is captured by value, so a click resets the chip to its state at
        // construction: with "month" selected, clicking "year" leaves "year" unchecked and emits
        // chosen("year").
        connect(chip, &QPushButton::clicked, this, [this, chip, key = key, selected] {
            chip->setChecked(key == selected);  // the owner marks the new choice when it renders again
            emit chosen(key);
        });
        layout->addWidget(chip);
    }
}

// The amount is leading-aligned here, unlike the trailing amounts of amountLabel.
QWidget* stat(const QString& label, qint64 cents) {
    auto* box = card();
    box->setObjectName(QStringLiteral("bookStat"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(4);
    auto* title = plain(label);
    theme::setRole(title, "muted");
    QFont small = title->font();
    small.setPixelSize(12);
    title->setFont(small);
    layout->addWidget(title);
    auto* amount = plain(books::money(cents));
    keepLeftToRight(amount);
    amount->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    QFont large = amount->font();
    large.setPixelSize(22);
    large.setBold(true);
    amount->setFont(large);
    if (cents < 0) theme::setRole(amount, "error");
    layout->addWidget(amount);
    return box;
}

QWidget* statement(const QList<StatementSection>& sections, const QList<StatementTotal>& totals) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("bookStatement"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (const StatementSection& section : sections) {
        auto* title = plain(section.title);
        theme::heading(title, 2);
        column->addWidget(title);
        for (const StatementLine& line : section.lines) {
            auto* row = new QHBoxLayout;
            auto* code = plain(line.code);
            code->setObjectName(QStringLiteral("statementCode"));
            theme::setRole(code, "muted");
            keepLeftToRight(code);
            // The fixed width lines up codes and names across all sections.
            code->setFixedWidth(64);
            row->addWidget(code);
            // Account names are often Dutch: they keep to the reading side in Arabic too.
            auto* name = plain(line.name);
            name->setObjectName(QStringLiteral("statementName"));
            // AlignAbsolute keeps Left and Right literal instead of mirrored, which is why the
            // side is picked by hand from l10n::rightToLeft.
            name->setAlignment((l10n::rightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                               Qt::AlignVCenter);
            row->addWidget(name, 1);
            row->addWidget(amountLabel(line.amount));
            column->addLayout(row);
        }
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        column->addWidget(divider);
        auto* totalRow = new QHBoxLayout;
        auto* totalName = plain(l10n::tr("Totaal %1", "Total %1", "إجمالي %1").arg(section.title));
        QFont bold = totalName->font();
        bold.setBold(true);
        totalName->setFont(bold);
        totalRow->addWidget(totalName, 1);
        // The section total comes from the caller and is shown as given, not summed from the
        // lines.
        auto* totalAmount = amountLabel(section.total);
        totalAmount->setFont(bold);
        totalRow->addWidget(totalAmount);
        column->addLayout(totalRow);
        // Leaves a 16-pixel gap before the next section's title.
        column->addSpacing(16);
    }
    for (const StatementTotal& total : totals) {
        auto* box = card("card");
        box->setObjectName(QStringLiteral("bookStatementTotal"));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(16, 12, 16, 12);
        auto* label = plain(total.label);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        row->addWidget(label, 1);
        auto* amount = amountLabel(total.amount);
        amount->setFont(bold);
        row->addWidget(amount);
        column->addWidget(box);
    }
    // Holds the content at the top when it is shorter than the scroll area.
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

// Errors derived from std::exception never reach the caller: they go to the snack bar when
// messenger returns one, and are dropped otherwise.
QCoro::Task<void> saveCsv(QString name, QByteArray bytes) {
    try {
        co_await platform().saveDialog().saveFile(csv::safeFileName(name) + QStringLiteral(".csv"), bytes,
                                                  QStringLiteral("text/csv"));
    } catch (const std::exception& error) {
        if (auto* snack = messenger()) snack->say(errorText(error));
    }
}

QCoro::Task<std::optional<QJsonObject>> archiveDocument(Business business, std::optional<QString> documentId) {
    // A missing or empty id returns none without any request.
    if (!documentId || documentId->isEmpty()) co_return std::nullopt;
    // Passes on documentRecord's answer: none for a non-object answer or a 404, and any other
    // failure thrown.
    std::optional<QJsonObject> record = co_await books::documentRecord(business, *documentId);
    co_return record;
}

}  // namespace quorvel::books
