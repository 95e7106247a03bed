/*
 * Builds a form dialog from a list of fields and awaits the operator's answer. Each field becomes
 * a labelled line edit, or a combo box when it has options. Every change is copied into a shared
 * map, so the values outlive the widgets. The cancel button answers with a null QVariant and the
 * save button with true. Only a true answer returns the map.
 */
#include "admin/admin_form.h"

#include "core/l10n.h"
#include "ui/dialogs.h"
#include "ui/form.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace quorvel::admin {

QCoro::Task<std::optional<QVariantMap>> form(QWidget* parent, QString title, QList<FormField> fields, QString note,
                                             QString saveText) {
    auto* dialog = new AwaitedDialog(parent);
    dialog->setObjectName(QStringLiteral("adminForm"));
    dialog->setWindowTitle(title);
    auto* heading = sectionHeading(2);
    heading->setText(title);
    dialog->content()->addWidget(heading);
    // What the fields hold, kept as they change (the dialog goes once answered).
    auto values = std::make_shared<QVariantMap>();
    for (const FormField& field : fields) {
        auto* label = fieldLabel();
        label->setText(field.label);
        dialog->content()->addWidget(label);
        if (field.options.isEmpty()) {
            auto* edit = new QLineEdit;
            edit->setObjectName(QStringLiteral("field:") + field.key);
            label->setBuddy(edit);
            (*values)[field.key] = QString();
            QObject::connect(edit, &QLineEdit::textChanged, dialog,
                             [values, key = field.key](const QString& text) { (*values)[key] = text.trimmed(); });
            dialog->content()->addWidget(edit);
        } else {
            auto* choice = new QComboBox;
            choice->setObjectName(QStringLiteral("field:") + field.key);
            choice->addItems(field.options);
            label->setBuddy(choice);
            (*values)[field.key] = field.options.first();
            QObject::connect(choice, &QComboBox::currentTextChanged, dialog,
                             [values, key = field.key](const QString& text) { (*values)[key] = text; });
            dialog->content()->addWidget(choice);
        }
    }
    if (!note.isEmpty()) {
        auto* text = paragraph("muted");
        text->setText(note);
        dialog->content()->addWidget(text);
    }
    dialog->addButton(l10n::words::cancel()(), QVariant());
    // An empty saveText falls back to the common "save" word; for example, createAccount passes
    // "Create" instead.
    dialog->addButton(saveText.isEmpty() ? l10n::words::save()() : saveText, true, true);
    const QVariant answer = co_await dialog->ask();
    // Any answer that is not true, such as cancel's null QVariant, gives nullopt.
    if (!answer.toBool()) co_return std::nullopt;
    // Two fields sharing a key write into the same entry, so the one changed last wins.
    co_return *values;
}

}  // namespace quorvel::admin
