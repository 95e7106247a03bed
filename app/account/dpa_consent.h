// Asks the owner to accept the data processing agreement ("verwerkersovereenkomst") when the
// business has one pending; takes no room otherwise.
#pragma once

#include "core/business.h"
#include "ui/load.h"
#include "ui/screen.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class QFrame;
class QLabel;
class QPushButton;

namespace quorvel {


class DpaConsentCard : public Screen {
    Q_OBJECT
public:
    DpaConsentCard(Business business, QWidget* parent = nullptr);
    ~DpaConsentCard() override;

    // Whether the card asks for the agreement now.
    bool asking() const;
    // Whether the first load has answered (either way).
    bool loaded() const { return load_.loaded(); }

private:
    Job load();
    Job agree();
    void read();
    void firstShown() override;
    void render() override;

    Business business_;
    std::optional<QJsonObject> dpa_;
    Loader load_{this};

    QFrame* card_;
    QLabel* title_;
    QLabel* text_;
    QPushButton* read_;
    QPushButton* agree_;
};

}  // namespace quorvel
