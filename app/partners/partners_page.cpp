/*
 * Builds the partners page and its edit dialog on top of Page and Loader. The constructor lays out
 * the fixed widgets once, refresh fetches the overview through the loader, and render and
 * renderCards turn the stored overview_ JSON into text and cards. The cards are rebuilt only after
 * a load, or when the app language has changed since the last build, which cardsLanguage_ tracks.
 * Owners open an AwaitedDialog from the add button or a card. Its save button runs save, which
 * closes the dialog only on success, and edit reloads the list once the dialog ends, whatever its
 * answer.
 */
#include "partners/partners_page.h"

#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/money.h"
#include "partners/calls.h"
#include "ui/dialogs.h"
#include "ui/cards.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

// Basis points come from a JSON number or a numeric string, and an unreadable string gives 0
// through toLongLong. For example, 5000 gives "50", 3333 gives "33,33", and 5 gives "0,05" because
// the remainder is zero-padded to two digits.
QString partners::shareText(const QJsonValue& basisPoints) {
    const qint64 bp = basisPoints.isDouble() ? static_cast<qint64>(basisPoints.toDouble())
                                             : basisPoints.toString().trimmed().toLongLong();
    if (bp % 100 == 0) return QString::number(bp / 100);
    return QStringLiteral("%1,%2").arg(bp / 100).arg(bp % 100, 2, 10, QLatin1Char('0'));
}

namespace {

QString euro(const QJsonValue& cents) {
    const qint64 value = cents.isString() ? cents.toString().toLongLong() : static_cast<qint64>(cents.toDouble());
    return money::format(value, {.isolated = true});
}

}  // namespace

// The loader's waiting and reloading bars and the error line are added before the content, so load
// state shows above everything else. The final render shows only the owner-dependent add button,
// because the intro, profit, warning and cards stay hidden until the loader has loaded.
PartnersPage::PartnersPage(Business business, bool owner, QWidget* parent)
    : Page(parent), business_(std::move(business)), owner_(owner) {
    setObjectName(QStringLiteral("partnersPage"));
    body()->addWidget(loader_.waitingBar());
    body()->addWidget(loader_.reloadingBar());
    body()->addWidget(errorLine());
    loader_.setFailureText({QStringLiteral("Kon de vennoten niet laden"), QStringLiteral("Could not load the partners"),
                            QStringLiteral("تعذر تحميل الشركاء")});
    add_ = primaryButton("addPartner");
    // An empty object tells edit to open the dialog for a new partner.
    connect(add_, &QPushButton::clicked, this, [this] { edit(QJsonObject()); });
    body()->addWidget(add_, 0, Qt::AlignLeading);
    intro_ = paragraph("muted");
    intro_->setObjectName(QStringLiteral("partnersIntro"));
    body()->addWidget(intro_);
    profit_ = paragraph("strong");
    profit_->setObjectName(QStringLiteral("profitYear"));
    body()->addWidget(profit_);
    incomplete_ = paragraph("warning");
    incomplete_->setObjectName(QStringLiteral("sharesIncomplete"));
    body()->addWidget(incomplete_);
    cards_ = new QWidget;
    cardsLayout_ = new QVBoxLayout(cards_);
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    cardsLayout_->setSpacing(8);
    body()->addWidget(cards_);
    body()->addStretch(1);
    render();
}

// Each completed load replaces overview_ and runs clearLines, then rebuilds the cards before
// render. This order lets render's language check see the cards as current.
void PartnersPage::refresh() {
    loader_.run(partners::overview(business_), [this](QJsonObject overview) {
        overview_ = std::move(overview);
        clearLines();
        renderCards();
        render();
    });
}

void PartnersPage::renderCards() {
    // Records the language the cards are built in, so render can rebuild them after a language
    // switch.
    cardsLanguage_ = static_cast<int>(appLanguage().value());
    // Empties the layout first. Widgets are deleted later through deleteLater, and each layout
    // item is freed at once.
    while (QLayoutItem* item = cardsLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    for (const QJsonObject& partner : js::objects(js::array(overview_, QStringLiteral("partners")))) {
        // Non-owners get an empty function, so their cards have nothing to open.
        std::function<void()> open;
        // The partner is captured by value, so each card holds its own copy of the JSON that it
        // hands to the dialog.
        if (owner_) open = [this, partner] { edit(partner); };
        auto* card = new ClickableCard(open);
        card->setObjectName(QStringLiteral("partner:") + js::text(partner, QStringLiteral("id")));
        auto* layout = new QVBoxLayout(card);
        layout->setContentsMargins(16, 12, 16, 12);
        layout->setSpacing(2);
        auto* name = cardLine("partnerName", "strong");
        name->setText(js::str(partner, QStringLiteral("full_name")));
        // A Latin name keeps to the reading side of the page in Arabic too.
        name->setAlignment((l10n::rightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
        layout->addWidget(name);
        auto* share = cardLine("partnerShare");
        share->setText(l10n::tr("Aandeel %1%", "Share %1%", "الحصة %1%")
                           .arg(partners::shareText(partner.value(QStringLiteral("share_bp")))));
        layout->addWidget(share);
        // The profit share and balance lines appear only when the service sent those keys. The
        // withdrawn line is always shown and reads 0 when drawingsCents is absent.
        if (partner.contains(QStringLiteral("profitShareCents"))) {
            auto* part = cardLine("partnerProfit");
            part->setText(l10n::tr("Winstaandeel %1", "Profit share %1", "حصة الربح %1")
                              .arg(euro(partner.value(QStringLiteral("profitShareCents")))));
            layout->addWidget(part);
        }
        auto* drawn = cardLine("partnerDrawings");
        drawn->setText(l10n::tr("Opgenomen %1", "Withdrawn %1", "المسحوب %1")
                           .arg(euro(partner.value(QStringLiteral("drawingsCents")))));
        layout->addWidget(drawn);
        if (partner.contains(QStringLiteral("leftCents"))) {
            auto* left = cardLine("partnerLeft");
            left->setText(l10n::tr("Saldo %1", "Balance %1", "الرصيد %1").arg(euro(partner.value(QStringLiteral("leftCents")))));
            layout->addWidget(left);
        }
        cardsLayout_->addWidget(card);
    }
}

void PartnersPage::render() {
    // Cards are rebuilt here only when data is loaded and the language differs from the one they
    // were built in. The first build comes from refresh.
    if (cardsLanguage_ != static_cast<int>(appLanguage().value()) && loader_.loaded()) renderCards();
    setTitle(l10n::tr("Vennoten", "Partners", "الشركاء"));
    const bool loaded = loader_.loaded();
    add_->setVisible(owner_);
    // The add button is disabled while the page is busy.
    add_->setEnabled(!busy());
    add_->setText(l10n::tr("Vennoot", "Partner", "شريك"));
    intro_->setVisible(loaded);
    intro_->setText(l10n::tr("Wat een vennoot opneemt is een privéopname, geen loon. Elke vennoot heeft een eigen "
                             "kapitaal- en privérekening.",
                             "What a partner takes out is a private withdrawal, not wages. Each partner has an own "
                             "capital and private account.",
                             "ما يسحبه الشريك سحب شخصي وليس أجرًا. لكل شريك حساب رأس مال وحساب شخصي خاص به."));
    const QJsonValue profit = overview_.value(QStringLiteral("profitYearCents"));
    // The profit line stays hidden before a load and when profitYearCents is missing or null. Its
    // text is still set, with euro reading the missing value as 0.
    profit_->setVisible(loaded && !profit.isUndefined() && !profit.isNull());
    profit_->setText(l10n::tr("Winst %1 tot nu toe (geboekt): %2", "Profit %1 so far (booked): %2",
                              "ربح %1 حتى الآن (مسجل): %2")
                         .arg(js::text(overview_, QStringLiteral("year")), euro(profit)));
    // The warning shows after a load unless js::flag reports sharesComplete.
    incomplete_->setVisible(loaded && !js::flag(overview_, QStringLiteral("sharesComplete")));
    incomplete_->setText(l10n::tr("Vul de winstaandelen in (samen 100%) om te zien wat elke vennoot heeft verdiend.",
                                  "Enter the profit shares (100% together) to see what each partner has earned.",
                                  "أدخل حصص الربح (100% معًا) لترى ما كسبه كل شريك."));
    cards_->setVisible(loaded);
}

Job PartnersPage::edit(QJsonObject partner) {
    // Non-owners return before any dialog is built.
    if (!owner_) co_return;
    // An empty object marks a new partner. The heading then says add, and the share field starts
    // blank instead of showing the "0" that shareText would give for a missing share_bp.
    const bool isNew = partner.isEmpty();
    auto* dialog = new AwaitedDialog(this);
    dialog->setObjectName(QStringLiteral("partnerDialog"));
    auto* heading = sectionHeading(2);
    heading->setText(isNew ? l10n::tr("Vennoot toevoegen", "Add partner", "إضافة شريك")
                           : l10n::tr("Vennoot wijzigen", "Edit partner", "تعديل الشريك"));
    dialog->content()->addWidget(heading);
    dialog->setWindowTitle(heading->text());
    struct Field {
        const char* key;
        l10n::Text label;
        QString value;
    };
    // Each key becomes the edit's object name ("field:" plus the key), which save uses to find the
    // edits again. The values are prefilled from the partner's snake_case fields.
    const Field fields[] = {
        {"fullName",
         {QStringLiteral("Naam (zoals ingeschreven bij de KVK)"), QStringLiteral("Name (as registered at the KVK)"),
          QStringLiteral("الاسم (كما هو مسجل في السجل التجاري)")},
         js::str(partner, QStringLiteral("full_name"))},
        {"iban",
         {QStringLiteral("Privérekening (IBAN, optioneel)"), QStringLiteral("Private account (IBAN, optional)"),
          QStringLiteral("الحساب الشخصي (IBAN، اختياري)")},
         js::str(partner, QStringLiteral("iban"))},
        {"sharePercent", {QStringLiteral("Winstaandeel %"), QStringLiteral("Profit share %"), QStringLiteral("حصة الربح %")},
         isNew ? QString() : partners::shareText(partner.value(QStringLiteral("share_bp")))},
    };
    for (const Field& field : fields) {
        auto* edit = new QLineEdit(field.value);
        edit->setObjectName(QStringLiteral("field:") + QLatin1String(field.key));
        // The IBAN edit stays left-to-right even in an Arabic layout, and the share edit hints
        // that it takes a formatted number.
        if (qstrcmp(field.key, "iban") == 0) edit->setLayoutDirection(Qt::LeftToRight);
        if (qstrcmp(field.key, "sharePercent") == 0) edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        auto* label = fieldLabel(edit);
        label->setText(field.label());
        dialog->content()->addWidget(label);
        dialog->content()->addWidget(edit);
    }
    auto* error = paragraph("error");
    error->setObjectName(QStringLiteral("partnerError"));
    error->hide();
    dialog->content()->addWidget(error);
    dialog->addButton(l10n::words::cancel()(), QVariant());
    QPushButton* saveButton = dialog->addButton(l10n::words::save()(), true, true);
    saveButton->setObjectName(QStringLiteral("savePartner"));
    // Save does not close the dialog by itself: only once the service took the partner.
    QObject::disconnect(saveButton, &QPushButton::clicked, dialog, nullptr);
    const QString id = js::text(partner, QStringLiteral("id"));
    // The id is captured as text. An empty id, which is what a new partner has, makes
    // partners::save POST instead of PUT.
    connect(saveButton, &QPushButton::clicked, dialog, [this, dialog, id] { save(dialog, id); });
    // Waits until the dialog ends, by cancel or by save's answer, and then reloads the list in
    // both cases.
    co_await dialog->ask();
    refresh();
}

Job PartnersPage::save(AwaitedDialog* dialog, QString id) {
    // The dialog can close while the request runs. The QPointer then becomes null, and the code
    // checks it after the await before touching the dialog again.
    QPointer<AwaitedDialog> guard(dialog);
    auto text = [dialog](const char* key) {
        return dialog->findChild<QLineEdit*>(QStringLiteral("field:") + QLatin1String(key))->text();
    };
    auto* error = dialog->findChild<QLabel*>(QStringLiteral("partnerError"));
    auto* saveButton = dialog->findChild<QPushButton*>(QStringLiteral("savePartner"));
    // The save button stays disabled during the request, so a second click cannot start another
    // request.
    saveButton->setEnabled(false);
    // The values are read before the await, so typing during the request does not change what is
    // sent.
    const QString name = text("fullName"), iban = text("iban"), share = text("sharePercent");
    QString problem;
    try {
        co_await partners::save(business_, id, name, iban, share);
    } catch (const ApiError& failure) {
        // Two known server codes get their own message, and contains matches them anywhere in
        // serverCode. Any other ApiError, and any other std::exception, uses errorText.
        if (failure.serverCode.contains(QLatin1String("INVALID_IBAN")))
            problem = l10n::tr("Dit rekeningnummer is niet geldig.", "This account number is not valid.",
                               "رقم الحساب هذا غير صالح.");
        else if (failure.serverCode.contains(QLatin1String("PARTNER_EXISTS")))
            problem = l10n::tr("Deze vennoot staat er al.", "This partner is already listed.", "هذا الشريك مدرج بالفعل.");
        else
            problem = errorText(failure);
    } catch (const std::exception& failure) {
        problem = errorText(failure);
    }
    if (!guard) co_return;
    // An empty problem means the service accepted the partner. Answering true closes the dialog
    // and lets edit go on to refresh.
    if (problem.isEmpty()) {
        guard->answer(true);
        co_return;
    }
    // On failure the dialog stays open, with the button enabled again and the message shown under
    // the fields.
    saveButton->setEnabled(true);
    error->setText(problem);
    error->show();
}

}  // namespace quorvel
