/*
 * Builds cards that open something. ClickableCard runs its callback on a left-button release
 * inside itself, and cardLine makes labels that let mouse events reach the card beneath.
 * bannerCard assembles a focusable card holding a title, a muted line and a forward arrow, and
 * sends its keys and clicks to a filter the caller supplies.
 */
#include "ui/cards.h"

#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace quorvel {

ClickableCard::ClickableCard(std::function<void()> open) : open_(std::move(open)) {
    theme::setRole(this, "card");
    // Without a callback the card keeps the normal cursor and ignores clicks.
    if (open_) setCursor(Qt::PointingHandCursor);
}

void ClickableCard::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the card after pressing inside opens nothing; the base handler runs either
    // way.
    if (open_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open_();
    QFrame::mouseReleaseEvent(event);
}

QLabel* cardLine(const char* name, const char* role) {
    auto* label = paragraph(role);
    label->setObjectName(QString::fromLatin1(name));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

BannerCard bannerCard(const char* role, const char* cardName, const char* titleName, const char* lineName, QObject* filter) {
    BannerCard banner;
    banner.card = card(role);
    banner.card->setObjectName(QString::fromLatin1(cardName));
    banner.card->setFocusPolicy(Qt::StrongFocus);
    banner.card->setCursor(Qt::PointingHandCursor);
    banner.card->installEventFilter(filter);
    auto* row = new QHBoxLayout(banner.card);
    row->setContentsMargins(16, 12, 16, 12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    banner.title = cardLine(titleName, "strong");
    // A null line name leaves the line's object name empty.
    banner.line = cardLine(lineName ? lineName : "", "muted");
    texts->addWidget(banner.title);
    texts->addWidget(banner.line);
    row->addLayout(texts, 1);
    auto* arrow = new QLabel;
    arrow->setObjectName(QStringLiteral("forward"));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrow->setText(QStringLiteral("›"));
    theme::setRole(arrow, "heading");
    row->addWidget(arrow);
    return banner;
}

}  // namespace quorvel
