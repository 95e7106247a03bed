// Driving the desktop's own file dialog from a test, as the user does: find it, go to a folder and
// type a name, press Open or Save. And the platform's save dialog answered by the test itself.
#pragma once

#include "core/platform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include <QCoro/QCoroTask>

#include <stdexcept>

namespace quorvel::testing {

// The platform's save dialog, answered by the test: it keeps what it was given, answers `answer`
// (false: the user closed the dialog without saving), and fails with `failure` when that is set.
class CapturingSave : public SaveDialog {
public:
    QCoro::Task<bool> saveFile(QString name, QByteArray bytes, QString mime) override {
        ++calls;
        this->name = name;
        this->bytes = bytes;
        this->mime = mime;
        if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
        co_return answer;
    }
    int calls = 0;
    bool answer = true;
    QString name;
    QByteArray bytes;
    QString mime;
    QString failure;
};

// Goes to the folder of `path` and types its name, as the user does.
inline void typeName(QFileDialog* dialog, const QString& path) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    dialog->setDirectory(QFileInfo(path).absolutePath());
    name->setFocus();
    name->setText(QFileInfo(path).fileName());
}

// Presses the dialog's accepting button (Open or Save), as the user does.
inline void press(QFileDialog* dialog) {
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
            QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 10000);
            button->click();
            return;
        }
    QFAIL("no accepting button");
}

// The file dialog that is open now, once it is there.
inline QFileDialog* fileDialog() {
    QFileDialog* found = nullptr;
    static_cast<void>(QTest::qWaitFor([&] {
        for (auto* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) found = dialog;
        return found != nullptr;
    }, 10000));
    return found;
}

}  // namespace quorvel::testing
