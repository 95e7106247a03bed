// Small documents for the reading of the stand-in service, and what a screen shows of them.
#pragma once

#include <QByteArray>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace quorvel::testing {

// A PDF whose text lines are the given ones: the stand-in reads "Label: value" lines as printed.
inline QByteArray pdfWith(const QStringList& lines) {
    QByteArray text = "BT /F1 10 Tf 50 780 Td 14 TL\n";
    for (const QString& line : lines) text += "(" + line.toUtf8() + ") Tj T*\n";
    text += "ET\n";
    return "%PDF-1.4\n1 0 obj\n<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text +
           "endstream\nendobj\ntrailer\n<< >>\n%%EOF\n";
}

// The texts of the labels named `name` under `root` that are shown.
inline QStringList visibleTexts(const QWidget* root, const QString& name) {
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>(name))
        if (label->isVisibleTo(root)) texts << label->text();
    return texts;
}

}  // namespace quorvel::testing
