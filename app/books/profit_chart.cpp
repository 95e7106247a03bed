/*
 * Fetches a period's revenue, costs and result per month and draws them as grouped bars on a
 * rounded card. monthsOf cuts the period into calendar-month slices, which fill months_ with zero
 * figures at construction and at each period change; load hands monthlyFigures to the Loader,
 * whose keep callback swaps in the filled months on success. The first showEvent starts the first
 * load, and setPeriod reloads at once only after the widget has been shown. paintEvent reads the
 * Loader's running, loaded and failed states to choose between leaving room for the failed line, a
 * message, or the bars.
 */
#include "books/profit_chart.h"
#include "books/calls.h"

#include "books/book_format.h"
#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "ui/theme.h"

#include <QDate>
#include <QEvent>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvel {

namespace {

// The months of the period with their figures, in one call. A month the answer does not name
// keeps no figures.
QCoro::Task<QList<ProfitChart::Month>> monthlyFigures(Business business, BookPeriod period) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("from"), period.first);
    query.addQueryItem(QStringLiteral("to"), period.last);
    const QString path = business.path(u"/books/profit-by-month?") + query.toString();
    const QJsonValue answer = co_await business.api().request(path);
    // Starting from monthsOf keeps every slice of the period in date order, even where the answer
    // names no month; an item whose from text equals no slice's first day is dropped, and a later
    // item for the same day overwrites an earlier one.
    QList<ProfitChart::Month> months = ProfitChart::monthsOf(period);
    for (const QJsonValue& item : answer.toObject().value(QStringLiteral("months")).toArray()) {
        const QJsonObject figures = item.toObject();
        const QString first = jsonText(figures.value(QStringLiteral("from")));
        for (ProfitChart::Month& month : months) {
            if (month.first != first) continue;
            month.revenue = books::cents(figures.value(QStringLiteral("revenueCents")));
            month.costs = books::cents(figures.value(QStringLiteral("costsCents")));
            month.result = books::cents(figures.value(QStringLiteral("resultCents")));
        }
    }
    co_return months;
}

// Dutch and English use the short month name, with any full stop taken out of the Dutch one;
// Arabic uses the long name. A language outside the switch gets an empty label.
QString monthName(const QDate& day) {
    switch (appLanguage().value()) {
    case AppLanguage::nl: return QLocale(QLocale::Dutch).monthName(day.month(), QLocale::ShortFormat).remove(QLatin1Char('.'));
    case AppLanguage::en: return QLocale(QLocale::English).monthName(day.month(), QLocale::ShortFormat);
    case AppLanguage::ar: return QLocale(QLocale::Arabic, QLocale::Egypt).monthName(day.month(), QLocale::LongFormat);
    }
    return {};
}

// A short amount for the axis: whole euros, thousands as "k".
QString axisAmount(qint64 cents) {
    // 123456 cents is 1234.56 euros, at least 1000, so it becomes round(12.3456) / 10 = 1.2 and
    // reads "€ 1.2k"; 45678 cents rounds to "€ 457". Negative amounts keep their sign, so −250000
    // cents reads "€ -2.5k".
    const double euros = static_cast<double>(cents) / 100.0;
    if (std::abs(euros) >= 1000.0) return QStringLiteral("€ %1k").arg(std::round(euros / 100.0) / 10.0);
    return QStringLiteral("€ %1").arg(std::llround(euros));
}

// A round step for the axis so that about four lines cover `span` cents.
qint64 niceStep(qint64 span) {
    if (span <= 0) return 10000;
    const double raw = static_cast<double>(span) / 4.0;
    // power is the largest power of ten not above raw, and the first of 1, 2, 2.5, 5 and 10 times
    // it that reaches raw wins. For span 143400, raw is 35850 and power 10000; 10000, 20000 and
    // 25000 fall short, so the step is 50000. A step is never below 100 cents.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= factor * power) return std::max<qint64>(100, static_cast<qint64>(factor * power));
    return static_cast<qint64>(10.0 * power);
}

}  // namespace

// months_ is declared after period_, so it is built from period_ once the argument has been moved
// into it, never from the moved-from argument.
ProfitChart::ProfitChart(Business business, BookPeriod period, QWidget* parent)
    : QWidget(parent), business_(std::move(business)), period_(std::move(period)), months_(monthsOf(period_)) {
    setObjectName(QStringLiteral("profitChart"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Every change of the load is drawn and told.
    connect(&load_, &Loader::changed, this, [this] {
        update();
        emit changed();
    });
    auto name = [this] {
        setAccessibleName(l10n::tr(QStringLiteral("Omzet, kosten en resultaat per maand"),
                                   QStringLiteral("Revenue, costs and result per month"),
                                   QStringLiteral("الإيرادات والتكاليف والنتيجة لكل شهر")));
        update();
    };
    name();
    connect(&appLanguage(), &Notifier::changed, this, name);
    // A failed load says why in the kit's failed line, where the bars would be.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 52, 24, 40);
    MessageLine* failed = load_.failedLine(QStringLiteral("chartFailed"));
    failed->setAlignment(Qt::AlignCenter);
    layout->addStretch(1);
    layout->addWidget(failed);
    layout->addStretch(1);
}

QList<ProfitChart::Month> ProfitChart::monthsOf(const BookPeriod& period) {
    const QDate first = QDate::fromString(period.first, Qt::ISODate);
    const QDate last = QDate::fromString(period.last, Qt::ISODate);
    QList<Month> out;
    if (!first.isValid() || !last.isValid() || last < first) return out;
    // Only the last maxMonths months are kept. The start is the later of the period's first day
    // and the first of the month maxMonths − 1 months before the last day's month. For a period
    // from mid-January to 10 March two years later, that is 1 April of the first year, so 24
    // slices run from April to a last slice of 1–10 March.
    QDate start = std::max(first, QDate(last.year(), last.month(), 1).addMonths(-(maxMonths - 1)));
    while (start <= last) {
        // A slice ends at its month's end or the period's last day, whichever comes first; the
        // next starts the day after the month's end, so a period starting on the 15th gets a first
        // slice from the 15th and whole months after.
        const QDate monthEnd = QDate(start.year(), start.month(), 1).addMonths(1).addDays(-1);
        const QDate end = std::min(monthEnd, last);
        out.append(Month{books::iso(start), books::iso(end)});
        start = monthEnd.addDays(1);
    }
    return out;
}

void ProfitChart::setPeriod(const BookPeriod& period) {
    // Asking again for a period that is loading or loaded does nothing; the same period after a
    // failure, or before any load, is reset and loaded afresh.
    if (period == period_ && (load_.running() || load_.loaded())) return;
    period_ = period;
    // Another period starts afresh: an earlier load no longer answers, and what it showed (or how
    // it failed) is not this period's.
    load_.reset();
    months_ = monthsOf(period_);
    update();
    if (shown_) load();
}

Job ProfitChart::load() {
    // On success the answer replaces months_ as a whole; until then months_ stays as it was, which
    // is how a reload keeps the old figures on screen.
    const auto keep = [this](QList<Month> months) { months_ = std::move(months); };
    return load_.run(monthlyFigures(business_, period_), keep);
}

QSize ProfitChart::sizeHint() const { return {640, 220}; }
QSize ProfitChart::minimumSizeHint() const { return {320, 220}; }

void ProfitChart::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        if (!load_.running() && !load_.loaded()) load();
    }
}

void ProfitChart::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // paintEvent works out every position and text by hand for the direction and the language, so
    // a change in either needs a full repaint.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::LanguageChange) update();
}

void ProfitChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(frame, 12, 12);
    p.fillPath(card, theme::surface);
    p.setPen(QPen(theme::outline, 1));
    p.drawPath(card);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF inner = frame.adjusted(16, 12, -16, -10);
    QFont base = font();
    QFont small = base;
    // The style sheet sizes fonts in pixels: scale whichever size the font has.
    if (base.pixelSize() > 0) small.setPixelSize(std::max(9, static_cast<int>(std::lround(base.pixelSize() * 0.86))));
    else small.setPointSizeF(base.pointSizeF() * 0.86);
    QFont bold = base;
    bold.setBold(true);

    // Title on the reading side, the legend on the other. Positions here are worked out for the
    // direction already, so alignments are absolute (the painter would mirror them again).
    p.setFont(bold);
    p.setPen(theme::onSurface);
    const QString title = l10n::tr(QStringLiteral("Per maand"), QStringLiteral("Per month"), QStringLiteral("حسب الشهر"));
    const QRectF titleRect(inner.left(), inner.top(), inner.width(), 22);
    p.drawText(titleRect, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter, title);

    struct Series {
        QString label;
        QColor colour;
    };
    const QList<Series> series{
        {l10n::tr(QStringLiteral("Opbrengsten"), QStringLiteral("Revenue"), QStringLiteral("الإيرادات")), theme::seed},
        {l10n::tr(QStringLiteral("Lasten"), QStringLiteral("Expenses"), QStringLiteral("المصروفات")), theme::warning},
        {l10n::tr(QStringLiteral("Resultaat"), QStringLiteral("Result"), QStringLiteral("النتيجة")), theme::success},
    };
    p.setFont(small);
    const QFontMetricsF smallMetrics(small);
    qreal legendX = rtl ? inner.left() : inner.right();
    // Items are placed from the end edge inward, last series first, so in either direction the
    // legend reads revenue, expenses, result. Each item is a 12 swatch allowance, a 6 gap and the
    // label, with 14 between items.
    for (qsizetype i = series.size() - 1; i >= 0; --i) {
        const qreal w = smallMetrics.horizontalAdvance(series[i].label);
        const qreal item = 12 + 6 + w;
        const qreal x = rtl ? legendX : legendX - item;
        // Swatch first in reading order.
        const QRectF swatch(rtl ? x + w + 6 : x, inner.top() + 6, 10, 10);
        p.fillRect(swatch, series[i].colour);
        p.setPen(theme::muted);
        p.drawText(QRectF(rtl ? x : x + 16, inner.top(), w + 2, 22), Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter,
                   series[i].label);
        legendX = rtl ? legendX + item + 14 : legendX - item - 14;
    }

    const QRectF plot = inner.adjusted(0, 32, 0, -22);
    p.setFont(base);
    // A failed load leaves the plot to the load's failed line.
    if (load_.failed() && !load_.loaded() && !load_.running()) return;
    // No slices, or a first load still running with nothing loaded yet, shows a message instead of
    // bars; a reload over loaded figures falls through and draws them.
    if (months_.isEmpty() || (!load_.loaded() && load_.running())) {
        p.setPen(theme::muted);
        const QString message = months_.isEmpty() ? l10n::tr(QStringLiteral("Geen maanden in deze periode."),
                                                             QStringLiteral("No months in this period."),
                                                             QStringLiteral("لا توجد أشهر في هذه الفترة."))
                                                  : l10n::tr(QStringLiteral("Laden…"), QStringLiteral("Loading…"),
                                                             QStringLiteral("جارٍ التحميل…"));
        p.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap, message);
        return;
    }

    qint64 top = 0, bottom = 0;
    for (const Month& m : months_) {
        top = std::max({top, m.revenue, m.costs, m.result});
        bottom = std::min({bottom, m.revenue, m.costs, m.result});
    }
    const qint64 step = niceStep(top - bottom);
    // Both ends start at zero and round outward to whole steps, and a top at or below zero becomes
    // one step, so top − bottom in yOf is never zero. For top 123400 and bottom −20000 the step is
    // 50000, which gives grid lines at −500, 0, 500, 1k and 1.5k euros.
    top = top <= 0 ? step : ((top + step - 1) / step) * step;
    bottom = bottom >= 0 ? 0 : -((-bottom + step - 1) / step) * step;

    // Axis labels on the reading side.
    p.setFont(small);
    qreal axisWidth = 0;
    for (qint64 v = bottom; v <= top; v += step) axisWidth = std::max(axisWidth, smallMetrics.horizontalAdvance(axisAmount(v)));
    axisWidth += 8;
    const QRectF bars = rtl ? plot.adjusted(0, 0, -axisWidth, 0) : plot.adjusted(axisWidth, 0, 0, 0);
    auto yOf = [&](qint64 v) {
        return bars.bottom() - (static_cast<double>(v - bottom) / static_cast<double>(top - bottom)) * bars.height();
    };
    for (qint64 v = bottom; v <= top; v += step) {
        const qreal y = yOf(v);
        p.setPen(QPen(v == 0 ? theme::muted : theme::outline, v == 0 ? 1.2 : 0.8));
        p.drawLine(QPointF(bars.left(), y), QPointF(bars.right(), y));
        p.setPen(theme::muted);
        const QRectF label = rtl ? QRectF(bars.right() + 6, y - 9, axisWidth - 6, 18)
                                 : QRectF(plot.left(), y - 9, axisWidth - 6, 18);
        QTextOption option((rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter);
        // Amounts are laid out left to right even in Arabic, so the euro sign, the minus and the
        // digits keep their order.
        option.setTextDirection(Qt::LeftToRight);
        p.drawText(label, axisAmount(v), option);
    }

    // Months run in reading order: left to right, or right to left in Arabic.
    const qsizetype n = months_.size();
    const qreal slot = bars.width() / static_cast<qreal>(n);
    // Bars are 22 percent of a slot, clamped to 2–18 pixels, and the three bars with two 2-pixel
    // gaps are centred in the slot. A 600-pixel plot with 12 months gives a slot of 50, bars 11
    // wide, and a group starting 6.5 in.
    const qreal barWidth = std::clamp(slot * 0.22, 2.0, 18.0);
    const qreal zero = yOf(0);
    for (qsizetype i = 0; i < n; ++i) {
        const Month& m = months_[i];
        // In right to left the first month takes the rightmost slot, and order reverses the three
        // bars so revenue also stands on the reading side.
        const qreal slotLeft = rtl ? bars.right() - slot * static_cast<qreal>(i + 1) : bars.left() + slot * static_cast<qreal>(i);
        const qreal groupLeft = slotLeft + (slot - barWidth * 3 - 4) / 2;
        const qint64 values[3] = {m.revenue, m.costs, m.result};
        for (int s = 0; s < 3; ++s) {
            const int order = rtl ? 2 - s : s;
            const qreal x = groupLeft + order * (barWidth + 2);
            const qreal y = yOf(values[s]);
            QColor colour = series[s].colour;
            // Only a negative result changes colour; negative revenue or costs keep their series
            // colour and hang below the zero line.
            if (s == 2 && values[s] < 0) colour = theme::error;
            p.fillRect(QRectF(x, std::min(y, zero), barWidth, std::abs(zero - y)), colour);
        }
        const QDate day = QDate::fromString(m.first, Qt::ISODate);
        p.setPen(theme::muted);
        p.drawText(QRectF(slotLeft, bars.bottom() + 4, slot, 18), Qt::AlignHCenter | Qt::AlignTop,
                   smallMetrics.elidedText(monthName(day), Qt::ElideRight, slot));
    }
    if (load_.running()) {
        // A reload is running: a thin line along the top edge, as the book frame does.
        p.fillRect(QRectF(frame.left() + 12, frame.top() + 1, frame.width() - 24, 2), theme::seed);
    }
}

}  // namespace quorvel
