// The one dialog of every operator action that needs input: a title, a note and fields, each a text
// field (empty at first) or a choice of codes (the first chosen). "Cancel" gives nothing; the save
// button gives each key's trimmed text or chosen code.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace quorvel::admin {

struct FormField {
    QString key;
    QString label;
    QStringList options;  // empty: a text field
};

QCoro::Task<std::optional<QVariantMap>> form(QWidget* parent, QString title, QList<FormField> fields, QString note = {},
                                             QString saveText = {});

}  // namespace quorvel::admin
