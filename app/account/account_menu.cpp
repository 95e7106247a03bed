/*
 * Builds the account menu as a bottom sheet of buttons. accountMenuEntries picks the entry keys
 * from the flags in AccountMenuInput, and entryFor turns each key into a title, an optional
 * subtitle, an optional glyph and a danger mark. showAccountMenu lays out those buttons with the
 * business name and kind between the "account" entry and the rest. Each button closes the sheet
 * with its own key, and the coroutine returns that key as a string. exportFileName is separate: it
 * only formats a date into the export's file name.
 */
#include "account/account_menu.h"

#include "core/l10n.h"
#include "account/passkeys.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The flags are checked in order, so personal wins over demo: with both set the line reads
// "Personal trial". With neither set it reads "Business".
QString subtitleOf(const AccountMenuInput& input) {
    if (input.personal) return l10n::tr("Persoonlijke proef", "Personal trial", "تجربة شخصية");
    if (input.demo) return l10n::tr("Demo met voorbeeldgegevens", "Demo with sample data", "عرض تجريبي ببيانات نموذجية");
    return l10n::tr("Bedrijf", "Business", "نشاط تجاري");
}

// Display data for one menu row. An empty glyph means the button gets no icon. danger switches
// both the theme role and the icon colour.
struct Entry {
    QString title;
    QString subtitle;
    std::optional<icons::Glyph> glyph;
    bool danger = false;
};

// Keys are matched exactly. Anything that reaches the last line gets the danger-marked "Delete
// account" entry, and that includes "delete" itself and any key not listed above.
Entry entryFor(const QString& key) {
    if (key == QLatin1String("account"))
        return {l10n::tr("Mijn account", "My account", "حسابي"),
                l10n::tr("Naam, e-mail, telefoon, adres en bedrijfsgegevens",
                         "Name, email, phone, address and business details",
                         "الاسم والبريد الإلكتروني والهاتف والعنوان وبيانات النشاط"),
                icons::Glyph::person};
    if (key == QLatin1String("team"))
        return {l10n::tr("Team en boekhouder", "Team and bookkeeper", "الفريق والمحاسب"),
                l10n::tr("Nodig je boekhoudkantoor of medewerkers uit", "Invite your bookkeeping office or staff",
                         "ادعُ مكتب المحاسبة أو موظفيك"),
                icons::Glyph::people};
    // No subtitle and no glyph, so this button shows its title alone and has no icon.
    if (key == QLatin1String("office"))
        return {l10n::tr("Mijn kantoor: alle klanten", "My office: all clients", "مكتبي: كل العملاء"), {}, {}};
    if (key == QLatin1String("controlPanel"))
        return {l10n::tr("Beheerpaneel", "Control panel", "لوحة التحكم"),
                l10n::tr("Klantaccounts, controles en activering", "Customer accounts, checks and activation",
                         "حسابات العملاء والفحوصات والتفعيل"),
                icons::Glyph::shield};
    if (key == QLatin1String("export"))
        return {l10n::tr("Mijn administratie downloaden", "Download my books", "تنزيل دفاتري"),
                l10n::tr("Alle boekingen en originele documenten (ZIP)", "All records and original documents (ZIP)",
                         "كل السجلات والمستندات الأصلية (ZIP)"),
                icons::Glyph::download};
    // The title is the localized prefix followed by whatever biometricLabel() returns at the
    // moment the menu is built.
    if (key == QLatin1String("passkeys"))
        return {l10n::tr("Inloggen met ", "Sign in with ", "تسجيل الدخول باستخدام ") + biometricLabel(), {},
                icons::Glyph::key};
    if (key == QLatin1String("twoStep"))
        return {l10n::tr("Inloggen in twee stappen", "Two-step sign-in", "تسجيل الدخول بخطوتين"), {}, icons::Glyph::shield};
    if (key == QLatin1String("signOut")) return {l10n::words::signOut()(), {}, {}};
    return {l10n::tr("Account verwijderen", "Delete account", "حذف الحساب"), {}, icons::Glyph::remove, true};
}

}  // namespace

// Keys come out in a fixed order, and the last four are always added. Example: an owner of a real
// business, not an admin and without an office link, gets account, team, export, passkeys,
// twoStep, signOut, delete. A personal trial has no "account" key.
QStringList accountMenuEntries(const AccountMenuInput& input) {
    QStringList keys;
    if (!input.personal) keys << QStringLiteral("account");
    if (input.office) keys << QStringLiteral("office");
    // Team is withheld in a demo, but export on the next line is still offered to a demo owner.
    if (input.owner && !input.demo) keys << QStringLiteral("team");
    if (input.owner) keys << QStringLiteral("export");
    if (input.admin) keys << QStringLiteral("controlPanel");
    keys << QStringLiteral("passkeys") << QStringLiteral("twoStep") << QStringLiteral("signOut") << QStringLiteral("delete");
    return keys;
}

// The sheet is parented to the window of context, so context must not be null. The coroutine
// suspends until the sheet closes.
QCoro::Task<QString> showAccountMenu(QWidget* context, AccountMenuInput input) {
    auto* sheet = new BottomSheet(context->window());
    sheet->setObjectName(QStringLiteral("accountMenuSheet"));
    auto* content = sheet->content();
    content->setContentsMargins(16, 4, 16, 8);
    content->setSpacing(2);

    // Each button's object name is "menu:" plus its key. The accessible name is the title alone,
    // and the subtitle becomes the accessible description. Auto-default is off, so no entry
    // becomes the sheet's default button when it takes focus.
    const auto addEntry = [sheet, content](const QString& key) {
        const Entry entry = entryFor(key);
        auto* button = new QPushButton;
        button->setObjectName(QStringLiteral("menu:") + key);
        button->setAutoDefault(false);
        theme::setRole(button, entry.danger ? "sheet-entry-danger" : "sheet-entry");
        button->setText(entry.subtitle.isEmpty() ? entry.title : entry.title + QStringLiteral("\n") + entry.subtitle);
        button->setAccessibleName(entry.title);
        if (!entry.subtitle.isEmpty()) button->setAccessibleDescription(entry.subtitle);
        if (entry.glyph) {
            button->setIcon(icons::line(*entry.glyph, entry.danger ? theme::error : theme::brand));
            button->setIconSize(QSize(20, 20));
        }
        // key is captured by value, so each button closes the sheet with its own key. The
        // connection uses the sheet as its context.
        QObject::connect(button, &QPushButton::clicked, sheet, [sheet, key] { sheet->close(key); });
        content->addWidget(button);
    };

    QStringList keys = accountMenuEntries(input);
    // "My account" leads; under it the business this menu belongs to (not a button) and a divider.
    if (!keys.isEmpty() && keys.first() == QLatin1String("account")) addEntry(keys.takeFirst());
    // The name and kind are plain labels, not buttons, so they cannot close the sheet or produce a
    // key.
    auto* name = paragraph("strong");
    name->setObjectName(QStringLiteral("menuBusiness"));
    name->setText(input.name);
    name->setContentsMargins(12, 6, 12, 0);
    auto* kind = paragraph("muted");
    kind->setObjectName(QStringLiteral("menuBusinessKind"));
    kind->setText(subtitleOf(input));
    kind->setContentsMargins(12, 0, 12, 6);
    content->addWidget(name);
    content->addWidget(kind);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    theme::setRole(line, "divider");
    content->addWidget(line);
    for (const QString& key : keys) addEntry(key);
    const QVariant chosen = co_await sheet->open();
    // QVariant::toString gives an empty string for a value that holds nothing.
    co_return chosen.toString();
}

// The date is written zero-padded as yyyy-MM-dd, so month 3 appears as 03. No time zone handling
// happens here; the caller passes the local date.
QString exportFileName(const QDate& localDate) {
    return QStringLiteral("quorvel-export-") + localDate.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".zip");
}

}  // namespace quorvel
