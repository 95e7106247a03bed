/*
 * Serves a business's chat with a canned assistant: one conversation per language, the messages in
 * it, and answers built from live ledger queries. `installChat` registers the HTTP routes. Each
 * route first confirms the conversation belongs to the caller's organisation, then stores the
 * user's text or attachment, then stores the assistant's reply. `assistantAnswer` picks a `Books`
 * method by keyword, and that method returns an `Answer` whose payload carries figure cards and an
 * optional next step. Message records are read back in id order, so a reply always follows the
 * question it answers.
 */
#include "chat.h"

#include "books.h"
#include "home.h"
#include "reading.h"

namespace quorvel::service {

namespace {

// The longest message, in characters: what the client's input field allows, whatever the script.
constexpr std::size_t kMaxMessageCharacters = 4000;

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each code point counts
// once: "é" is the two bytes C3 A9 and counts as 1.
std::size_t utf8Characters(const std::string& text) {
    std::size_t count = 0;
    for (const unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

// Any locale other than "en" or "ar", including an empty one, gets the Dutch text.
const std::string& pick(const std::string& locale, const std::string& nl, const std::string& en, const std::string& ar) {
    return locale == "en" ? en : locale == "ar" ? ar : nl;
}

// An amount as the assistant writes it: as the answer's language writes money (moneyText).
std::string money(std::int64_t cents, const std::string& locale) { return moneyText(cents, locale); }

// Only A–Z change, so Arabic and other non-ASCII bytes pass through untouched and still match the
// keywords in `assistantAnswer`.
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Plain substring test: "cost" also matches "costs", and "mist " needs the trailing space to
// match.
bool mentions(const std::string& text, std::initializer_list<const char*> words) {
    for (const char* word : words)
        if (text.find(word) != std::string::npos) return true;
    return false;
}

// Runs a one-number query with `org` as the first parameter. An empty `a` or `b` leaves parameter
// 2 or 3 unbound, and a query that yields no row gives 0.
std::int64_t single(Store& db, const std::string& sql, std::int64_t org, const std::string& a = {}, const std::string& b = {}) {
    auto row = db.prepare(sql);
    row.bind(1, org);
    if (!a.empty()) row.bind(2, a);
    if (!b.empty()) row.bind(3, b);
    return row.step() ? row.integer(0) : 0;
}

// One figure card; `start` and `end` are the ISO days of the period, and `sources` is how many
// journal entries the amount rests on.
json card(const std::string& label, std::int64_t cents, const std::string& start, const std::string& end,
          std::int64_t sources, const std::string& status) {
    return {{"label", label},
            {"amountCents", cents},
            {"period", {{"start", start}, {"end", end}}},
            {"sourceCount", sources},
            {"status", status}};
}

// The answers for one organisation on one day. `yearStart` is 1 January of `today`'s year, and
// `overview` is the owner's overview, whose "missing" counts drive both `status` and `missing`.
struct Books {
    Store& db;
    std::int64_t org;
    std::string locale, today, yearStart;
    json overview;

    // "complete" when nothing waits to be booked, else "provisional".
    std::string status() const {
        const json& missing = overview["missing"];
        const bool open = missing.value("unreviewedDocuments", 0) > 0 || missing.value("openBankLines", 0) > 0;
        return open ? pick(locale, "voorlopig", "provisional", "مؤقت") : pick(locale, "compleet", "complete", "مكتمل");
    }

    // The amount comes from the overview, so the chat shows the same profit as the home screen.
    // The query only counts the distinct booked entries that touch revenue or expense accounts
    // from `yearStart` to `today`.
    Answer profit() const {
        const std::int64_t cents = overview.value("preTaxProfitYearCents", std::int64_t{0});
        const std::int64_t sources =
            single(db, "SELECT COUNT(DISTINCT l.entry_id) FROM journal_lines l JOIN accounts a ON a.id = l.account_id "
                       "WHERE l.org_id = ? AND l.booked = 1 AND l.entry_date BETWEEN ? AND ? "
                       "AND a.kind IN ('REVENUE', 'EXPENSE')",
                   org, yearStart, today);
        Answer a;
        const std::string m = money(cents, locale);
        a.body = pick(locale, "Je winst vóór belasting van 1 januari tot en met " + today + " is " + m + ".",
                      "Your profit before tax from 1 January up to " + today + " is " + m + ".",
                      "ربحك قبل الضريبة من 1 يناير حتى " + today + " هو " + m + ".");
        a.payload["cards"] = json::array({card(pick(locale, "Winst dit jaar", "Profit this year", "الربح هذا العام"), cents,
                                               yearStart, today, sources, status())});
        return a;
    }

    // `today` was already checked by `assistantAnswer`, so the dereference holds. The quarter's
    // "5g" total decides the wording: zero or more is owed, and below zero is turned positive and
    // worded as a refund.
    Answer vat() const {
        const Day day = *parseDay(today);
        const json period = vatPeriod(db, org, day, day);
        const std::int64_t cents = period["cents"]["5g"].get<std::int64_t>();
        const std::string start = period["start"], end = period["end"], label = period["label"];
        const std::int64_t sources = single(db,
                                            "SELECT COUNT(DISTINCT entry_id) FROM journal_lines WHERE org_id = ? AND booked = 1 "
                                            "AND entry_date BETWEEN ? AND ? AND vat_code IS NOT NULL",
                                            org, start, end);
        const std::string m = money(cents, locale), deadline = period["deadline"];
        Answer a;
        a.body = cents >= 0
                     ? pick(locale, "Over " + label + " betaal je tot nu toe " + m + " btw. Aangifte en betaling uiterlijk " + deadline + ".",
                            "For " + label + " you owe " + m + " VAT so far. File and pay by " + deadline + ".",
                            "عن " + label + " عليك حتى الآن " + m + " ضريبة قيمة مضافة. قدّم الإقرار وادفع قبل " + deadline + ".")
                     : pick(locale, "Over " + label + " krijg je tot nu toe " + money(-cents, locale) + " btw terug.",
                            "For " + label + " you get " + money(-cents, locale) + " VAT back so far.",
                            "عن " + label + " تسترد حتى الآن " + money(-cents, locale) + " ضريبة قيمة مضافة.");
        // A period marked FILED overrides the books' own provisional or complete state.
        const std::string state = period["status"] == "FILED" ? pick(locale, "aangegeven", "filed", "مقدَّم") : status();
        a.payload["cards"] = json::array({card(pick(locale, "Btw ", "VAT ", "ضريبة القيمة المضافة ") + label, cents, start,
                                               end, sources, state)});
        return a;
    }

    // The name column comes from three fixed strings chosen by locale. The query keeps expense
    // accounts with a positive net debit this year and returns the three largest, with ties broken
    // by account code.
    Answer costs() const {
        const char* name = locale == "en" ? "a.name_en" : locale == "ar" ? "a.name_ar" : "a.name_nl";
        auto rows = db.prepare(std::string("SELECT a.code, ") + name + ", SUM(l.debit_cents - l.credit_cents), "
                               "COUNT(DISTINCT l.entry_id) FROM journal_lines l JOIN accounts a ON a.id = l.account_id "
                               "WHERE l.org_id = ? AND l.booked = 1 AND l.entry_date BETWEEN ? AND ? AND a.kind = 'EXPENSE' "
                               "GROUP BY a.id HAVING SUM(l.debit_cents - l.credit_cents) > 0 ORDER BY 3 DESC, a.code LIMIT 3");
        rows.bind(1, org).bind(2, yearStart).bind(3, today);
        Answer a;
        json cards = json::array();
        std::string list;
        while (rows.step()) {
            const std::string label = rows.text(0) + " " + rows.text(1);
            cards.push_back(card(label, rows.integer(2), yearStart, today, rows.integer(3), status()));
            // Builds the sentence list in the same order as the cards, for example "Rent (€
            // 1.200,00), Fuel (…)".
            list += (list.empty() ? "" : ", ") + rows.text(1) + " (" + money(rows.integer(2), locale) + ")";
        }
        a.body = cards.empty() ? pick(locale, "Er zijn dit jaar nog geen kosten geboekt.", "No costs are booked this year yet.",
                                      "لم تُسجَّل أي مصاريف هذا العام بعد.")
                               : pick(locale, "Je grootste kosten dit jaar: " + list + ".",
                                      "Your largest costs this year: " + list + ".", "أكبر مصاريفك هذا العام: " + list + ".");
        if (!cards.empty()) a.payload["cards"] = cards;
        return a;
    }

    // An invoice is open when gross minus credited minus bank allocations stays above zero. The
    // outer query returns the oldest open posted invoice (by date, then id), and the inner
    // subquery counts every open posted invoice of the organisation.
    Answer unpaid() const {
        auto row = db.prepare(
            "SELECT p.supplier, p.invoice_number, p.invoice_date, p.gross_cents - p.credited_cents - "
            "COALESCE((SELECT SUM(b.amount_cents) FROM bank_allocations b WHERE b.purchase_invoice_id = p.id), 0) AS open, "
            "(SELECT COUNT(*) FROM purchase_invoices q JOIN journal_entries f ON f.id = q.entry_id WHERE q.org_id = p.org_id "
            " AND f.status = 'POSTED' AND q.gross_cents - q.credited_cents - COALESCE((SELECT SUM(c.amount_cents) "
            " FROM bank_allocations c WHERE c.purchase_invoice_id = q.id), 0) > 0) "
            "FROM purchase_invoices p JOIN journal_entries e ON e.id = p.entry_id "
            "WHERE p.org_id = ? AND e.status = 'POSTED' AND open > 0 ORDER BY p.invoice_date, p.id LIMIT 1");
        row.bind(1, org);
        Answer a;
        if (!row.step()) {
            a.body = pick(locale, "Alle geboekte inkoopfacturen zijn betaald.", "Every booked purchase invoice is paid.",
                          "جميع فواتير الشراء المسجلة مدفوعة.");
            return a;
        }
        const std::string what = row.text(0) + " " + row.text(1), date = row.text(2), m = money(row.integer(3), locale);
        const std::string count = std::to_string(row.integer(4));
        a.body = pick(locale, "De oudste onbetaalde factuur is " + what + " van " + date + ": nog " + m + " te betalen. Open facturen: " + count + ".",
                      "The oldest unpaid invoice is " + what + " of " + date + ": " + m + " still to pay. Open invoices: " + count + ".",
                      "أقدم فاتورة غير مدفوعة هي " + what + " بتاريخ " + date + ": متبقٍ " + m + ". الفواتير المفتوحة: " + count + ".");
        // The card's period is the invoice date on both ends, with one source: the invoice itself.
        a.payload["cards"] = json::array({card(what, row.integer(3), date, date, 1, pick(locale, "onbetaald", "unpaid", "غير مدفوعة"))});
        return a;
    }

    // The checks run in order: no document ever uploaded, then nothing pending, then the counts. A
    // fresh organisation therefore gets the first-photo prompt even though its counts are zero.
    Answer missing() const {
        const json& m = overview["missing"];
        const std::int64_t documents = m.value("unreviewedDocuments", std::int64_t{0});
        const std::int64_t bank = m.value("openBankLines", std::int64_t{0});
        const std::int64_t anyDocument = single(db, "SELECT COUNT(*) FROM documents WHERE org_id = ?", org);
        Answer a;
        if (!anyDocument) {
            a.body = pick(locale, "Er is nog geen enkele factuur binnen. Maak een foto van je eerste inkoopfactuur.",
                          "No invoice has come in yet. Take a photo of your first purchase invoice.",
                          "لم تصل أي فاتورة بعد. التقط صورة لأول فاتورة شراء لديك.");
            a.payload["nextAction"] = {{"code", "PHOTO_FIRST_INVOICE"}, {"asOf", today}};
            return a;
        }
        if (!documents && !bank) {
            a.body = pick(locale, "Er ontbreekt niets dat ik kan zien: alle documenten en bankregels zijn verwerkt.",
                          "Nothing that I can see is missing: every document and bank line is booked.",
                          "لا ينقص شيء مما أراه: كل المستندات وسطور البنك مسجلة.");
            return a;
        }
        const std::string d = std::to_string(documents), b = std::to_string(bank);
        a.body = pick(locale, "Nog te doen: " + d + " document(en) om te controleren en " + b + " bankregel(s) om te boeken.",
                      "Still to do: " + d + " document(s) to check and " + b + " bank line(s) to book.",
                      "ما زال عليك: " + d + " مستند(ات) للمراجعة و" + b + " سطر(سطور) بنكية للتسجيل.");
        // The bank-dates step is offered only when bank lines are open; unreviewed documents alone
        // get no next action.
        if (bank) a.payload["nextAction"] = {{"code", "CHECK_BANK_DATES"}, {"asOf", today}};
        return a;
    }

    Answer help() const {
        Answer a;
        a.body = pick(locale,
                      "Ik kan antwoorden op vragen over je winst, de btw van dit kwartaal, je grootste kosten, "
                      "onbetaalde facturen en wat er nog ontbreekt. Of stuur een foto van een factuur.",
                      "I can answer questions about your profit, this quarter's VAT, your largest costs, unpaid "
                      "invoices and what is missing. Or send a photo of an invoice.",
                      "يمكنني الإجابة عن أسئلة حول ربحك وضريبة القيمة المضافة لهذا الربع وأكبر مصاريفك والفواتير غير "
                      "المدفوعة وما ينقص. أو أرسل صورة فاتورة.");
        return a;
    }
};

// Expects the columns id, role, body, payload, created_at in that order. A payload that fails to
// parse, or that is not an object, is left out rather than raising an error.
json messageRecord(Stmt& row) {
    json message = {{"id", std::to_string(row.integer(0))}, {"role", row.text(1)}, {"body", row.text(2)},
                    {"createdAt", row.text(4)}};
    if (!row.isNull(3)) {
        json payload = json::parse(row.text(3), nullptr, false);
        if (payload.is_object()) message["payload"] = payload;
    }
    return message;
}

// Looks the conversation up by id alone; callers make sure it belongs to their organisation first.
// Throws 404 when the id does not exist.
json conversationRecord(Store& db, std::int64_t id, bool withMessages) {
    auto row = db.prepare("SELECT id, locale, created_at FROM conversations WHERE id = ?");
    row.bind(1, id);
    if (!row.step()) throw HttpError{404, "NOT_FOUND"};
    json record = {{"id", std::to_string(row.integer(0))}, {"locale", row.text(1)}, {"createdAt", row.text(2)}};
    if (withMessages) {
        auto rows = db.prepare("SELECT id, role, body, payload, created_at FROM messages WHERE conversation_id = ? ORDER BY id");
        rows.bind(1, id);
        json messages = json::array();
        while (rows.step()) messages.push_back(messageRecord(rows));
        record["messages"] = messages;
    }
    return record;
}

// Reads the newest `count` messages and inserts each one at the front, so the list comes back
// oldest first: ids 8 and 7 become [7, 8].
json lastMessages(Store& db, std::int64_t conversation, int count) {
    auto rows = db.prepare("SELECT id, role, body, payload, created_at FROM messages WHERE conversation_id = ? "
                           "ORDER BY id DESC LIMIT ?");
    rows.bind(1, conversation).bind(2, count);
    json list = json::array();
    while (rows.step()) list.insert(list.begin(), messageRecord(rows));
    return list;
}

// What the assistant says about a document it was given.
std::string aboutDocument(Store& db, std::int64_t document, const std::string& locale) {
    auto row = db.prepare("SELECT state, kind, result FROM document_readings WHERE document_id = ?");
    row.bind(1, document);
    if (!row.step())
        return pick(locale, "Het bestand is bewaard.", "The file is saved.", "تم حفظ الملف.");
    const std::string state = row.text(0), kind = row.text(1);
    const json r = json::parse(row.text(2), nullptr, false);
    // Returns an empty string when the result is not an object or the key is missing or not a
    // string, so the sentences below degrade to blanks.
    auto text = [&](const char* key) { return r.is_object() && r.contains(key) && r[key].is_string() ? r[key].get<std::string>() : std::string(); };
    auto amount = [&](const char* key) {
        // An amount that does not parse is shown as "?".
        const auto cents = parseDecimalCents(text(key), false, true);
        return cents ? money(*cents, locale) : std::string("?");
    };
    if (state == "FAILED")
        return pick(locale, "Ik kon dit bestand niet lezen. Probeer het opnieuw of stuur een scherpere foto.",
                    "I could not read this file. Retry or send a clearer photo.",
                    "لم أتمكن من قراءة هذا الملف. أعد المحاولة أو أرسل صورة أوضح.");
    if (state == "LIMIT_REACHED")
        return pick(locale, "Het bestand is bewaard, maar de leeslimiet van deze pilot is bereikt.",
                    "The file is saved, but this pilot's reading limit is reached.",
                    "تم حفظ الملف، لكن حد القراءة في هذه التجربة قد بلغ.");
    if (kind == "SALES_REPORT" || kind == "PLATFORM_PAYOUT") {
        const std::string period = text("periodFrom") + " – " + text("periodTo");
        return pick(locale, "Dit is een omzetoverzicht over " + period + ": " + amount("grossTotal") +
                                " inclusief btw. Controleer en boek het bij je documenten.",
                    "This is a sales statement for " + period + ": " + amount("grossTotal") +
                        " including VAT. Check and book it with your documents.",
                    "هذا كشف مبيعات عن " + period + ": " + amount("grossTotal") + " شاملة الضريبة. راجعه وسجّله في مستنداتك.");
    }
    if (kind == "OTHER")
        return pick(locale, "Bewaard bij je documenten.", "Saved with your documents.", "تم الحفظ مع مستنداتك.");
    // Any other kind, invoices included, is summarised as supplier · number · date.
    const std::string what = text("supplier") + " · " + text("invoiceNumber") + " · " + text("invoiceDate");
    return pick(locale, "Gelezen (gesimuleerd): " + what + ", totaal " + amount("gross") +
                            ". Vergelijk de gegevens met de foto en bevestig of verbeter ze.",
                "Read (simulated): " + what + ", total " + amount("gross") +
                    ". Compare the details with the photo, then confirm or correct them.",
                "تمت القراءة (محاكاة): " + what + "، الإجمالي " + amount("gross") + ". قارن البيانات بالصورة ثم أكّدها أو صحّحها.");
}

// The first message of a new conversation; it carries the first-photo step only while the
// organisation has no documents.
Answer welcome(Store& db, std::int64_t org, const std::string& locale, const std::string& today) {
    Answer a;
    a.body = pick(locale, "Hallo! Ik ben je slimme boekhouder. Vraag me naar je cijfers of stuur een foto van een factuur.",
                  "Hello! I am your smart accountant. Ask me about your figures or send a photo of an invoice.",
                  "مرحبًا! أنا محاسبك الذكي. اسألني عن أرقامك أو أرسل صورة فاتورة.");
    if (single(db, "SELECT COUNT(*) FROM documents WHERE org_id = ?", org) == 0)
        a.payload["nextAction"] = {{"code", "PHOTO_FIRST_INVOICE"}, {"asOf", today}};
    return a;
}

}  // namespace

// Matches on both id and org, so another business's conversation gets the same 404 as one that
// does not exist.
void checkConversation(Store& db, std::int64_t org, std::int64_t conversation) {
    auto row = db.prepare("SELECT 1 FROM conversations WHERE id = ? AND org_id = ?");
    row.bind(1, conversation).bind(2, org);
    if (!row.step()) throw HttpError{404, "NOT_FOUND"};
}

// A string "documentId" in the payload is copied to the document_id column, which is what the
// attachment route searches to find duplicates. `std::stoll` throws when that string is not
// numeric. An empty or non-object payload is stored as NULL.
std::int64_t addMessage(Store& db, std::int64_t conversation, const std::string& role, std::optional<std::int64_t> author,
                        const std::string& body, const json& payload, const std::string& now) {
    std::optional<std::int64_t> document;
    if (payload.is_object() && payload.contains("documentId") && payload["documentId"].is_string())
        document = std::stoll(payload["documentId"].get<std::string>());
    db.prepare("INSERT INTO messages(conversation_id, role, author_id, body, payload, document_id, created_at) "
               "VALUES(?,?,?,?,?,?,?)")
        .bind(1, conversation).bind(2, role).bind(3, author).bind(4, body)
        .bind(5, payload.is_object() && !payload.empty() ? std::optional(payload.dump()) : std::nullopt)
        .bind(6, document).bind(7, now)
        .run();
    return db.lastId();
}

// Falls back to "nl" when the conversation row is missing.
std::string conversationLocale(Store& db, std::int64_t conversation) {
    auto row = db.prepare("SELECT locale FROM conversations WHERE id = ?");
    row.bind(1, conversation);
    return row.step() ? row.text(0) : "nl";
}

// Throws `logic_error` when `today` is not a valid day. Topics are tested in a fixed order and the
// first match wins: "what vat is missing?" contains "missing" and returns `missing()`, not
// `vat()`.
Answer assistantAnswer(Store& db, std::int64_t org, const std::string& locale, const std::string& question,
                       const std::string& today) {
    const auto day = parseDay(today);
    if (!day) throw std::logic_error("no day: " + today);
    const Books books{db, org, locale, today, Day{day->year, 1, 1}.iso(), ownerOverview(db, org, *day)};
    const std::string q = lowerAscii(question);
    if (mentions(q, {"ontbreek", "mist ", "missing", "to do", "todo", "ينقص", "مفقود", "ناقص"})) return books.missing();
    if (mentions(q, {"onbetaal", "openstaand", "unpaid", "outstanding", "open invoice", "غير مدفوع", "غير المدفوع"}))
        return books.unpaid();
    if (mentions(q, {"btw", "vat", "ضريبة"})) return books.vat();
    if (mentions(q, {"kosten", "uitgaven", "cost", "expense", "spend", "مصاريف", "تكاليف", "نفقات"})) return books.costs();
    if (mentions(q, {"winst", "profit", "resultaat", "earn", "verdien", "ربح", "أرباح", "الربح"})) return books.profit();
    return books.help();
}

void installChat(Service& svc) {
    // Collects all ids first, so the listing statement has run to its end before each
    // `conversationRecord` prepares its own queries.
    svc.member("GET", "/conversations", Roles::figures(), [](Ctx& ctx) -> json {
        auto rows = ctx.db.prepare("SELECT id FROM conversations WHERE org_id = ? ORDER BY id");
        rows.bind(1, ctx.org);
        std::vector<std::int64_t> ids;
        while (rows.step()) ids.push_back(rows.integer(0));
        json list = json::array();
        for (const std::int64_t id : ids) list.push_back(conversationRecord(ctx.db, id, false));
        return list;
    });

    // {"locale": "nl" | "en" | "ar"}: the business's conversation in that language, made (201) with
    // the assistant's greeting when there is none yet.
    svc.member("POST", "/conversations", Roles::figures(), [](Ctx& ctx) -> json {
        const std::string locale = ctx.text("locale");
        // Only the three supported locales are accepted; any other value is refused with 400.
        if (locale != "nl" && locale != "en" && locale != "ar") throw HttpError{400, "UNKNOWN_LOCALE"};
        {
            auto existing = ctx.db.prepare("SELECT id FROM conversations WHERE org_id = ? AND locale = ?");
            existing.bind(1, ctx.org).bind(2, locale);
            // An organisation has at most one conversation per locale. Asking again returns the
            // existing one with the default status rather than 201, and the block scope ends the
            // lookup before the insert.
            if (existing.step()) return conversationRecord(ctx.db, existing.integer(0), false);
        }
        ctx.db.prepare("INSERT INTO conversations(org_id, locale, created_at) VALUES(?,?,?)")
            .bind(1, ctx.org).bind(2, locale).bind(3, ctx.svc.nowIso())
            .run();
        const std::int64_t id = ctx.db.lastId();
        // The greeting is stored as the conversation's first message, so the client sees it when
        // it loads the messages.
        const Answer hello = welcome(ctx.db, ctx.org, locale, dayOf(ctx.svc.now()).iso());
        addMessage(ctx.db, id, "assistant", std::nullopt, hello.body, hello.payload, ctx.svc.nowIso());
        ctx.res.status = 201;
        return conversationRecord(ctx.db, id, false);
    });

    svc.member("GET", "/conversations/{conv}", Roles::figures(), [](Ctx& ctx) -> json {
        checkConversation(ctx.db, ctx.org, ctx.id("conv"));
        return conversationRecord(ctx.db, ctx.id("conv"), true);
    });

    // {"message": text}: the question and the assistant's answer, both kept in the conversation.
    svc.member("POST", "/conversations/{conv}/messages", Roles::figures(), [](Ctx& ctx) -> json {
        const std::int64_t conv = ctx.id("conv");
        checkConversation(ctx.db, ctx.org, conv);
        // Validation order: a missing or non-string message gives 400, text that is only
        // whitespace gives 400, and more than 4000 characters gives 413. The length is measured
        // before trimming.
        const auto it = ctx.body.find("message");
        if (it == ctx.body.end() || !it->is_string()) throw HttpError{400, "MESSAGE_REQUIRED"};
        const std::string text = it->get<std::string>();
        const auto first = text.find_first_not_of(" \t\r\n");
        if (first == std::string::npos) throw HttpError{400, "MESSAGE_REQUIRED"};
        if (utf8Characters(text) > kMaxMessageCharacters) throw HttpError{413, "MESSAGE_TOO_LONG"};
        // Trims spaces, tabs and line breaks from both ends: "  winst? \n" becomes "winst?".
        const std::string message = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
        addMessage(ctx.db, conv, "user", ctx.user->id, message, nullptr, ctx.svc.nowIso());
        // The answer uses the conversation's stored locale, not anything sent in the request.
        const Answer answer = assistantAnswer(ctx.db, ctx.org, conversationLocale(ctx.db, conv), message,
                                              dayOf(ctx.svc.now()).iso());
        addMessage(ctx.db, conv, "assistant", std::nullopt, answer.body, answer.payload, ctx.svc.nowIso());
        ctx.res.status = 201;
        // The last two messages are the question just stored and its answer.
        return {{"messages", lastMessages(ctx.db, conv, 2)}};
    });

    // {"documentId"}: the document joins the conversation once; the assistant says what it read.
    svc.member("POST", "/conversations/{conv}/attachments", Roles::figures(), [](Ctx& ctx) -> json {
        const std::int64_t conv = ctx.id("conv");
        checkConversation(ctx.db, ctx.org, conv);
        const auto it = ctx.body.find("documentId");
        std::optional<std::int64_t> doc;
        // Accepts an integer, or a string of 1 to 18 decimal digits. Eighteen digits always fits
        // in `int64`, so `stoll` cannot overflow here.
        if (it != ctx.body.end() && it->is_number_integer()) doc = it->get<std::int64_t>();
        if (it != ctx.body.end() && it->is_string()) {
            const std::string text = it->get<std::string>();
            if (!text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string::npos)
                doc = std::stoll(text);
        }
        if (!doc) throw HttpError{400, "DOCUMENT_REQUIRED"};
        std::string fileName;
        {
            // A document of another organisation gives the same 422 as one that does not exist.
            auto row = ctx.db.prepare("SELECT file_name FROM documents WHERE id = ? AND org_id = ?");
            row.bind(1, *doc).bind(2, ctx.org);
            if (!row.step()) throw HttpError{422, "UNKNOWN_DOCUMENT"};
            fileName = row.text(0);
        }
        {
            // Only the assistant's reply stores a document_id, so this finds an earlier attachment
            // of the same document. In that case it answers with `attached: false` and adds no
            // messages.
            auto attached = ctx.db.prepare("SELECT 1 FROM messages WHERE conversation_id = ? AND document_id = ?");
            attached.bind(1, conv).bind(2, *doc);
            if (attached.step()) return {{"attached", false}, {"documentId", std::to_string(*doc)}};
        }
        const std::string locale = conversationLocale(ctx.db, conv);
        // Plain words rather than a pictogram: not every desktop font has one.
        addMessage(ctx.db, conv, "user", ctx.user->id, pick(locale, "Bijlage: ", "Attachment: ", "مرفق: ") + fileName,
                   nullptr, ctx.svc.nowIso());
        // The `documentId` payload marks this reply as the attachment record that the duplicate
        // check looks for.
        addMessage(ctx.db, conv, "assistant", std::nullopt, aboutDocument(ctx.db, *doc, locale),
                   {{"documentId", std::to_string(*doc)}}, ctx.svc.nowIso());
        ctx.res.status = 201;
        return {{"attached", true}, {"documentId", std::to_string(*doc)}, {"messages", lastMessages(ctx.db, conv, 2)}};
    });
}

}  // namespace quorvel::service
