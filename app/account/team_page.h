// "Team and bookkeeper": who has access to the business's books and with which role, the open
// invitations, inviting a bookkeeping office or staff member, and taking access away. The service
// records every action by name.
#pragma once

#include "core/business.h"
#include "ui/load.h"
#include "ui/page_stack.h"

#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;

namespace quorvel {


// The text of a role; an unknown role comes back unchanged.
QString roleText(const QString& role);

// The team as rows of a list: the members, then the open invitations. The display text is the
// e-mail address; the detail (the role, "invitation pending") follows the language when read.
class TeamModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { DetailRole = Qt::UserRole + 1, RemovableRole, UserIdRole, InvitationRole, ActionsEnabledRole };
    struct Entry {
        QString email;
        QString role;
        QString userId;
        bool removable = false;
        bool invitation = false;
    };
    using QAbstractListModel::QAbstractListModel;

    void setEntries(QList<Entry> entries);
    // Whether taking access away can be started now (not while the page is busy).
    void setActionsEnabled(bool enabled);
    // The texts changed language.
    void retranslate();
    const Entry& entry(int row) const { return entries_.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<Entry> entries_;
    bool actionsEnabled_ = true;
};

// Where a row's "Remove access" mark stands: at the row's trailing end.
QRect teamRemoveArea(const QRect& row, Qt::LayoutDirection direction);

class TeamPage : public Page {
    Q_OBJECT
public:
    TeamPage(Business business, QWidget* parent = nullptr);
    ~TeamPage() override;

private:
    Job load();
    Job reloadAfter(l10n::Text done);
    Job invite();
    Job askRemove(QString userId, QString email);
    Job remove(QString userId);
    void firstShown() override;
    void render() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Takes the member and invitation rows from the list read last.
    void takeRows();
    // Asks to take the row's access away, when it has one to take.
    void removeRow(int row);

    Business business_;
    std::optional<QJsonObject> list_;
    Loader load_{this};
    int listVersion_ = 0;  // counts the lists taken in
    int rowsTaken_ = -1;   // the list version of the rows shown
    QString rowsLanguage_;
    QString role_ = QStringLiteral("MANAGER");

    QLabel* intro_;
    TeamModel* model_;
    QListView* members_;
    QLabel* inviteHeading_;
    QLabel* emailLabel_;
    QLineEdit* email_;
    QLabel* roleLabel_;
    QButtonGroup* roles_;
    QList<QRadioButton*> roleButtons_;
    QList<QLabel*> roleHelp_;
    QPushButton* send_;
};

}  // namespace quorvel
