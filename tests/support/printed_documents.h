// Small documents for the reading of the stand-in service, and what a screen shows of them.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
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

// A PDF of `pages` A4 pages at 72 dots an inch (595 × 842), each drawn by `draw(painter, page)`.
template <class Draw>
QByteArray a4Pdf(int pages, Draw draw) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0) writer.newPage();
        draw(painter, i);
    }
    painter.end();
    return bytes;
}

// A PDF of `pages` A4 pages, each with its number in large type.
inline QByteArray pagedPdf(int pages) {
    return a4Pdf(pages, [](QPainter& painter, int i) {
        QFont font = painter.font();
        font.setPointSize(48);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, 500, 700), Qt::AlignCenter, QStringLiteral("Pagina %1").arg(i + 1));
    });
}

// The texts of the labels named `name` under `root` that are shown.
inline QStringList visibleTexts(const QWidget* root, const QString& name) {
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>(name))
        if (label->isVisibleTo(root)) texts << label->text();
    return texts;
}

}  // namespace quorvel::testing
