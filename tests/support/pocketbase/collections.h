#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace hourlune::test {

// The schema of the friends backend: what fields exist, their types and relations. Records are
// validated and filters are checked against it.
enum class FieldType { Text, Email, Bool, Json, File, Relation, Select, Autodate };

struct FieldSpec {
    QString name;
    FieldType type = FieldType::Text;
    QString relatedCollection; // relation: the related collection's name
    QStringList values;        // select: the allowed values
    bool required = false;
    bool hidden = false; // never exported (tokenKey)
};

struct CollectionSpec {
    enum Type { Base, Auth, View };

    QString id;
    QString name;
    Type type = Base;
    QList<FieldSpec> fields; // "id" included

    const FieldSpec *field(const QString &name) const;
};

inline const QString kUsersCollectionId = QStringLiteral("_pb_users_auth_");

const QList<CollectionSpec> &friendsCollections();
// By name or id; nullptr when unknown.
const CollectionSpec *findCollection(const QString &nameOrId);

} // namespace hourlune::test
