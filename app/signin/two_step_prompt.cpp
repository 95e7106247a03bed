/*
 * Asks for a two-step code in a modal dialog that cannot be dismissed from outside, and waits on
 * its answer: none for Cancel, and the trimmed text for Continue.
 */
#include "signin/two_step_prompt.h"

#include "core/l10n.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

// The dialog is built fresh on each call, and the coroutine suspends until a button answers.
QCoro::Task<std::optional<QString>> askTwoStepCode(QWidget* context) {
    auto* dialog = new AwaitedDialog(context, /*dismissible=*/false);
    dialog->setObjectName(QStringLiteral("twoStepPrompt"));
    const QString title = l10n::tr("Code uit je app", "Code from your app", "الرمز من تطبيقك");
    dialog->setWindowTitle(title);
    auto* heading = new QLabel(title);
    theme::heading(heading, 2);
    auto* text = new QLabel(l10n::tr(
        "Open je codes-app (zoals Wachtwoorden op de iPhone) en typ de 6 cijfers. Geen toegang? Gebruik een herstelcode.",
        "Open your codes app (such as Passwords on iPhone) and type the 6 digits. No access? Use a recovery code.",
        "افتح تطبيق الرموز (مثل «كلمات السر» على iPhone) واكتب الأرقام الستة. لا يمكنك الوصول؟ استخدم رمز استرداد."));
    text->setWordWrap(true);
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("code"));
    // No prediction, no auto-capitals and sensitive data, so the input method neither changes nor
    // remembers the code.
    field->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhSensitiveData);
    // 64 characters leave room for recovery codes as well as the 6 digits.
    field->setMaxLength(64);
    keepLeftToRight(field);
    auto* label = fieldLabel(field);
    label->setText(l10n::tr("Code", "Code", "الرمز"));
    dialog->content()->addWidget(heading);
    dialog->content()->addWidget(text);
    dialog->content()->addWidget(label);
    dialog->content()->addWidget(field);
    auto* cancel = dialog->addButton(l10n::words::cancel()(), QVariant());
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* next = dialog->addButton(l10n::words::continueOn()(), QVariant(), /*primary=*/true);
    next->setObjectName(QStringLiteral("continue"));
    // "Continue" answers with what was typed at the moment of the click.
    QObject::disconnect(next, &QPushButton::clicked, nullptr, nullptr);
    QObject::connect(next, &QPushButton::clicked, dialog, [dialog, field] { dialog->answer(field->text().trimmed()); });
    field->setFocus();
    const QVariant answer = co_await dialog->ask();
    // Cancel answers with an invalid QVariant, which becomes none. A blank field on Continue still
    // returns an empty string.
    if (!answer.isValid()) co_return std::nullopt;
    co_return answer.toString();
}

}  // namespace quorvel
