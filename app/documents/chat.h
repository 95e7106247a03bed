// "Your smart accountant": the owner's conversation with the service's assistant, one per interface
// language. Questions about the books get answers with figure cards and a suggested next step; a
// photographed, picked or dropped invoice is uploaded (after the owner's consent, every time),
// attached to the conversation and opened at once in the review card under the messages.
#pragma once

#include "core/business.h"
#include "core/l10n.h"
#include "core/platform.h"
#include "documents/review.h"
#include "ui/page_stack.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvel {


// The button text of a next step, or none for a code without one.
std::optional<l10n::Text> nextActionLabel(const QString& code);
// The evidence kind the handover screen starts with for a next step, or none.
std::optional<QString> nextActionEvidenceKind(const QString& code);
// The two lines of a figure card: "{label}: {amount}" and "{start} → {end} · Sources: {n} · {status}".
QString figureCardText(const QJsonObject& card);
// Whether the bytes are a file the chat sends for reading: a photo (JPEG, PNG) or a PDF.
bool chatReadableFile(const QByteArray& bytes);

class Chat : public Page {
    Q_OBJECT
public:
    Chat(Business business, bool cameraAtStart, bool owner, bool demo, bool readingOnly,
         std::optional<QString> documentId, QWidget* parent = nullptr);
    ~Chat() override;

    QString conversationId() const { return conversation_; }
    QJsonArray messages() const { return messages_; }
    Review* review() const { return review_; }

    // Whether the owner handles handoverRequested. Without it a next step that belongs to the
    // handover from the previous bookkeeper says where to find it in a snack bar.
    void setHandoverOffered(bool offered) { handoverOffered_ = offered; }

    // The photo flow (the camera button; on the desktop it picks a saved photo).
    Job camera();
    // The same for a saved file, a photo or a PDF (the gallery button).
    Job chooseFile();
    // Files dropped on the chat go the same way, without the picker.
    Job sendFiles(QList<PickedFile> files);

signals:
    // A next step of the handover from the previous bookkeeper was chosen (see setHandoverOffered):
    // the evidence kind to start with, or none.
    void handoverRequested(std::optional<QString> evidenceKind);

protected:
    void firstShown() override;
    void render() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    Job begin();
    Job start();
    Job reload();
    Job send(QString text, bool typed);
    enum class Source { camera, files, dropped };
    Job photoFlow(Source source, QList<PickedFile> dropped);
    Job openReview(QString document);
    Job afterReview(QString document);
    void showReview(const QJsonObject& record);
    void openNextAction(const QString& code);
    void sendTyped();
    QWidget* bubble(const QJsonObject& message);
    void scrollToEnd();

    Business business_;
    bool cameraAtStart_;
    bool owner_;
    bool demo_;
    bool readingOnly_;
    std::optional<QString> documentId_;
    bool handoverOffered_ = false;

    QString conversation_;
    QJsonArray messages_;
    QPointer<Review> review_;

    QLabel* headline_;
    QLabel* intro_;
    QPushButton* missing_;
    QVBoxLayout* list_;
    QVBoxLayout* reviewSlot_;
    QProgressBar* progress_;
    QToolButton* camera_;
    QToolButton* gallery_;
    QLineEdit* input_;
    QToolButton* send_;
};

}  // namespace quorvel
