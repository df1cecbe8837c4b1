// Backend answers served from memory to the real client (in arbitrary chunks), mapped the way
// the friends store maps them, and the stored sign-in text.
// Input, cut at NUL: the answer body, a stored sign-in text, then one byte choosing the call
// and one the HTTP status. Properties: every fault is a Failure; users, requesters and their
// places map without crashing and carry real zones or none; a sign-in the client accepted is
// exported and restored unchanged.
#include "features/user/data/client/auth_store.h"
#include "features/user/data/client/pocketbase_client.h"
#include "features/user/data/client/pocketbase_error.h"
#include "features/user/data/dto/pocketbase_user.h"
#include "shared/errors/failure.h"
#include "support/fake_network.h"
#include "support/fuzz_support.h"
#include "support/zone_check.h"

#include "await.h"

using namespace hourlune;

namespace {
const QString kBase = QStringLiteral("http://127.0.0.1:8090");

void checkUser(const UserEntity &user) {
    if (user.place)
        fuzz::checkZone(user.place->timezone);
}

// The friends store's reading of request records: the other side of each, expanded.
void mapRecords(const std::vector<RecordModel> &records) {
    for (const RecordModel &record : records) {
        for (const QString &side : {QStringLiteral("from"), QStringLiteral("to")}) {
            for (const RecordModel &user : record.expanded(side)) {
                try {
                    checkUser(PocketBaseUser::fromPocketBase(user, kBase));
                } catch (const Failure &) {
                }
            }
        }
        try {
            checkUser(PocketBaseUser::fromPocketBase(record, kBase));
        } catch (const Failure &) {
        }
        try {
            PocketBaseSearchUser::fromPocketBase(record, kBase);
        } catch (const Failure &) {
        }
    }
}

// Cuts a body into pieces at the positions the input names.
std::vector<QByteArray> chunks(const QByteArray &body, uchar seed) {
    std::vector<QByteArray> out;
    qsizetype at = 0;
    const qsizetype step = 1 + seed % 7;
    while (at < body.size()) {
        const qsizetype length = seed < 128 ? body.size() : step;
        out.push_back(body.mid(at, length));
        at += length;
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QList<QByteArray> parts = fuzz::pieces(data, size);
    const QByteArray body = parts.value(0);
    const QByteArray stored = parts.value(1);
    const QByteArray choice = parts.value(2);
    const uchar call = choice.size() > 0 ? uchar(choice[0]) : 0;
    static const int kStatuses[] = {200, 200, 200, 204, 400, 401, 403, 404, 429, 500, 0};
    const int status = choice.size() > 1 ? kStatuses[uchar(choice[1]) % 11] : 200;

    fuzz::MemoryNetwork network;
    AuthStore store;
    store.loadFromText(QString::fromUtf8(stored));
    PocketBaseClient client(kBase, &store, &network);
    network.queue({status, chunks(body, call)});

    try {
        switch (call % 6) {
        case 0: {
            const ListResult list = test::await(client.getList(
                QStringLiteral("friend_requests"), 1, 50,
                {QStringLiteral("to = \"x\""), QStringLiteral("from,to"), {}, true}));
            mapRecords(list.items);
            break;
        }
        case 1:
            mapRecords(test::await(client.getFullList(QStringLiteral("friend_requests"))));
            break;
        case 2:
            mapRecords({test::await(
                client.getFirstListItem(QStringLiteral("users"), QStringLiteral("id = \"me\"")))});
            break;
        case 3:
            mapRecords({test::await(client.update(QStringLiteral("users"), QStringLiteral("me"),
                                                  nlohmann::ordered_json{{"status", "here"}}))});
            break;
        case 4: {
            const AuthResult result = test::await(client.authRefresh(QStringLiteral("users")));
            fuzz::check(store.token() == result.token, "the store keeps the new token");
            const QString exported = store.exportText();
            AuthStore restored;
            restored.loadFromText(exported);
            fuzz::check(restored.exportText() == exported && restored.token() == result.token,
                        "a sign-in is restored as it was saved", exported);
            break;
        }
        case 5:
            test::await(client.listAuthProviders(QStringLiteral("users")));
            break;
        }
    } catch (const Failure &) {
    }

    try {
        oauth2CodeFrom(body, QStringLiteral("client-id"));
    } catch (const Failure &) {
    }
    isTokenValid(QString::fromUtf8(stored));
    return 0;
}
