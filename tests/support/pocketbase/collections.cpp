#include "collections.h"

namespace hourlune::test {

const FieldSpec *CollectionSpec::field(const QString &fieldName) const {
    for (const FieldSpec &f : fields)
        if (f.name == fieldName)
            return &f;
    return nullptr;
}

const QList<CollectionSpec> &friendsCollections() {
    static const QList<CollectionSpec> collections = [] {
        const FieldSpec id{"id", FieldType::Text, {}, {}, true, false};
        const FieldSpec created{"created", FieldType::Autodate, {}, {}, false, false};
        const FieldSpec updated{"updated", FieldType::Autodate, {}, {}, false, false};

        CollectionSpec users{kUsersCollectionId, "users", CollectionSpec::Auth, {}};
        users.fields = {id,
                        {"email", FieldType::Email, {}, {}, true, false},
                        {"emailVisibility", FieldType::Bool, {}, {}, false, false},
                        {"verified", FieldType::Bool, {}, {}, false, false},
                        {"tokenKey", FieldType::Text, {}, {}, true, true},
                        {"name", FieldType::Text, {}, {}, false, false},
                        {"avatar", FieldType::File, {}, {}, false, false},
                        {"status", FieldType::Text, {}, {}, false, false},
                        {"place", FieldType::Json, {}, {}, false, false},
                        created,
                        updated};

        CollectionSpec requests{"pbc_2815906441", "friends_requests", CollectionSpec::Base, {}};
        requests.fields = {
            id,
            {"from", FieldType::Relation, "users", {}, true, false},
            {"to", FieldType::Relation, "users", {}, true, false},
            {"status", FieldType::Select, {}, {"requested", "approved"}, true, false},
            created,
            updated};

        CollectionSpec search{"pbc_3404105219", "search_users", CollectionSpec::View, {}};
        search.fields = {id,
                         {"name", FieldType::Text, {}, {}, false, false},
                         {"email", FieldType::Email, {}, {}, false, false},
                         {"avatar", FieldType::File, {}, {}, false, false}};
        return QList<CollectionSpec>{users, requests, search};
    }();
    return collections;
}

const CollectionSpec *findCollection(const QString &nameOrId) {
    for (const CollectionSpec &c : friendsCollections())
        if (c.name == nameOrId || c.id == nameOrId)
            return &c;
    return nullptr;
}

} // namespace hourlune::test
