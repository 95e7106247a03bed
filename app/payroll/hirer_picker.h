// The hirer of an agency worker: where the worker is placed, the hirer's agreement and branch, the
// job under it and the years of experience. HirerPicker reports the hirer record on every change;
// HirerPage changes the hirer of an existing worker with it.
//
// The record ("hirerName", "hirerCao", "hirerVariant", "caoJob", "prior", "complete") is complete
// only when the name has at least two characters, an agreement is chosen, its jobs for the chosen
// branch are known, and either it has none or one is chosen. Choosing another agreement or branch
// reports an incomplete record at once; the jobs' answer (the newest only) completes it again, a
// failed load leaves it incomplete.
#pragma once

#include "core/business.h"
#include "ui/job.h"
#include "ui/load.h"
#include "ui/page_stack.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

class HirerPicker : public QWidget {
    Q_OBJECT
public:
    // `options`: the hirers' agreements ("hirerOptions" of the agreement record); `initial`: a
    // hirer record of the employee ("hirer_name", "hirer_cao", "hirer_cao_variant", "cao_job",
    // "prior_experience_years"), or empty.
    HirerPicker(Business business, QJsonArray options, QJsonObject initial = {}, QWidget* parent = nullptr);

    // The hirer record as the fields stand.
    QJsonObject record() const;
    void render();

signals:
    void recordChanged(const QJsonObject& record);

private:
    Job loadJobs();
    void chooseAgreement(int index);
    void chooseBranch(int index);
    void rebuildChoices();
    void report();

    Business business_;
    QJsonArray options_;
    QString cao_, variant_, job_;
    QJsonArray jobs_;
    QJsonObject variants_;
    bool experience_ = false;
    QString loadedFor_;  // the agreement and branch whose jobs are held; empty when none are
    bool failed_ = false;
    int generation_ = 0;

    QLabel* intro_;
    QLabel* nameLabel_;
    QLineEdit* name_;
    QLabel* caoLabel_;
    QComboBox* cao_box_;
    QLabel* variantLabel_;
    QComboBox* variant_box_;
    QLabel* jobLabel_;
    QComboBox* job_box_;
    QLabel* failedLine_;
    QPushButton* retry_;
    QLabel* priorLabel_;
    QLineEdit* prior_;
};

class HirerPage : public Page {
    Q_OBJECT
public:
    // `employee`: the employee record (its "id" and "full_name").
    HirerPage(Business business, QJsonObject employee, QWidget* parent = nullptr);

protected:
    void render() override;
    void firstShown() override;

private:
    Job save();

    Business business_;
    QJsonObject employee_;
    Loader loader_{this};
    QJsonObject latest_;
    HirerPicker* picker_ = nullptr;
    QLabel* who_;
    QPushButton* save_;
};

}  // namespace quorvel
