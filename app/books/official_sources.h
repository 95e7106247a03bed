// Where the owner gets each official paper the service may ask for: the catalogue of official
// sources (which sign-in it takes, the steps, the page to open or a ready-made e-mail to the
// previous bookkeeper), and the views over it: one source's card, the card in a bottom sheet, and
// the "Where do I find this?" button. The app never signs in anywhere for the owner.
//
// Addresses come from the settings each time they are read; the catalogue's texts are produced in
// the language of the moment they are shown.
#pragma once

#include <QCoro/QCoroTask>

#include <QFrame>
#include <QList>
#include <QPair>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace quorvel {

enum class SourceLogin { none, digid, digidOrEherkenning, eherkenning, bank, accountant };

QString sourceLoginLabel(SourceLogin login);

struct OfficialSource {
    SourceLogin login = SourceLogin::none;
    std::function<QString()> title;
    std::function<QStringList()> steps;
    std::function<QString()> label;    // the open button's label; empty function: none ("Open website")
    std::function<QString()> address;  // a web address, a "mailto:" address, or "" (nothing to open)

    QString buttonLabel() const;       // the label, or "Open website"
    QString addressNow() const { return address ? address() : QString(); }
};

// The catalogue by document kind ("KVK_EXTRACT", …), in the order it is kept.
using OfficialSources = std::vector<std::pair<QString, OfficialSource>>;
const OfficialSources& officialSources();
// The source of a kind, or none.
const OfficialSource* officialSource(const QString& kind);
bool hasOfficialSource(const QString& kind);

// The banks offered for a bank statement, in order, with their online-banking sign-in pages.
QList<QPair<QString, QString>> statementBanks();

// A "mailto:" address without a recipient whose subject and body are each percent-encoded as one
// URI component, strictly: everything but letters, digits and "-", ".", "_", "~" is encoded (UTF-8),
// so no character of the texts can end the subject, start another header or change the address.
QString mailtoAddress(const QString& subject, const QString& body);

// Opens an official address: "mailto:" in the mail application; a web page only over https (or
// http on this machine's loopback, where the stand-in service serves the pages); anything else is
// refused. False when refused or when the desktop could not open it.
bool openOfficialUrl(const QString& address);

// A step's number in a small filled circle, and a step: the number beside its text.
class StepNumber : public QWidget {
    Q_OBJECT
public:
    explicit StepNumber(int number, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int number_;
};
QWidget* numberedStep(int number, QLabel* text);

// One source's card: title, the sign-in it takes, the numbered steps, the bank chips or the button
// that opens its address, the upload button with `offersUpload` (it raises uploadRequested), and the
// note that Quorvel never asks for a password. For a kind not in the catalogue it stays hidden.
class OfficialSourceGuide : public QFrame {
    Q_OBJECT
public:
    explicit OfficialSourceGuide(QString kind, bool offersUpload = false, QWidget* parent = nullptr);
    const QString& kind() const { return kind_; }

signals:
    // The upload button was clicked: the owner asks for the downloaded file.
    void uploadRequested();

private:
    void render();

    QString kind_;
    const OfficialSource* source_;
    QLabel* title_ = nullptr;
    QLabel* login_ = nullptr;
    QVBoxLayout* steps_ = nullptr;
    QList<QLabel*> stepTexts_;
    QPushButton* open_ = nullptr;
    QList<QPushButton*> banks_;
    QPushButton* upload_ = nullptr;
    QLabel* note_ = nullptr;
};

// Shows the kind's card in a modal bottom sheet over `context`'s window and gives the card, or none
// for a kind not in the catalogue. With `offersUpload`, the card's upload button first closes the
// sheet; the card's uploadRequested reaches the caller's connections after that.
OfficialSourceGuide* showOfficialSource(QWidget* context, const QString& kind, bool offersUpload = false);

// "Where do I find this?" for a kind in the catalogue (opens its sheet, whose upload button with
// `offersUpload` raises uploadRequested here); hidden, taking no space, for any other kind.
class WhereToFindButton : public QPushButton {
    Q_OBJECT
public:
    explicit WhereToFindButton(QString kind, bool offersUpload = false, QWidget* parent = nullptr);

signals:
    void uploadRequested();

private:
    void render();
    QString kind_;
    bool offersUpload_;
};

}  // namespace quorvel
