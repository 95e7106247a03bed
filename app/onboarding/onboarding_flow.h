// The first-run wizard of a new account, in three steps: who the user is (a business owner or a
// bookkeeper), which business or office (found in the trade register by name or number, or not
// registered yet), and how to reach the user with the accepted terms. It makes the owner's business,
// records the acceptance and marks the profile complete; it cannot be left by the back action.
//
//     auto* wizard = new OnboardingFlow(api);                          // pushed: closes with true
//     auto* screen = new OnboardingFlow(api, [this] { finished(); });  // the root's: runs the routine
#pragma once

#include "ui/page_stack.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace quorvel {

class Api;
class BusyButton;

class OnboardingFlow : public Page {
    Q_OBJECT
public:
    // The time from the last key to the register search.
    static constexpr int kSearchDelayMs = 350;

    OnboardingFlow(Api& api, std::function<void()> done = {}, QWidget* parent = nullptr);
    ~OnboardingFlow() override;

    int step() const { return step_; }
    // The step's button may be pressed (see the rules per step in the source).
    bool canContinue() const;
    // A Dutch mobile number, written with or without blanks, brackets, dots and dashes and with or
    // without the country code.
    static bool dutchMobile(const QString& number);

    bool searching() const { return searching_; }
    // The register searches sent since the wizard was made.
    int searchesSent() const { return searchesSent_; }
    QList<QJsonObject> results() const { return results_; }
    std::optional<QJsonObject> chosen() const { return chosen_; }

    // The step's button: saves the step and goes to the next one (the last one ends the wizard).
    Job next();

private:
    Job save();
    Job saveBusiness();
    Job search(QString query);
    void onSearchEdited(const QString& text);
    void choose(int row);
    void render() override;
    void firstShown() override;

    Api& api_;
    std::function<void()> done_;

    int step_ = 0;
    QString userKind_;
    QList<QJsonObject> results_;
    std::optional<QJsonObject> chosen_;
    bool notRegistered_ = false;
    bool searching_ = false;
    std::optional<l10n::Text> hint_;
    quint64 searchNumber_ = 0;
    int searchesSent_ = 0;
    QString pendingQuery_;

    QTimer* searchTimer_;
    QToolButton* backArrow_;
    QList<QProgressBar*> bars_;
    QLabel* counter_;
    QLabel* heading_;
    QWidget* stepBodies_[3];
    QPushButton* ownerCard_;
    QPushButton* bookkeeperCard_;
    QLabel* searchLabel_;
    QLineEdit* search_;
    QProgressBar* searchBusy_;
    QListWidget* resultList_;
    QLabel* hintLine_;
    QLabel* foundLine_;
    QCheckBox* notRegisteredBox_;
    QLabel* notRegisteredNote_;
    QLabel* firstLabel_;
    QLineEdit* first_;
    QLabel* lastLabel_;
    QLineEdit* last_;
    QLabel* mobileLabel_;
    QLineEdit* mobile_;
    QCheckBox* accept_;
    QPushButton* terms_;
    QPushButton* privacy_;
    QPushButton* dpa_;
    BusyButton* next_;
};

}  // namespace quorvel

namespace quorvel {

class RootScreen;

// The wizard as the root's whole screen: finished() once the wizard is done.
RootScreen* onboardingScreen(Api& api);

}  // namespace quorvel
