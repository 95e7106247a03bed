/*
 * Holds a reference to the client, the business record and the id read from it once at
 * construction. The other accessors read the record on each call, and path() puts the id into the
 * business's service path through Api::orgPath.
 */
#include "core/business.h"

#include "core/api.h"
#include "core/json.h"

namespace quorvel {

Business::Business(Api& api, QJsonObject record)
    : api_(&api), record_(std::move(record)), id_(js::text(record_, QStringLiteral("id"))) {}

QString Business::role() const { return js::str(record_, QStringLiteral("role")); }

bool Business::owner() const { return role() == QLatin1String("OWNER"); }

QString Business::name() const { return js::str(record_, QStringLiteral("name")); }

bool Business::demo() const { return js::flag(record_, QStringLiteral("is_demo")); }

bool Business::personal() const {
    return js::str(record_, QStringLiteral("legal_form")) == QLatin1String("PERSONAL_PILOT");
}

QString Business::path(QStringView tail) const { return Api::orgPath(id_, tail); }

}  // namespace quorvel
