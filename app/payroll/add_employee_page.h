// Entering a new employee in three steps: the identity document (a photo of the front read by the
// service's identity scan, an optional back, name and birth date), the citizen service number with
// the home address, and the work (job, first working day, hours, wage against the statutory minimum
// for the age). Saving creates the employee (DRAFT), saves its tax data and keeps the identity copies,
// then closes the page with true; hiring is a step on the employee page.
//
// A save that fails half-way keeps the created employee's id and what was done: "Save employee"
// again continues from the step that failed, so one employee is created however often it is pressed.
// The photos and the citizen service number live in this page's memory only (never written to a
// file, never logged) and are wiped when the page closes.
//
// The job section is one slot (jobSlot()): a job title field now; the sector agreement's job list or
// the hirer picker takes its place there.
#pragma once

#include "core/business.h"
#include "core/l10n.h"
#include "ui/page_stack.h"

#include <QByteArray>
#include <QDate>

#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace quorvel {

class SimpleAddEmployeePage : public Page {
    Q_OBJECT
public:
    explicit SimpleAddEmployeePage(Business business, QWidget* parent = nullptr);
    ~SimpleAddEmployeePage() override;

    int step() const { return step_; }
    // The employee created by a save that has not finished yet; empty before.
    QString createdId() const { return createdId_; }
    bool holdsSensitiveData() const;
    // Where the job is chosen (see the top of this file).
    QWidget* jobSlot() const { return jobSlot_; }

protected:
    void render() override;
    void firstShown() override;

private:
    void buildIdentityStep(QWidget* page);
    void buildBsnStep(QWidget* page);
    void buildWorkStep(QWidget* page);
    Job loadScanStatus();
    Job pickPhoto(bool front);
    Job save();
    void loadMinimum();
    Job fetchMinimum(QDate birth, QDate start);
    bool canNext() const;
    void goTo(int step);
    void wipe();

    Business business_;
    quint64 minimumAsked_ = 0;
    int step_ = 0;
    QByteArray front_, back_;
    bool scanEnabled_ = false;
    bool scanKnown_ = false;  // the status has answered (or failed)
    bool scanning_ = false;
    std::optional<QDate> expiry_;
    std::optional<qint64> minimum_;
    std::optional<QString> homeAddress_;
    std::optional<l10n::Text> stepError_;

    // How far a save got: the created employee, and the steps after it that are done.
    QString createdId_;
    bool taxSaved_ = false, frontKept_ = false, backKept_ = false;

    QFrame* segments_[3];
    QLabel* heading_;
    QStackedWidget* steps_;
    QLabel* identityIntro_;
    QPushButton* frontTile_;
    QPushButton* backTile_;
    QProgressBar* scanBar_;
    QLabel* scanNote_;
    QLabel* nameLabel_;
    QLineEdit* name_;
    QLabel* birthLabel_;
    QLineEdit* birth_;
    QLabel* expiryLine_;
    QLabel* bsnLabel_;
    QLineEdit* bsn_;
    QLabel* bsnHint_;
    QLabel* bsnError_;
    QWidget* home_;
    QWidget* jobSlot_;
    QLabel* jobLabel_;
    QLineEdit* job_;
    QLabel* startLabel_;
    QLineEdit* start_;
    QRadioButton* fixedHours_;
    QRadioButton* onCall_;
    QLabel* hoursLabel_;
    QLineEdit* hours_;
    QFrame* minimumCard_;
    QLabel* minimumTitle_;
    QLabel* minimumText_;
    QCheckBox* paysMore_;
    QLabel* wageLabel_;
    QLineEdit* wage_;
    QLabel* stepErrorLine_;
    QPushButton* next_;
    QPushButton* stepBack_;
};

}  // namespace quorvel
