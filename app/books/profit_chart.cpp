#include "books/calls.h"
#include "books/profit_chart.h"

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

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvel {

namespace {

// Revenue and costs of one trial balance (movements of the revenue and expense accounts).
void readFigures(const QJsonValue& answer, ProfitChart::Month& month) {
    qint64 revenue = 0, costs = 0;
    for (const QJsonValue& item : answer.toObject().value(QStringLiteral("accounts")).toArray()) {
        const QJsonObject account = item.toObject();
        const QString kind = jsonText(account.value(QStringLiteral("kind")));
        const qint64 movement = books::cents(account.value(QStringLiteral("creditCents"))) -
                                books::cents(account.value(QStringLiteral("debitCents")));
        if (kind == QLatin1String("REVENUE")) revenue += movement;
        else if (kind == QLatin1String("EXPENSE")) costs -= movement;
    }
    month.revenue = revenue;
    month.costs = costs;
    month.result = revenue - costs;
}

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
    const double euros = static_cast<double>(cents) / 100.0;
    if (std::abs(euros) >= 1000.0) return QStringLiteral("€ %1k").arg(std::round(euros / 100.0) / 10.0);
    return QStringLiteral("€ %1").arg(std::llround(euros));
}

// A round step for the axis so that about four lines cover `span` cents.
qint64 niceStep(qint64 span) {
    if (span <= 0) return 10000;
    const double raw = static_cast<double>(span) / 4.0;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= factor * power) return std::max<qint64>(100, static_cast<qint64>(factor * power));
    return static_cast<qint64>(10.0 * power);
}

}  // namespace

ProfitChart::ProfitChart(Api& api, QString org, BookPeriod period, QWidget* parent)
    : QWidget(parent), api_(api), org_(std::move(org)), period_(std::move(period)), months_(monthsOf(period_)) {
    setObjectName(QStringLiteral("profitChart"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto name = [this] {
        setAccessibleName(l10n::tr(QStringLiteral("Omzet, kosten en resultaat per maand"),
                                   QStringLiteral("Revenue, costs and result per month"),
                                   QStringLiteral("الإيرادات والتكاليف والنتيجة لكل شهر")));
        update();
    };
    name();
    connect(&appLanguage(), &Notifier::changed, this, name);
}

QList<ProfitChart::Month> ProfitChart::monthsOf(const BookPeriod& period) {
    const QDate first = QDate::fromString(period.first, Qt::ISODate);
    const QDate last = QDate::fromString(period.last, Qt::ISODate);
    QList<Month> out;
    if (!first.isValid() || !last.isValid() || last < first) return out;
    QDate start = std::max(first, QDate(last.year(), last.month(), 1).addMonths(-(maxMonths - 1)));
    while (start <= last) {
        const QDate monthEnd = QDate(start.year(), start.month(), 1).addMonths(1).addDays(-1);
        const QDate end = std::min(monthEnd, last);
        out.append(Month{books::iso(start), books::iso(end)});
        start = monthEnd.addDays(1);
    }
    return out;
}

void ProfitChart::setPeriod(const BookPeriod& period) {
    if (period == period_ && (loading_ || loaded_)) return;
    period_ = period;
    if (shown_) load();
    else {
        ++latest_;  // an earlier load no longer answers
        months_ = monthsOf(period_);
        loaded_ = false;
        loading_ = false;
        error_ = nullptr;
        emit changed();
        update();
    }
}

Job ProfitChart::load() {
    const quint64 mine = ++latest_;
    QList<Month> months = monthsOf(period_);
    months_ = months;
    loading_ = true;
    loaded_ = false;
    error_ = nullptr;
    emit changed();
    update();
    // Every month's call is started before the first answer is awaited: all are in flight at once.
    std::vector<QCoro::Task<QJsonValue>> calls;
    calls.reserve(static_cast<size_t>(months.size()));
    for (const Month& month : months) calls.push_back(books::trialBalance(api_, org_, month.first, month.last));
    // Every answer is awaited, also after a failure, so that no call is left running unseen.
    std::function<QString()> failure;
    for (size_t i = 0; i < calls.size(); ++i) {
        try {
            const QJsonValue answer = co_await std::move(calls[i]);
            readFigures(answer, months[static_cast<qsizetype>(i)]);
        } catch (const std::exception& error) {
            if (!failure) failure = errorTextLater(error);
        }
    }
    if (mine != latest_) co_return;  // a newer period took over
    if (failure) {
        error_ = std::move(failure);
    } else {
        months_ = months;
        loaded_ = true;
    }
    loading_ = false;
    emit changed();
    update();
}

QSize ProfitChart::sizeHint() const { return {640, 220}; }
QSize ProfitChart::minimumSizeHint() const { return {320, 220}; }

void ProfitChart::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        if (!loading_ && !loaded_) load();
    }
}

void ProfitChart::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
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
    if (months_.isEmpty() || (!loaded_ && !error().isEmpty()) || (!loaded_ && loading_)) {
        p.setPen(error().isEmpty() ? theme::muted : theme::error);
        const QString message = !error().isEmpty()
                                    ? error()
                                    : months_.isEmpty()
                                          ? l10n::tr(QStringLiteral("Geen maanden in deze periode."),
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
        option.setTextDirection(Qt::LeftToRight);
        p.drawText(label, axisAmount(v), option);
    }

    // Months run in reading order: left to right, or right to left in Arabic.
    const qsizetype n = months_.size();
    const qreal slot = bars.width() / static_cast<qreal>(n);
    const qreal barWidth = std::clamp(slot * 0.22, 2.0, 18.0);
    const qreal zero = yOf(0);
    for (qsizetype i = 0; i < n; ++i) {
        const Month& m = months_[i];
        const qreal slotLeft = rtl ? bars.right() - slot * static_cast<qreal>(i + 1) : bars.left() + slot * static_cast<qreal>(i);
        const qreal groupLeft = slotLeft + (slot - barWidth * 3 - 4) / 2;
        const qint64 values[3] = {m.revenue, m.costs, m.result};
        for (int s = 0; s < 3; ++s) {
            const int order = rtl ? 2 - s : s;
            const qreal x = groupLeft + order * (barWidth + 2);
            const qreal y = yOf(values[s]);
            QColor colour = series[s].colour;
            if (s == 2 && values[s] < 0) colour = theme::error;
            p.fillRect(QRectF(x, std::min(y, zero), barWidth, std::abs(zero - y)), colour);
        }
        const QDate day = QDate::fromString(m.first, Qt::ISODate);
        p.setPen(theme::muted);
        p.drawText(QRectF(slotLeft, bars.bottom() + 4, slot, 18), Qt::AlignHCenter | Qt::AlignTop,
                   smallMetrics.elidedText(monthName(day), Qt::ElideRight, slot));
    }
    if (loading_) {
        // A reload is running: a thin line along the top edge, as the book frame does.
        p.fillRect(QRectF(frame.left() + 12, frame.top() + 1, frame.width() - 24, 2), theme::seed);
    }
}

}  // namespace quorvel
