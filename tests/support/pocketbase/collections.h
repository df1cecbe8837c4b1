#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace hourlune::test {

// The schema of the friends backend, read from the project's collections import file
// (backend/pb_schema.json, PocketBase 0.23+ form): fields with their types, relations and limits,
// the five API rules, unique indexes and the view query. Records are validated, rules enforced
// and filters checked against it.
enum class FieldType { Text, Email, Bool, Json, File, Relation, Select, Autodate };

struct FieldSpec {
    QString name;
    FieldType type = FieldType::Text;
    QString relatedCollection; // relation: the related collection's name
    QStringList values;        // select: the allowed values
    bool required = false;
    bool hidden = false; // never exported (tokenKey, password)
    bool system = false; // auth fields only the server sets (email, verified, tokenKey, ...)
    int max = 0;         // text: most characters (0: no limit)
    int maxSize = 0;     // json: most bytes of its JSON text (0: 1 MiB)
};

struct CollectionSpec {
    enum Type { Base, Auth, View };

    QString id;
    QString name;
    Type type = Base;
    QList<FieldSpec> fields; // "id" included
    // null: superusers only; "": everyone; otherwise a filter the request must satisfy.
    std::optional<QString> listRule, viewRule, createRule, updateRule, deleteRule;
    QList<QStringList> uniqueIndexes; // column lists of UNIQUE indexes
    QString viewSource;               // view: the collection it selects from

    const FieldSpec *field(const QString &name) const;
    const std::optional<QString> *rule(const QString &ruleName) const;
};

inline const QString kUsersCollectionId = QStringLiteral("_pb_users_auth_");

// Reads a collections import file; on failure `error` says why and the list is empty.
QList<CollectionSpec> loadCollections(const QString &path, QString *error);

// The collections of the project's schema file (loaded once; a broken file stops the test).
const QList<CollectionSpec> &friendsCollections();
// By name or id; nullptr when unknown.
const CollectionSpec *findCollection(const QString &nameOrId);

} // namespace hourlune::test
