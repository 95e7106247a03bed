// "Other VAT filings": the VAT obligations beside the ordinary return. A correction of a filed
// return too large to go into the next one, with the amounts per box to copy and "Correction sent";
// the ICP listing and the one-stop shop of the last quarter; the small-business scheme (KOR) with
// this year's turnover against its limit and, for the owner while it is not active, recording it.
// Every figure comes from the service; the owner alone acts (the service refuses anyone else).
#pragma once

#include "core/business.h"
#include "ui/load.h"
#include "ui/page_stack.h"
#include "vat/calls.h"

#include <QJsonObject>
#include <QPointer>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class VatExtraPage : public Page {
    Q_OBJECT
public:
    explicit VatExtraPage(Business business, QWidget* parent = nullptr);

    // Reads the four sources again.
    Q_INVOKABLE void reload();
    const vat::Extras& shown() const { return extras_; }

private:
    Job sent(QJsonValue filingId);
    // The dialog, then the KOR recorded; runs as one action, busy throughout.
    Job askKor();
    void firstShown() override;
    void render() override;
    QWidget* section(const char* name, const QString& title, const QString& text, QVBoxLayout*& content);
    QWidget* corrections();
    QWidget* icp();
    QWidget* oss();
    QWidget* kor();
    QWidget* copyChip(const QString& label, const QString& value);
    QWidget* portalButton();
    bool owner() const;

    Business business_;
    Loader load_{this};
    vat::Extras extras_;
    bool loaded_ = false;
    QVBoxLayout* sections_;
    QPointer<QWidget> content_;
};

}  // namespace quorvel
