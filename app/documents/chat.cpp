/*
 * Runs the chat page: it finds or creates the business's conversation for the current locale,
 * shows its messages as bubbles with figure cards and a next-step card, and lets the user ask
 * questions or send photos and PDFs. Work runs as Job coroutines through act: firstShown calls
 * begin, which runs start, then reload, then render, and send, photoFlow and openReview each end
 * by loading the messages again. conversation_ stays empty until start finds or makes a
 * conversation, and send and photoFlow do nothing while it is empty. messages_ holds the last
 * loaded messages, which render turns back into widgets. review_ is the single review card below
 * the list, updated in place while it shows the same document.
 */
#include "documents/chat.h"

#include "core/api.h"
#include "core/file_rules.h"
#include "core/formats.h"
#include "core/json.h"
#include "core/l10n.h"
#include "documents/chat_calls.h"
#include "core/document_files.h"
#include "documents/review.h"
#include "ui/load.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace quorvel {

namespace {

using l10n::Text;

// kBubbleWidth caps a bubble and every width measured for one. kColumnWidth is the width of the
// page's content column and of the input row below it.
constexpr int kBubbleWidth = 520;
constexpr int kColumnWidth = 760;

// The chat's own small line icons, drawn on a 48-unit square in the colour of where they stand.
enum class ChatGlyph { camera, gallery, send, help, arrow };

// Each glyph is drawn in 48-unit coordinates on a 96-pixel pixmap. With mirrored set the drawing
// is flipped left to right for right-to-left layouts: x becomes 48 - x, so the arrow's tip at 40
// lands at 8.
QIcon chatIcon(ChatGlyph glyph, const QColor& colour, bool mirrored = false) {
    QPixmap pixmap(96, 96);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Doubles every coordinate, so the 48-unit square fills all 96 pixels and the icon stays sharp
    // when scaled down.
    p.scale(2, 2);
    if (mirrored) {
        p.translate(48, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(colour, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
        case ChatGlyph::camera: {
            p.drawRoundedRect(QRectF(6, 14, 36, 26), 5, 5);
            QPainterPath top;
            top.moveTo(17, 14);
            top.lineTo(20, 8);
            top.lineTo(28, 8);
            top.lineTo(31, 14);
            p.drawPath(top);
            p.drawEllipse(QPointF(24, 27), 7, 7);
            break;
        }
        case ChatGlyph::gallery: {
            p.drawRoundedRect(QRectF(6, 9, 36, 30), 4, 4);
            QPainterPath hills;
            hills.moveTo(8, 36);
            hills.lineTo(19, 24);
            hills.lineTo(27, 32);
            hills.lineTo(32, 27);
            hills.lineTo(40, 35);
            p.drawPath(hills);
            p.drawEllipse(QPointF(32, 17), 3, 3);
            break;
        }
        case ChatGlyph::send: {
            QPainterPath plane;
            plane.moveTo(6, 8);
            plane.lineTo(43, 24);
            plane.lineTo(6, 40);
            plane.lineTo(12, 24);
            plane.closeSubpath();
            p.drawPath(plane);
            p.drawLine(QPointF(12, 24), QPointF(26, 24));
            break;
        }
        case ChatGlyph::help: {
            p.drawEllipse(QPointF(24, 24), 18, 18);
            QPainterPath hook;
            hook.moveTo(18, 19);
            hook.cubicTo(18, 11, 31, 11, 31, 19);
            hook.cubicTo(31, 24, 24, 24, 24, 29);
            p.drawPath(hook);
            p.drawPoint(QPointF(24, 35));
            break;
        }
        case ChatGlyph::arrow: {
            p.drawLine(QPointF(8, 24), QPointF(40, 24));
            p.drawLine(QPointF(28, 12), QPointF(40, 24));
            p.drawLine(QPointF(28, 36), QPointF(40, 24));
            break;
        }
    }
    p.end();
    return QIcon(pixmap);
}

// A speech bubble: rounded, in the highlight colour for the owner's own messages and white for the
// assistant's.
class Bubble : public QFrame {
public:
    // The object name marks whose message the bubble holds. The Minimum vertical policy keeps the
    // layout from squeezing it below its size hint.
    explicit Bubble(bool own) : own_(own) {
        setObjectName(own ? QStringLiteral("ownBubble") : QStringLiteral("assistantBubble"));
        setMaximumWidth(kBubbleWidth);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(own_ ? Qt::NoPen : QPen(theme::outline, 1));
        p.setBrush(own_ ? theme::primaryContainer : theme::surface);
        // Inset by half a pixel so the 1-pixel outline falls inside the widget and is not clipped
        // at its edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }

private:
    bool own_;
};

// A label for text from the service: plain, wrapping, selectable, never a link.
QLabel* serviceText(const char* name, const char* role = nullptr) {
    // Both links and rich text are left out on purpose: the flags allow selection only, and
    // external links stay off, so text from the service is never opened as a link.
    auto* label = paragraph(role);
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setOpenExternalLinks(false);
    return label;
}

// The width a label's text takes on one line (its longest line), capped at a bubble's width.
int naturalWidth(QLabel* label) {
    // Polishing first applies the style sheet's font, so the measurement uses the font the label
    // is drawn with. Example: lines measuring 300 and 610 give 610 + 4 = 614, which is capped at
    // 520.
    label->ensurePolished();
    const QFontMetrics metrics(label->font());
    int width = 0;
    for (const QString& line : label->text().split(QLatin1Char('\n')))
        width = std::max(width, metrics.horizontalAdvance(line));
    return std::min(width + 4, kBubbleWidth);
}

QString bodyText(const QJsonValue& body) {
    // A string body is shown as it is, and a missing or null body gives an empty label. Any other
    // JSON value, such as a number or an object, is shown as its JSON text.
    if (body.isString()) return body.toString();
    if (body.isUndefined() || body.isNull()) return {};
    return jsonText(body);
}

// Passes the text through l10n::ltr only in a right-to-left language, so amounts and dates keep
// their order inside Arabic text.
QString maybeLeftToRight(const QString& text) { return l10n::rightToLeft() ? l10n::ltr(text) : text; }

// The document a message is about, in text form ("" for none).
QString documentOf(const QJsonObject& message) {
    // The id may arrive as a string or as a number. A number is turned into text, so it compares
    // equal to the string ids used elsewhere. Any other type counts as no document.
    const QJsonValue id = js::object(message, QStringLiteral("payload")).value(QStringLiteral("documentId"));
    if (id.isString()) return id.toString();
    if (id.isDouble()) return jsonText(id);
    return {};
}

// Shown instead of the consent question when the service config names a different reading provider
// than the one photoFlow expects.
const Text kReaderOff = l10n::Text{QStringLiteral("Factuur lezen is tijdelijk niet beschikbaar. Probeer het later opnieuw."),
                             QStringLiteral("Invoice reading is temporarily unavailable. Please try again later."),
                             QStringLiteral("قراءة الفواتير غير متاحة مؤقتًا. يرجى المحاولة لاحقًا.")};

}  // namespace

// Maps a next-action code to its button label. For an unknown code it returns nullopt, and the
// next-step card then shows neither a button nor a note. Several codes share one label.
std::optional<l10n::Text> nextActionLabel(const QString& code) {
    if (code == QLatin1String("CHOOSE_PATH")) return l10n::Text{QStringLiteral("Kies je start"), QStringLiteral("Choose your start"), QStringLiteral("اختر طريقة البدء")};
    if (code == QLatin1String("PHOTO_FIRST_INVOICE")) return l10n::Text{QStringLiteral("Maak een foto"), QStringLiteral("Take a photo"), QStringLiteral("التقط صورة")};
    if (code == QLatin1String("SEND_FIRST_SALES_REPORT") || code == QLatin1String("SEND_OLDER_SALES_REPORT"))
        return l10n::Text{QStringLiteral("Omzetrapport sturen"), QStringLiteral("Send sales report"), QStringLiteral("أرسل تقرير المبيعات")};
    if (code == QLatin1String("SEND_BANK_STATEMENT") || code == QLatin1String("CHECK_BANK_DATES"))
        return l10n::Text{QStringLiteral("Open je bestanden"), QStringLiteral("Open your files"), QStringLiteral("افتح ملفاتك")};
    // Built once, on the first call that gets this far.
    static const QStringList sendFile{"SEND_ACCOUNTS",          "SEND_VAT_RETURN",  "REQUEST_LEDGER_AND_OPEN_ITEMS",
                                      "REQUEST_LEDGER",         "REQUEST_OPEN_ITEMS", "SEND_VAT_RECEIPT",
                                      "SEND_OLD_INVOICE"};
    if (sendFile.contains(code)) return l10n::Text{QStringLiteral("Stuur een bestand"), QStringLiteral("Send a file"), QStringLiteral("أرسل ملفًا")};
    return std::nullopt;
}

// Gives the kind of evidence that goes with handoverRequested. Codes that have a label but no kind
// here, such as CHECK_BANK_DATES or REQUEST_LEDGER, give nullopt.
std::optional<QString> nextActionEvidenceKind(const QString& code) {
    if (code == QLatin1String("SEND_FIRST_SALES_REPORT") || code == QLatin1String("SEND_OLDER_SALES_REPORT"))
        return QStringLiteral("SALES_EXPORT");
    if (code == QLatin1String("SEND_BANK_STATEMENT")) return QStringLiteral("BANK_STATEMENT");
    if (code == QLatin1String("SEND_VAT_RETURN")) return QStringLiteral("VAT_RETURN");
    if (code == QLatin1String("SEND_VAT_RECEIPT")) return QStringLiteral("VAT_RECEIPT");
    return std::nullopt;
}

// Returns two lines joined by a newline, which bubble splits at the first newline. Example: with a
// period that has a start but no end, and a status, the second line reads "{start} → ? · Sources:
// 3 · {status}". Without a period it is only "Sources: 3".
QString figureCardText(const QJsonObject& card) {
    const QString amount = maybeLeftToRight(euro(card.value(QStringLiteral("amountCents"))));
    const QJsonObject period = js::object(card, QStringLiteral("period"));
    QString second;
    if (!period.isEmpty()) {
        auto day = [&](const char* key) {
            const QString value = js::str(period, QLatin1String(key));
            return value.isEmpty() ? QStringLiteral("?") : maybeLeftToRight(value);
        };
        second = day("start") + QStringLiteral(" → ") + day("end") + QStringLiteral(" · ");
    }
    second += l10n::tr("Bronnen", "Sources", "المصادر") + QStringLiteral(": ") +
              QString::number(js::count(card, QStringLiteral("sourceCount")));
    const QString status = js::str(card, QStringLiteral("status"));
    if (!status.isEmpty()) second += QStringLiteral(" · ") + status;
    return js::str(card, QStringLiteral("label")) + QStringLiteral(": ") + amount + QLatin1Char('\n') + second;
}

// A file counts as readable when fileSignature recognises its leading bytes as any known kind.
// FileSignature::none is refused.
bool chatReadableFile(const QByteArray& bytes) {
    return fileSignature(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))) != FileSignature::none;
}

// Builds every widget up front. The messages and the review slot scroll in body(), while the error
// line, progress bar and input row sit outside the scrolling part.
Chat::Chat(Business business, bool cameraAtStart, bool owner, bool demo, bool readingOnly,
           std::optional<QString> documentId, QWidget* parent)
    : Page(parent),
      business_(std::move(business)),
      cameraAtStart_(cameraAtStart),
      owner_(owner),
      demo_(demo),
      readingOnly_(readingOnly),
      documentId_(std::move(documentId)) {
    setObjectName(QStringLiteral("chat"));
    setAcceptDrops(true);
    setMaxContentWidth(kColumnWidth);

    headline_ = sectionHeading(1);
    body()->addWidget(headline_);
    intro_ = paragraph("muted");
    body()->addWidget(intro_);
    missing_ = secondaryButton("whatIsMissing");
    missing_->setIcon(chatIcon(ChatGlyph::help, theme::brand));
    body()->addWidget(missing_, 0, Qt::AlignLeading);

    // list_ is the layout that render empties and fills again with one row per message.
    auto* messages = new QWidget;
    messages->setObjectName(QStringLiteral("messages"));
    list_ = new QVBoxLayout(messages);
    list_->setContentsMargins(0, 8, 0, 0);
    list_->setSpacing(10);
    body()->addWidget(messages);

    auto* reviewHolder = new QWidget;
    // reviewSlot_ holds the review card under the messages. showReview adds to it.
    reviewSlot_ = new QVBoxLayout(reviewHolder);
    reviewSlot_->setContentsMargins(0, 0, 0, 0);
    body()->addWidget(reviewHolder);
    // The stretch keeps a short conversation at the top instead of spreading it over the page.
    body()->addStretch(1);

    // Under the list, outside the scrolling part: the error, the progress and the input row.
    auto* bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("chatInput"));
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 6, 0, 14);
    bottomLayout->setSpacing(6);
    bottomLayout->addWidget(errorLine());
    progress_ = progressBar(QStringLiteral("progress"));
    bottomLayout->addWidget(progress_);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto tool = [](const char* name) {
        auto* button = new QToolButton;
        button->setObjectName(QLatin1String(name));
        button->setIconSize(QSize(22, 22));
        button->setAutoRaise(true);
        return button;
    };
    camera_ = tool("camera");
    gallery_ = tool("gallery");
    send_ = tool("send");
    input_ = new QLineEdit;
    input_->setObjectName(QStringLiteral("messageInput"));
    input_->setMaxLength(4000);
    row->addWidget(camera_);
    row->addWidget(gallery_);
    row->addWidget(input_, 1);
    row->addWidget(send_);
    bottomLayout->addLayout(row);
    auto* bottomHolder = new QWidget;
    auto* holderLayout = new QHBoxLayout(bottomHolder);
    holderLayout->setContentsMargins(20, 0, 20, 0);
    holderLayout->addWidget(centredColumn(bottom, kColumnWidth));
    // Added to the page's own layout rather than body(), so the input row stays in view while the
    // messages scroll.
    static_cast<QVBoxLayout*>(layout())->addWidget(bottomHolder);

    connect(missing_, &QPushButton::clicked, this,
            [this] { act(&Chat::send, l10n::tr("Wat ontbreekt er?", "What is missing?", "ما الذي ينقص؟"), false); });
    connect(input_, &QLineEdit::returnPressed, this, &Chat::sendTyped);
    connect(send_, &QToolButton::clicked, this, &Chat::sendTyped);
    connect(camera_, &QToolButton::clicked, this, [this] { camera(); });
    connect(gallery_, &QToolButton::clicked, this, [this] { chooseFile(); });
    // Fills the texts at once. Because conversation_ is still empty, the "what is missing" button
    // starts disabled.
    render();
}

Chat::~Chat() = default;



// Starts loading the first time the page is shown. The returned Job is not awaited.
void Chat::firstShown() { begin(); }

Job Chat::begin() {
    co_await act(&Chat::start);
    // The camera opens only if start has left a conversation id behind, so an unfinished start
    // never leads into the photo flow.
    if (cameraAtStart_ && !conversation_.isEmpty()) camera();
}

Job Chat::start() {
    // One conversation is kept per language: the first one listed with this locale and a non-empty
    // id is used again.
    const QString locale = l10n::code();
    const QJsonArray list = co_await documents::conversations(business_);
    QString found;
    for (const QJsonObject& conversation : js::objects(list))
        if (js::str(conversation, QStringLiteral("locale")) == locale) {
            found = js::text(conversation, QStringLiteral("id"));
            // A match whose id is empty does not end the search.
            if (!found.isEmpty()) break;
        }
    if (found.isEmpty()) {
        // Nothing matched, so a new conversation is made. A reply without an id stops the start
        // with a Problem.
        const QJsonObject made = co_await documents::createConversation(business_, locale);
        found = js::text(made, QStringLiteral("id"));
        if (found.isEmpty()) throw Problem(l10n::Text{QStringLiteral("Het gesprek kon niet worden gestart."), QStringLiteral("The conversation could not be started."),
                                                QStringLiteral("تعذّر بدء المحادثة.")});
    }
    conversation_ = found;
    co_await reload();
    // Opened for a document: it is attached only if no loaded message names it yet, so opening the
    // page again never attaches it twice. After attaching, the messages are loaded again so the
    // attachment shows, and then the document's review opens.
    if (documentId_ && !documentId_->isEmpty()) {
        const QString document = *documentId_;
        bool attached = false;
        for (const QJsonObject& message : js::objects(messages_))
            if (documentOf(message) == document) attached = true;
        if (!attached) {
            co_await documents::attachDocument(business_, conversation_, document);
            co_await reload();
        }
        co_await openReview(document);
    }
}

Job Chat::reload() {
    const QJsonObject conversation = co_await documents::conversation(business_, conversation_);
    // Replaces the whole list, and render then rebuilds every bubble from it.
    messages_ = js::array(conversation, QStringLiteral("messages"));
    render();
    scrollToEnd();
}

void Chat::sendTyped() { act(&Chat::send, input_->text(), true); }

// What is typed stays until it is sent: once the question is in, the input loses that question
// only, and keeps what was typed after it while it was on its way. A question sent by a button
// leaves the input alone.
Job Chat::send(QString message, bool typed) {
    // An empty or whitespace-only message sends nothing, and so does a send before start has set a
    // conversation.
    const QString trimmed = message.trimmed();
    if (conversation_.isEmpty() || trimmed.isEmpty()) co_return;
    co_await documents::sendMessage(business_, conversation_, trimmed);
    // The input is compared with the untrimmed message that was sent. Example: after sending "How
    // much? ", if the input now reads "How much?  and VAT", it becomes "and VAT". If the input no
    // longer begins with the sent text, it is left as it is.
    if (typed && input_->text().startsWith(message)) {
        QString after = input_->text().mid(message.size());
        while (!after.isEmpty() && after.front().isSpace()) after.remove(0, 1);
        input_->setText(after);
    }
    co_await reload();
}

// The three entries into photoFlow differ only in their source. Only a drop brings files with it.
Job Chat::camera() { return act(&Chat::photoFlow, Source::camera, QList<PickedFile>()); }

Job Chat::chooseFile() { return act(&Chat::photoFlow, Source::files, QList<PickedFile>()); }

Job Chat::sendFiles(QList<PickedFile> files) { return act(&Chat::photoFlow, Source::dropped, files); }

// The consent names what is sent: a photo, or a document when it is (or may be) a PDF.
Job Chat::photoFlow(Source source, QList<PickedFile> dropped) {
    if (conversation_.isEmpty()) co_return;
    const QJsonObject config = co_await documents::serviceConfig(business_.api());
    // Nothing is asked or uploaded unless the service config names the expected reading provider.
    if (js::str(config, QStringLiteral("aiProvider")) != QLatin1String("openai")) {
        showError(kReaderOff);
        co_return;
    }
    // The camera always sends a photo. A drop counts as photos unless one of its files is a PDF. A
    // file from the picker counts as a document, because it may be a PDF.
    bool photos = source == Source::camera;
    if (source == Source::dropped) {
        photos = true;
        for (const PickedFile& file : std::as_const(dropped))
            if (fileSignature(std::string_view(file.bytes.constData(), static_cast<std::size_t>(file.bytes.size()))) ==
                FileSignature::pdf)
                photos = false;
    }
    const QString consentText =
        photos ? l10n::tr("Je foto wordt versleuteld opgeslagen op de Quorvel-server en naar OpenAI gestuurd om te lezen. "
                          "Controleer het resultaat voordat je verdergaat.",
                          "Your photo is stored encrypted on the Quorvel server and sent to OpenAI for reading. Check the "
                          "result before further processing.",
                          "تُحفظ صورتك مشفّرة على خادم Quorvel وتُرسل إلى OpenAI لقراءتها. راجع النتيجة قبل المتابعة.")
               : l10n::tr("Je document wordt versleuteld opgeslagen op de Quorvel-server en naar OpenAI gestuurd om te lezen. "
                          "Controleer het resultaat voordat je verdergaat.",
                          "Your document is stored encrypted on the Quorvel server and sent to OpenAI for reading. Check "
                          "the result before further processing.",
                          "يُحفظ مستندك مشفّرًا على خادم Quorvel ويُرسل إلى OpenAI لقراءته. راجع النتيجة قبل المتابعة.");
    const QString consentTitle = l10n::tr("Factuur lezen", "Read invoice", "قراءة الفاتورة");
    const QList<Choice> choices{Choice{l10n::words::cancel()(), QVariant()},
                                Choice{l10n::tr("Akkoord en doorgaan", "Agree and continue", "موافق ومتابعة"), QVariant(true), true}};
    const QVariant consent = co_await ask(this, consentTitle, consentText, choices);
    // Cancel carries an invalid QVariant, which toBool turns into false, so nothing is picked or
    // sent.
    if (!consent.toBool()) co_return;
    QList<PickedFile> files;
    if (source == Source::dropped) {
        files = dropped;
    } else if (source == Source::camera) {
        const std::optional<PickedFile> picked = co_await platform().files().pickImage();
        // A cancelled picker gives nullopt and ends the flow after consent, with nothing uploaded.
        if (!picked) co_return;
        files << *picked;
    } else {
        const QStringList kinds{QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")};
        const std::optional<PickedFile> picked = co_await platform().files().pickFile(kinds);
        if (!picked) co_return;
        files << *picked;
    }
    QString last;
    // Files go one at a time, each uploaded and then attached. A throw ends the loop, and files
    // handled before it stay uploaded and attached.
    for (PickedFile file : std::as_const(files)) {
        // Kept under the owner's own file name, reduced to a safe base name.
        file.name = documents::safeFileName(file.name);
        const QJsonObject document = co_await business_.api().upload(business_.id(), file);
        const QString id = js::text(document, QStringLiteral("id"));
        if (id.isEmpty()) throw Problem(l10n::Text{QStringLiteral("Het bestand is niet opgeslagen."), QStringLiteral("The file was not saved."), QStringLiteral("لم يُحفظ الملف.")});
        co_await documents::attachDocument(business_, conversation_, id);
        // Only the last file's review opens once all are attached.
        last = id;
    }
    co_await reload();
    if (!last.isEmpty()) co_await openReview(last);
}

Job Chat::openReview(QString document) {
    // Fetches the document's review record and places it in the review slot.
    const QJsonObject record = co_await documents::documentReview(business_, conversation_, document);
    showReview(record);
    scrollToEnd();
}

// After an action in the review card: the same document's record again, then the messages.
Job Chat::afterReview(QString document) {
    // Runs from the card's actionDone signal, not through act, so its errors are caught here and
    // shown on the page.
    try {
        const QJsonObject record = co_await documents::documentReview(business_, conversation_, document);
        showReview(record);
        co_await reload();
    } catch (const std::exception& error) {
        showError(error);
    }
}

void Chat::showReview(const QJsonObject& record) {
    const QString document = js::text(record, QStringLiteral("documentId"));
    // The same document updates the card already shown. Any other document schedules the old card
    // for deletion and puts a new one in its place.
    if (review_ && review_->documentId() == document) {
        review_->setRecord(record);
        return;
    }
    if (review_) review_->deleteLater();
    auto* card = new Review(business_, conversation_, record, readingOnly_);
    // The document id is captured by value, so each card reports back for its own document.
    connect(card, &Review::actionDone, this, [this, document] { afterReview(document); });
    card->setObjectName(QStringLiteral("review"));
    review_ = card;
    reviewSlot_->addWidget(card);
}

void Chat::openNextAction(const QString& code) {
    // Only the owner acts on a next step. Other users see a note in its place and never get the
    // button.
    if (!owner_) return;
    if (code == QLatin1String("PHOTO_FIRST_INVOICE")) {
        camera();
        return;
    }
    if (handoverOffered_) {
        // The evidence kind may be nullopt, for codes that have none.
        emit handoverRequested(nextActionEvidenceKind(code));
        return;
    }
    // Without handover, a note says where the step is found, if the page has a messenger.
    if (auto* bar = messenger())
        bar->say(l10n::tr("Deze stap vind je bij ‘Overstappen van boekhouder’.", "You find this step under ‘Switching accountant’.",
                      "تجد هذه الخطوة في ‘تغيير المحاسب’."));
}

void Chat::scrollToEnd() {
    // Deferred to the event loop, so the maximum already counts the bubbles just added.
    QTimer::singleShot(0, this, [this] {
        QScrollBar* bar = scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
    });
}

// Builds one message row. Its width follows its contents: the body's naturalWidth plus the 28
// pixels of bubble margins, or the width of a card line plus 56, whichever is larger, capped at
// 520. Example: a body of 200 gives 232, and a card line of 400 gives 460, so the bubble is 460
// wide.
QWidget* Chat::bubble(const QJsonObject& message) {
    const bool own = js::str(message, QStringLiteral("role")) == QLatin1String("user");
    auto* frame = new Bubble(own);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(8);
    auto* body = serviceText("messageBody");
    body->setText(bodyText(message.value(QStringLiteral("body"))));
    layout->addWidget(body);
    // As wide as what it holds, up to the bubble's width.
    int natural = naturalWidth(body) + 28;

    const QJsonObject payload = js::object(message, QStringLiteral("payload"));
    for (const QJsonObject& figure : js::objects(js::array(payload, QStringLiteral("cards")))) {
        auto* box = card();
        box->setObjectName(QStringLiteral("figureCard"));
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(12, 8, 12, 8);
        const QString cardText = figureCardText(figure);
        auto* first = serviceText("figureLine", "strong");
        first->setText(cardText.section(QLatin1Char('\n'), 0, 0));
        auto* second = serviceText("figureDetail", "muted");
        second->setText(cardText.section(QLatin1Char('\n'), 1));
        boxLayout->addWidget(first);
        boxLayout->addWidget(second);
        layout->addWidget(box);
        natural = std::max(natural, std::max(naturalWidth(first), naturalWidth(second)) + 56);
    }

    const QJsonObject next = js::object(payload, QStringLiteral("nextAction"));
    // The card shows whenever nextAction is an object, even an empty one, which gets the heading
    // and source line only.
    if (payload.value(QStringLiteral("nextAction")).isObject()) {
        auto* box = card("card-warning");
        box->setObjectName(QStringLiteral("nextStep"));
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(12, 10, 12, 10);
        boxLayout->setSpacing(6);
        auto* heading = paragraph("strong");
        heading->setText(l10n::tr("Volgende stap", "Next step", "الخطوة التالية"));
        boxLayout->addWidget(heading);
        auto* source = serviceText("nextStepSource", "muted");
        const QString asOf = js::str(next, QStringLiteral("asOf"));
        source->setText(l10n::tr("Uit de bestanden van deze organisatie · volledigheid niet gecontroleerd · ",
                             "From this organization’s files · completeness unverified · ",
                             "من ملفات هذه المنشأة · الاكتمال غير مُتحقَّق منه · ") +
                        maybeLeftToRight(asOf));
        boxLayout->addWidget(source);
        natural = std::max(natural, naturalWidth(source) + 56);
        const QString code = js::str(next, QStringLiteral("code"));
        // A code without a label gets a card without a button or note.
        if (const auto label = nextActionLabel(code)) {
            if (owner_) {
                auto* button = secondaryButton("nextAction");
                button->setText((*label)());
                button->setIcon(chatIcon(ChatGlyph::arrow, theme::brand, l10n::rightToLeft()));
                button->setLayoutDirection(layoutDirection());
                // A button built while a job runs starts disabled. The next render builds it
                // again.
                button->setEnabled(!busy());
                connect(button, &QPushButton::clicked, this, [this, code] { openNextAction(code); });
                boxLayout->addWidget(button, 0, Qt::AlignLeading);
                natural = std::max(natural, button->sizeHint().width() + 56);
            } else {
                auto* note = paragraph("muted");
                note->setObjectName(QStringLiteral("askOwner"));
                note->setText(l10n::tr("Vraag de eigenaar om deze stap te doen.", "Ask the owner to complete this step.",
                                   "اطلب من المالك إكمال هذه الخطوة."));
                boxLayout->addWidget(note);
                natural = std::max(natural, naturalWidth(note) + 56);
            }
        }
        layout->addWidget(box);
    }

    const QString document = documentOf(message);
    if (!document.isEmpty()) {
        auto* button = linkButton("reviewInvoice");
        button->setText(l10n::t(QStringLiteral("راجع الفاتورة")));
        button->setEnabled(!busy());
        connect(button, &QPushButton::clicked, this, [this, document] { act(&Chat::openReview, document); });
        layout->addWidget(button, 0, Qt::AlignLeading);
    }

    const int width = std::min(natural, kBubbleWidth);
    // A minimum width, so the row's stretch cannot squeeze the bubble narrower than its contents.
    frame->setMinimumWidth(width);
    // A wrapping label asks for the height of its narrowest form, which would leave the list far
    // taller than its bubbles: each asks for its height at the width it gets.
    for (QLabel* label : frame->findChildren<QLabel*>()) {
        const bool inBox = label->parentWidget() != frame;
        // Labels inside a card lose 26 pixels more than those in the bubble. Example: at width 460
        // the body label gets 432 and a card label gets 406.
        const int inner = width - 28 - (inBox ? 26 : 0);
        // Labels that do not wrap, or an inner width of zero or less, are left alone.
        if (label->wordWrap() && inner > 0) label->setMinimumHeight(label->heightForWidth(inner));
    }

    auto* row = new QWidget;
    row->setObjectName(own ? QStringLiteral("ownMessage") : QStringLiteral("assistantMessage"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes the user's own messages to the far side of the row and leaves the
    // assistant's at the near side. A right-to-left layout mirrors both.
    if (own) rowLayout->addStretch(1);
    rowLayout->addWidget(frame, 0);
    if (!own) rowLayout->addStretch(1);
    // The bubble keeps its width whatever the window's, so its height is known here.
    row->setMinimumHeight(frame->minimumSizeHint().height());
    return row;
}

void Chat::render() {
    setTitle(l10n::tr("Je slimme boekhouder", "Your smart accountant", "محاسبك الذكي"));
    headline_->setText(l10n::tr("Vraag het gewoon", "Just ask", "اسأل فقط"));
    intro_->setText(l10n::t(QStringLiteral("اسأل عن أرقام الدفاتر أو صوّر فاتورة. سترى الفترة والمصدر ومدى الاكتمال.")));
    missing_->setText(l10n::tr("Wat ontbreekt er?", "What is missing?", "ما الذي ينقص؟"));

    // Empties the list before rebuilding it. Each widget is hidden at once and deleted later,
    // which keeps the deletion out of any signal handler still running inside it.
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Every message gets a new row, so buttons and texts follow the current language and busy
    // state.
    for (const QJsonObject& message : js::objects(messages_)) list_->addWidget(bubble(message));

    progress_->setVisible(busy());
    camera_->setIcon(chatIcon(ChatGlyph::camera, theme::brand));
    camera_->setToolTip(l10n::tr("Maak een foto", "Take a photo", "التقط صورة"));
    camera_->setAccessibleName(camera_->toolTip());
    gallery_->setIcon(chatIcon(ChatGlyph::gallery, theme::brand));
    gallery_->setToolTip(l10n::tr("Kies een opgeslagen foto of pdf", "Choose a saved photo or PDF", "اختر صورة أو ملف PDF محفوظًا"));
    gallery_->setAccessibleName(gallery_->toolTip());
    send_->setIcon(chatIcon(ChatGlyph::send, theme::brand, l10n::rightToLeft()));
    send_->setToolTip(l10n::tr("Versturen", "Send", "إرسال"));
    send_->setAccessibleName(send_->toolTip());
    input_->setPlaceholderText(l10n::t(QStringLiteral("اكتب سؤالك…")));
    input_->setAccessibleName(input_->placeholderText());
    // A focused button that is turned off hands the focus on with a tab, and the input would take
    // it with its text selected, so that the next key wiped what was typed: the input takes the
    // focus first, as it was.
    if (busy()) {
        for (QWidget* button : {static_cast<QWidget*>(missing_), static_cast<QWidget*>(camera_),
                                static_cast<QWidget*>(gallery_), static_cast<QWidget*>(send_)})
            if (button->hasFocus()) input_->setFocus(Qt::OtherFocusReason);
    }
    // The question button also needs a conversation. The tool buttons depend only on whether a job
    // runs.
    missing_->setEnabled(!busy() && !conversation_.isEmpty());
    for (QToolButton* button : {camera_, gallery_, send_}) button->setEnabled(!busy());
}

// Any local file is enough to accept the drag. Size and type are checked only when the files are
// dropped.
void Chat::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasUrls()) return;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            return;
        }
}

void Chat::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasUrls()) return;
    QList<PickedFile> files;
    bool refused = false;
    bool tooLarge = false;
    // Each URL is checked in turn: non-local URLs and paths that are not files are skipped.
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QFileInfo info(url.toLocalFile());
        if (!info.isFile()) continue;
        // The size on disk is checked first, so a file known to be too large is never read.
        if (info.size() > static_cast<qint64>(kEvidenceLimit)) {
            tooLarge = true;
            continue;
        }
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            refused = true;
            continue;
        }
        // Reads at most one byte past the limit, so a file that grew after the size check still
        // shows up as too large.
        const QByteArray bytes = file.read(static_cast<qint64>(kEvidenceLimit) + 1);
        if (bytes.size() > static_cast<qint64>(kEvidenceLimit)) {
            tooLarge = true;
        } else if (!chatReadableFile(bytes)) {
            refused = true;
        } else {
            files << PickedFile{info.fileName(), bytes};
        }
    }
    // The drop is accepted even when nothing is sent, so the drag source sees it as taken.
    event->acceptProposedAction();
    // A drop while a job runs is discarded without an error.
    if (busy()) return;
    // One file that cannot go stops the whole drop, so that nothing is sent half.
    if (tooLarge) showError(l10n::formal(l10n::key::imageTooLarge));
    else if (refused)
        showError(l10n::Text{QStringLiteral("Stuur een foto (JPEG of PNG) of een PDF."), QStringLiteral("Send a photo (JPEG or PNG) or a PDF."),
                       QStringLiteral("أرسل صورة (JPEG أو PNG) أو ملف PDF.")});
    else if (!files.isEmpty()) sendFiles(files);
}

}  // namespace quorvel
