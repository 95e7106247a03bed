#include "account/team_page.h"

#include "account/calls.h"
#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

const QStringList& invitableRoles() {
    static const QStringList roles{QStringLiteral("MANAGER"), QStringLiteral("REVIEWER"), QStringLiteral("DATA_ENTRY")};
    return roles;
}

QString roleExplanation(const QString& role) {
    if (role == QLatin1String("MANAGER"))
        return l10n::tr("Werkt in al je boeken: boekingen, btw, salaris. Voor je boekhoudkantoor.",
                        "Works in all your books: entries, VAT, payroll. For your bookkeeping office.",
                        "يعمل في جميع دفاترك: القيود وضريبة القيمة المضافة والرواتب. لمكتب المحاسبة لديك.");
    if (role == QLatin1String("REVIEWER"))
        return l10n::tr("Ziet cijfers en rapporten, wijzigt niets.", "Sees figures and reports, changes nothing.",
                        "يرى الأرقام والتقارير ولا يغيّر شيئًا.");
    return l10n::tr("Stuurt bonnen en facturen, ziet geen cijfers.", "Sends receipts and invoices, sees no figures.",
                    "يرسل الإيصالات والفواتير ولا يرى الأرقام.");
}

// An invitation still open: neither accepted nor revoked.
bool open(const QJsonObject& invitation) {
    for (const char* key : {"accepted_at", "revoked_at"}) {
        const QJsonValue value = invitation.value(QString::fromLatin1(key));
        if (!value.isNull() && !value.isUndefined() && !(value.isString() && value.toString().isEmpty())) return false;
    }
    return true;
}

QWidget* entryRow(const QString& email, const QString& detail) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 10, 6, 10);
    layout->setSpacing(10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* address = paragraph("strong");
    address->setObjectName(QStringLiteral("email"));
    address->setTextFormat(Qt::PlainText);
    address->setText(email);
    keepLeftToRight(address);
    auto* role = paragraph("muted");
    role->setObjectName(QStringLiteral("role"));
    role->setTextFormat(Qt::PlainText);
    role->setText(detail);
    texts->addWidget(address, 0, Qt::AlignLeading);
    texts->addWidget(role, 0, Qt::AlignLeading);
    layout->addLayout(texts, 1);
    return row;
}

const l10n::Text loadFailed{QStringLiteral("Kon het team niet laden"), QStringLiteral("Could not load the team"),
                            QStringLiteral("تعذّر تحميل الفريق")};

}  // namespace

QString roleText(const QString& role) {
    if (role == QLatin1String("OWNER")) return l10n::tr("Eigenaar", "Owner", "المالك");
    if (role == QLatin1String("MANAGER")) return l10n::tr("Boekhouder / beheerder", "Bookkeeper / manager", "محاسب / مدير");
    if (role == QLatin1String("REVIEWER")) return l10n::tr("Alleen inzien", "View only", "عرض فقط");
    if (role == QLatin1String("DATA_ENTRY")) return l10n::tr("Alleen bonnen sturen", "Send receipts only", "إرسال الإيصالات فقط");
    return role;
}

TeamPage::TeamPage(Api& api, const QJsonObject& organization, QWidget* parent)
    : Page(parent), api_(api), org_(js::text(organization, QStringLiteral("id"))) {
    setObjectName(QStringLiteral("teamPage"));
    intro_ = paragraph();
    body()->addWidget(intro_);
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    body()->addWidget(progress_);
    members_ = new ListSection("members");
    body()->addWidget(members_);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    theme::setRole(divider, "divider");
    body()->addSpacing(8);
    body()->addWidget(divider);
    inviteHeading_ = sectionHeading();
    body()->addWidget(inviteHeading_);
    email_ = new QLineEdit;
    email_->setObjectName(QStringLiteral("inviteEmail"));
    email_->setMaxLength(254);
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    keepLeftToRight(email_);
    emailLabel_ = fieldLabel(email_);
    body()->addWidget(emailLabel_);
    body()->addWidget(email_);
    roleLabel_ = fieldLabel();
    body()->addWidget(roleLabel_);
    roles_ = new QButtonGroup(this);
    QWidget* previous = email_;
    for (const QString& role : invitableRoles()) {
        auto* button = new QRadioButton;
        button->setObjectName(QStringLiteral("role-") + role);
        button->setProperty("roleCode", role);
        button->setChecked(role == role_);
        roles_->addButton(button);
        auto* help = paragraph("muted");
        help->setIndent(26);  // under the choice's text, on the reading side in both directions
        help->setContentsMargins(0, 0, 0, 4);
        button->setAccessibleDescription(QString());
        body()->addWidget(button);
        body()->addWidget(help);
        roleButtons_ << button;
        roleHelp_ << help;
        setTabOrder(previous, button);
        previous = button;
        connect(button, &QRadioButton::toggled, this, [this, role](bool on) {
            if (on) role_ = role;
        });
    }
    roleLabel_->setBuddy(roleButtons_.first());
    send_ = primaryButton("sendInvitation");
    body()->addWidget(send_, 0, Qt::AlignLeading);
    setTabOrder(previous, send_);
    body()->addWidget(infoLine());
    body()->addWidget(errorLine());

    connect(email_, &QLineEdit::textChanged, this,
            [this] { send_->setEnabled(!busy() && email_->text().contains(QLatin1Char('@'))); });
    connect(email_, &QLineEdit::returnPressed, this, [this] {
        if (send_->isEnabled()) act(&TeamPage::invite);
    });
    connect(send_, &QPushButton::clicked, this, [this] { act(&TeamPage::invite); });
    render();
}

TeamPage::~TeamPage() = default;

void TeamPage::firstShown() { load(); }

Job TeamPage::load() {
    try {
        const QJsonObject list = co_await account::members(api_, org_);
        list_ = list;
        ++listVersion_;
        loadFailed_ = false;
    } catch (const std::exception&) {
        loadFailed_ = true;
        showError(loadFailed);
    }
    render();
}

// After an action that went through: says so, then reads the list again. A failed read is shown on
// its own, so the action is not mistaken for failed (and an invitation is not sent twice).
Job TeamPage::reloadAfter(l10n::Text done) {
    try {
        const QJsonObject list = co_await account::members(api_, org_);
        list_ = list;
        ++listVersion_;
        loadFailed_ = false;
    } catch (const std::exception&) {
        showError(loadFailed);
    }
    showInfo(done);
    render();
}

Job TeamPage::invite() {
    const QString email = email_->text().trimmed();
    if (!email.contains(QLatin1Char('@'))) co_return;
    co_await account::invite(api_, org_, email, role_);
    email_->clear();
    const l10n::Text sent{QStringLiteral("Uitnodiging verstuurd."), QStringLiteral("Invitation sent."),
                          QStringLiteral("تم إرسال الدعوة.")};
    co_await reloadAfter(sent);
}

Job TeamPage::askRemove(QString userId, QString email) {
    if (busy()) co_return;
    const QList<Choice> choices{Choice{l10n::words::cancel()(), QVariant()},
                                Choice{l10n::words::remove()(), QVariant(true), true}};
    const QVariant answer =
        co_await ask(this, l10n::tr("Toegang intrekken?", "Remove access?", "إزالة الوصول؟"), email, choices);
    if (!answer.toBool()) co_return;
    co_await act(&TeamPage::remove, userId);
}

Job TeamPage::remove(QString userId) {
    co_await account::removeMember(api_, org_, userId);
    const l10n::Text removed{QStringLiteral("Toegang ingetrokken."), QStringLiteral("Access removed."),
                             QStringLiteral("تمت إزالة الوصول.")};
    co_await reloadAfter(removed);
}

void TeamPage::render() {
    setTitle(l10n::tr("Team en boekhouder", "Team and bookkeeper", "الفريق والمحاسب"));
    intro_->setText(l10n::tr("Laat een boekhoudkantoor of medewerker in je boeken werken. Elke actie wordt op naam vastgelegd.",
                             "Let a bookkeeping office or staff member work in your books. Every action is recorded by name.",
                             "اسمح لمكتب محاسبة أو موظف بالعمل في دفاترك. يُسجَّل كل إجراء باسم من قام به."));
    progress_->setVisible(!list_ && !loadFailed_);

    const std::pair<int, QString> rowsFor{listVersion_, l10n::code()};
    if (rowsBuiltFor_ != rowsFor) {
        rowsBuiltFor_ = rowsFor;
        buildRows();
    }
    for (QToolButton* button : removeButtons_) button->setEnabled(!busy());
    members_->setVisible(members_->rows() > 0);

    inviteHeading_->setText(l10n::tr("Iemand uitnodigen", "Invite someone", "دعوة شخص"));
    emailLabel_->setText(l10n::tr("E-mailadres", "Email address", "البريد الإلكتروني"));
    email_->setAccessibleName(emailLabel_->text());
    email_->setEnabled(!busy());
    roleLabel_->setText(l10n::tr("Rol", "Role", "الدور"));
    for (qsizetype i = 0; i < roleButtons_.size(); ++i) {
        const QString role = invitableRoles().at(i);
        roleButtons_[i]->setText(roleText(role));
        roleHelp_[i]->setText(roleExplanation(role));
        roleButtons_[i]->setAccessibleDescription(roleHelp_[i]->text());
        roleButtons_[i]->setEnabled(!busy());
    }
    send_->setText(l10n::tr("Uitnodiging versturen", "Send invitation", "إرسال الدعوة"));
    send_->setEnabled(!busy() && email_->text().contains(QLatin1Char('@')));
}

void TeamPage::buildRows() {
    members_->clear();
    removeButtons_.clear();
    const QIcon removeIcon = icons::line(icons::Glyph::remove, theme::error);
    const QJsonObject list = list_.value_or(QJsonObject());
    for (const QJsonObject& member : js::objects(js::array(list, QStringLiteral("members")))) {
        const QString role = js::str(member, QStringLiteral("role"));
        const QString email = js::str(member, QStringLiteral("email"));
        auto* row = entryRow(email, roleText(role));
        row->setObjectName(QStringLiteral("member"));
        if (!js::flag(member, QStringLiteral("you")) && role != QLatin1String("OWNER")) {
            const QString userId = js::text(member, QStringLiteral("user_id"));
            auto* removeButton = new QToolButton;
            removeButton->setObjectName(QStringLiteral("removeMember"));
            removeButton->setIcon(removeIcon);
            removeButton->setIconSize(QSize(20, 20));
            removeButton->setToolTip(l10n::tr("Toegang intrekken", "Remove access", "إزالة الوصول"));
            removeButton->setAccessibleName(removeButton->toolTip() + QStringLiteral(": ") + email);
            removeButtons_ << removeButton;
            connect(removeButton, &QToolButton::clicked, this, [this, userId, email] { askRemove(userId, email); });
            row->layout()->addWidget(removeButton);
        }
        members_->addRow(row);
    }
    for (const QJsonObject& invitation : js::objects(js::array(list, QStringLiteral("invitations")))) {
        if (!open(invitation)) continue;
        auto* row = entryRow(js::str(invitation, QStringLiteral("email")),
                             roleText(js::str(invitation, QStringLiteral("role"))) + QStringLiteral(" · ") +
                                 l10n::tr("uitnodiging open", "invitation pending", "الدعوة بانتظار القبول"));
        row->setObjectName(QStringLiteral("invitation"));
        members_->addRow(row);
    }
}

}  // namespace quorvel
