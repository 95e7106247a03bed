// A push button that shows a small turning ring in place of its text while busy.
#pragma once

#include <QPushButton>

class QTimer;

namespace quorvel {

class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool busy() const { return busy_; }
    // The label; hidden while busy.
    void setLabel(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    bool busy_ = false;
    int angle_ = 0;
    QTimer* timer_;
};

}  // namespace quorvel
