// The card of the business's sector agreement: while the employer has not confirmed it, the
// proposal with its confirmation (or its membership question) and "Another sector"; afterwards a
// row with the agreement's name and "Change". In compact mode (in a form) a confirmed agreement
// shows nothing unless it is pending or expired. Every change reloads the card and emits changed().
#pragma once

#include "core/business.h"
#include "ui/job.h"

#include <QFrame>
#include <QJsonObject>

#include <optional>

class QLabel;
class QPushButton;

namespace quorvel {

class SectorAgreementCard : public QFrame {
    Q_OBJECT
public:
    SectorAgreementCard(Business business, bool compact, QWidget* parent = nullptr);

    // Reads the agreement again (on first display and after each change).
    Job load();
    // The agreement record last read; empty until one arrived.
    const QJsonObject& record() const { return record_; }
    // Sets every text and what shows; the host calls it from its own render().
    void render();

signals:
    void changed();

private:
    Job confirm();
    Job set(QString cao, QString variant);
    Job choose();
    void setBusy(bool busy);

    Business business_;
    bool compact_;
    bool busy_ = false;
    QJsonObject record_;

    QLabel* mark_;
    QLabel* title_;
    QLabel* text_;
    QPushButton* yes_;
    QPushButton* no_;
    QPushButton* another_;
    QPushButton* change_;
};

namespace payroll {

// The text of a {"nl", "en", "ar"} record in the chosen language.
QString shortText(const QJsonValue& names);

}  // namespace payroll

}  // namespace quorvel
