/*
 * Supplies the root's whole screens and the pages it opens. screenFactories() holds one factory
 * per screen or page, filled once on first call and returned by reference so entries can be
 * replaced. placeholderScreen() gives a plain screen that names what will stand in its place.
 */
#include "ui/navigation.h"

#include "core/l10n.h"
#include "home/home.h"
#include "office/office_page.h"
#include "onboarding/onboarding_flow.h"
#include "signin/desktop_sign_in.h"
#include "signin/set_password.h"
#include "ui/page_stack.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// A screen still to come: says which screen stands here and offers the way out.
class Placeholder : public RootScreen {
    Q_OBJECT
public:
    // The sign-out button exists only when asked for. It emits the base's signedOut, which the
    // root turns into a sign-out.
    Placeholder(QString name, bool offersSignOut) : name_(std::move(name)) {
        setObjectName(QStringLiteral("placeholder"));
        auto* layout = new QVBoxLayout(this);
        layout->addStretch(1);
        label_ = new QLabel;
        label_->setAlignment(Qt::AlignCenter);
        label_->setWordWrap(true);
        theme::heading(label_, 2);
        layout->addWidget(label_);
        if (offersSignOut) {
            button_ = new QPushButton;
            connect(button_, &QPushButton::clicked, this, &Placeholder::signedOut);
            layout->addWidget(button_, 0, Qt::AlignHCenter);
        }
        layout->addStretch(1);
        render();
        // Texts are rendered again on each language change, so a switch of language shows at once.
        connect(&appLanguage(), &Notifier::changed, this, [this] { render(); });
    }

private:
    void render() {
        label_->setText(l10n::tr("Hier komt: ", "Coming here: ", "يأتي هنا: ") + shownName());
        if (button_) button_->setText(l10n::words::signOut()());
    }
    // Example: "home:42" shows the translated "home" followed by ":42", the part after the first
    // four characters. Names other than office, onboarding and those starting with home are shown
    // as given.
    QString shownName() const {
        if (name_ == QLatin1String("office"))
            return l10n::tr("het kantoor van de boekhouder", "the bookkeeper's office", "مكتب المحاسب");
        if (name_ == QLatin1String("onboarding"))
            return l10n::tr("de eerste stappen", "onboarding", "خطوات البداية");
        if (name_.startsWith(QLatin1String("home")))
            return l10n::tr("het overzicht", "home", "الصفحة الرئيسية") + name_.mid(4);
        return name_;
    }
    QString name_;
    QLabel* label_;
    QPushButton* button_ = nullptr;
};

}  // namespace

RootScreen* placeholderScreen(const QString& name, bool offersSignOut) { return new Placeholder(name, offersSignOut); }

ScreenFactories& screenFactories() {
    // A function-local static is filled once on first call and shared by every caller, so a
    // replaced entry is used by all later screen builds.
    static ScreenFactories factories{
        .signIn = [](Api& api, std::optional<SignInPrefill> prefill) -> RootScreen* {
            return new DesktopSignIn(api, std::move(prefill));
        },
        .home = [](Api& api, const QJsonObject& organization, bool offersOffice) -> RootScreen* {
            return new Home(api, organization, offersOffice);
        },
        .office = [](Api& api) -> RootScreen* { return new OfficePage(api); },
        .onboarding = [](Api& api) -> RootScreen* { return onboardingScreen(api); },
        .onboardingPage = [](Api& api) -> Page* { return new OnboardingFlow(api); },
        .setPassword = [](Api& api, const QString& token) -> Page* { return new SetPasswordPage(api, token); },
    };
    return factories;
}

}  // namespace quorvel

#include "screens.moc"
