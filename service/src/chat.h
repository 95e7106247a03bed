// The conversations of a business with its assistant, one per language ("nl", "en", "ar"), and
// their messages. The assistant is canned but answers from the real books: profit this year (the
// owner's overview's figure, so the chat and the home agree), the VAT of the current quarter,
// the largest costs this year, the oldest unpaid purchase invoice and what is missing; each answer
// carries figure cards (amount in cents, period, number of sources, status) and, where there is
// one, a next step.
#pragma once

#include "service.h"

namespace quorvel::service {

// Refuses (404) a conversation that is not one of this business's.
void checkConversation(Store& db, std::int64_t org, std::int64_t conversation);

// Stores a message; `payload` is an object or null.
std::int64_t addMessage(Store& db, std::int64_t conversation, const std::string& role, std::optional<std::int64_t> author,
                        const std::string& body, const json& payload, const std::string& now);

// The locale of a conversation ("nl" when unknown).
std::string conversationLocale(Store& db, std::int64_t conversation);

// The assistant's answer to `question` in `locale`, from the books of `org` on `today`: the body
// and its payload (cards, nextAction).
struct Answer {
    std::string body;
    json payload = json::object();
};
Answer assistantAnswer(Store& db, std::int64_t org, const std::string& locale, const std::string& question,
                       const std::string& today);

void installChat(Service& svc);

}  // namespace quorvel::service
