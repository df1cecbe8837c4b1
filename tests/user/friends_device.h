#pragma once

// One running copy of the app's friends side (stores and state containers) pointed at a
// loopback backend, with the sign-in page "opened" into a list instead of a browser.

#include "features/places/domain/repository/place_storage_repository.h"
#include "features/user/bloc/auth/auth_bloc.h"
#include "features/user/bloc/backend/backend_bloc.h"
#include "features/user/bloc/search_users/search_users_bloc.h"
#include "features/user/bloc/user/user_bloc.h"
#include "features/user/data/repositories/pocketbase_auth_repository.h"
#include "features/user/data/repositories/pocketbase_repository.h"
#include "features/user/data/repositories/pocketbase_user_repository.h"
#include "features/user/data/storage/known_accounts.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace hourlune::test {

class StubPlaceStorage final : public PlaceStorageRepository {
public:
    std::optional<PlaceEntity> current;
    // Counts reads of the current place only; reads of the chosen place leave it alone.
    int currentReads = 0;

    // The list of places is not kept: a save is dropped and a read gives an empty list.
    QCoro::Task<QList<PlaceEntity>> getPlaces() override { co_return {}; }
    QCoro::Task<> savePlaces(QList<PlaceEntity>) override { co_return; }
    QCoro::Task<std::optional<PlaceEntity>> getCurrentUserPlace() override {
        ++currentReads;
        auto copy = current; // QCoro moves out of a member named in co_return
        co_return copy;
    }
    QCoro::Task<> saveCurrentUserPlace(PlaceEntity place) override {
        current = std::move(place);
        co_return;
    }
    std::optional<PlaceEntity> chosen;
    QCoro::Task<std::optional<PlaceEntity>> getChosenUserPlace() override {
        auto copy = chosen;
        co_return copy;
    }
    QCoro::Task<> saveChosenUserPlace(PlaceEntity place) override {
        chosen = std::move(place);
        co_return;
    }
    QCoro::Task<> clearChosenUserPlace() override {
        chosen.reset();
        co_return;
    }
};

// The network every device uses when set (the real server's tests record requests through it).
inline QNetworkAccessManager *deviceNetwork = nullptr;

struct FriendsDevice {
    FriendsDevice(const QString &baseUrl, std::shared_ptr<Keyring> keyring,
                  std::chrono::milliseconds statusDebounce = UserBloc::kStatusDebounce,
                  std::chrono::milliseconds searchDebounce = SearchUsersBloc::kSearchDebounce,
                  std::chrono::milliseconds loadDeadline = UserBloc::kLoadDeadline,
                  std::function<QDateTime()> clock = {}) {
        PocketBaseOptions options;
        options.baseUrl = baseUrl;
        options.clock = std::move(clock); // the server's, when a test fixes that one
        options.keyring = std::move(keyring);
        options.useBuildBaseUrl = false;
        options.nam = deviceNetwork;
        pocketBase = std::make_unique<PocketBaseRepository>(options);
        auth = std::make_unique<PocketBaseAuthRepository>(*pocketBase, [this](const QUrl &url) {
            if (handOff) // as the app opens it: the one-time loopback address
                handingOff([this](const QUrl &oneTime) { opened.append(oneTime); })(url);
            else
                opened.append(url);
        });
        users = std::make_unique<PocketBaseUserRepository>(*pocketBase);
        // Live changes reconnect at once in tests (the server here never goes away for long).
        users->setFeedBackoff({std::chrono::milliseconds(50)});
        authBloc = std::make_unique<AuthBloc>(*auth, *pocketBase, knownAccounts);
        // The person answers "Continue" to a first sign-in unless a test answers itself.
        QObject::connect(authBloc.get(), &BlocBase::stateChanged, authBloc.get(), [this] {
            if (confirmAccounts && authBloc->confirming())
                authBloc->confirmAccount();
        });
        backendBloc = std::make_unique<BackendBloc>(*pocketBase);
        userBloc =
            std::make_unique<UserBloc>(*authBloc, places, *users, statusDebounce, loadDeadline);
        searchBloc = std::make_unique<SearchUsersBloc>(*userBloc, *users, searchDebounce);
    }

    ~FriendsDevice() {
        searchBloc->close();
        userBloc->close();
        authBloc->close();
        backendBloc->close();
    }

    QList<QUrl> opened;
    bool confirmAccounts = true;
    bool handOff = false;
    std::shared_ptr<MemoryKnownAccounts> knownAccounts = std::make_shared<MemoryKnownAccounts>();
    StubPlaceStorage places;
    std::unique_ptr<PocketBaseRepository> pocketBase;
    std::unique_ptr<PocketBaseAuthRepository> auth;
    std::unique_ptr<PocketBaseUserRepository> users;
    std::unique_ptr<AuthBloc> authBloc;
    std::unique_ptr<BackendBloc> backendBloc;
    std::unique_ptr<UserBloc> userBloc;
    std::unique_ptr<SearchUsersBloc> searchBloc;
};

// The ids of a list of records, in order.
// A "users" rule that shows a user only to themselves and their friends: a pending requester
// is then not readable by the one they asked.
inline const QString kUsersSeenByFriendsOnly =
    QStringLiteral("@request.auth.id != '' && (id = @request.auth.id || "
                   "(@collection.friends_requests.status ?= 'approved' && "
                   "((@collection.friends_requests.from ?= @request.auth.id && "
                   "@collection.friends_requests.to ?= id) || "
                   "(@collection.friends_requests.to ?= @request.auth.id && "
                   "@collection.friends_requests.from ?= id))))");

// The ids of a list of records, in order.
template <typename List> QStringList idsOf(const List &list) {
    QStringList ids;
    for (const auto &entry : list)
        ids << entry.id;
    return ids;
}

} // namespace hourlune::test
