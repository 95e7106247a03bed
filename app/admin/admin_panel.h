// The operators' control panel. AdminPanel lists the businesses (or, while two-step sign-in is
// required and off, only says so and fetches nothing) and creates customer accounts;
// AdminOrganization shows one business with its checks and the actions on it: record the KVK
// details, approve or ask again for a proof, activate, delete. The service decides who is an
// operator; the panel shows what it returns.
#pragma once

#include "ui/load.h"
#include "ui/page_stack.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantMap>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

class Api;

class AdminPanel : public Page {
    Q_OBJECT
public:
    explicit AdminPanel(Api& api, QWidget* parent = nullptr);
    void reload();

private:
    void firstShown() override { reload(); }
    void render() override;
    void renderList();
    Job createAccount();
    Job openBusiness(QJsonObject business);

    Api& api_;
    Loader loader_{this};
    QJsonObject me_;
    QJsonArray list_;
    bool locked_ = false;
    QWidget* lockedCard_;
    QLabel* lockedTitle_;
    QLabel* lockedText_;
    QPushButton* newAccount_;
    QWidget* cards_;
    QVBoxLayout* cardsLayout_;
    QLabel* empty_;
};

class AdminOrganization : public Page {
    Q_OBJECT
public:
    AdminOrganization(Api& api, QJsonObject business, bool activationEnabled, QWidget* parent = nullptr);
    const QJsonObject& record() const { return o_; }

private:
    void render() override;
    Job recordRegistry();
    Job decide(QString evidence, bool approve);
    // Shows an uploaded proof in the document viewer over this page.
    Job viewProof(QString evidence, QString title);
    Job activate();
    Job purge();
    // Sends an action, says `done` in a snack bar and takes the business's record again; closes the
    // page when the business is gone.
    Job run(QString tail, QVariantMap form, l10n::Text done);

    Api& api_;
    QJsonObject o_;
    bool activationEnabled_;
    QLabel* owners_;
    QLabel* status_;
    QLabel* dpa_;
    QLabel* intake_;
    QLabel* kvk_;
    QLabel* kvkIssues_;
    QPushButton* record_;
    struct Proof {
        const char* statusKey;
        const char* idKey;
        QLabel* title;
        QLabel* status;
        QPushButton* view;
        QPushButton* approve;
        QPushButton* askAgain;
    };
    QList<Proof> proofs_;
    QPushButton* activate_;
    QPushButton* delete_;
};

}  // namespace quorvel
