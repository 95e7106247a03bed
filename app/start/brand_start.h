// The start screen: the brand colour, the brand mark, and a small progress ring that appears when
// starting takes a while.
#pragma once

#include <QImage>
#include <QWidget>

#include <QCoro/QCoroTask>

class QTimer;
class QVariantAnimation;

namespace quorvel {

// Loads the brand mark in the background; completes when it has loaded or failed, or after a second.
QCoro::Task<> preloadBrandMark();
// The brand mark once loaded (null before, or when it failed).
QImage brandMark();

class BrandStart : public QWidget {
    Q_OBJECT
public:
    explicit BrandStart(QWidget* parent = nullptr);
    bool ringVisible() const { return ringOpacity_ > 0; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* ringTimer_;
    QVariantAnimation* fade_;
    QTimer* spin_;
    qreal ringOpacity_ = 0;
    int angle_ = 0;
};

}  // namespace quorvel
