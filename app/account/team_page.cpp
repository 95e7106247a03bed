/*
 * Shows a business's members and open invitations in a list drawn by a custom delegate, with a
 * form below to invite someone in one of three roles. TeamPage loads the team JSON when first
 * shown. Each load bumps listVersion_, and render rebuilds the TeamModel entries only when that
 * version has changed; otherwise it just retranslates the rows after a language switch. Removing
 * access starts from a click on a row's remove mark or from the Delete key, both caught in
 * eventFilter. It is then confirmed in a dialog and run through act. Invitations and removals
 * reload the list, then show a confirmation. Painting, tooltips and click hit-tests all use
 * teamRemoveArea, so they agree on where the mark is.
 */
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

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QFrame>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTextOption>
#include <QToolTip>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// render pairs the radio buttons with this list by position, so the constructor and render must
// both read it in the same order.
const QStringList& invitableRoles() {
    static const QStringList roles{QStringLiteral("MANAGER"), QStringLiteral("REVIEWER"), QStringLiteral("DATA_ENTRY")};
    return roles;
}

// Any role other than MANAGER or REVIEWER, including DATA_ENTRY, gets the data-entry text.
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
    // A key counts as set when it holds anything other than null, absent or an empty string. For
    // example, revoked_at null with accepted_at absent is open, while any non-empty accepted_at
    // makes it closed.
    for (const char* key : {"accepted_at", "revoked_at"}) {
        const QJsonValue value = invitation.value(QString::fromLatin1(key));
        if (!value.isNull() && !value.isUndefined() && !(value.isString() && value.toString().isEmpty())) return false;
    }
    return true;
}

// Padding above and below each row's text; it also sets the smallest row height around the remove
// mark.
constexpr int kRowPadding = 10;
// Side length of the square remove mark, which is also its click and tooltip area.
constexpr int kRemoveSize = 20;
constexpr int kRowsShown = 8;  // a longer team scrolls inside its list

QString removeText() { return l10n::tr("Toegang intrekken", "Remove access", "إزالة الوصول"); }

// One row: the address in bold (left to right in every language) over the role in the muted
// colour, the remove mark at the trailing end, a divider below.
class TeamDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height is the bold address line plus the normal role line, a 2-pixel gap and padding on
    // both sides. For example, line heights of 17 and 15 give 17+15+2+20 = 54. It never goes below
    // the mark plus padding, 20+20 = 40.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        QFont bold = option.font;
        bold.setBold(true);
        const int height = QFontMetrics(bold).height() + QFontMetrics(option.font).height() + 2 + 2 * kRowPadding;
        return {option.rect.width(), qMax(height, kRemoveSize + 2 * kRowPadding)};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        const QRect row = option.rect;
        const Qt::LayoutDirection direction = option.direction;
        // Selection is painted in preference to hover; with neither state, the row keeps the
        // view's background.
        if (option.state & QStyle::State_Selected) painter->fillRect(row, theme::primaryContainer);
        else if (option.state & QStyle::State_MouseOver) painter->fillRect(row, theme::pageBackground);
        // Every row but the last gets a divider along its bottom edge, inset 12 pixels at each
        // end.
        const bool last = index.row() == index.model()->rowCount() - 1;
        if (!last) {
            painter->setPen(theme::outline.lighter(115));
            painter->drawLine(row.left() + 12, row.bottom(), row.right() - 12, row.bottom());
        }
        const bool removable = index.data(TeamModel::RemovableRole).toBool();
        // The text area loses the mark's width plus a 12-pixel gap on the trailing side (the left
        // in right-to-left, the right otherwise), matching teamRemoveArea.
        QRect text = row.adjusted(12, kRowPadding, -12, -kRowPadding);
        if (removable) {
            if (direction == Qt::RightToLeft) text.setLeft(text.left() + kRemoveSize + 12);
            else text.setRight(text.right() - kRemoveSize - 12);
        }
        QFont bold = option.font;
        bold.setBold(true);
        const QFontMetrics boldMetrics(bold), metrics(option.font);
        // AlignAbsolute makes AlignLeft and AlignRight literal, so the flip chosen here by
        // direction decides the side and Qt does not mirror it a second time.
        const Qt::Alignment leading = (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
        QTextOption address(leading | Qt::AlignTop);
        // The address is always laid out left to right, even in Arabic; the detail line below
        // follows the row's direction.
        address.setTextDirection(Qt::LeftToRight);
        address.setWrapMode(QTextOption::NoWrap);
        painter->setFont(bold);
        painter->setPen(theme::onSurface);
        const QString email = index.data(Qt::DisplayRole).toString();
        // Eliding in the middle keeps both the start of the address and its domain visible.
        painter->drawText(QRectF(text), boldMetrics.elidedText(email, Qt::ElideMiddle, text.width()), address);
        QTextOption detail(leading | Qt::AlignTop);
        detail.setTextDirection(direction);
        detail.setWrapMode(QTextOption::NoWrap);
        painter->setFont(option.font);
        painter->setPen(theme::muted);
        // The second line starts one bold line height plus 2 pixels down, the same gap sizeHint
        // reserves.
        const QRectF second(text.left(), text.top() + boldMetrics.height() + 2, text.width(), metrics.height());
        painter->drawText(second, metrics.elidedText(index.data(TeamModel::DetailRole).toString(), Qt::ElideRight,
                                                     text.width()),
                          detail);
        if (removable) {
            // The mark is drawn disabled while the page is busy, following the flag that render
            // sets through setActionsEnabled.
            const bool enabled = index.data(TeamModel::ActionsEnabledRole).toBool();
            icons::line(icons::Glyph::remove, theme::error)
                .paint(painter, teamRemoveArea(row, direction), Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
        }
        // The focus ring is inset by one pixel so the 2-pixel pen stays inside the row.
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(theme::seed, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(row).adjusted(1, 1, -1, -1), 6, 6);
        }
        painter->restore();
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        // Only the mark of a removable row shows the remove tooltip; everywhere else, the default
        // handling applies.
        if (event->type() == QEvent::ToolTip && index.data(TeamModel::RemovableRole).toBool() &&
            teamRemoveArea(option.rect, option.direction).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), removeText(), view);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
};

const l10n::Text loadFailed{QStringLiteral("Kon het team niet laden"), QStringLiteral("Could not load the team"),
                            QStringLiteral("تعذّر تحميل الفريق")};

}  // namespace

// ACCOUNTANT cannot be chosen when inviting, but a member who already holds that role still gets a
// readable name.
QString roleText(const QString& role) {
    if (role == QLatin1String("OWNER")) return l10n::tr("Eigenaar", "Owner", "المالك");
    if (role == QLatin1String("MANAGER")) return l10n::tr("Boekhouder / beheerder", "Bookkeeper / manager", "محاسب / مدير");
    if (role == QLatin1String("REVIEWER")) return l10n::tr("Alleen inzien", "View only", "عرض فقط");
    if (role == QLatin1String("ACCOUNTANT")) return l10n::tr("Boekhoudkantoor", "Accounting office", "مكتب المحاسبة");
    if (role == QLatin1String("DATA_ENTRY")) return l10n::tr("Alleen bonnen sturen", "Send receipts only", "إرسال الإيصالات فقط");
    return role;
}

QRect teamRemoveArea(const QRect& row, Qt::LayoutDirection direction) {
    // The mark is centred vertically and sits 12 pixels in from the trailing edge. For example, a
    // left-to-right row spanning x 0 to 299 has right() 299, so left = 299-12-20+1 = 268 and the
    // mark spans 268 to 287. The +1 makes up for right() being left+width-1.
    const int top = row.top() + (row.height() - kRemoveSize) / 2;
    const int left = direction == Qt::RightToLeft ? row.left() + 12 : row.right() - 12 - kRemoveSize + 1;
    return {left, top, kRemoveSize, kRemoveSize};
}

void TeamModel::setEntries(QList<Entry> entries) {
    // This is a full reset: views drop their selection and current index along with the old rows.
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

void TeamModel::setActionsEnabled(bool enabled) {
    // Nothing happens when the value is unchanged, so calling this from every render does not
    // repaint every row.
    if (actionsEnabled_ == enabled) return;
    actionsEnabled_ = enabled;
    retranslate();
}

void TeamModel::retranslate() {
    // Signalling every row as changed makes the view read the detail and accessible texts again in
    // the new language; the empty case is skipped because index(-1) would be invalid.
    if (!entries_.isEmpty()) emit dataChanged(index(0), index(int(entries_.size()) - 1));
}

// The model is a flat list, so a valid parent has no children.
int TeamModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(entries_.size()); }

QVariant TeamModel::data(const QModelIndex& index, int role) const {
    // A row out of range answers an empty QVariant.
    if (!index.isValid() || index.row() >= entries_.size()) return {};
    const Entry& e = entries_.at(index.row());
    // The detail is built on each read, so it follows the current language. For example, a
    // reviewer invitation reads "View only · invitation pending".
    const auto detail = [&e] {
        return e.invitation ? roleText(e.role) + QStringLiteral(" · ") +
                                  l10n::tr("uitnodiging open", "invitation pending", "الدعوة بانتظار القبول")
                            : roleText(e.role);
    };
    switch (role) {
    case Qt::DisplayRole: return e.email;
    case DetailRole: return detail();
    case RemovableRole: return e.removable;
    case UserIdRole: return e.userId;
    case InvitationRole: return e.invitation;
    case ActionsEnabledRole: return actionsEnabled_;
    case Qt::AccessibleTextRole: return e.email + QStringLiteral(", ") + detail();
    case Qt::AccessibleDescriptionRole:
        // Only removable rows tell screen readers that the Delete key removes access, matching
        // what eventFilter handles.
        return e.removable ? removeText() + QStringLiteral(": ") + l10n::tr("Delete-toets", "Delete key", "مفتاح الحذف")
                           : QString();
    default: return {};
    }
}

TeamPage::TeamPage(Business business, QWidget* parent) : Page(parent), business_(std::move(business)) {
    setObjectName(QStringLiteral("teamPage"));
    intro_ = paragraph();
    body()->addWidget(intro_);
    load_.setFailureText(loadFailed);
    body()->addWidget(load_.waitingBar());
    model_ = new TeamModel(this);
    // Rows appear only after the first load. The page filters events on both the viewport, which
    // receives mouse releases, and the view, which receives key presses.
    members_ = new QListView;
    members_->setObjectName(QStringLiteral("members"));
    theme::setRole(members_, "card-list");
    members_->setModel(model_);
    members_->setItemDelegate(new TeamDelegate(members_));
    // Uniform sizes are valid because sizeHint depends only on the font and never on the row's
    // data.
    members_->setUniformItemSizes(true);
    members_->setSelectionMode(QAbstractItemView::SingleSelection);
    members_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    members_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    members_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Mouse tracking lets State_MouseOver reach the delegate for hover painting.
    members_->setMouseTracking(true);
    members_->viewport()->installEventFilter(this);
    members_->installEventFilter(this);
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
    // 254 characters is the usual upper limit for an e-mail address.
    email_->setMaxLength(254);
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    keepLeftToRight(email_);
    emailLabel_ = fieldLabel(email_);
    body()->addWidget(emailLabel_);
    body()->addWidget(email_);
    roleLabel_ = fieldLabel();
    body()->addWidget(roleLabel_);
    roles_ = new QButtonGroup(this);
    // previous chains the tab order: email field, then each role button, then the send button.
    QWidget* previous = email_;
    for (const QString& role : invitableRoles()) {
        auto* button = new QRadioButton;
        button->setObjectName(QStringLiteral("role-") + role);
        button->setProperty("roleCode", role);
        // role_ starts as MANAGER, so that button starts checked.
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
        // Only the button being turned on writes role_; the exclusive QButtonGroup keeps exactly
        // one checked.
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

    // Send is enabled only when the text contains '@' and no action is running; render repeats
    // this same check.
    connect(email_, &QLineEdit::textChanged, this,
            [this] { send_->setEnabled(!busy() && email_->text().contains(QLatin1Char('@'))); });
    // Return sends only when the button itself could be clicked.
    connect(email_, &QLineEdit::returnPressed, this, [this] {
        if (send_->isEnabled()) act(&TeamPage::invite);
    });
    connect(send_, &QPushButton::clicked, this, [this] { act(&TeamPage::invite); });
    render();
}

TeamPage::~TeamPage() = default;

void TeamPage::firstShown() { load(); }

Job TeamPage::load() {
    // Each list taken in bumps listVersion_, so the next render rebuilds the rows instead of only
    // retranslating them.
    const auto keep = [this](QJsonObject list) {
        list_ = std::move(list);
        ++listVersion_;
    };
    co_await load_.run(account::members(business_), keep);
    render();
}

// After an action that went through: says so, then reads the list again. A failed read is shown on
// its own, so the action is not mistaken for failed (and an invitation is not sent twice).
Job TeamPage::reloadAfter(l10n::Text done) {
    co_await load();
    showInfo(done);
    render();
}

Job TeamPage::invite() {
    // The address is trimmed first; a text without '@' returns without calling the service, the
    // same rule the send button follows.
    const QString email = email_->text().trimmed();
    if (!email.contains(QLatin1Char('@'))) co_return;
    // If this call throws, the address stays in the field and no reload runs.
    co_await account::invite(business_, email, role_);
    email_->clear();
    const l10n::Text sent{QStringLiteral("Uitnodiging verstuurd."), QStringLiteral("Invitation sent."),
                          QStringLiteral("تم إرسال الدعوة.")};
    co_await reloadAfter(sent);
}

Job TeamPage::askRemove(QString userId, QString email) {
    // Nothing happens while an action runs, so a second dialog cannot open in the middle of one.
    if (busy()) co_return;
    // Cancel answers an empty QVariant, which toBool reads as false; only Remove answers true.
    const QList<Choice> choices{Choice{l10n::words::cancel()(), QVariant()},
                                Choice{l10n::words::remove()(), QVariant(true), true}};
    const QVariant answer =
        co_await ask(this, l10n::tr("Toegang intrekken?", "Remove access?", "إزالة الوصول؟"), email, choices);
    if (!answer.toBool()) co_return;
    // userId is held by value, so it stays valid even if the model is reset while the dialog is
    // open.
    co_await act(&TeamPage::remove, userId);
}

Job TeamPage::remove(QString userId) {
    co_await account::removeMember(business_, userId);
    const l10n::Text removed{QStringLiteral("Toegang ingetrokken."), QStringLiteral("Access removed."),
                             QStringLiteral("تمت إزالة الوصول.")};
    co_await reloadAfter(removed);
}

void TeamPage::render() {
    setTitle(l10n::tr("Team en boekhouder", "Team and bookkeeper", "الفريق والمحاسب"));
    intro_->setText(l10n::tr("Laat een boekhoudkantoor of medewerker in je boeken werken. Elke actie wordt op naam vastgelegd.",
                             "Let a bookkeeping office or staff member work in your books. Every action is recorded by name.",
                             "اسمح لمكتب محاسبة أو موظف بالعمل في دفاترك. يُسجَّل كل إجراء باسم من قام به."));

    // The rows are taken in once per list; a language switch only has them read their texts again.
    if (rowsTaken_ != listVersion_) {
        // rowsTaken_ starts at -1 and listVersion_ at 0, so the first render, before any load,
        // still runs takeRows once with an empty list.
        rowsTaken_ = listVersion_;
        rowsLanguage_ = l10n::code();
        takeRows();
    } else if (rowsLanguage_ != l10n::code()) {
        rowsLanguage_ = l10n::code();
        model_->retranslate();
    }
    // Disables the remove marks and their tooltips' action while busy, without resetting the rows.
    model_->setActionsEnabled(!busy());
    // An empty team hides the list instead of showing an empty frame.
    members_->setVisible(model_->rowCount() > 0);
    members_->setAccessibleName(l10n::tr("Team", "Team", "الفريق"));

    inviteHeading_->setText(l10n::tr("Iemand uitnodigen", "Invite someone", "دعوة شخص"));
    emailLabel_->setText(l10n::tr("E-mailadres", "Email address", "البريد الإلكتروني"));
    email_->setAccessibleName(emailLabel_->text());
    email_->setEnabled(!busy());
    roleLabel_->setText(l10n::tr("Rol", "Role", "الدور"));
    // Index i pairs each radio button with invitableRoles().at(i), the order in which the
    // constructor created them.
    for (qsizetype i = 0; i < roleButtons_.size(); ++i) {
        const QString role = invitableRoles().at(i);
        roleButtons_[i]->setText(roleText(role));
        roleHelp_[i]->setText(roleExplanation(role));
        // The help text doubles as the button's accessible description, so it changes language
        // with it.
        roleButtons_[i]->setAccessibleDescription(roleHelp_[i]->text());
        roleButtons_[i]->setEnabled(!busy());
    }
    send_->setText(l10n::tr("Uitnodiging versturen", "Send invitation", "إرسال الدعوة"));
    send_->setEnabled(!busy() && email_->text().contains(QLatin1Char('@')));
}

void TeamPage::takeRows() {
    QList<TeamModel::Entry> entries;
    // Before any load list_ is empty, and an empty object yields no rows.
    const QJsonObject list = list_.value_or(QJsonObject());
    for (const QJsonObject& member : js::objects(js::array(list, QStringLiteral("members")))) {
        TeamModel::Entry entry;
        entry.email = js::str(member, QStringLiteral("email"));
        entry.role = js::str(member, QStringLiteral("role"));
        entry.userId = js::text(member, QStringLiteral("user_id"));
        // The current user ("you") and the owner can never be removed; invitations are never
        // removable either, since their removable flag keeps its false default.
        entry.removable = !js::flag(member, QStringLiteral("you")) && entry.role != QLatin1String("OWNER");
        entries << entry;
    }
    for (const QJsonObject& invitation : js::objects(js::array(list, QStringLiteral("invitations")))) {
        // Accepted or revoked invitations are dropped; invitations carry no userId.
        if (!open(invitation)) continue;
        TeamModel::Entry entry;
        entry.email = js::str(invitation, QStringLiteral("email"));
        entry.role = js::str(invitation, QStringLiteral("role"));
        entry.invitation = true;
        entries << entry;
    }
    // The height fits at most kRowsShown rows. For example, 12 entries with 54-pixel rows and a
    // 1-pixel frame give 54*8+2+8 = 442, and the rest scrolls.
    const int shown = qMin(int(entries.size()), kRowsShown);
    model_->setEntries(std::move(entries));
    // With no rows the height is left as it was; render hides the list in that case.
    if (shown > 0)
        // The rows, the frame and the style sheet's padding of 4 pixels on each side.
        members_->setFixedHeight(members_->sizeHintForRow(0) * shown + 2 * members_->frameWidth() + 8);
}

void TeamPage::removeRow(int row) {
    // Rejects rows out of range and any request while an action runs.
    if (row < 0 || row >= model_->rowCount() || busy()) return;
    const TeamModel::Entry& entry = model_->entry(row);
    // Members who are you or the owner, and invitations, are ignored here.
    if (!entry.removable) return;
    askRemove(entry.userId, entry.email);
}

bool TeamPage::eventFilter(QObject* watched, QEvent* event) {
    // Removal fires on the release over the mark, and the event is consumed so the view does not
    // handle it further.
    if (watched == members_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = members_->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid() &&
            teamRemoveArea(members_->visualRect(index), members_->layoutDirection()).contains(mouse->position().toPoint())) {
            removeRow(index.row());
            return true;
        }
    }
    if (watched == members_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Delete acts on the current row; on a row that is not removable, the key is still
        // consumed but nothing happens.
        if (key->key() == Qt::Key_Delete && members_->currentIndex().isValid()) {
            removeRow(members_->currentIndex().row());
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}

}  // namespace quorvel
