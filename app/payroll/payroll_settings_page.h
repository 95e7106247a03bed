// The employer's payroll settings: the payroll tax number, the Whk premium rate, large employer,
// when the holiday allowance is paid, the travel allowance per kilometre and the extra allowances
// of the agreement, under a card that says which rules are applied automatically. Closes with true
// once saved.
#pragma once

#include "core/business.h"
#include "ui/page_stack.h"

#include <QJsonArray>
#include <QJsonObject>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace quorvel {

namespace payroll {

// How an allowance counts, as listed: "25,0% per uur", "€ 1,50 per hour", "€ 40,00 per month".
QString allowanceText(const QJsonObject& allowance);
// A typed decimal ("1,5", "1.77") × 100 rounded; none when it is not a number.
std::optional<qint64> hundredthsTyped(const QString& text);

}  // namespace payroll

class PayrollSettingsPage : public Page {
    Q_OBJECT
public:
    PayrollSettingsPage(Business business, QJsonObject settings, QWidget* parent = nullptr);

    // The body PUT on save, from the fields as they are.
    QJsonObject settingsBody() const;

signals:
    // Saved: the settings record as the service now holds it (its keys as it sends them).
    void saved(const QJsonObject& record);

protected:
    void render() override;
    void firstShown() override;

private:
    void buildSummary();
    void buildFields();
    void buildAllowances();
    Job loadAllowances();
    Job loadAgreement();
    Job save();
    Job addAllowance();
    void rebuildAllowances();

    Business business_;
    QJsonObject agreement_;
    QJsonArray allowances_;

    QFrame* summary_;
    QLabel* summaryTitle_;
    QLabel* summaryLines_;
    QLabel* numberLabel_;
    QLineEdit* number_;
    QLabel* whkLabel_;
    QLineEdit* whk_;
    QCheckBox* large_;
    QLabel* holidayHeading_;
    QRadioButton* yearly_;
    QRadioButton* monthly_;
    QLabel* monthLabel_;
    QComboBox* month_;
    QLabel* travelLabel_;
    QLineEdit* travel_;
    QLabel* allowancesHeading_;
    QPushButton* add_;
    QWidget* allowanceRows_;
    QVBoxLayout* allowanceLayout_;
    QPushButton* save_;
};

}  // namespace quorvel
