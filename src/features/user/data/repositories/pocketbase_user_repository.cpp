#include "features/user/data/repositories/pocketbase_user_repository.h"

#include "features/diagnostics/log.h"
#include "features/user/data/client/filter.h"
#include "features/user/data/client/pocketbase_client.h"
#include "features/user/data/repositories/pocketbase_repository.h"
#include "shared/errors/failure.h"

namespace hourlune {

namespace {

const QString kUsers = QStringLiteral("users");
const QString kSearchUsers = QStringLiteral("search_users");
const QString kRequests = QStringLiteral("friends_requests");

using Json = nlohmann::ordered_json;

Json requestBody(const QString &from, const QString &to) {
    Json body = Json::object();
    body["from"] = from.toStdString();
    body["to"] = to.toStdString();
    body["status"] = std::string("requested");
    return body;
}

// A filter with the signed-in user's id as {:me} and the other user's as {:other}.
QString filterFor(const char *expr, const QString &me, const QString &other = {}) {
    return bindFilter(QString::fromLatin1(expr),
                      {{QStringLiteral("me"), me}, {QStringLiteral("other"), other}});
}

ListOptions listOptions(QString filter, const char *expand, const char *fields) {
    ListOptions options;
    options.filter = std::move(filter);
    options.expand = QString::fromLatin1(expand);
    options.fields = QString::fromLatin1(fields);
    options.skipTotal = true;
    return options;
}

// The typed text is bound as a value: quotes and operators in it are matched literally.
ListOptions searchOptions(const QString &query) {
    ListOptions options;
    options.filter =
        bindFilter(QStringLiteral("email ~ {:query}"), {{QStringLiteral("query"), query}});
    return options;
}

Json approvedBody() {
    Json body = Json::object();
    body["status"] = std::string("approved");
    return body;
}

} // namespace

PocketBaseUserRepository::PocketBaseUserRepository(PocketBaseRepository &pocketBase)
    : m_pocketBase(pocketBase) {}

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
    const auto &store = pb->authStore();
    if (store.recordKind() != AuthStore::RecordKind::User)
        throw Failure(QStringLiteral("No signed-in user"));
    const QString me = RecordModel::fromJson(store.record()).id;
    auto task = pb->getFirstListItem(kUsers, filterFor("id = {:me}", me));
    const auto record = co_await std::move(task);
    co_return PocketBaseUser::fromPocketBase(record, pb->baseUrl());
}

QCoro::Task<> PocketBaseUserRepository::updateUserData(PocketBaseUser user) {
    try {
        auto pbTask = m_pocketBase.pb();
        auto *pb = co_await std::move(pbTask);
        const Json map = user.toMap();
        Json body = Json::object();
        for (auto it = map.begin(); it != map.end(); ++it)
            if ((it.key() == "status" || it.key() == "place") && !it->is_null())
                body[it.key()] = it.value();
        auto task2 = pb->update(kUsers, user.id, std::move(body));
        co_await std::move(task2);
    } catch (...) {
        Log::instance().error(QStringLiteral("Updating the user record failed"),
                              std::current_exception());
    }
}

QCoro::Task<QList<UserEntity>> PocketBaseUserRepository::getFriends() {
    try {
        auto pbTask = m_pocketBase.pb();
        auto *pb = co_await std::move(pbTask);
        const QString me = _getMe(*pb).id;
        auto task3 = pb->getFullList(
            kRequests,
            listOptions(filterFor("(from = {:me} || to = {:me}) && status = \"approved\"", me),
                        "from,to", ""));
        const auto records = co_await std::move(task3);
        QList<UserEntity> friends;
        for (const auto &record : records) {
            const auto &from = record.expanded(QStringLiteral("from"));
            const bool iAmFrom = !from.empty() && from.front().id == me;
            const auto &side =
                record.expanded(iAmFrom ? QStringLiteral("to") : QStringLiteral("from"));
            if (side.empty())
                continue;
            friends.append(PocketBaseUser::fromPocketBase(side.front(), pb->baseUrl()));
        }
        co_return friends;
    } catch (...) {
        co_return {};
    }
}

QCoro::Task<QList<UserEntity>> PocketBaseUserRepository::getRequests() {
    try {
        auto pbTask = m_pocketBase.pb();
        auto *pb = co_await std::move(pbTask);
        const QString me = _getMe(*pb).id;
        auto task4 = pb->getFullList(
            kRequests,
            listOptions(filterFor("to = {:me} && status = \"requested\"", me), "to,from", ""));
        const auto records = co_await std::move(task4);
        QList<UserEntity> requests;
        for (const auto &record : records) {
            const auto &from = record.expanded(QStringLiteral("from"));
            if (from.empty())
                throw Failure(QStringLiteral("A request without its requester"));
            requests.append(PocketBaseUser::fromPocketBase(from.front(), pb->baseUrl()));
        }
        co_return requests;
    } catch (...) {
        co_return {};
    }
}

QCoro::Task<QList<SearchUser>> PocketBaseUserRepository::getMyRequests() {
    try {
        auto pbTask = m_pocketBase.pb();
        auto *pb = co_await std::move(pbTask);
        const QString me = _getMe(*pb).id;
        auto task5 = pb->getFullList(
            kRequests,
            listOptions(filterFor("from = {:me} && status = \"requested\"", me), "", "to"));
        const auto records = co_await std::move(task5);
        QStringList parts;
        FilterParams params;
        for (const auto &record : records) {
            const auto to = record.data.find("to");
            if (to == record.data.end() || !to->is_string())
                continue;
            const QString name = QStringLiteral("id%1").arg(params.size());
            params.emplace_back(name, QString::fromStdString(to->get<std::string>()));
            parts << QStringLiteral("id = {:%1}").arg(name);
        }
        QList<SearchUser> users;
        if (parts.isEmpty())
            co_return users;
        auto task6 = pb->getFullList(
            kSearchUsers,
            listOptions(bindFilter(parts.join(QStringLiteral(" || ")), params), "", ""));
        const auto found = co_await std::move(task6);
        for (const auto &record : found)
            users.append(PocketBaseSearchUser::fromPocketBase(record, pb->baseUrl()));
        co_return users;
    } catch (...) {
        co_return {};
    }
}

QCoro::Task<> PocketBaseUserRepository::requestFriend(SearchUser user) {
    auto pbTask = m_pocketBase.pb();
    auto *pb = co_await std::move(pbTask);
    const QString me = _getMe(*pb).id;
    auto task7 = pb->create(kRequests, requestBody(me, user.id));
    co_await std::move(task7);
}

QCoro::Task<> PocketBaseUserRepository::acceptFriendRequest(UserEntity user) {
    auto pbTask = m_pocketBase.pb();
    auto *pb = co_await std::move(pbTask);
    const QString me = _getMe(*pb).id;
    auto task8 = pb->getFirstListItem(
        kRequests,
        filterFor("to = {:me} && from = {:other} && status = \"requested\"", me, user.id));
    const auto record = co_await std::move(task8);
    auto task9 = pb->update(kRequests, record.id, approvedBody());
    co_await std::move(task9);
}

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
    auto task14 = pb->getFirstListItem(
        kRequests, filterFor("((to = {:other} && from = {:me}) || (from = {:other} && to = "
                             "{:me})) && status = \"approved\"",
                             me, user.id));
    const auto record = co_await std::move(task14);
    auto task15 = pb->remove(kRequests, record.id);
    co_await std::move(task15);
}

QCoro::Task<QList<SearchUser>> PocketBaseUserRepository::searchUsers(QString query) {
    auto pbTask = m_pocketBase.pb();
    auto *pb = co_await std::move(pbTask);
    auto task16 = pb->getList(kSearchUsers, 1, 3, searchOptions(query));
    const auto page = co_await std::move(task16);
    QList<SearchUser> users;
    for (const auto &record : page.items)
        users.append(PocketBaseSearchUser::fromPocketBase(record, pb->baseUrl()));
    co_return users;
}

} // namespace hourlune
