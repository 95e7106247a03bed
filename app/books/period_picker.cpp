/*
 * Shows the selected book period on a tool button and lets the owner change it, either from a menu
 * of named periods or through a dialog where a custom range is typed as year-month-day. The button
 * reads the shared book period and redraws whenever it or the app language changes. Picking a
 * named period sets the shared period directly. The custom dialog checks its two fields with
 * checkRange and sets the period only once both days read and lie in order within the allowed
 * span.
 */
#include "books/period_picker.h"

#include "books/book_widgets.h"

#include "core/formats.h"
#include "core/l10n.h"
#include "ui/dialogs.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <memory>

namespace quorvel {

namespace {

// Uses the Amsterdam calendar day when its text parses as an ISO date, otherwise the machine's
// local date.
QDate today() {
    const QDate day = QDate::fromString(amsterdamToday(), Qt::ISODate);
    return day.isValid() ? day : QDate::currentDate();
}

// An unreadable day takes the fallback, and the result is then held within earliest() and
// latest().
QDate clamped(const QDate& day, const QDate& fallback) {
    const QDate d = day.isValid() ? day : fallback;
    return qBound(PeriodPicker::earliest(), d, PeriodPicker::latest());
}

const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

// A day typed as year-month-day, read exactly as it is shown: the text is the date.
QLineEdit* dateField(const QDate& value, const char* name) {
    auto* field = new QLineEdit(value.toString(kDayFormat));
    field->setObjectName(QString::fromLatin1(name));
    // Ten characters is exactly the length of a year-month-day text.
    field->setMaxLength(10);
    field->setInputMethodHints(Qt::ImhDate | Qt::ImhNoPredictiveText);
    keepLeftToRight(field);
    return field;
}

// The day a field shows; none when its text is no date in year-month-day form.
std::optional<QDate> typedDay(const QString& text) {
    // Parsing is strict, so text such as "2026-1-5" or a day that does not exist gives none.
    const QDate day = QDate::fromString(text.trimmed(), kDayFormat);
    if (!day.isValid()) return std::nullopt;
    return day;
}

}  // namespace

QDate PeriodPicker::earliest() { return QDate(2015, 1, 1); }
// The span ends on 31 December of the year after the current one, so in year Y the latest day is
// 31 December of Y+1.
QDate PeriodPicker::latest() { return QDate(today().year() + 1, 12, 31); }

PeriodPicker::PeriodPicker(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("periodPicker"));
    setIcon(books::calendarIcon());
    setIconSize(QSize(18, 18));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    menu_ = new QMenu(this);
    for (const QString& key : periodKeys()) {
        // The text stays empty here because render fills in every action's label from the key kept
        // in its data.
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
    // The menu labels are rebuilt as well, so a language change reaches the menu too.
    for (QAction* action : menu_->actions()) action->setText(books::periodLabel(action->data().toString()));
}

void PeriodPicker::choose(const QString& key) {
    // "custom" has no fixed range, so it asks for the days instead of calling periodFor.
    if (key == QLatin1String("custom")) {
        chooseRange();
        return;
    }
    bookPeriod().set(periodFor(key));
}

PeriodPicker::RangeCheck PeriodPicker::checkRange(const QString& firstText, const QString& lastText) {
    const std::optional<QDate> first = typedDay(firstText), last = typedDay(lastText);
    const QString latestDay = books::iso(latest());
    RangeCheck check;
    if (!first || !last) {
        // When both days fail to read, only the first one is quoted, because `first` is tested
        // first.
        const QString wrong = l10n::ltr((first ? lastText : firstText).trimmed());
        check.problem = l10n::tr("Deze datum kan niet gelezen worden: ", "This date cannot be read: ",
                                 "لا يمكن قراءة هذا التاريخ: ") +
                        wrong + QStringLiteral(". ") +
                        l10n::tr("Typ hem als jaar-maand-dag, bijvoorbeeld ", "Type it as year-month-day, for example ",
                                 "اكتبه بصيغة سنة-شهر-يوم، مثلًا ") +
                        l10n::ltr(QStringLiteral("2026-11-30")) + QStringLiteral(".");
    } else if (*first < earliest() || *last > latest()) {
        // Tried only once both days read; the allowed span is shown in the message.
        check.problem = l10n::tr("Kies dagen van ", "Choose days from ", "اختر أيامًا من ") +
                        l10n::ltr(books::iso(earliest())) + l10n::tr(" tot en met ", " to ", " إلى ") +
                        l10n::ltr(latestDay) + QStringLiteral(".");
    } else if (*last < *first) {
        check.problem = l10n::tr("De laatste dag ligt vóór de eerste dag.", "The last day is before the first day.",
                                 "اليوم الأخير يسبق اليوم الأول.");
    } else {
        // Reached only when no problem was found, so a RangeCheck holds either a problem or a
        // period.
        check.period = BookPeriod{books::iso(*first), books::iso(*last), QStringLiteral("custom")};
    }
    return check;
}

Job PeriodPicker::chooseRange() {
    const BookPeriod current = bookPeriod().value();
    auto* dialog = new AwaitedDialog(window());
    dialog->setObjectName(QStringLiteral("periodRange"));
    dialog->setWindowTitle(books::periodLabel(QStringLiteral("custom")));
    auto* form = new QFormLayout;
    // The fields start from the current period; an unreadable first day falls back to earliest()
    // and an unreadable last day to latest().
    auto* from = dateField(clamped(QDate::fromString(current.first, Qt::ISODate), earliest()), "periodFrom");
    auto* to = dateField(clamped(QDate::fromString(current.last, Qt::ISODate), latest()), "periodTo");
    form->addRow(l10n::tr("Van", "From", "من"), from);
    form->addRow(l10n::tr("Tot en met", "To", "إلى"), to);
    dialog->content()->addLayout(form);
    auto* hint = new QLabel(l10n::tr("Typ de dagen als jaar-maand-dag.", "Type the days as year-month-day.",
                                     "اكتب الأيام بصيغة سنة-شهر-يوم."));
    hint->setWordWrap(true);
    theme::setRole(hint, "muted");
    dialog->content()->addWidget(hint);
    auto* problem = new MessageLine(MessageLine::Error);
    problem->setObjectName(QStringLiteral("periodProblem"));
    dialog->content()->addWidget(problem);
    dialog->addButton(l10n::tr("Annuleren", "Cancel", "إلغاء"), QVariant());
    QPushButton* apply = dialog->addButton(l10n::tr("Toepassen", "Apply", "تطبيق"), QVariant(true), true);
    // Applied only as typed: a range that does not read stays in the dialog with a word on why.
    auto chosen = std::make_shared<std::optional<BookPeriod>>();
    // Removes the apply button's existing connections to the dialog, so the click no longer closes
    // it without the check that follows.
    QObject::disconnect(apply, &QPushButton::clicked, dialog, nullptr);
    // The dialog is answered only when the typed range passes checkRange; otherwise the problem
    // line explains why and the dialog stays open.
    connect(apply, &QPushButton::clicked, dialog, [dialog, from, to, problem, chosen] {
        const RangeCheck check = checkRange(from->text(), to->text());
        problem->show(check.problem);
        if (!check.period) return;
        *chosen = check.period;
        dialog->answer(QVariant(true));
    });
    // Editing either field clears the old message until the next Apply.
    const auto clearProblem = [problem] { problem->show(QString()); };
    connect(from, &QLineEdit::textEdited, problem, clearProblem);
    connect(to, &QLineEdit::textEdited, problem, clearProblem);
    const QVariant answer = co_await dialog->ask();
    // Cancel answers with an empty QVariant, which reads as false, so the period is left
    // unchanged.
    if (!answer.toBool() || !chosen->has_value()) co_return;
    bookPeriod().set(**chosen);
}

}  // namespace quorvel
