// A Dutch street address, chosen three ways: postcode and house number looked up in the public
// address register, a search by street and number with suggestions, or, after a failed look-up,
// typed by hand. The owner is told the chosen address as one display line (or none) and keeps it;
// the field itself stores nothing.
#pragma once

#include "core/l10n.h"
#include "ui/load.h"
#include "ui/screen.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;
class QTimer;

namespace quorvel {

class AddressField : public Screen {
    Q_OBJECT
public:
    // `web`: the network client for the register (by default one that carries nothing of the session).
    AddressField(l10n::Text label, const QString& initial, QNetworkAccessManager& web, QWidget* parent = nullptr);
    AddressField(l10n::Text label, const QString& initial, QWidget* parent = nullptr);
    ~AddressField() override;

    std::optional<QString> chosen() const { return chosen_; }
    QStringList suggestions() const { return suggestions_; }
    bool lookingUp() const { return lookups_.running(); }
    bool manualEntry() const { return manual_; }

    // The field's inputs in the order Tab visits them (the owner splices them into its own order).
    QList<QWidget*> focusChain() const;

    // Chooses an address (or none): kept, suggestions emptied, the owner told.
    void set(const std::optional<QString>& address);

signals:
    // The address the owner keeps changed: a chosen one, one typed by hand, or none.
    void addressChanged(const std::optional<QString>& address);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Job lookup();
    Job search(QString text);
    void onSearch(const QString& text);
    void restartLookup();
    void chooseSuggestion(int row);
    void render() override;

    l10n::Text labelText_;
    QNetworkAccessManager& web_;

    std::optional<QString> chosen_;
    QStringList suggestions_;
    bool manual_ = false;
    // Only the answer of the newest look-up, and of the newest search, may be shown; a reset drops
    // what is on its way. A search never drops a look-up of what is typed in postcode and number.
    Loader lookups_{this};
    Loader searches_{this};

    QTimer* lookupTimer_;
    QTimer* searchTimer_;
    QLabel* label_;
    QWidget* entry_;
    QLabel* postcodeLabel_;
    QLineEdit* postcode_;
    QLabel* numberLabel_;
    QLineEdit* number_;
    QProgressBar* progress_;
    QLabel* searchLabel_;
    QLineEdit* search_;
    QListWidget* list_;
    QLabel* manualLabel_;
    QLineEdit* manualInput_;
    QFrame* chosenCard_;
    QLabel* chosenText_;
    QPushButton* other_;
};

}  // namespace quorvel
