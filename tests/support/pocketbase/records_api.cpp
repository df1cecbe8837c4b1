// The records endpoints of the fake: list, view, create, update, delete, files.
#include "collections.h"
#include "fake_pocketbase.h"
#include "filter.h"
#include "http_server.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <algorithm>

namespace hourlune::test {

namespace {

constexpr int kDefaultPerPage = 30;
constexpr int kMaxPerPage = 1000;
constexpr int kMaxExpandDepth = 6;

// A 1x1 transparent PNG, served for avatars without bytes of their own.
const QByteArray kTinyPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=");

QJsonValue emptyValue(FieldType type) {
    switch (type) {
    case FieldType::Bool:
        return false;
    case FieldType::Json:
        return QJsonValue::Null;
    default:
        return QString();
    }
}

// Known to the schema, following relations and walking into JSON fields.
bool knownIdentifier(const CollectionSpec &c, const QString &identifier) {
    if (identifier == "@request.auth.id")
        return true;
    if (identifier.startsWith("@request.auth.")) {
        const FieldSpec *f = findCollection("users")->field(identifier.mid(14));
        return f && !f->hidden;
    }
    const QStringList parts = identifier.split('.');
    const FieldSpec *f = c.field(parts.first());
    if (!f || f->hidden || parts.first().contains(':'))
        return false;
    if (parts.size() == 1 || f->type == FieldType::Json)
        return true;
    if (f->type != FieldType::Relation)
        return false;
    return knownIdentifier(*findCollection(f->relatedCollection), parts.mid(1).join('.'));
}

std::optional<bool> parseBool(const QString &text) {
    static const QStringList yes{"1", "t", "T", "true", "TRUE", "True"};
    static const QStringList no{"0", "f", "F", "false", "FALSE", "False"};
    if (yes.contains(text))
        return true;
    if (no.contains(text))
        return false;
    return std::nullopt;
}

QJsonObject project(const QJsonObject &object, const QList<QStringList> &paths) {
    QJsonObject out;
    QMap<QString, QList<QStringList>> nested;
    for (const QStringList &path : paths) {
        if (path.first() == "*" && path.size() == 1) {
            for (auto it = object.begin(); it != object.end(); ++it)
                if (!out.contains(it.key()))
                    out.insert(it.key(), it.value());
        } else if (path.size() == 1) {
            const QString key = path.first().section(':', 0, 0); // excerpt modifiers are ignored
            if (object.contains(key))
                out.insert(key, object.value(key));
        } else {
            nested[path.first()].append(path.mid(1));
        }
    }
    for (auto it = nested.begin(); it != nested.end(); ++it) {
        const QJsonValue value = object.value(it.key());
        if (value.isObject()) {
            out.insert(it.key(), project(value.toObject(), it.value()));
        } else if (value.isArray()) {
            QJsonArray items;
            for (const QJsonValue &item : value.toArray())
                items.append(item.isObject() ? QJsonValue(project(item.toObject(), it.value()))
                                             : item);
            out.insert(it.key(), items);
        }
    }
    return out;
}

QStringList commaList(const QString &text) {
    QStringList out;
    for (const QString &part : text.split(',', Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            out.append(part.trimmed());
    return out;
}

std::optional<QJsonObject> parseBody(const QByteArray &body) {
    if (body.trimmed().isEmpty())
        return QJsonObject();
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

QString asText(const QJsonValue &v) {
    if (v.isString())
        return v.toString();
    if (v.isNull() || v.isUndefined())
        return {};
    return v.toVariant().toString();
}

QJsonObject fieldError(const QString &code, const QString &message) {
    return {{"code", code}, {"message", message}};
}

} // namespace

std::optional<QJsonValue> FakePocketBase::resolveField(const CollectionSpec &c,
                                                       const QJsonObject &stored,
                                                       const QString &identifier,
                                                       const QString &authId) const {
    if (identifier.startsWith("@request.auth.")) {
        const auto me = findStored("users", authId);
        const QString field = identifier.mid(14);
        if (field == "id")
            return QJsonValue(authId);
        return me ? me->value(field) : QJsonValue(QJsonValue::Null);
    }
    if (!knownIdentifier(c, identifier))
        return std::nullopt;
    const QStringList parts = identifier.split('.');
    const FieldSpec *f = c.field(parts.first());
    const QJsonValue value = stored.value(parts.first());
    if (parts.size() == 1)
        return value.isUndefined() ? emptyValue(f->type) : value;
    if (f->type == FieldType::Json) {
        QJsonValue walk = value;
        for (qsizetype i = 1; i < parts.size(); ++i)
            walk = walk.isObject() ? walk.toObject().value(parts[i]) : QJsonValue();
        return walk.isUndefined() ? QJsonValue(QJsonValue::Null) : walk;
    }
    const auto related = findStored(f->relatedCollection, value.toString());
    if (!related)
        return QJsonValue(QJsonValue::Null);
    return resolveField(*findCollection(f->relatedCollection), *related, parts.mid(1).join('.'),
                        authId);
}

bool FakePocketBase::canView(const CollectionSpec &c, const QJsonObject &stored,
                             const QString &authId) const {
    if (authId.isEmpty())
        return false;
    if (c.name == "search_users")
        return true;
    if (c.name == "friends_requests")
        return stored["from"].toString() == authId || stored["to"].toString() == authId;
    // users: self, approved friends in either direction, and users who asked me.
    const QString id = stored["id"].toString();
    if (id == authId)
        return true;
    for (const QJsonObject &req : m_data.value("friends_requests")) {
        const QString from = req["from"].toString(), to = req["to"].toString();
        const bool approved = req["status"].toString() == "approved";
        if (approved && ((from == id && to == authId) || (from == authId && to == id)))
            return true;
        if (!approved && from == id && to == authId)
            return true;
    }
    return false;
}

QJsonObject FakePocketBase::exportRecord(const CollectionSpec &c, const QJsonObject &stored,
                                         const QString &authId, const QStringList &expand,
                                         int depth) const {
    QJsonObject out{{"collectionId", c.id}, {"collectionName", c.name}};
    for (const FieldSpec &f : c.fields) {
        if (f.hidden)
            continue;
        const QJsonValue v = stored.value(f.name);
        out.insert(f.name, v.isUndefined() ? emptyValue(f.type) : v);
    }
    if (c.type == CollectionSpec::Auth && !stored["emailVisibility"].toBool() &&
        stored["id"].toString() != authId)
        out.remove("email");

    QMap<QString, QStringList> byRelation; // relation -> nested paths
    for (const QString &path : expand) {
        const QString head = path.section('.', 0, 0);
        const FieldSpec *f = c.field(head);
        if (!f || f->type != FieldType::Relation || depth >= kMaxExpandDepth)
            continue; // unknown paths are ignored, as on the server
        QStringList &nested = byRelation[head];
        if (path.contains('.'))
            nested.append(path.section('.', 1));
    }
    if (byRelation.isEmpty())
        return out;
    QJsonObject expanded;
    for (auto it = byRelation.begin(); it != byRelation.end(); ++it) {
        const FieldSpec *f = c.field(it.key());
        const CollectionSpec &related = *findCollection(f->relatedCollection);
        const auto target = findStored(related.name, stored.value(it.key()).toString());
        if (target && canView(related, *target, authId))
            expanded.insert(it.key(),
                            exportRecord(related, *target, authId, it.value(), depth + 1));
    }
    out.insert("expand", expanded);
    return out;
}

QJsonObject FakePocketBase::presentRecord(const CollectionSpec &c, const QJsonObject &stored,
                                          const ReceivedRequest &r, const QString &authId) const {
    QJsonObject out = exportRecord(c, stored, authId, commaList(r.queryValue("expand")));
    const QStringList fields = commaList(r.queryValue("fields"));
    if (fields.isEmpty())
        return out;
    QList<QStringList> paths;
    for (const QString &f : fields)
        paths.append(f.split('.'));
    return project(out, paths);
}

FakePocketBase::Reply FakePocketBase::listRecords(const CollectionSpec &c, const ReceivedRequest &r,
                                                  const QString &authId) {
    const QString filterText = r.queryValue("filter");
    const QString sortText = r.queryValue("sort");
    for (const QString &text : {filterText, sortText})
        if (text.contains("@request.") || text.contains("@collection."))
            return error(403, "Only superusers can filter by '@collection', '@request' and "
                              "other special parameters.");

    bool ok = true;
    int page = r.hasQueryItem("page") ? r.queryValue("page").toInt(&ok) : 1;
    if (!ok)
        return error(400, "Invalid page parameter.");
    page = std::max(page, 1);
    int perPage = r.hasQueryItem("perPage") ? r.queryValue("perPage").toInt(&ok) : kDefaultPerPage;
    if (!ok)
        return error(400, "Invalid perPage parameter.");
    perPage = perPage <= 0 ? kDefaultPerPage : std::min(perPage, kMaxPerPage);
    bool skipTotal = false;
    if (r.hasQueryItem("skipTotal")) {
        const auto parsed = parseBool(r.queryValue("skipTotal"));
        if (!parsed)
            return error(400, "Invalid skipTotal parameter.");
        skipTotal = *parsed;
    }

    const Filter filter = Filter::parse(
        filterText, m_legacyFilterEscapes ? Filter::Escapes::Legacy : Filter::Escapes::Current);
    bool fieldsKnown = filter.isValid();
    for (const QString &identifier : filter.identifiers())
        fieldsKnown = fieldsKnown && !identifier.startsWith('@') && knownIdentifier(c, identifier);
    if (!fieldsKnown)
        return error(400, "Something went wrong while processing your request. Invalid filter "
                          "parameters.");

    QList<QPair<QString, bool>> sortKeys; // field, descending
    for (const QString &key : commaList(sortText)) {
        const bool descending = key.startsWith('-');
        const QString field = (key.startsWith('-') || key.startsWith('+')) ? key.mid(1) : key;
        if (!knownIdentifier(c, field) || field.startsWith('@'))
            return error(400, "Something went wrong while processing your request. Invalid sort "
                              "parameters.");
        sortKeys.append({field, descending});
    }

    QList<QJsonObject> matching;
    for (const QJsonObject &stored : storedRecords(c)) {
        if (!canView(c, stored, authId))
            continue;
        const auto resolve = [&](const QString &identifier) {
            return resolveField(c, stored, identifier, authId);
        };
        if (filter.matches(resolve))
            matching.append(stored);
    }
    std::stable_sort(
        matching.begin(), matching.end(), [&](const QJsonObject &a, const QJsonObject &b) {
            for (const auto &[field, descending] : sortKeys) {
                const QString va = resolveField(c, a, field, authId)->toVariant().toString();
                const QString vb = resolveField(c, b, field, authId)->toVariant().toString();
                if (va != vb)
                    return descending ? va > vb : va < vb;
            }
            return false;
        });

    const qsizetype total = matching.size();
    QJsonArray items;
    for (qsizetype i = qsizetype(page - 1) * perPage; i < total && items.size() < perPage; ++i)
        items.append(presentRecord(c, matching[i], r, authId));
    return json({{"page", page},
                 {"perPage", perPage},
                 {"totalItems", skipTotal ? -1 : qint64(total)},
                 {"totalPages", skipTotal ? -1 : qint64((total + perPage - 1) / perPage)},
                 {"items", items}});
}

FakePocketBase::Reply FakePocketBase::viewRecord(const CollectionSpec &c, const QString &id,
                                                 const ReceivedRequest &r, const QString &authId) {
    const auto stored = findStored(c.name, id);
    if (!stored || !canView(c, *stored, authId))
        return error(404, "The requested resource wasn't found.");
    return json(presentRecord(c, *stored, r, authId));
}

FakePocketBase::Reply FakePocketBase::createRecord(const CollectionSpec &c,
                                                   const ReceivedRequest &r,
                                                   const QString &authId) {
    if (c.type == CollectionSpec::View)
        return error(400, "Unsupported collection type.");
    if (c.type == CollectionSpec::Auth)
        return error(400, "Creating users is not supported by this test server.");
    const auto body = parseBody(r.body);
    if (!body)
        return error(400, "Failed to load the submitted data due to invalid formatting.");

    QJsonObject record{{"id", asText(body->value("id"))},
                       {"from", asText(body->value("from"))},
                       {"to", asText(body->value("to"))},
                       {"status", asText(body->value("status"))}};
    // createRule: the sender is the caller, not asking themselves, and asks with "requested".
    if (authId.isEmpty() || record["from"].toString() != authId ||
        record["to"].toString() == authId || record["status"].toString() != "requested")
        return error(400, "Failed to create record.");

    QJsonObject fieldErrors;
    static const QRegularExpression idPattern("^[a-z0-9]{15}$");
    if (record["id"].toString().isEmpty())
        record["id"] = newId();
    else if (!idPattern.match(record["id"].toString()).hasMatch() ||
             findStored(c.name, record["id"].toString()))
        fieldErrors["id"] = fieldError("validation_invalid_id", "Invalid or already existing id.");
    for (const QString &relation : {QStringLiteral("from"), QStringLiteral("to")}) {
        if (record[relation].toString().isEmpty())
            fieldErrors[relation] = fieldError("validation_required", "Missing required value.");
        else if (!findStored("users", record[relation].toString()))
            fieldErrors[relation] =
                fieldError("validation_missing_rel_records",
                           "Failed to find all relation records with the provided ids.");
    }
    for (const QJsonObject &other : m_data.value(c.name)) {
        if (other["from"] == record["from"] && other["to"] == record["to"]) {
            fieldErrors["from"] = fieldError("validation_not_unique", "Value must be unique.");
            fieldErrors["to"] = fieldError("validation_not_unique", "Value must be unique.");
        }
    }
    if (!fieldErrors.isEmpty())
        return error(400, "Failed to create record.", fieldErrors);

    record["created"] = timestamp();
    record["updated"] = timestamp();
    m_data[c.name].append(record);
    notifyChange(c, "create", record);
    return json(presentRecord(c, record, r, authId));
}

FakePocketBase::Reply FakePocketBase::updateRecord(const CollectionSpec &c, const QString &id,
                                                   const ReceivedRequest &r,
                                                   const QString &authId) {
    if (c.type == CollectionSpec::View)
        return error(400, "Unsupported collection type.");
    const auto body = parseBody(r.body);
    if (!body)
        return error(400, "Failed to load the submitted data due to invalid formatting.");
    QList<QJsonObject> &list = m_data[c.name];
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const QJsonObject &o) { return o["id"].toString() == id; });
    if (it == list.end())
        return error(404, "The requested resource wasn't found.");
    QJsonObject record = *it;

    if (c.type == CollectionSpec::Auth) {
        if (authId.isEmpty() || id != authId)
            return error(404, "The requested resource wasn't found.");
        for (const QString &key : {QStringLiteral("name"), QStringLiteral("status")})
            if (body->contains(key))
                record[key] = asText(body->value(key));
        if (body->contains("place"))
            record["place"] = body->value("place");
        if (body->contains("emailVisibility"))
            record["emailVisibility"] = body->value("emailVisibility").toBool();
        if (body->contains("avatar") && asText(body->value("avatar")).isEmpty())
            record["avatar"] = QString();
    } else {
        // updateRule: only the recipient, only requested -> approved, relations untouched.
        if (authId.isEmpty() || record["to"].toString() != authId ||
            record["status"].toString() != "requested" ||
            body->value("status").toString() != "approved" || body->contains("from") ||
            body->contains("to"))
            return error(404, "The requested resource wasn't found.");
        record["status"] = QStringLiteral("approved");
    }
    record["updated"] = timestamp();
    *it = record;
    notifyChange(c, "update", record);
    return json(presentRecord(c, record, r, authId));
}

FakePocketBase::Reply FakePocketBase::deleteRecord(const CollectionSpec &c, const QString &id,
                                                   const QString &authId) {
    if (c.type == CollectionSpec::View)
        return error(400, "Unsupported collection type.");
    const auto stored = findStored(c.name, id);
    const bool allowed =
        stored && !authId.isEmpty() &&
        (c.type == CollectionSpec::Auth
             ? id == authId
             : ((*stored)["from"].toString() == authId || (*stored)["to"].toString() == authId));
    if (!allowed)
        return error(404, "The requested resource wasn't found.");
    m_data[c.name].removeIf([&](const QJsonObject &o) { return o["id"].toString() == id; });
    if (c.type == CollectionSpec::Auth) // relations cascade
        m_data["friends_requests"].removeIf([&](const QJsonObject &o) {
            return o["from"].toString() == id || o["to"].toString() == id;
        });
    notifyChange(c, "delete", *stored);
    return Reply{204, {}, {}, {}};
}

FakePocketBase::Reply FakePocketBase::serveFile(const QStringList &segments) {
    const CollectionSpec *c = findCollection(segments[0]);
    const auto stored = c ? findStored(c->name, segments[1]) : std::nullopt;
    if (!stored || !c->field("avatar") || (*stored)["avatar"].toString().isEmpty() ||
        (*stored)["avatar"].toString() != segments[2])
        return error(404, "The requested resource wasn't found.");
    Reply reply;
    reply.body = m_files.value(segments[1] + '/' + segments[2], kTinyPng);
    reply.contentType = "image/png";
    return reply;
}

} // namespace hourlune::test
