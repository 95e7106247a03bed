// The one-line card of the books on the home: how many questions are open and how many things the
// service still needs from the owner, or that everything is up to date. It takes no room until the
// status is read, and a failed read leaves it so. A click opens "My books"; when that page closes,
// the banner reads the status again and then tells its owner (pageClosed).
#pragma once

#include "core/business.h"
#include "ui/screen.h"

#include <QJsonObject>

#include <optional>

class QFrame;
class QLabel;

namespace quorvel {

class BooksBanner : public Screen {
    Q_OBJECT
public:
    explicit BooksBanner(Business business, QWidget* parent = nullptr);
    ~BooksBanner() override;

    Job load();
    Job openPage();
    const std::optional<QJsonObject>& status() const { return status_; }

signals:
    // The books page it opened was closed (the status is read again first).
    void pageClosed();

protected:
    void firstShown() override;
    void render() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Business business_;
    std::optional<QJsonObject> status_;
    QFrame* card_;
    QLabel* title_;
    QLabel* line_;
};

}  // namespace quorvel
