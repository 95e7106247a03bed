#include "ui/navigation.h"

#include "core/l10n.h"
#include "home/home.h"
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
class Placeholder : public QWidget {
public:
    Placeholder(QString name, Callback signedOut) : name_(std::move(name)) {
        setObjectName(QStringLiteral("placeholder"));
        auto* layout = new QVBoxLayout(this);
        layout->addStretch(1);
        label_ = new QLabel;
        label_->setAlignment(Qt::AlignCenter);
        label_->setWordWrap(true);
        theme::heading(label_, 2);
        layout->addWidget(label_);
        if (signedOut) {
            button_ = new QPushButton;
            connect(button_, &QPushButton::clicked, this, [signedOut] { signedOut(); });
            layout->addWidget(button_, 0, Qt::AlignHCenter);
        }
        layout->addStretch(1);
        render();
        connect(&appLanguage(), &Notifier::changed, this, [this] { render(); });
    }

private:
    void render() {
        label_->setText(l10n::tr("Hier komt: ", "Coming here: ", "يأتي هنا: ") + shownName());
        if (button_) button_->setText(l10n::words::signOut()());
    }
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

class PlaceholderPage : public Page {
public:
    explicit PlaceholderPage(const QString& name) {
        auto* label = new QLabel(name);
        label->setWordWrap(true);
        body()->addWidget(label);
    }
};

}  // namespace

QWidget* placeholderScreen(const QString& name, Callback signedOut) { return new Placeholder(name, std::move(signedOut)); }

ScreenFactories& screenFactories() {
    static ScreenFactories factories{
        .signIn = [](Api& api, SignedIn signedIn, Callback bookkeeper, std::optional<SignInPrefill> prefill) -> QWidget* {
            return new DesktopSignIn(api, std::move(signedIn), std::move(bookkeeper), std::move(prefill));
        },
        .home = [](Api& api, const QJsonObject& organization, Callback signedOut, Callback backToOffice) -> QWidget* {
            return new Home(api, organization, std::move(signedOut), std::move(backToOffice));
        },
        .office = [](Api&, SignedIn, Callback signedOut) -> QWidget* {
            return placeholderScreen(QStringLiteral("office"), std::move(signedOut));
        },
        .onboarding = [](Api&, Callback finished) -> QWidget* {
            return placeholderScreen(QStringLiteral("onboarding"), std::move(finished));
        },
        .onboardingPage = [](Api&) -> Page* { return new PlaceholderPage(QStringLiteral("onboarding")); },
        .setPassword = [](Api& api, const QString& token) -> Page* { return new SetPasswordPage(api, token); },
    };
    return factories;
}

}  // namespace quorvel
