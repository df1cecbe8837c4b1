/*
 * Puts a real PlacesBloc over scripted answers, so the search screen can be tested without a place
 * service or saved data. makeSearchFixture does the wiring: the bloc gets a MemoryStorage for its
 * places and the SearchFixture itself as its place client. A test sets `mode`, drives the screen,
 * then reads the recorded searches, the zone request count and the bloc's places from the same
 * fixture. The accessors that read the bloc's state need that wiring to be in place.
 */
#pragma once

#include "features/places/bloc/places/places_bloc.h"
#include "shared/errors/failure.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QTranslator>

namespace test {

using namespace hourlune;

// Remembers the chosen place alone. Saved lists and the current place are dropped and read back as
// empty, so every new instance starts as a first run.
class MemoryStorage final : public PlaceStorageRepository {
public:
    std::optional<PlaceEntity> chosen;

    QCoro::Task<QList<PlaceEntity>> getPlaces() override { co_return {}; }
    QCoro::Task<> savePlaces(QList<PlaceEntity>) override { co_return; }
    QCoro::Task<std::optional<PlaceEntity>> getCurrentUserPlace() override {
        co_return std::nullopt;
    }
    QCoro::Task<> saveCurrentUserPlace(PlaceEntity) override { co_return; }
    QCoro::Task<std::optional<PlaceEntity>> getChosenUserPlace() override {
        co_return std::optional<PlaceEntity>(chosen);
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

// The place client the search screen tests drive: `mode` is "hits", "none" or "fail".
class SearchFixture : public QObject, public LocationsRepository {
    Q_OBJECT
    Q_PROPERTY(QObject *placesBloc READ placesBloc CONSTANT)
    Q_PROPERTY(QString mode MEMBER m_mode)
    Q_PROPERTY(QStringList searched READ searched)
    Q_PROPERTY(int placeCount READ placeCount)
    Q_PROPERTY(QStringList placeNames READ placeNames)
    // Zone requests made: one per hit chosen.
    Q_PROPERTY(int gets MEMBER m_gets)
    // The name of the user's own place in the store ("" when none is stored).
    Q_PROPERTY(QString storedChoice READ storedChoice)

public:
    std::shared_ptr<PlacesBloc> bloc;
    std::shared_ptr<MemoryStorage> storage;
    QQmlEngine *engine = nullptr;

    // A stored place without a name also reads as empty.
    QString storedChoice() const {
        return storage && storage->chosen ? storage->chosen->name.value_or(QString()) : QString();
    }

    QObject *placesBloc() const { return bloc.get(); }
    // The property has no change signal, so a QML binding on it does not update by itself; read it
    // again after each step. The same goes for the place count and names.
    QStringList searched() const { return m_searched; }
    int placeCount() const { return int(bloc->state().places.size()); }
    QStringList placeNames() const {
        QStringList names;
        for (const PlaceEntity &place : bloc->state().places)
            names.append(place.name.value_or(QString()));
        return names;
    }

    // No searches, and no places: every test chooses its cities afresh.
    Q_INVOKABLE void reset() {
        // The loop runs over its own list, since the delete events may change the bloc's state
        // while it is still running.
        const QList<PlaceEntity> places = bloc->state().places;
        for (const PlaceEntity &place : places)
            bloc->add(PlacesBlocEventDelete{place});
        // m_gets and m_serial carry on across a reset: ids stay new from test to test, and a count
        // of zone requests has to start from the earlier value or from one written to `gets`.
        m_searched.clear();
        m_mode = QStringLiteral("hits");
    }
    Q_INVOKABLE void useRussian(bool on) {
        // Both come out first, so a repeated call does not install one twice, and `false` leaves
        // the source texts showing.
        QCoreApplication::removeTranslator(&m_translator);
        QCoreApplication::removeTranslator(&m_clockTranslator);
        if (on && m_translator.load(QStringLiteral(":/i18n/places_ru.qm")))
            QCoreApplication::installTranslator(&m_translator);
        // The clock's own texts (the card menu, "Copy all times").
        if (on && m_clockTranslator.load(QStringLiteral(":/i18n/clock_ru.qm")))
            QCoreApplication::installTranslator(&m_clockTranslator);
        // Bindings that use translated strings keep their old text until the engine refreshes
        // them.
        if (engine)
            engine->retranslate();
    }

    QCoro::Task<QList<SearchLocationEntity>> search(QString text) override {
        // Recorded before the mode is looked at, so failed and empty searches count too. The
        // failure is thrown inside a coroutine and reaches the caller when it awaits the task.
        m_searched.append(text);
        if (m_mode == QLatin1String("fail"))
            throw Failure(QStringLiteral("Network error: the host is unreachable"));
        if (m_mode == QLatin1String("none"))
            co_return {};
        QList<SearchLocationEntity> hits;
        const QStringList names{QStringLiteral("London"), QStringLiteral("Londonderry"),
                                QStringLiteral("London, Ontario")};
        // Like the real clients: every search gives its hits new ids.
        ++m_serial;
        // The first search with hits gives London___1, the next London___2: an id kept from an
        // earlier search matches no later hit.
        for (const QString &name : names)
            hits.append({name + QStringLiteral("___") + QString::number(m_serial),
                         {name, QStringLiteral("England, United Kingdom"), {}},
                         {51.5, -0.12}});
        co_return hits;
    }
    QCoro::Task<QList<SearchLocationEntity>> searchByLocation(double, double) override {
        co_return {};
    }
    // Each hit gets Europe/London, even "London, Ontario", so the zone does not tell which one was
    // chosen.
    QCoro::Task<Place> get(SearchLocationEntity hit) override {
        ++m_gets;
        co_return Place(hit.id, hit.address.name, hit.address,
                        Timezone(QStringLiteral("Europe/London")), hit.location);
    }

private:
    QString m_mode = QStringLiteral("hits");
    int m_serial = 0;
    int m_gets = 0;
    QStringList m_searched;
    QTranslator m_translator;
    QTranslator m_clockTranslator;
};

// A places state over memory storage whose place client is the fixture itself.
inline std::shared_ptr<SearchFixture> makeSearchFixture(QQmlEngine *engine) {
    auto fixture = std::make_shared<SearchFixture>();
    fixture->storage = std::make_shared<MemoryStorage>();
    // No location service, as on most Linux desktops: the system zone's city stands in.
    fixture->bloc =
        std::make_shared<PlacesBloc>(fixture->storage, []() -> QCoro::Task<LocationReading> {
            // The co_return below is not reached, but it makes the lambda a coroutine: the
            // exception travels in the task instead of escaping from the call itself.
            throw GeolocationPermissionDeniedForeverException();
            co_return LocationReading{};
        });
    fixture->bloc->setSystemZoneSource([] { return QStringLiteral("Asia/Tokyo"); });
    // Shares the fixture's reference count; a shared_ptr made from the raw pointer alone would
    // delete the object a second time.
    fixture->bloc->setLocationsRepository(
        std::shared_ptr<LocationsRepository>(fixture, fixture.get()));
    fixture->engine = engine;
    return fixture;
}

} // namespace test
