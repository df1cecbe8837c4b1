/*
 * Reads and changes the user's own record, friends and friend requests on the backend. A
 * friendship is a "friends_requests" record: `from` asked `to`, and its status goes from
 * "requested" to "approved". The methods await the client from pb(), take the user's own id from
 * the stored sign-in and filter these records by it. Friends and incoming requests pass through
 * _otherSides(), which reads the users expanded into the records and looks up the rest in
 * "search_users". Fields that cannot be read on this path are logged once through _reportOnce().
 */
#include "features/user/data/repositories/pocketbase_user_repository.h"

#include "features/diagnostics/log.h"
#include "features/user/data/client/filter.h"
#include "features/user/data/client/pocketbase_client.h"
#include "features/user/data/client/pocketbase_error.h"
#include "features/user/data/client/worker.h"
#include "features/user/data/dto/pocketbase_user.h"
#include "features/user/data/repositories/pocketbase_friends_feed.h"
#include "features/user/data/repositories/pocketbase_repository.h"
#include "shared/errors/failure.h"

#include <QSet>
#include <functional>
#include <map>

namespace hourlune {

namespace {

const QString kUsers = QStringLiteral("users");
// From this many records, reading them waits on a worker (a thread hop costs more for a few).
constexpr size_t kReadOnWorkerFrom = 200;
const QString kSearchUsers = QStringLiteral("search_users");
const QString kRequests = QStringLiteral("friends_requests");

using Json = nlohmann::ordered_json;

// The direction matters: `from` is the one who asks and `to` the one who may accept, which the
// filters below rely on.
Json requestBody(const QString &from, const QString &to) {
    Json body = Json::object();
    body["from"] = from.toStdString();
    body["to"] = to.toStdString();
    body["status"] = std::string("requested");
    return body;
}

// A filter with the signed-in user's id as {:me} and the other user's as {:other}.
QString filterFor(const char *expr, const QString &me, const QString &other = {}) {
    // Ids are bound as parameters instead of being joined into the text, so their quoting is left
    // to bindFilter(). An expression without {:other} leaves that value unused.
    return bindFilter(QString::fromLatin1(expr),
                      {{QStringLiteral("me"), me}, {QStringLiteral("other"), other}});
}

ListOptions listOptions(QString filter, const char *expand, const char *fields) {
    ListOptions options;
    options.filter = std::move(filter);
    options.expand = QString::fromLatin1(expand);
    options.fields = QString::fromLatin1(fields);
    // No caller here uses the number of matches, so the server is spared counting them.
    options.skipTotal = true;
    return options;
}

// The server finds a person only by their whole e-mail address, read from the query parameter
// "email" (never from a filter, so nothing typed can widen the search); it answers one record
// or none. The signed-in user is left out (nobody adds themselves).
ListOptions searchOptions(const QString &query, const QString &me) {
    ListOptions options;
    // Spaces around a typed or pasted address would spoil the whole-address match, so they are cut
    // off. Signed out there is no own id to exclude, and no filter is sent.
    options.params.emplace_back(QStringLiteral("email"), query.trimmed());
    if (!me.isEmpty())
        options.filter = bindFilter(QStringLiteral("id != {:me}"), {{QStringLiteral("me"), me}});
    return options;
}

// Every record linking the signed-in user and the other one, in either direction.
const char *const kBetween = "(from = {:me} && to = {:other}) || (from = {:other} && to = {:me})";

// Only the status is sent: an update leaves the fields it does not name as they are, so both sides
// of the request stay.
Json approvedBody() {
    Json body = Json::object();
    body["status"] = std::string("approved");
    return body;
}

// Ids per "search_users" query: well inside the server's limits of 200 expressions and 3500
// characters per filter.
constexpr qsizetype kIdsPerQuery = 100;

// The "search_users" records of `ids`, in the backend's order.
QCoro::Task<std::vector<RecordModel>> directoryRecords(PocketBaseClient *pb, QStringList ids) {
    // 250 ids make three queries, of 100, 100 and 50; no ids make none. An id the backend does not
    // return is simply absent, so callers have to match the records by id and not by position.
    std::vector<RecordModel> all;
    for (qsizetype start = 0; start < ids.size(); start += kIdsPerQuery) {
        QStringList parts;
        FilterParams params;
        for (const QString &id : ids.mid(start, kIdsPerQuery)) {
            // The names start again at id0 for each query, giving "id = {:id0} || id = {:id1}".
            // The closing brace keeps id1 apart from id10.
            const QString name = QStringLiteral("id%1").arg(params.size());
            params.emplace_back(name, id);
            parts << QStringLiteral("id = {:%1}").arg(name);
        }
        auto task = pb->getFullList(
            kSearchUsers,
            listOptions(bindFilter(parts.join(QStringLiteral(" || ")), params), "", ""));
        auto found = co_await std::move(task);
        std::move(found.begin(), found.end(), std::back_inserter(all));
    }
    co_return all;
}

// Status and place are not taken over from a directory record and keep their defaults; a missing
// avatar becomes "".
UserEntity entityFrom(const SearchUser &user) {
    UserEntity entity;
    entity.id = user.id;
    entity.email = user.email;
    entity.name = user.name;
    entity.avatar = user.avatar.value_or(QString());
    return entity;
}

// A missing field or one that is not text gives "", which the callers treat as no id.
QString fieldText(const RecordModel &record, const char *relation) {
    const auto it = record.data.find(relation);
    return it != record.data.end() && it->is_string()
               ? QString::fromStdString(it->get<std::string>())
               : QString();
}

} // namespace

PocketBaseUserRepository::PocketBaseUserRepository(PocketBaseRepository &pocketBase)
    : m_pocketBase(pocketBase) {}

// The reason is part of the key, so a field that fails in a new way is logged again. m_reported
// has no lock: work on another thread has to collect its problems and leave the reporting to the
// coroutine.
void PocketBaseUserRepository::_reportOnce(const QString &userId, const FieldProblem &problem) {
    // Every reload reads the same record again: one line per bad field is enough.
    const QString key =
        userId + QLatin1Char('\n') + problem.field + QLatin1Char('\n') + problem.reason;
    if (m_reported.contains(key))
        return;
    m_reported.insert(key);
    logFieldProblem(userId, problem);
}

// Reads the record kept with the sign-in, without asking the backend. It throws when no user is
// signed in, which stops the calling method before it sends a request. The error is logged here
// and passed on.
PocketBaseUser PocketBaseUserRepository::_getMe(const PocketBaseClient &client) const {
    try {
        const auto &store = client.authStore();
        if (store.recordKind() != AuthStore::RecordKind::User)
            throw Failure(QStringLiteral("No signed-in user"));
        return PocketBaseUser::fromPocketBase(RecordModel::fromJson(store.record()),
                                              client.baseUrl());
    } catch (...) {
        Log::instance().error(QStringLiteral("Reading the signed-in user failed"),
                              std::current_exception());
        throw;
    }
}

QCoro::Task<UserEntity> PocketBaseUserRepository::getUserData() {
    auto pbTask = m_pocketBase.pb();
    auto *pb = co_await std::move(pbTask);
    // At most two rounds. A 404 in the first leads to a token refresh and a second try; a 404 in
    // the second, or another error in either, goes to the caller.
    for (int attempt = 0;; ++attempt) {
        const auto &store = pb->authStore();
        if (store.recordKind() != AuthStore::RecordKind::User)
            throw Failure(QStringLiteral("No signed-in user"));
        // Read again in each round, because the refresh in between may have replaced the stored
        // record.
        const QString me = RecordModel::fromJson(store.record()).id;
        try {
            auto task = pb->getFirstListItem(kUsers, filterFor("id = {:me}", me));
            const auto record = co_await std::move(task);
            co_return PocketBaseUser::fromPocketBase(record, pb->baseUrl());
        } catch (const PocketBaseError &error) {
            // The own record is always readable to its owner: when it is not, the backend took
            // the token for a guest's.
            if (error.status() != 404 || attempt > 0)
                throw;
        }
        // Stands outside the handler because C++ does not allow co_await inside a catch block.
        auto recovering = m_pocketBase.recoverAuth();
        const bool recovered = co_await std::move(recovering);
        if (!recovered)
            throw Failure(QStringLiteral("The backend no longer accepts the sign-in"));
    }
}

QCoro::Task<> PocketBaseUserRepository::updateUserData(PocketBaseUser user) {
    try {
        auto pbTask = m_pocketBase.pb();
        auto *pb = co_await std::move(pbTask);
        const Json map = user.toMap();
        // Only status and place are sent, whatever else the caller changed in `user`. A null value
        // is skipped, so this method cannot empty a field by sending null.
        Json body = Json::object();
        for (auto it = map.begin(); it != map.end(); ++it)
            if ((it.key() == "status" || it.key() == "place") && !it->is_null())
                body[it.key()] = it.value();
        auto task2 = pb->update(kUsers, user.id, std::move(body));
        co_await std::move(task2);
    } catch (...) {
        Log::instance().error(QStringLiteral("Updating the user record failed"),
                              std::current_exception());
        throw;
    }
}

namespace {

// Per record: the user read through expand, or the id to look up.
struct OtherSides {
    // `users` and `missing` run parallel to the records: entry i belongs to record i, and where
    // the user is absent `missing` holds the id, or "" if the record has none. `lookups` has each
    // missing id once.
    std::vector<std::optional<UserEntity>> users;
    std::vector<QString> missing;
    QStringList lookups;
    // What could not be read, by user id; logged on the UI thread.
    std::vector<std::pair<QString, FieldProblem>> problems;
};

// Pure work on the records, outside the coroutine: GCC 12 has destroyed a lambda's captures
// twice when the lambda lived in the coroutine frame.
OtherSides readOtherSides(const std::vector<RecordModel> &records, const QString &me,
                          bool requesterOnly, const QString &baseUrl) {
    OtherSides sides;
    sides.users.resize(records.size());
    sides.missing.resize(records.size());
    QSet<QString> asked;
    for (size_t i = 0; i < records.size(); ++i) {
        const RecordModel &record = records[i];
        const char *side = "from";
        // For me = "a", a record from "a" to "b" gives "to" and one from "b" to "a" gives "from",
        // so both lead to "b". With `requesterOnly` the side stays "from".
        if (!requesterOnly && fieldText(record, "from") == me)
            side = "to";
        const auto &expanded = record.expanded(QString::fromLatin1(side));
        if (!expanded.empty()) {
            try {
                std::vector<FieldProblem> problems;
                sides.users[i] =
                    PocketBaseUser::fromPocketBase(expanded.front(), baseUrl, &problems);
                for (auto &problem : problems)
                    sides.problems.emplace_back(sides.users[i]->id, std::move(problem));
                continue;
            } catch (...) {
                // The id is taken from the relation field, since the expanded record's own id may
                // be what failed. The code then goes on below, so the user can still be found in
                // the directory.
                sides.problems.emplace_back(
                    fieldText(record, side),
                    FieldProblem{QStringLiteral("id"),
                                 describeException(std::current_exception())});
            }
        }
        sides.missing[i] = fieldText(record, side);
        // Someone named by several records is looked up once, and an empty id not at all.
        if (!sides.missing[i].isEmpty() && !asked.contains(sides.missing[i])) {
            asked.insert(sides.missing[i]);
            sides.lookups << sides.missing[i];
        }
    }
    return sides;
}

// The returned work holds everything it needs by value and so does not depend on the caller's
// frame. std::function has to be copyable; with the shared pointer its copies use one list of
// records instead of duplicating it.
std::function<OtherSides()> otherSidesWork(std::vector<RecordModel> records, QString me,
                                           bool requesterOnly, QString baseUrl) {
    auto shared = std::make_shared<const std::vector<RecordModel>>(std::move(records));
    return [shared, me = std::move(me), requesterOnly, baseUrl = std::move(baseUrl)] {
        return readOtherSides(*shared, me, requesterOnly, baseUrl);
    };
}

} // namespace

QCoro::Task<QList<UserEntity>>
PocketBaseUserRepository::_otherSides(PocketBaseClient *pb, std::vector<RecordModel> records,
                                      QString me, bool requesterOnly) {
    // A long list is read on a worker, so the screen keeps drawing.
    const size_t count = records.size();
    OtherSides sides;
    // `count` was taken beforehand because this branch moves the records away, and the result
    // below still needs their number.
    if (count >= kReadOnWorkerFrom) {
        auto reading = onWorkerThread<OtherSides>(
            otherSidesWork(std::move(records), me, requesterOnly, pb->baseUrl()));
        sides = co_await std::move(reading);
    } else {
        sides = readOtherSides(records, me, requesterOnly, pb->baseUrl());
    }
    // Back from the worker, the problems can be reported without racing on m_reported.
    for (const auto &[userId, problem] : sides.problems)
        _reportOnce(userId, problem);
    auto &users = sides.users;
    const auto &missing = sides.missing;
    const QStringList &lookups = sides.lookups;
    std::map<QString, SearchUser> directory;
    if (!lookups.isEmpty()) {
        auto task = directoryRecords(pb, lookups);
        const auto found = co_await std::move(task);
        for (const auto &record : found) {
            try {
                // The right side of an assignment is evaluated first, so a record that throws
                // leaves no empty entry in the map.
                directory[record.id] = PocketBaseSearchUser::fromPocketBase(record, pb->baseUrl());
            } catch (...) {
                Log::instance().error(QStringLiteral("A directory record could not be read"),
                                      std::current_exception());
            }
        }
    }
    QList<UserEntity> out;
    out.reserve(qsizetype(count));
    // Keeps the order of the records. A user neither expanded nor found in the directory is left
    // out, so the list may be shorter than `count`; two records naming the same person give two
    // entries.
    for (size_t i = 0; i < count; ++i) {
        if (users[i])
            out.append(std::move(*users[i]));
        else if (const auto it = directory.find(missing[i]); it != directory.end())
            out.append(entityFrom(it->second));
    }
    co_return out;
}

QCoro::Task<QList<UserEntity>> PocketBaseUserRepository::getFriends() {
    auto pbTask = m_pocketBase.pb();
    auto *pb = co_await std::move(pbTask);
    const QString me = _getMe(*pb).id;
    auto task3 = pb->getFullList(
        kRequests,
        listOptions(filterFor("(from = {:me} || to = {:me}) && status = \"approved\"", me),
                    "from,to", ""));
    auto records = co_await std::move(task3);
    auto sides = _otherSides(pb, std::move(records), me, false);
    co_return co_await std::move(sides);
}

QCoro::Task<QList<UserEntity>> PocketBaseUserRepository::getRequests() {
    auto pbTask = m_pocketBase.pb();
    auto *pb = co_await std::move(pbTask);
    const QString me = _getMe(*pb).id;
    auto task4 = pb->getFullList(
        kRequests,
        listOptions(filterFor("to = {:me} && status = \"requested\"", me), "to,from", ""));
    auto records = co_await std::move(task4);
    auto sides = _otherSides(pb, std::move(records), me, true);
    co_return co_await std::move(sides);
}

QCoro::Task<QList<SearchUser>> PocketBaseUserRepository::getMyRequests() {
    auto pbTask = m_pocketBase.pb();
    auto *pb = co_await std::move(pbTask);
    const QString me = _getMe(*pb).id;
    auto task5 = pb->getFullList(
        kRequests, listOptions(filterFor("from = {:me} && status = \"requested\"", me), "", "to"));
    const auto records = co_await std::move(task5);
    QStringList ids;
    for (const auto &record : records)
        if (const QString to = fieldText(record, "to"); !to.isEmpty())
            ids << to;
    QList<SearchUser> users;
    if (ids.isEmpty())
        co_return users;
    auto task6 = directoryRecords(pb, ids);
    const auto found = co_await std::move(task6);
    for (const auto &record : found) {
        // One bad record is logged and left out, so the rest of the list still shows.
        try {
            users.append(PocketBaseSearchUser::fromPocketBase(record, pb->baseUrl()));
        } catch (...) {
            Log::instance().error(QStringLiteral("A directory record could not be read"),
                                  std::current_exception());
        }
    }
    co_return users;
}

QCoro::Task<FriendRequestResult> PocketBaseUserRepository::requestFriend(SearchUser user) {
    auto pbTask = m_pocketBase.pb();
    auto *pb = co_await std::move(pbTask);
    const QString me = _getMe(*pb).id;
    // One friendship is one record: whatever already links the two decides what "Add" does.
    auto linking =
        pb->getFullList(kRequests, listOptions(filterFor(kBetween, me, user.id), "", ""));
    const auto existing = co_await std::move(linking);
    std::optional<QString> incoming;
    // An approved record or a request of mine settles the matter with nothing to send. A record
    // from the other user that is not approved is only remembered, because a later one may still
    // settle it.
    for (const auto &record : existing) {
        const QString status = fieldText(record, "status");
        if (status == QLatin1String("approved"))
            co_return FriendRequestResult::Accepted;
        if (fieldText(record, "from") == me)
            co_return FriendRequestResult::Requested;
        incoming = record.id;
    }
    if (incoming) {
        // Asking back someone who already asked me would leave two requests neither can accept.
        auto approving = pb->update(kRequests, *incoming, approvedBody());
        co_await std::move(approving);
        co_return FriendRequestResult::Accepted;
    }
    // Reached only when no record links the two in either direction.
    auto task7 = pb->create(kRequests, requestBody(me, user.id));
    co_await std::move(task7);
    co_return FriendRequestResult::Requested;
}

QCoro::Task<std::optional<UserEntity>>
PocketBaseUserRepository::acceptFriendRequest(UserEntity user) {
    auto pbTask = m_pocketBase.pb();
    auto *pb = co_await std::move(pbTask);
    const QString me = _getMe(*pb).id;
    // Throws when no such request is waiting, for example because it was withdrawn meanwhile;
    // nothing has been changed by then.
    auto task8 = pb->getFirstListItem(
        kRequests,
        filterFor("to = {:me} && from = {:other} && status = \"requested\"", me, user.id));
    const auto record = co_await std::move(task8);
    // Approved, the requester's record is readable: the answer brings it along.
    auto task9 = pb->update(kRequests, record.id, approvedBody(), QStringLiteral("from"));
    const auto approved = co_await std::move(task9);

    // One friendship is one record: a request of mine to them (we both asked) goes. The
    // friendship stands either way; a failure here is only logged.
    try {
        auto strays = pb->getFullList(
            kRequests,
            listOptions(
                filterFor("from = {:me} && to = {:other} && status = \"requested\"", me, user.id),
                "", ""));
        const auto mine = co_await std::move(strays);
        for (const auto &stray : mine) {
            try {
                auto removing = pb->remove(kRequests, stray.id);
                co_await std::move(removing);
            } catch (const PocketBaseError &error) {
                // A request that is already gone counts as removed. Another error leaves the loop
                // for the outer handler, and the remaining ones stay.
                if (error.status() != 404)
                    throw;
            }
        }
    } catch (...) {
        Log::instance().error(QStringLiteral("Removing my own request to a new friend failed"),
                              std::current_exception());
    }

    // An empty result does not mean that accepting failed: the request is approved by now, but the
    // answer brought no readable user.
    std::optional<UserEntity> friendNow;
    const auto &from = approved.expanded(QStringLiteral("from"));
    if (!from.empty()) {
        try {
            std::vector<FieldProblem> problems;
            friendNow = PocketBaseUser::fromPocketBase(from.front(), pb->baseUrl(), &problems);
            for (const auto &problem : problems)
                _reportOnce(friendNow->id, problem);
        } catch (...) {
            friendNow.reset();
        }
    }
    co_return friendNow;
}

// Rejecting deletes the request and keeps no mark of it, so requestFriend() finds nothing in the
// way of a later one. The filter asks for status "requested", so an approved friendship cannot be
// removed this way.
QCoro::Task<> PocketBaseUserRepository::rejectFriendRequest(UserEntity user) {
    auto pbTask = m_pocketBase.pb();
    auto *pb = co_await std::move(pbTask);
    const QString me = _getMe(*pb).id;
    auto task10 = pb->getFirstListItem(
        kRequests,
        filterFor("to = {:me} && from = {:other} && status = \"requested\"", me, user.id));
    const auto record = co_await std::move(task10);
    auto task11 = pb->remove(kRequests, record.id);
    co_await std::move(task11);
}

QCoro::Task<> PocketBaseUserRepository::cancelFriendRequest(SearchUser user) {
    auto pbTask = m_pocketBase.pb();
    auto *pb = co_await std::move(pbTask);
    const QString me = _getMe(*pb).id;
    auto task12 = pb->getFirstListItem(
        kRequests,
        filterFor("to = {:other} && from = {:me} && status = \"requested\"", me, user.id));
    const auto record = co_await std::move(task12);
    auto task13 = pb->remove(kRequests, record.id);
    co_await std::move(task13);
}

QCoro::Task<> PocketBaseUserRepository::removeFriend(UserEntity user) {
    auto pbTask = m_pocketBase.pb();
    auto *pb = co_await std::move(pbTask);
    const QString me = _getMe(*pb).id;
    // Every record between the two goes, in both directions and of any status: a stray one
    // left behind would keep the friend's access to my record.
    auto linking =
        pb->getFullList(kRequests, listOptions(filterFor(kBetween, me, user.id), "", ""));
    const auto records = co_await std::move(linking);
    // An error other than 404 stops the loop with the later records still in place; calling the
    // method again finds and removes those.
    for (const auto &record : records) {
        try {
            auto removing = pb->remove(kRequests, record.id);
            co_await std::move(removing);
        } catch (const PocketBaseError &error) {
            // Already gone (the friend removed it meanwhile): that is what was asked for.
            if (error.status() != 404)
                throw;
        }
    }
}

QCoro::Task<QList<SearchUser>> PocketBaseUserRepository::searchUsers(QString query) {
    auto pbTask = m_pocketBase.pb();
    auto *pb = co_await std::move(pbTask);
    const auto &store = pb->authStore();
    // _getMe() would throw without a signed-in user. Here an empty id is enough, and
    // searchOptions() then leaves out the filter.
    const QString me = store.recordKind() == AuthStore::RecordKind::User
                           ? RecordModel::fromJson(store.record()).id
                           : QString();
    if (query.trimmed().isEmpty())
        co_return {}; // the server would answer with the people asked, not a search
    // Asks for the first page with at most three records. Unlike in the lists above, a record that
    // cannot be read is not skipped: its exception ends the search.
    auto task16 = pb->getList(kSearchUsers, 1, 3, searchOptions(query, me));
    const auto page = co_await std::move(task16);
    QList<SearchUser> users;
    for (const auto &record : page.items)
        users.append(PocketBaseSearchUser::fromPocketBase(record, pb->baseUrl()));
    co_return users;
}

// Each call makes a separate feed that belongs to the caller and begins connecting at once. It
// keeps a reference to m_pocketBase, which therefore has to outlive it.
std::unique_ptr<FriendsFeed> PocketBaseUserRepository::watchFriends() {
    return std::make_unique<PocketBaseFriendsFeed>(m_pocketBase, m_feedBackoff);
}

} // namespace hourlune
