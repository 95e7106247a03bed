#include "books/period_picker.h"

#include "books/book_widgets.h"

#include "core/formats.h"
#include "core/l10n.h"
#include "ui/dialogs.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>

#include <memory>

namespace quorvel {

namespace {

QDate today() {
    const QDate day = QDate::fromString(amsterdamToday(), Qt::ISODate);
    return day.isValid() ? day : QDate::currentDate();
}

QDate clamped(const QDate& day, const QDate& fallback) {
    const QDate d = day.isValid() ? day : fallback;
    return qBound(PeriodPicker::earliest(), d, PeriodPicker::latest());
}

QDateEdit* dateField(const QDate& value) {
    auto* field = new QDateEdit;
    field->setCalendarPopup(true);
    field->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    field->setDateRange(PeriodPicker::earliest(), PeriodPicker::latest());
    field->setDate(value);
    keepLeftToRight(field);
    return field;
}

}  // namespace

QDate PeriodPicker::earliest() { return QDate(2015, 1, 1); }
QDate PeriodPicker::latest() { return QDate(today().year() + 1, 12, 31); }

PeriodPicker::PeriodPicker(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("periodPicker"));
    setIcon(books::calendarIcon());
    setIconSize(QSize(18, 18));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    menu_ = new QMenu(this);
    for (const QString& key : periodKeys()) {
        auto* action = menu_->addAction(QString());
        action->setData(key);
        connect(action, &QAction::triggered, this, [this, key] { choose(key); });
    }
    setMenu(menu_);
    connect(&bookPeriod(), &Notifier::changed, this, &PeriodPicker::render);
    connect(&appLanguage(), &Notifier::changed, this, &PeriodPicker::render);
    render();
}

void PeriodPicker::render() {
    const BookPeriod& period = bookPeriod().value();
    setText(books::periodLabel(period.kind) + QStringLiteral("  ·  ") +
            l10n::ltr(period.first + QStringLiteral(" – ") + period.last));
    setToolTip(l10n::tr("Periode", "Period", "الفترة"));
    setAccessibleName(toolTip());
    for (QAction* action : menu_->actions()) action->setText(books::periodLabel(action->data().toString()));
}

void PeriodPicker::choose(const QString& key) {
    if (key == QLatin1String("custom")) {
        chooseRange();
        return;
    }
    bookPeriod().set(periodFor(key));
}

Job PeriodPicker::chooseRange() {
    const BookPeriod current = bookPeriod().value();
    auto* dialog = new AwaitedDialog(window());
    dialog->setObjectName(QStringLiteral("periodRange"));
    dialog->setWindowTitle(books::periodLabel(QStringLiteral("custom")));
    auto* form = new QFormLayout;
    auto* from = dateField(clamped(QDate::fromString(current.first, Qt::ISODate), earliest()));
    from->setObjectName(QStringLiteral("periodFrom"));
    auto* to = dateField(clamped(QDate::fromString(current.last, Qt::ISODate), latest()));
    to->setObjectName(QStringLiteral("periodTo"));
    form->addRow(l10n::tr("Van", "From", "من"), from);
    form->addRow(l10n::tr("Tot en met", "To", "إلى"), to);
    dialog->content()->addLayout(form);
    dialog->addButton(l10n::tr("Annuleren", "Cancel", "إلغاء"), QVariant());
    dialog->addButton(l10n::tr("Toepassen", "Apply", "تطبيق"), QVariant(true), true);
    // The dialog deletes itself once answered: keep the chosen days as they change.
    auto range = std::make_shared<std::pair<QDate, QDate>>(from->date(), to->date());
    connect(from, &QDateEdit::dateChanged, dialog, [range](const QDate& day) { range->first = day; });
    connect(to, &QDateEdit::dateChanged, dialog, [range](const QDate& day) { range->second = day; });
    const QVariant answer = co_await dialog->ask();
    if (!answer.toBool()) co_return;
    QDate first = range->first, last = range->second;
    if (last < first) std::swap(first, last);
    bookPeriod().set(BookPeriod{books::iso(first), books::iso(last), QStringLiteral("custom")});
}

}  // namespace quorvel
