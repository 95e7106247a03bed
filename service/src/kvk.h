// A stand-in for the Chamber of Commerce's trade register: a few hundred invented businesses, made
// the same way at every start, searched by whole words (the last word typed may be the start of a
// word) or by the eight-digit registration number.
#pragma once

#include "service.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvel::service {

struct KvkEntry {
    std::string kvkNumber;  // eight digits
    std::string name;
    std::string place;
    std::string legalForm;      // the service's code: EENMANSZAAK, VOF, BV, STICHTING, …
    std::string legalFormText;  // as the register writes it
};

// The whole register, in a fixed order.
const std::vector<KvkEntry>& kvkRegister();
// The entries that match a query (at most `limit`); none for a query under two characters.
std::vector<KvkEntry> kvkSearch(const std::string& query, std::size_t limit = 20);
// The entry registered under an eight-digit number.
std::optional<KvkEntry> kvkEntry(const std::string& kvkNumber);
// Whether the service keeps the books of a business of this legal form.
bool supportedLegalForm(const std::string& legalForm);

void installKvk(Service& svc);

}  // namespace quorvel::service
