/*
 * A sign-in root screen that holds one Login form and moves it between the two pages of a stacked
 * layout: a narrow page with the form alone, and a wide page with the product panel beside a form
 * column. Resizes of this widget and of its top-level window both go through scheduleLayout, which
 * runs applyLayout on the next event-loop turn. applyLayout picks the page from the window width,
 * reparents the form only when that choice changes, and keeps keyboard focus inside the form.
 * While the wide page is shown the screen holds a WideShellClaim; hiding the screen drops it.
 */
#include "signin/desktop_sign_in.h"

#include "ui/icons.h"
#include "signin/login.h"
#include "core/l10n.h"
#include "ui/theme.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The form column never grows past this width; in the wide page the spacers on either side of it
// take whatever the right-hand column has left over.
constexpr int kFormWidth = 520;

// The dark product panel of the wide layout.
class ProductPanel : public QWidget {
public:
    // Builds the panel from top to bottom: brand row, stretch 2, headline, one row per glyph,
    // stretch 3, footer. The stretches share spare height 2 to 3, so more of it goes below the
    // points than above the headline.
    ProductPanel() {
        setObjectName(QStringLiteral("productPanel"));
        setAttribute(Qt::WA_StyledBackground);
        theme::setRole(this, "brand-panel");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(56, 48, 56, 40);
        layout->setSpacing(0);

        auto* brand = new QHBoxLayout;
        brand->setSpacing(12);
        auto* icon = new QLabel;
        icon->setPixmap(icons::product().pixmap(36, 36));
        icon->setAlignment(Qt::AlignCenter);
        icon->setFixedSize(48, 48);
        theme::setRole(icon, "panel-icon");
        auto* name = new QLabel(QStringLiteral("Quorvel"));
        theme::setRole(name, "panel-name");
        brand->addWidget(icon);
        brand->addWidget(name);
        brand->addStretch(1);
        layout->addLayout(brand);
        layout->addStretch(2);

        headline_ = new QLabel;
        headline_->setObjectName(QStringLiteral("headline"));
        headline_->setWordWrap(true);
        theme::setRole(headline_, "panel-headline");
        layout->addWidget(headline_);
        layout->addSpacing(32);

        // The number of glyphs fixes the number of point rows, and render fills those rows by
        // index from an array of texts, so both must hold the same count (four here).
        const icons::Glyph glyphs[] = {icons::Glyph::table, icons::Glyph::ledger, icons::Glyph::spark,
                                        icons::Glyph::download};
        for (const auto glyph : glyphs) {
            auto* row = new QHBoxLayout;
            row->setSpacing(14);
            auto* badge = new QLabel;
            badge->setFixedSize(36, 36);
            badge->setAlignment(Qt::AlignCenter);
            theme::setRole(badge, "panel-badge");
            badge->setPixmap(icons::line(glyph, theme::onBrandIcon).pixmap(20, 20));
            auto* text = new QLabel;
            text->setWordWrap(true);
            theme::setRole(text, "panel-point");
            row->addWidget(badge, 0, Qt::AlignTop);
            row->addWidget(text, 1);
            layout->addLayout(row);
            layout->addSpacing(18);
            // points_ keeps the labels in glyph order, which is the order render assigns texts.
            points_.append(text);
        }
        layout->addStretch(3);

        auto* footer = new QHBoxLayout;
        footer->setSpacing(10);
        auto* phone = new QLabel;
        phone->setPixmap(icons::line(icons::Glyph::phone, theme::onBrandMuted).pixmap(18, 18));
        footer_ = new QLabel;
        footer_->setWordWrap(true);
        theme::setRole(footer_, "panel-footer");
        footer->addWidget(phone, 0, Qt::AlignTop);
        footer->addWidget(footer_, 1);
        layout->addLayout(footer);

        // Texts are set once for the current language and then again on every language change; the
        // connection uses the panel as its context, so it ends when the panel is destroyed.
        render();
        connect(&appLanguage(), &Notifier::changed, this, [this] { render(); });
    }

private:
    // Only texts change here; the widgets and layout are built once in the constructor.
    void render() {
        headline_->setText(l10n::tr("Je boekhouding op één scherm.", "Your books on one screen.",
                                    "دفاترك على شاشة واحدة."));
        const QString texts[] = {
            l10n::tr("Inkopen, verkopen en bank in overzichtelijke tabellen, per periode.",
                     "Purchases, sales and bank in clear tables, per period.",
                     "المشتريات والمبيعات والبنك في جداول واضحة، لكل فترة."),
            l10n::tr("Grootboek, journaal, winst en verlies, balans en btw-aangifte.",
                     "General ledger, journal, profit and loss, balance sheet and VAT return.",
                     "دفتر الأستاذ العام ودفتر اليومية والأرباح والخسائر والميزانية العمومية وإقرار ضريبة القيمة "
                     "المضافة."),
            l10n::tr("De AI boekt wat duidelijk is en vraagt alleen wat hij niet kan weten.",
                     "The AI books what is clear and only asks what it cannot know.",
                     "يقيّد الذكاء الاصطناعي ما هو واضح ولا يسأل إلا عمّا لا يمكنه معرفته."),
            l10n::tr("Elke lijst kun je exporteren naar Excel (CSV).", "Every list can be exported to Excel (CSV).",
                     "يمكن تصدير كل قائمة إلى Excel ‏(CSV)."),
        };
        // The loop runs over points_ and indexes texts, so points_ may never have more entries
        // than texts.
        for (int i = 0; i < points_.size(); ++i) points_[i]->setText(texts[i]);
        footer_->setText(l10n::tr("Dezelfde gegevens als in de app op je telefoon.",
                                  "The same data as in the app on your phone.",
                                  "البيانات نفسها الموجودة في التطبيق على هاتفك."));
    }

    QLabel* headline_;
    QList<QLabel*> points_;
    QLabel* footer_;
};

}  // namespace

// The Login form is created without a parent and is given one when it is added to narrowSlot_
// below; its two signals are forwarded unchanged as this screen's own signals.
DesktopSignIn::DesktopSignIn(Api& api, std::optional<SignInPrefill> prefill, QWidget* parent) : RootScreen(parent) {
    setObjectName(QStringLiteral("desktopSignIn"));
    login_ = new Login(api, std::move(prefill));
    connect(login_, &Login::signedIn, this, &DesktopSignIn::signedIn);
    connect(login_, &Login::bookkeeperSignedIn, this, &DesktopSignIn::bookkeeperSignedIn);

    // Page 0 is the narrow page and page 1 the wide one; applyLayout switches between them with
    // setCurrentWidget.
    layouts_ = new QStackedLayout(this);
    narrow_ = new QWidget;
    narrowSlot_ = new QVBoxLayout(narrow_);
    narrowSlot_->setContentsMargins(0, 0, 0, 0);
    layouts_->addWidget(narrow_);

    // Wide: the product panel and the form side by side, 5 to 4.
    wideLayout_ = new QWidget;
    wideLayout_->setObjectName(QStringLiteral("wideSignIn"));
    auto* columns = new QHBoxLayout(wideLayout_);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(new ProductPanel, 5);
    auto* right = new QWidget;
    right->setObjectName(QStringLiteral("page"));
    right->setAttribute(Qt::WA_StyledBackground);
    auto* rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* formColumn = new QWidget;
    formColumn->setMaximumWidth(kFormWidth);
    wideSlot_ = new QVBoxLayout(formColumn);
    wideSlot_->setContentsMargins(0, 0, 0, 0);
    // Zero-factor stretches around a column with factor 1: the column grows first, and once it
    // reaches kFormWidth the two spacers share the surplus, which centres the form.
    rightLayout->addStretch(0);
    rightLayout->addWidget(formColumn, 1);
    rightLayout->addStretch(0);
    columns->addWidget(right, 4);
    layouts_->addWidget(wideLayout_);

    // The screen starts on the narrow page with wide_ false, so the first applyLayout moves the
    // form only if the window is already wide enough.
    narrowSlot_->addWidget(login_);
    layouts_->setCurrentWidget(narrow_);
}

DesktopSignIn::~DesktopSignIn() = default;

// window() changes when the screen is reparented, so the filter follows the current top-level and
// is removed from the previous one. If this widget is itself the top-level, no filter is needed
// because its own resizeEvent already schedules a layout. Because watched_ is a QPointer, it reads
// as null once its window is destroyed, so no filter removal is attempted on a deleted window.
void DesktopSignIn::watchWindow() {
    QWidget* top = window();
    if (watched_ == top) return;
    if (watched_) watched_->removeEventFilter(this);
    watched_ = top;
    if (top != this) top->installEventFilter(this);
}

bool DesktopSignIn::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of the watched window trigger a layout; every event is still passed on to the
    // base class.
    if (watched == watched_ && event->type() == QEvent::Resize) scheduleLayout();
    return RootScreen::eventFilter(watched, event);
}

// Before the first show the final top-level window may not be known, so the watch is set up here
// and the layout is applied at once rather than deferred.
void DesktopSignIn::showEvent(QShowEvent* event) {
    RootScreen::showEvent(event);
    watchWindow();
    applyLayout();
}

void DesktopSignIn::hideEvent(QHideEvent* event) {
    RootScreen::hideEvent(event);
    // applyLayout takes the claim again on the next show if the wide page is still current.
    claim_.reset();
}

void DesktopSignIn::resizeEvent(QResizeEvent* event) {
    RootScreen::resizeEvent(event);
    scheduleLayout();
}

// Changing the layout inside a resize of the window would resize it again: wait for the next turn.
void DesktopSignIn::scheduleLayout() {
    // A burst of resizes causes only one deferred applyLayout. The flag is cleared inside the
    // callback, before layout work starts, and the timer uses this screen as its context, so it
    // does not fire after the screen is destroyed.
    if (scheduled_) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        // The top-level may have changed since the screen was shown, so the watch is refreshed
        // before the layout is applied.
        watchWindow();
        applyLayout();
    });
}

void DesktopSignIn::applyLayout() {
    // The top-level window's width decides, not this widget's: with wideFrom at 1000, a 999-pixel
    // window gets the narrow page and a 1000-pixel window the wide one.
    const bool wide = window()->width() >= wideFrom;
    if (wide != wide_) {
        // Keep the focus (and with it the cursor in a half-typed field) across the move, also the
        // one given before the window was first active (the first field at the first start).
        QWidget* focus = window()->focusWidget();
        // Adding the form to the other slot reparents it, which can take the focus away from its
        // fields, so the focused widget is recorded first and restored afterwards.
        const bool focusInForm = focus && login_->isAncestorOf(focus);
        wide_ = wide;
        (wide ? wideSlot_ : narrowSlot_)->addWidget(login_);
        layouts_->setCurrentWidget(wide ? wideLayout_ : narrow_);
        // Makes sure the moved form is shown at once in its new parent.
        login_->show();
        if (focusInForm) focus->setFocus();
    }
    // Counted as a wide layout only while it is shown.
    if (wide_ && isVisible()) {
        // emplace only when empty, so a layout pass that stays wide keeps the same claim.
        if (!claim_) claim_.emplace();
    } else {
        claim_.reset();
    }
}

}  // namespace quorvel
