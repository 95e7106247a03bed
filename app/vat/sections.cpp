/*
 * Builds a new, unparented VAT extras page for a business.
 */
#include "vat/sections.h"

#include "vat/vat_extra_page.h"

namespace quorvel::vat {

QWidget* extrasPage(const Business& business) { return new VatExtraPage(business); }

}  // namespace quorvel::vat
