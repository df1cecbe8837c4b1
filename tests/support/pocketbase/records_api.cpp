// The records endpoints of the fake: list, view, create, update, delete, files.
#include "collections.h"
#include "fake_pocketbase.h"
#include "filter.h"
#include "http_server.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <functional>

namespace hourlune::test {

namespace {

// Page size when perPage is absent, zero or negative; larger requests are capped at kMaxPerPage.
constexpr int kDefaultPerPage = 30;
constexpr int kMaxPerPage = 1000;
// Limits the recursion of exportRecord(), where relations can lead back to a collection already
// visited.
constexpr int kMaxExpandDepth = 6;
constexpr qsizetype kMaxFilterLength = 3500;
constexpr qsizetype kMaxFilterExpressions = 200;

// A 1x1 transparent PNG, served for avatars without bytes of their own.
const QByteArray kTinyPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=");

// Stands in for a field the stored record lacks, so exported records still carry each visible
// field of the schema, and filters compare an unset text field as an empty string.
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
    // Handled ahead of the schema lookup; the other auth fields are looked up in the users
    // collection after cutting the 14 characters of "@request.auth.".
    if (identifier == "@request.auth.id")
        return true;
    if (identifier.startsWith("@request.auth.")) {
        const FieldSpec *f = findCollection("users")->field(identifier.mid(14));
        return f && !f->hidden;
    }
    // Each relation uses up one segment: for "a.b.c" with a as a relation, "b.c" is checked
    // against the related collection. The recursion therefore ends with the path.
    const QStringList parts = identifier.split('.');
    const FieldSpec *f = c.field(parts.first());
    // Hidden fields count as unknown, so a filter or sort cannot probe them. Modifiers are refused
    // here as well; ruleAllows() strips ":lower" before it asks.
    if (!f || f->hidden || parts.first().contains(':'))
        return false;
    // The schema says nothing about the inside of a JSON field, so any path below one is accepted,
    // and a key that is not there resolves to null later.
    if (parts.size() == 1 || f->type == FieldType::Json)
        return true;
    if (f->type != FieldType::Relation)
        return false;
    return knownIdentifier(*findCollection(f->relatedCollection), parts.mid(1).join('.'));
}

// Accepts the spellings of Go's strconv.ParseBool. Anything else, the empty string included, gives
// nullopt, which listRecords() answers with a 400.
std::optional<bool> parseBool(const QString &text) {
    static const QStringList yes{"1", "t", "T", "true", "TRUE", "True"};
    static const QStringList no{"0", "f", "F", "false", "FALSE", "False"};
    if (yes.contains(text))
        return true;
    if (no.contains(text))
        return false;
    return std::nullopt;
}

// Keeps only the given paths. Longer paths are first grouped by their first segment, so
// "expand.a.id" and "expand.a.name" end in one object with both keys instead of the second
// replacing the first.
QJsonObject project(const QJsonObject &object, const QList<QStringList> &paths) {
    QJsonObject out;
    QMap<QString, QList<QStringList>> nested;
    for (const QStringList &path : paths) {
        if (path.first() == "*" && path.size() == 1) {
            for (auto it = object.begin(); it != object.end(); ++it)
                if (!out.contains(it.key()))
                    out.insert(it.key(), it.value());
        } else if (path.size() == 1) {
            // Takes what stands before the first colon: "note:excerpt(20)" selects the whole of
            // "note".
            const QString key = path.first().section(':', 0, 0); // excerpt modifiers are ignored
            if (object.contains(key))
                out.insert(key, object.value(key));
        } else {
            nested[path.first()].append(path.mid(1));
        }
    }
    // Runs after the single keys, so when both "a" and "a.b" are asked for, the narrower
    // projection replaces the whole value. A nested path into a plain value adds nothing.
    for (auto it = nested.begin(); it != nested.end(); ++it) {
        const QJsonValue value = object.value(it.key());
        if (value.isObject()) {
            out.insert(it.key(), project(value.toObject(), it.value()));
        } else if (value.isArray()) {
            // A path goes through an array to each object in it; items that are not objects are
            // kept as they are.
            QJsonArray items;
            for (const QJsonValue &item : value.toArray())
                items.append(item.isObject() ? QJsonValue(project(item.toObject(), it.value()))
                                             : item);
            out.insert(it.key(), items);
        }
    }
    return out;
}

// Blank parts are dropped and the rest trimmed, so "a, ,b" gives a and b.
QStringList commaList(const QString &text) {
    QStringList out;
    for (const QString &part : text.split(',', Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            out.append(part.trimmed());
    return out;
}

// An empty body counts as an empty object, while broken JSON or another top-level type such as an
// array gives nullopt.
std::optional<QJsonObject> parseBody(const QByteArray &body) {
    if (body.trimmed().isEmpty())
        return QJsonObject();
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Null and missing values both become the empty string, so callers can test for absence with one
// isEmpty(). The bool false becomes "false" and is not empty.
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

// Two kinds of nothing are kept apart: nullopt means the schema does not know the identifier, a
// JSON null means it is known but has no value here. ruleAllows() aborts on the first and compares
// with the second.
std::optional<QJsonValue> FakePocketBase::resolveField(const CollectionSpec &c,
                                                       const QJsonObject &stored,
                                                       const QString &identifier,
                                                       const QString &authId) const {
    if (identifier.startsWith("@request.auth.")) {
        // Without a stored user for authId, as in an anonymous request, the fields read as null;
        // the id is answered from authId itself.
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
        // Goes down one key per segment. With {"a":{"b":1}} the path "a.b" gives 1, and "a.b.c"
        // gives null because 1 is not an object. Array positions are not followed.
        QJsonValue walk = value;
        for (qsizetype i = 1; i < parts.size(); ++i)
            walk = walk.isObject() ? walk.toObject().value(parts[i]) : QJsonValue();
        return walk.isUndefined() ? QJsonValue(QJsonValue::Null) : walk;
    }
    // An empty or dangling relation makes the rest of the path null instead of an error.
    const auto related = findStored(f->relatedCollection, value.toString());
    if (!related)
        return QJsonValue(QJsonValue::Null);
    return resolveField(*findCollection(f->relatedCollection), *related, parts.mid(1).join('.'),
                        authId);
}

// Decides both a direct view and whether exportRecord() may show the record inside an expand.
bool FakePocketBase::canView(const CollectionSpec &c, const QJsonObject &stored,
                             const QString &authId) const {
    return ruleAllows(c, "viewRule", stored, authId);
}

// Rules are checked once per record, so each text is parsed just once. The filter sits behind a
// shared pointer, which keeps the returned reference valid when the cache grows.
const Filter &FakePocketBase::parsedRule(const QString &text) const {
    auto &cached = m_ruleCache[text];
    if (!cached)
        cached = std::make_shared<Filter>(Filter::parse(text));
    return *cached;
}

// Maps field and value to the positions of the rows that have them, rebuilt when its generation
// falls behind m_generation. The positions refer to the order of storedRecords(), so they fit only
// a row list read from the same state of the store. Null values are not indexed.
const FakePocketBase::JoinIndex &FakePocketBase::joinIndex(const QString &collection) const {
    JoinIndex &index = m_joinIndex[collection];
    if (index.generation != m_generation) {
        index.byField.clear();
        const QList<QJsonObject> rows = storedRecords(*findCollection(collection));
        for (qsizetype i = 0; i < rows.size(); ++i)
            for (auto it = rows[i].begin(); it != rows[i].end(); ++it)
                if (!it.value().isNull())
                    index.byField[it.key()][comparisonText(it.value())].append(i);
        index.generation = m_generation;
    }
    return index;
}

// Evaluates the rule with a row of NULLs first, then with rows of the joined collection picked
// through the index, or with all of them when no lookup can be derived. The index only narrows the
// choice: matchesRow() checks the full rule for each candidate.
bool FakePocketBase::ruleAllows(const CollectionSpec &c, const QString &ruleName,
                                const QJsonObject &record, const QString &authId,
                                const QJsonObject &body) const {
    const std::optional<QString> text = rule(c, ruleName);
    if (!text)
        return false; // superusers only
    // An invalid rule is a mistake in the test's schema and not in the request, so it aborts
    // instead of passing for a denial.
    const Filter &filter = parsedRule(*text);
    if (!filter.isValid())
        qFatal("%s.%s does not parse: %s", qPrintable(c.name), qPrintable(ruleName),
               qPrintable(filter.error()));
    // @collection references share one join: the rule holds when one joined row (or, with no
    // rows, the row of NULLs) satisfies all of it. That is what the "?" operators mean there;
    // a plain operator would mean "every row" and is not evaluated here.
    QString joined;
    for (const auto &[identifier, op] : filter.comparisons()) {
        if (!identifier.startsWith("@collection."))
            continue;
        // In "@collection.x.y" this takes x. A rule without such a reference leaves joined empty,
        // and the row of NULLs alone decides it.
        const QString name = identifier.section('.', 1, 1);
        if (!op.startsWith('?') || (!joined.isEmpty() && joined != name) || !findCollection(name))
            qFatal("%s.%s: the loopback server evaluates one @collection with ?-operators only",
                   qPrintable(c.name), qPrintable(ruleName));
        joined = name;
    }
    // What does not depend on the joined row is read once.
    QHash<QString, std::optional<QJsonValue>> known;
    // A std::function because the lambda calls itself for ":lower": it drops those 6 characters,
    // resolves the rest and lowers the result if it is a string. Both forms end up in known.
    std::function<std::optional<QJsonValue>(const QString &)> resolveFixed;
    resolveFixed = [&](const QString &identifier) -> std::optional<QJsonValue> {
        if (const auto it = known.constFind(identifier); it != known.constEnd())
            return *it;
        std::optional<QJsonValue> value;
        if (identifier.endsWith(":lower")) {
            value = resolveFixed(identifier.chopped(6));
            if (value && value->isString())
                value = QJsonValue(value->toString().toLower());
        } else if (identifier == "@request.context") {
            value = QJsonValue(QStringLiteral("default")); // accounts come from the sign-in only
        } else if (identifier.startsWith("@request.query.")) {
            // m_ruleRequest is null unless the caller has set it, as listRecords() and
            // viewRecord() do. Without a request, or without that parameter, the value is the
            // empty string.
            const QString key = identifier.mid(15);
            value = m_ruleRequest && m_ruleRequest->hasQueryItem(key)
                        ? QJsonValue(m_ruleRequest->queryValue(key))
                        : QJsonValue(QString());
        } else if (identifier.startsWith("@request.body.")) {
            // ":isset" asks whether the key was sent, even with a null value. Without it, a key
            // that was not sent reads as null, unlike a missing query parameter.
            const QString key = identifier.mid(14);
            if (key.endsWith(":isset"))
                value = QJsonValue(body.contains(key.chopped(6)));
            else
                value = body.contains(key) ? body.value(key) : QJsonValue(QJsonValue::Null);
        } else {
            value = resolveField(c, record, identifier, authId);
            if (!value)
                qFatal("%s.%s names an unknown field %s", qPrintable(c.name), qPrintable(ruleName),
                       qPrintable(identifier));
        }
        known.insert(identifier, value);
        return value;
    };
    // Joined fields come from the row and everything else from resolveFixed(). section('.', 2)
    // keeps all after the collection name, so "@collection.x.y" looks up y; a column the row lacks
    // reads as null.
    const auto matchesRow = [&](const QJsonObject &row) {
        return filter.matches([&](const QString &identifier) -> std::optional<QJsonValue> {
            if (identifier.startsWith("@collection.")) {
                const QJsonValue value = row.value(identifier.section('.', 2));
                return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
            }
            return resolveFixed(identifier);
        });
    };
    // Settles rules without a join, and those that hold through a branch that needs none, before
    // any row is read.
    if (matchesRow(QJsonObject()))
        return true;
    if (joined.isEmpty())
        return false;
    const QList<QJsonObject> rows = storedRecords(*findCollection(joined));
    // Only rows equal to what the rule compares them with can make it true: look those up.
    const auto conditions =
        filter.joinConditions("@collection." + joined + '.', [&](const QString &identifier) {
            // Joined fields have no value until a row is chosen, so they are answered with
            // nullopt.
            return identifier.startsWith("@collection.") ? std::optional<QJsonValue>()
                                                         : resolveFixed(identifier);
        });
    // No lookup could be derived from the rule, so each row is tried.
    if (!conditions) {
        for (const QJsonObject &row : rows)
            if (matchesRow(row))
                return true;
        return false;
    }
    const JoinIndex &index = joinIndex(joined);
    static const QList<qsizetype> none;
    // The conditions are alternatives, while the pairs within one must hold together. A matching
    // row is in the list of each pair, so trying the shortest list is enough: with 40 rows for one
    // pair and 2 for another, 2 are tested.
    for (const Filter::Condition &condition : *conditions) {
        const QList<qsizetype> *fewest = nullptr;
        for (const auto &[field, value] : condition) {
            const auto byValue = index.byField.constFind(field);
            // A value that no row has leaves the empty list here, which rules the whole condition
            // out without a test.
            const QList<qsizetype> *positions = &none;
            if (byValue != index.byField.constEnd())
                if (const auto it = byValue->constFind(value); it != byValue->constEnd())
                    positions = &*it;
            if (!fewest || positions->size() < fewest->size())
                fewest = positions;
        }
        if (!fewest)
            return true; // holds whatever the row (the row of NULLs was tried above)
        for (const qsizetype at : *fewest)
            if (matchesRow(rows[at]))
                return true;
    }
    return false;
}

// Returns the errors keyed by field, empty when the record is valid. It expects the complete
// record and not just the submitted part, because required and unique fields are judged on the
// final values.
QJsonObject FakePocketBase::fieldErrors(const CollectionSpec &c, const QJsonObject &record,
                                        const QString &ownId) const {
    QJsonObject errors;
    for (const FieldSpec &f : c.fields) {
        if (f.system || f.type == FieldType::Autodate)
            continue;
        const QJsonValue v = record.value(f.name);
        const QString text = asText(v);
        if (f.required && (v.isNull() || v.isUndefined() || text.isEmpty())) {
            errors[f.name] = fieldError("validation_required", "Missing required value.");
            // A missing value gets this one error; the checks by type below would only replace it.
            continue;
        }
        switch (f.type) {
        case FieldType::Text:
            // Counts code points: a character outside the basic plane is one here but two in
            // QString::size(). A max of 0 means no limit.
            if (f.max > 0 && text.toUcs4().size() > f.max)
                errors[f.name] =
                    fieldError("validation_max_text_constraint",
                               QStringLiteral("Must be no more than %1 character(s).").arg(f.max));
            break;
        case FieldType::Json: {
            // The limit is in bytes of compact UTF-8 JSON, 1048576 when the field sets none, so
            // whitespace in the request does not count.
            const int limit = f.maxSize > 0 ? f.maxSize : 1024 * 1024;
            QByteArray encoded;
            if (v.isObject())
                encoded = QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
            else if (v.isArray())
                encoded = QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
            else
                encoded = text.toUtf8();
            if (encoded.size() > limit)
                errors[f.name] = fieldError(
                    "validation_json_size_limit",
                    QStringLiteral("The maximum allowed JSON size is %1 bytes.").arg(limit));
            break;
        }
        case FieldType::Select:
            // Empty is accepted here and for relations, since an empty required value was already
            // caught above.
            if (!text.isEmpty() && !f.values.contains(text))
                errors[f.name] =
                    fieldError("validation_invalid_value", "Invalid value " + text + ".");
            break;
        case FieldType::Relation:
            if (!text.isEmpty() && !findStored(f.relatedCollection, text))
                errors[f.name] =
                    fieldError("validation_missing_rel_records",
                               "Failed to find all relation records with the provided ids.");
            break;
        default:
            break;
        }
    }
    // A clash needs equality in each column of the index: for a pair of columns, sharing only one
    // is fine. The error is then set on all of them.
    for (const QStringList &columns : c.uniqueIndexes) {
        for (const QJsonObject &other : m_data.value(c.name)) {
            // An update must not collide with the stored version of the same record.
            if (other["id"].toString() == ownId)
                continue;
            bool same = true;
            for (const QString &column : columns)
                same = same && other.value(column) == record.value(column);
            if (!same)
                continue;
            for (const QString &column : columns)
                errors[column] = fieldError("validation_not_unique", "Value must be unique.");
        }
    }
    return errors;
}

// Builds the record as authId may see it. Expanded relations come through here again with the same
// authId, so hidden fields and private addresses are left out at each level.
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
    // The address is shown if its owner made it visible or is the one asking.
    if (c.type == CollectionSpec::Auth && !stored["emailVisibility"].toBool() &&
        stored["id"].toString() != authId)
        out.remove("email");

    QMap<QString, QStringList> byRelation; // relation -> nested paths
    for (const QString &path : expand) {
        const QString head = path.section('.', 0, 0);
        const FieldSpec *f = c.field(head);
        if (!f || f->type != FieldType::Relation || depth >= kMaxExpandDepth)
            continue; // unknown paths are ignored, as on the server
        // Indexing creates the entry even for a path without a dot, so "a" alone still expands,
        // while "a.b" and "a.c" share one entry with b and c as its nested paths.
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
        // A target that is missing or may not be viewed is left out without an error.
        if (target && canView(related, *target, authId))
            expanded.insert(it.key(),
                            exportRecord(related, *target, authId, it.value(), depth + 1));
    }
    // Set even when no target could be shown, so a valid expand path always yields the key.
    out.insert("expand", expanded);
    return out;
}

// The field selection comes last, after the relations are in place, so paths such as
// "expand.a.name" can reach into them.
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

// Checks the whole request before it looks at a record, so a bad parameter is an error even on an
// empty collection. Then the rule and the filter pick the records, and sorting comes before the
// page is cut.
FakePocketBase::Reply FakePocketBase::listRecords(const CollectionSpec &c, const ReceivedRequest &r,
                                                  const QString &authId) {
    m_ruleRequest = &r;
    // The pointer refers to the caller's request, so it is cleared on each way out, the early
    // error returns included.
    const auto forget = qScopeGuard([this] { m_ruleRequest = nullptr; });
    const QString filterText = r.queryValue("filter");
    const QString sortText = r.queryValue("sort");
    for (const QString &text : {filterText, sortText})
        if (text.contains("@request.") || text.contains("@collection."))
            return error(403, "Only superusers can filter by '@collection', '@request' and "
                              "other special parameters.");

    // A missing rule means superusers only and is an error; a rule that denies each record gives
    // an empty list instead.
    if (!rule(c, "listRule"))
        return error(403, "Only superusers can perform this action.");

    bool ok = true;
    int page = r.hasQueryItem("page") ? r.queryValue("page").toInt(&ok) : 1;
    if (!ok)
        return error(400, "Invalid page parameter.");
    // Zero and negative pages are read as page 1; only text that is not a number is refused.
    page = std::max(page, 1);
    int perPage = r.hasQueryItem("perPage") ? r.queryValue("perPage").toInt(&ok) : kDefaultPerPage;
    if (!ok)
        return error(400, "Invalid perPage parameter.");
    // For example, 0 becomes 30 and 5000 becomes 1000.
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
    // The server's limits: 3500 characters and 200 expressions per filter.
    bool fieldsKnown = filter.isValid() && filterText.size() <= kMaxFilterLength &&
                       filter.comparisons().size() <= kMaxFilterExpressions;
    // Identifiers with '@' are refused separately because knownIdentifier() accepts the
    // "@request.auth." ones for rules. Syntax, size and unknown fields share one answer.
    for (const QString &identifier : filter.identifiers())
        fieldsKnown = fieldsKnown && !identifier.startsWith('@') && knownIdentifier(c, identifier);
    if (!fieldsKnown)
        return error(400, "Something went wrong while processing your request. Invalid filter "
                          "parameters.");

    QList<QPair<QString, bool>> sortKeys; // field, descending
    for (const QString &key : commaList(sortText)) {
        // "-updated,name" gives updated descending, then name ascending; a leading '+' is the same
        // as none.
        const bool descending = key.startsWith('-');
        const QString field = (key.startsWith('-') || key.startsWith('+')) ? key.mid(1) : key;
        if (!knownIdentifier(c, field) || field.startsWith('@'))
            return error(400, "Something went wrong while processing your request. Invalid sort "
                              "parameters.");
        sortKeys.append({field, descending});
    }

    QList<QJsonObject> matching;
    for (const QJsonObject &stored : storedRecords(c)) {
        // Records the rule denies are skipped silently, so they do not show in the totals either.
        if (!ruleAllows(c, "listRule", stored, authId))
            continue;
        const auto resolve = [&](const QString &identifier) {
            return resolveField(c, stored, identifier, authId);
        };
        if (filter.matches(resolve))
            matching.append(stored);
    }
    // Stability keeps the stored order for ties and for requests without a sort. Values compare as
    // text, so "10" comes before "9". resolveField() can be dereferenced here because sortKeys
    // holds only known identifiers.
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
    // Widened before the multiplication, so a huge page number does not overflow int. Page 3 of 30
    // starts at index 60; a page past the end gives no items.
    for (qsizetype i = qsizetype(page - 1) * perPage; i < total && items.size() < perPage; ++i)
        items.append(presentRecord(c, matching[i], r, authId));
    // The page count rounds up: 61 records at 30 a page give (61 + 29) / 30 = 3, and none give 0.
    // With skipTotal both totals are -1.
    return json({{"page", page},
                 {"perPage", perPage},
                 {"totalItems", skipTotal ? -1 : qint64(total)},
                 {"totalPages", skipTotal ? -1 : qint64((total + perPage - 1) / perPage)},
                 {"items", items}});
}

FakePocketBase::Reply FakePocketBase::viewRecord(const CollectionSpec &c, const QString &id,
                                                 const ReceivedRequest &r, const QString &authId) {
    if (!rule(c, "viewRule"))
        return error(403, "Only superusers can perform this action.");
    // Set before canView(), since a view rule may read query parameters through m_ruleRequest.
    m_ruleRequest = &r;
    const auto forget = qScopeGuard([this] { m_ruleRequest = nullptr; });
    const auto stored = findStored(c.name, id);
    // A denied record gets the same answer as a missing one, so the reply does not reveal that it
    // exists.
    if (!stored || !canView(c, *stored, authId))
        return error(404, "The requested resource wasn't found.");
    return json(presentRecord(c, *stored, r, authId));
}

// The rule is asked before validation, so a caller it denies gets the general error without any
// field details. Nothing is stored until both have passed.
FakePocketBase::Reply FakePocketBase::createRecord(const CollectionSpec &c,
                                                   const ReceivedRequest &r,
                                                   const QString &authId) {
    if (c.type == CollectionSpec::View)
        return error(400, "Unsupported collection type.");
    if (c.type == CollectionSpec::Auth)
        return error(400, "Creating users is not supported by this test server.");
    if (!rule(c, "createRule"))
        return error(403, "Only superusers can perform this action.");
    const auto body = parseBody(r.body);
    if (!body)
        return error(400, "Failed to load the submitted data due to invalid formatting.");

    // Built from the schema and not from the body, so unknown keys are dropped. A JSON field that
    // was not sent becomes null, and other fields are stored as text.
    QJsonObject record;
    for (const FieldSpec &f : c.fields) {
        if (f.type == FieldType::Autodate || f.hidden)
            continue;
        const QJsonValue v = body->value(f.name);
        record[f.name] = f.type == FieldType::Json ? (v.isUndefined() ? QJsonValue() : v)
                                                   : QJsonValue(asText(v));
    }
    // Rule fields refer to the submitted values.
    if (!ruleAllows(c, "createRule", record, authId, *body))
        return error(400, "Failed to create record.");

    QJsonObject errors;
    static const QRegularExpression idPattern("^[a-z0-9]{15}$");
    // A client may choose the id if it fits the pattern and is free; otherwise one is made here,
    // before fieldErrors() needs it.
    if (record["id"].toString().isEmpty())
        record["id"] = newId();
    else if (!idPattern.match(record["id"].toString()).hasMatch() ||
             findStored(c.name, record["id"].toString()))
        errors["id"] = fieldError("validation_invalid_id", "Invalid or already existing id.");
    // Added to a possible id error, so one reply names all the fields at fault.
    const QJsonObject limits = fieldErrors(c, record, record["id"].toString());
    for (auto it = limits.begin(); it != limits.end(); ++it)
        errors[it.key()] = it.value();
    if (!errors.isEmpty())
        return error(400, "Failed to create record.", errors);

    record["created"] = timestamp();
    record["updated"] = timestamp();
    // Create, update and delete share this order: change the store, touch(), then notifyChange(),
    // so whatever reads the store during the notification finds the new state.
    mutableRecords(c.name).append(record);
    touch();
    notifyChange(c, "create", record);
    return json(presentRecord(c, record, r, authId));
}

FakePocketBase::Reply FakePocketBase::updateRecord(const CollectionSpec &c, const QString &id,
                                                   const ReceivedRequest &r,
                                                   const QString &authId) {
    if (c.type == CollectionSpec::View)
        return error(400, "Unsupported collection type.");
    if (!rule(c, "updateRule"))
        return error(403, "Only superusers can perform this action.");
    const auto body = parseBody(r.body);
    if (!body)
        return error(400, "Failed to load the submitted data due to invalid formatting.");
    const auto existing = findStored(c.name, id);
    // The rule sees the record as stored, with the submitted values only under "@request.body.",
    // so a caller cannot gain access by sending the values it asks for.
    if (!existing || !ruleAllows(c, "updateRule", *existing, authId, *body))
        return error(404, "The requested resource wasn't found.");

    // Works on a copy: fields not sent keep their values, and a failed validation leaves the store
    // untouched.
    QJsonObject record = *existing;
    for (auto field = body->begin(); field != body->end(); ++field) {
        const FieldSpec *f = c.field(field.key());
        // Fields a client may not set are skipped without an error. emailVisibility is the one
        // system field that can be changed.
        if (!f || f->hidden || f->type == FieldType::Autodate || field.key() == "id" ||
            (f->system && field.key() != "emailVisibility"))
            continue;
        if (f->type == FieldType::File) {
            if (asText(field.value()).isEmpty()) // JSON can only clear a file
                record[f->name] = QString();
        } else if (f->type == FieldType::Json) {
            record[f->name] = field.value();
        } else if (f->type == FieldType::Bool) {
            record[f->name] = field.value().toBool();
        } else {
            record[f->name] = asText(field.value());
        }
    }
    // Validates the merged record, so a change that breaks a unique index together with an
    // unchanged column is caught.
    const QJsonObject errors = fieldErrors(c, record, id);
    if (!errors.isEmpty())
        return error(400, "Failed to update record.", errors);
    record["updated"] = timestamp();
    mutableRecords(c.name)[positionOf(c.name, id)] = record;
    touch();
    notifyChange(c, "update", record);
    return json(presentRecord(c, record, r, authId));
}

FakePocketBase::Reply FakePocketBase::deleteRecord(const CollectionSpec &c, const QString &id,
                                                   const QString &authId) {
    if (c.type == CollectionSpec::View)
        return error(400, "Unsupported collection type.");
    if (!rule(c, "deleteRule"))
        return error(403, "Only superusers can perform this action.");
    const auto stored = findStored(c.name, id);
    // As with the view, a denied delete looks like a missing record.
    if (!stored || !ruleAllows(c, "deleteRule", *stored, authId))
        return error(404, "The requested resource wasn't found.");
    // stored holds its own copy, so the rule's record is still there for notifyChange() after the
    // removal.
    mutableRecords(c.name).removeIf([&](const QJsonObject &o) { return o["id"].toString() == id; });
    // Relations to the deleted record cascade.
    for (const CollectionSpec &other : friendsCollections())
        for (const FieldSpec &f : other.fields)
            if (f.type == FieldType::Relation && f.relatedCollection == c.name)
                mutableRecords(other.name).removeIf([&](const QJsonObject &o) {
                    return o[f.name].toString() == id;
                });
    touch();
    notifyChange(c, "delete", *stored);
    return Reply{204, {}, {}, {}};
}

// The segments are collection, record id and file name; the caller must pass all three, as they
// are indexed without a check.
FakePocketBase::Reply FakePocketBase::serveFile(const QStringList &segments) {
    const CollectionSpec *c = findCollection(segments[0]);
    const auto stored = c ? findStored(c->name, segments[1]) : std::nullopt;
    // The name must be the one now in the record, so the URL of a replaced or cleared avatar gives
    // a 404.
    if (!stored || !c->field("avatar") || (*stored)["avatar"].toString().isEmpty() ||
        (*stored)["avatar"].toString() != segments[2])
        return error(404, "The requested resource wasn't found.");
    Reply reply;
    // Files are keyed by "record id/file name"; an avatar set without bytes gets the tiny image.
    reply.body = m_files.value(segments[1] + '/' + segments[2], kTinyPng);
    reply.contentType = "image/png";
    return reply;
}

} // namespace hourlune::test
