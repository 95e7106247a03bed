// "Team and bookkeeper": who has access to the business's books and with which role, the open
// invitations, inviting a bookkeeping office or staff member, and taking access away. The service
// records every action by name.
#pragma once

#include "ui/page_stack.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QRadioButton;

namespace quorvel {

class Api;
class ListSection;

// The text of a role; an unknown role comes back unchanged.
QString roleText(const QString& role);

class TeamPage : public Page {
    Q_OBJECT
public:
    TeamPage(Api& api, const QJsonObject& organization, QWidget* parent = nullptr);
    ~TeamPage() override;

private:
    Job load();
    Job reloadAfter(l10n::Text done);
    Job invite();
    Job askRemove(QString userId, QString email);
    Job remove(QString userId);
    void firstShown() override;
    void render() override;
    // Builds the member and invitation rows again: only when the list or the language changed, as
    // a long team has thousands of rows.
    void buildRows();

    Api& api_;
    QString org_;
    std::optional<QJsonObject> list_;
    bool loadFailed_ = false;
    int listVersion_ = 0;                          // counts the lists taken in
    std::optional<std::pair<int, QString>> rowsBuiltFor_;  // the list version and language of the rows shown
    QList<QToolButton*> removeButtons_;
    QString role_ = QStringLiteral("MANAGER");

    QLabel* intro_;
    QProgressBar* progress_;
    ListSection* members_;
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
