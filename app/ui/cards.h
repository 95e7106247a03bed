// Cards that open something: a card clicked anywhere on it, a label that lets the click through,
// and the banner row of home (a title over a muted line, and a forward arrow).
#pragma once

#include <QFrame>

#include <functional>

class QLabel;

namespace quorvel {

// A card that runs `open` on a left click anywhere on it (nothing when `open` is empty).
class ClickableCard : public QFrame {
public:
    explicit ClickableCard(std::function<void()> open);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> open_;
};

// A wrapping label of that name and theme role that lets clicks through to its card.
QLabel* cardLine(const char* name, const char* role = nullptr);

// A banner's card: focusable, the pointing hand, `filter` sees its keys and clicks; the title (bold)
// over the line (muted), and the forward arrow at the end.
struct BannerCard {
    QFrame* card = nullptr;
    QLabel* title = nullptr;
    QLabel* line = nullptr;
};
BannerCard bannerCard(const char* role, const char* cardName, const char* titleName, const char* lineName, QObject* filter);

}  // namespace quorvel
