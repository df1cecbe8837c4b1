/*
 * Turns the JSON schema file into the CollectionSpec list that the fake backend works from.
 * loadCollections reads the array in passes: first the ids, so relations can point forward, then
 * each collection with its rules, fields and indexes, and last the views, which copy their field
 * types from the collection they select from. Whatever it cannot interpret among types, relations
 * and view queries fails the whole load with a message. friendsCollections runs the load once and
 * keeps the result for the life of the process, and findCollection searches that list.
 */
#include "collections.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace hourlune::test {

namespace {

// An unknown type name gives nullopt, which makes loadCollections reject the file, so a field kind
// without support here is noticed at load time.
std::optional<FieldType> typeNamed(const QString &name) {
    static const QList<QPair<QString, FieldType>> types{
        {"text", FieldType::Text},     {"email", FieldType::Email},
        {"bool", FieldType::Bool},     {"json", FieldType::Json},
        {"file", FieldType::File},     {"relation", FieldType::Relation},
        {"select", FieldType::Select}, {"autodate", FieldType::Autodate}};
    for (const auto &[key, type] : types)
        if (key == name)
            return type;
    return std::nullopt;
}

std::optional<QString> ruleOf(const QJsonObject &collection, const char *key) {
    const QJsonValue value = collection.value(QLatin1String(key));
    // An empty string is returned as a set value. It must not be folded into nullopt, because the
    // two mean opposite things: open to everyone and closed to all but superusers.
    if (value.isString())
        return value.toString();
    return std::nullopt; // null or missing: superusers only
}

FieldSpec systemField(const QString &name, FieldType type, bool required, bool hidden) {
    FieldSpec f;
    f.name = name;
    f.type = type;
    f.required = required;
    f.hidden = hidden;
    f.system = true;
    return f;
}

} // namespace

// The pointer leads into the fields list, so it is good only until that list is changed.
const FieldSpec *CollectionSpec::field(const QString &fieldName) const {
    for (const FieldSpec &f : fields)
        if (f.name == fieldName)
            return &f;
    return nullptr;
}

// The result has two levels: nullptr means there is no rule of that name, while a pointer to an
// empty optional means the rule exists and is null.
const std::optional<QString> *CollectionSpec::rule(const QString &ruleName) const {
    if (ruleName == "listRule")
        return &listRule;
    if (ruleName == "viewRule")
        return &viewRule;
    if (ruleName == "createRule")
        return &createRule;
    if (ruleName == "updateRule")
        return &updateRule;
    if (ruleName == "deleteRule")
        return &deleteRule;
    return nullptr;
}

QList<CollectionSpec> loadCollections(const QString &path, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = "cannot read " + path;
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // This catches both broken JSON, where the document is null, and valid JSON that is not an
    // array.
    if (!doc.isArray()) {
        *error = path + " is not a JSON array of collections: " + parseError.errorString();
        return {};
    }
    QList<CollectionSpec> out;
    // Ids are collected before any field is read, because a relation names its target by id and
    // the target may come later in the file.
    QHash<QString, QString> nameById;
    for (const QJsonValue &value : doc.array())
        nameById.insert(value["id"].toString(), value["name"].toString());

    // Captures the text between the parentheses. "CREATE UNIQUE INDEX `idx` ON `t` (`from`, `to`)"
    // gives "`from`, `to`", which is split below into from and to. Other indexes do not match and
    // are passed over.
    static const QRegularExpression uniqueIndex(
        R"(^CREATE\s+UNIQUE\s+INDEX\s+\S+\s+ON\s+\S+\s*\(([^)]*)\))",
        QRegularExpression::CaseInsensitiveOption);
    // Captures the column list and the source. "SELECT id, name FROM users" gives "id, name" and
    // "users". The pattern is anchored at the end, so a WHERE or a join after the table does not
    // match and the load fails.
    static const QRegularExpression viewQuery(R"(^\s*SELECT\s+(.+?)\s+FROM\s+`?(\w+)`?\s*$)",
                                              QRegularExpression::CaseInsensitiveOption);
    for (const QJsonValue &value : doc.array()) {
        const QJsonObject c = value.toObject();
        CollectionSpec spec;
        // A collection without an id uses its name as the id.
        spec.id = c["id"].toString(c["name"].toString());
        spec.name = c["name"].toString();
        const QString type = c["type"].toString();
        spec.type = type == "auth"   ? CollectionSpec::Auth
                    : type == "view" ? CollectionSpec::View
                                     : CollectionSpec::Base;
        if (spec.name.isEmpty() || (type != "auth" && type != "view" && type != "base")) {
            *error = "a collection without a name or with an unknown type";
            return {};
        }
        spec.listRule = ruleOf(c, "listRule");
        spec.viewRule = ruleOf(c, "viewRule");
        spec.createRule = ruleOf(c, "createRule");
        spec.updateRule = ruleOf(c, "updateRule");
        spec.deleteRule = ruleOf(c, "deleteRule");

        // The built-in fields go in first, so the loop below can tell a system field that is
        // already set up from one that the file adds.
        spec.fields.append(systemField("id", FieldType::Text, true, false));
        if (spec.type == CollectionSpec::Auth) {
            spec.fields.append(systemField("email", FieldType::Email, true, false));
            spec.fields.append(systemField("emailVisibility", FieldType::Bool, false, false));
            spec.fields.append(systemField("verified", FieldType::Bool, false, false));
            spec.fields.append(systemField("tokenKey", FieldType::Text, true, true));
            spec.fields.append(systemField("password", FieldType::Text, false, true));
        }
        for (const QJsonValue &fieldValue : c["fields"].toArray()) {
            const QJsonObject f = fieldValue.toObject();
            // An exported file lists the system fields too; they are set up above.
            if (f["system"].toBool() && spec.field(f["name"].toString()))
                continue;
            const auto fieldType = typeNamed(f["type"].toString());
            if (!fieldType || f["name"].toString().isEmpty()) {
                *error = spec.name + ": a field without a name or with an unknown type";
                return {};
            }
            FieldSpec field;
            field.name = f["name"].toString();
            field.type = *fieldType;
            field.required = f["required"].toBool();
            field.hidden = f["hidden"].toBool();
            // A missing number reads as 0, which stands for the default limit in FieldSpec.
            field.max = f["max"].toInt();
            field.maxSize = f["maxSize"].toInt();
            for (const QJsonValue &v : f["values"].toArray())
                field.values.append(v.toString());
            if (field.type == FieldType::Relation) {
                field.relatedCollection = nameById.value(f["collectionId"].toString());
                if (field.relatedCollection.isEmpty()) {
                    *error = spec.name + "." + field.name + ": unknown related collection";
                    return {};
                }
            }
            // Only an entry not marked as system gets here with a name already taken. It replaces
            // the earlier one and moves to the end, so names stay unique and field() has one
            // answer.
            if (spec.field(field.name))
                spec.fields.removeIf([&](const FieldSpec &old) { return old.name == field.name; });
            spec.fields.append(field);
        }
        for (const QJsonValue &index : c["indexes"].toArray()) {
            const auto match = uniqueIndex.match(index.toString());
            if (!match.hasMatch())
                continue;
            QStringList columns;
            for (QString column : match.captured(1).split(','))
                columns.append(column.remove('`').trimmed());
            spec.uniqueIndexes.append(columns);
        }
        if (spec.type == CollectionSpec::View) {
            const auto match = viewQuery.match(c["viewQuery"].toString());
            if (!match.hasMatch()) {
                *error = spec.name + ": the view query is not a plain SELECT ... FROM ...";
                return {};
            }
            spec.viewSource = match.captured(2);
            // Fields the file lists for a view are dropped: the query decides which columns there
            // are and in what order. They have only a name for now, since the source may not have
            // been read yet.
            spec.fields.clear();
            for (QString column : match.captured(1).split(',')) {
                FieldSpec f;
                f.name = column.remove('`').trimmed();
                spec.fields.append(f);
            }
        }
        out.append(spec);
    }
    // View fields take their types from the collection they select from.
    for (CollectionSpec &spec : out) {
        // This has to wait until all collections are in the list, because a view may stand before
        // its source in the file.
        if (spec.type != CollectionSpec::View)
            continue;
        const auto source = std::find_if(out.begin(), out.end(), [&](const CollectionSpec &c) {
            return c.name == spec.viewSource;
        });
        if (source == out.end() || !spec.field("id")) {
            *error = spec.name + ": the view must select id from a known collection";
            return {};
        }
        for (FieldSpec &f : spec.fields) {
            const FieldSpec *original = source->field(f.name);
            // A hidden column counts as unknown here, so a view cannot bring out tokenKey or
            // password under its own rules.
            if (!original || original->hidden) {
                *error = spec.name + ": the view selects an unknown column " + f.name;
                return {};
            }
            // The whole spec is copied, with type, limits and related collection, and then marked
            // as system.
            f = *original;
            f.system = true;
        }
    }
    return out;
}

// The static list is built at the first call and does not change afterwards, so references to it
// and pointers from findCollection stay valid until the process ends. A file with an empty array
// stops the test as well.
const QList<CollectionSpec> &friendsCollections() {
    static const QList<CollectionSpec> collections = [] {
        QString error;
        auto loaded = loadCollections(QStringLiteral(HOURLUNE_BACKEND_SCHEMA), &error);
        if (loaded.isEmpty())
            qFatal("The loopback backend cannot load its schema: %s", qPrintable(error));
        return loaded;
    }();
    return collections;
}

// Both name and id are compared exactly, case included, and the first match in file order is
// returned.
const CollectionSpec *findCollection(const QString &nameOrId) {
    for (const CollectionSpec &c : friendsCollections())
        if (c.name == nameOrId || c.id == nameOrId)
            return &c;
    return nullptr;
}

} // namespace hourlune::test
