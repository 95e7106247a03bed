// One open question of the service as a card: its title and explanation, the service's opinion
// when it has one (or a button to ask for it), the controls of its kind, and the answer they make.
// Every answer is one POST of the question's key, the chosen option and that option's extra fields;
// an answer that needs a document first uploads one (a photo or a file) and answers only once the
// upload was taken. A refused answer shows the card's text for the service's code.
#pragma once

#include "core/business.h"
#include "core/platform.h"
#include "ui/screen.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

class QuestionCard : public Screen {
    Q_OBJECT
public:
    QuestionCard(Business business, QJsonObject question, QWidget* parent = nullptr);
    ~QuestionCard() override;

    QString key() const;
    QString kind() const;
    QJsonObject hint() const { return hint_; }

    // The answer's flows (the card's buttons start them).
    Job send(QString option, QJsonObject extra);
    Job askHint();
    Job uploadThen(QString option);

signals:
    // The service took an answer: the list the card stands in reads the questions again.
    void answered();

protected:
    void render() override;

private:
    using Texts = std::function<QString()>;
    using Condition = std::function<bool()>;

    Job uploadAndSend(PickedFile file, QString option);
    Job pickBirthDate();

    // The controls of each kind.
    void buildKind();
    void buildShares();
    void buildEmployeeDetails();
    void buildWageList();
    void buildUnknownPayee();
    void buildMissingInvoices();
    void buildDocumentReview();
    void buildSalesReview();
    void buildIncoming();
    void buildOpeningBank();
    void buildHintPart();

    // Pieces the kinds share.
    QLabel* text(QLabel* label, Texts text);
    QPushButton* text(QPushButton* button, Texts text);
    QPushButton* answerButton(QPushButton* button, Texts label, Condition enabled = {});
    void choose(const QString& option, QJsonObject extra = {});
    void twoChoices(const QString& first, Texts firstLabel, const QString& second, Texts secondLabel,
                    bool uploadFirst = false);
    void lines();
    QComboBox* partnerChoice(QVBoxLayout* into);
    QComboBox* costTypeChoice(QVBoxLayout* into, bool withPlatformFees);
    QLineEdit* input(const QString& name);
    QString trimmedInput(const QString& name) const;
    QJsonObject bookFields() const;
    bool has(const QString& option) const;

    Business business_;
    QJsonObject question_;
    QJsonObject facts_;
    QJsonObject hint_;
    bool hintLoading_ = false;
    QString partnerId_;
    QString invoiceId_;
    QString costType_;
    QString birthDate_;
    bool allAdult_ = false;

    QHash<QString, QLineEdit*> inputs_;
    QList<std::function<void()>> texts_;
    QList<QPair<QWidget*, Condition>> controls_;

    QLabel* title_;
    QLabel* explanation_;
    QVBoxLayout* controlsLayout_;
    QPushButton* askHint_ = nullptr;
    QFrame* hintBox_ = nullptr;
    QLabel* hintConfidence_ = nullptr;
    QLabel* hintText_ = nullptr;
    QPushButton* applyHint_ = nullptr;
    QLabel* advice_ = nullptr;
    QPushButton* birthDateButton_ = nullptr;
    QProgressBar* busyBar_;
};

}  // namespace quorvel
