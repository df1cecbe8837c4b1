/*
 * Drives the place search from typed text to a chosen place. `input` restarts the debounce timer,
 * `onDebounced` queues the text, and `runNext` takes queued texts one by one, each finished search
 * starting the next. `select` hands the chosen hit to a coroutine that fetches the full place and
 * adds an event to the PlacesBloc. The coroutines are free functions holding guarded pointers,
 * because the controller or the bloc can be destroyed while they wait.
 */
#include "search_locations_controller.h"

#include "features/diagnostics/log.h"
#include "features/places/bloc/places/places_bloc.h"
#include "features/places/domain/repository/locations_repository.h"
#include "shared/errors/failure.h"

#include <QVariantMap>
#include <qcoro/qcorotask.h>

namespace hourlune {

namespace {

// Rethrowing is the way to get at the type inside an exception_ptr. The pointer must not be null,
// so callers test it first.
QString messageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Failure &failure) {
        return failure.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// Free functions, not members: the screen may close while they wait.
QCoro::Task<> runSearch(QPointer<SearchLocationsController> self, std::shared_ptr<bool> alive,
                        std::shared_ptr<LocationsRepository> client, QString text,
                        std::function<void(QList<SearchLocationEntity>, std::exception_ptr)> done) {
    QList<SearchLocationEntity> found;
    std::exception_ptr error;
    try {
        // Thrown inside the try, so a missing client reaches `done` like any failed search and the
        // queue moves on.
        if (!client)
            throw Failure(QStringLiteral("No place search is available"));
        auto task = client->search(text);
        found = co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
        Log::instance().warning(QStringLiteral("Searching places failed: ") +
                                describeException(error));
    }
    // `done` holds a raw `this`, so it may run only while the controller lives. `alive` turns
    // false at the start of the destructor, whereas the QPointer is cleared later, in QObject's
    // own destructor.
    if (*alive && self)
        done(found, error);
}

QCoro::Task<> addChosen(std::shared_ptr<LocationsRepository> client, QPointer<PlacesBloc> bloc,
                        SearchLocationEntity hit, QPointer<SearchLocationsController> self,
                        bool asHome) {
    bool added = false;
    // The user's own place may also be in the list, so this path skips the check for a listed
    // place.
    if (asHome) {
        try {
            auto task = client->get(hit);
            Place place = co_await std::move(task);
            // Tested after the wait, as the bloc may have gone meanwhile. `self` plays no part in
            // it, so the place is added even when the screen has closed.
            if (bloc) {
                bloc->add(PlacesBlocEventSetUserPlace{PlaceEntity(std::move(place))});
                added = true;
            }
        } catch (...) {
            Log::instance().handle(std::current_exception());
        }
        if (self)
            Q_EMIT self->selectionFinished(added);
        co_return;
    }
    // A place already in the list (the same city chosen again): no zone request and no second
    // card; the screen shows the card it has.
    const QString listed = bloc ? bloc->listedFromSameSource(hit.id) : QString();
    // False here means that nothing was added, not that something failed.
    if (!listed.isEmpty()) {
        Q_EMIT bloc->alreadyListed(listed);
        if (self)
            Q_EMIT self->selectionFinished(false);
        co_return;
    }
    try {
        auto task = client->get(hit);
        Place place = co_await std::move(task);
        if (bloc) {
            bloc->add(PlacesBlocEventCreate{PlaceEntity(std::move(place))});
            added = true;
        }
    } catch (...) {
        // A failed request ends here in the log; `added` stays false and the signal below reports
        // it.
        Log::instance().handle(std::current_exception());
    }
    if (self)
        Q_EMIT self->selectionFinished(added);
}

} // namespace

SearchLocationsController::SearchLocationsController(QObject *parent)
    : QObject(parent) {
    // Single shot, so starting it again while it runs pushes the timeout back: keystrokes at 0,
    // 100 and 200 ms give one timeout at 500 ms.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &SearchLocationsController::onDebounced);
}

// Cleared before the members go, so a search that finishes later leaves them alone.
SearchLocationsController::~SearchLocationsController() {
    *m_alive = false;
}

QObject *SearchLocationsController::placesBloc() const {
    return m_bloc.data();
}

void SearchLocationsController::setPlacesBloc(QObject *bloc) {
    // An object of another type becomes null, which counts as having no bloc.
    auto *places = qobject_cast<PlacesBloc *>(bloc);
    if (places == m_bloc)
        return;
    m_bloc = places;
    if (const auto locations = client())
        locations->prepare(); // the screen is open: the first keystroke is near
    Q_EMIT placesBlocChanged();
}

void SearchLocationsController::setClient(std::shared_ptr<LocationsRepository> client) {
    m_client = std::move(client);
}

std::shared_ptr<LocationsRepository> SearchLocationsController::client() const {
    // A client set explicitly wins over the bloc's. It is looked up for each search and choice, so
    // a change of bloc or client takes effect with the next one.
    if (m_client)
        return m_client;
    return m_bloc ? m_bloc->locationsRepository() : nullptr;
}

void SearchLocationsController::setPurpose(const QString &purpose) {
    if (purpose == m_purpose)
        return;
    m_purpose = purpose;
    Q_EMIT purposeChanged();
}

void SearchLocationsController::setDebounceMs(int ms) {
    if (ms == m_debounce.interval())
        return;
    // A negative value becomes 0, which times out as soon as the event loop is free.
    m_debounce.setInterval(std::max(0, ms));
    Q_EMIT debounceMsChanged();
}

QVariantList SearchLocationsController::results() const {
    // Built in the order of `m_results`, so a position in this list is the index `select` expects.
    QVariantList list;
    for (const SearchLocationEntity &hit : m_results)
        list.append(QVariantMap{{QStringLiteral("id"), hit.id},
                                {QStringLiteral("title"), hit.address.name},
                                {QStringLiteral("subtitle"), hit.address.description}});
    return list;
}

void SearchLocationsController::input(const QString &text) {
    // A cursor move brings the same text: nothing is notified, but the timer still restarts, and
    // that text is searched again once the field is quiet.
    if (text != m_query) {
        m_query = text;
        Q_EMIT changed();
    }
    m_debounce.start();
}

void SearchLocationsController::onDebounced() {
    const QString text = m_query;
    // An empty field never reaches the client; old hits and any old error are dropped at once.
    if (text.isEmpty()) {
        m_results.clear();
        m_hasError = false;
        m_errorMessage.clear();
        Q_EMIT changed();
        return;
    }
    m_isLoading = true;
    Q_EMIT changed();
    m_waiting.append(text);
    // While a search runs, the text only waits: its completion calls `runNext`. Starting one here
    // as well would break the one at a time order.
    if (!m_running)
        runNext();
}

void SearchLocationsController::runNext() {
    // `m_running` turns false only here, when the queue is drained, so the next text from
    // `onDebounced` starts the chain again.
    if (m_waiting.isEmpty()) {
        m_running = false;
        return;
    }
    m_running = true;
    const QString text = m_waiting.takeFirst();
    ++m_searchesStarted;
    Q_EMIT changed();
    QPointer<SearchLocationsController> self(this);
    // The task is not awaited; it runs on by itself and reports through the callback. Without a
    // client the callback comes before this call returns, so `m_running` and the queue must be up
    // to date by now.
    runSearch(self, m_alive, client(), text,
              [this](QList<SearchLocationEntity> found, std::exception_ptr error) {
                  // A failure leaves the hits of the earlier search in `m_results`.
                  if (error) {
                      m_hasError = true;
                      m_errorMessage = messageOf(error);
                  } else {
                      m_results.assign(found.begin(), found.end());
                  }
                  // Also after a failure: a field emptied afterwards shows the empty list,
                  // not skeletons that never end.
                  m_isLoading = !m_waiting.isEmpty();
                  // Notified before the next search starts, so the screen sees this outcome first.
                  // With two texts queued, loading stays on until the second is done.
                  Q_EMIT changed();
                  runNext();
              });
}

bool SearchLocationsController::select(int index) {
    // `m_chosen` stays set after the first accepted hit, even if its request fails, so a double
    // click cannot add the place twice.
    if (m_chosen || index < 0 || index >= int(m_results.size()))
        return false;
    const std::shared_ptr<LocationsRepository> searchClient = client();
    // Left before `m_chosen` is set, so the user can choose again once there is a client.
    if (!searchClient)
        return false;
    m_chosen = true;
    // The hit is passed by value, since `m_results` may be replaced or destroyed while the request
    // waits.
    addChosen(searchClient, m_bloc, m_results[size_t(index)], QPointer(this),
              m_purpose == QLatin1String("home"));
    return true;
}

} // namespace hourlune
