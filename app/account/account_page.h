// "My account": the signed-in person's details (name, mobile number, home address, e-mail address),
// for a real business the details its owner may change (name, KVK number, workplace address), and
// the way to the security set-up. Opened from the account menu with the open business record, and
// from the office with an empty record (no business section then).
#pragma once

#include "core/business.h"
#include "ui/load.h"
#include "ui/page_stack.h"

#include <QJsonObject>

#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

class AddressField;
class Api;

// The label of a legal form code: "EENMANSZAAK", "VOF", "—" for none, any other code unchanged.
QString legalFormText(const QString& code);
// A stored mobile number in local form: "+31…" shown as "0…".
QString localPhone(const QString& phone);

class AccountPage : public Page {
    Q_OBJECT
public:
    AccountPage(const Business& organization, QWidget* parent = nullptr);
    ~AccountPage() override;

    bool hasBusiness() const { return org_.has_value(); }

private:
    // Reads the details (again); a failure goes into the error line.
    Job load();
    void take(const QJsonObject& account, const std::optional<QJsonObject>& business);
    Job savePersonal();
    Job saveBusiness();
    Job askNewEmail();
    Job sendEmailChange(QString email);
    Job openSecurity();
    void said(const l10n::Text& text);
    void rebuildAddressFields();
    void firstShown() override;
    void render() override;

    Api& api_;
    std::optional<Business> org_;  // none: no business
    std::optional<QJsonObject> account_;
    std::optional<QJsonObject> business_;
    Loader load_{this};
    QString homeAddress_;
    QString workplaceAddress_;
    int reloads_ = 0;

    QProgressBar* busyBar_;
    QWidget* content_;

    QLabel* personalHeading_;
    QLabel* emailLabel_;
    QLabel* email_;
    QLabel* emailState_;
    QPushButton* changeEmail_;
    QLabel* firstNameLabel_;
    QLineEdit* firstName_;
    QLabel* lastNameLabel_;
    QLineEdit* lastName_;
    QLabel* phoneLabel_;
    QLineEdit* phone_;
    QVBoxLayout* homeSlot_;
    AddressField* homeField_ = nullptr;
    QPushButton* save_;

    QWidget* businessBox_;
    QLabel* businessHeading_;
    QLabel* businessNameLabel_;
    QLineEdit* businessName_;
    QLabel* businessNameHelp_;
    QLabel* legalFormLabel_;
    QLabel* legalForm_;
    QLabel* kvkLabel_;
    QLineEdit* kvk_;
    QLabel* kvkHelp_;
    QLabel* workplaceLabel_;
    QVBoxLayout* workplaceSlot_;
    AddressField* workplaceField_ = nullptr;
    QLineEdit* workplaceFixed_;
    QPushButton* saveBusiness_;
    QLabel* ownerOnly_;

    QLabel* securityHeading_;
    QLabel* securityText_;
    QPushButton* security_;
};

}  // namespace quorvel
