// What the VAT extras add to a business's home: the "Other VAT filings" page, opened from the VAT
// book.
#pragma once

#include "core/business.h"

class QWidget;

namespace quorvel::vat {

// The "Other VAT filings" page of a business.
QWidget* extrasPage(const Business& business);

}  // namespace quorvel::vat
