#pragma once

#include "features/places/domain/entities/search_location_entity.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

namespace hourlune {

class LocationsRepository;
class PlacesBloc;

// The state of the place search screen: every text the field holds goes in through `input`;
// after 300 ms without a newer one the newest is searched. Searches run one at a time, in
// order. Choosing a hit asks the client for its zone and adds the place to the places state,
// even when the screen has closed by then; a place already listed is shown instead of added.
class SearchLocationsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The places state; its place client is the one searched unless `setClient` gave another.
    Q_PROPERTY(QObject *placesBloc READ placesBloc WRITE setPlacesBloc NOTIFY placesBlocChanged)
    Q_PROPERTY(int debounceMs READ debounceMs WRITE setDebounceMs NOTIFY debounceMsChanged)
    Q_PROPERTY(QVariantList results READ results NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    // The latest text the field held.
    Q_PROPERTY(QString query READ query NOTIFY changed)
    Q_PROPERTY(int searchesStarted READ searchesStarted NOTIFY changed)
    // What a chosen hit becomes: a new card of the list ("add", the default) or the user's own
    // place ("home").
    Q_PROPERTY(QString purpose READ purpose WRITE setPurpose NOTIFY purposeChanged)

public:
    static constexpr int kDebounceMs = 300;

    explicit SearchLocationsController(QObject *parent = nullptr);
    ~SearchLocationsController() override;

    QObject *placesBloc() const;
    void setPlacesBloc(QObject *bloc);
    void setClient(std::shared_ptr<LocationsRepository> client);
    int debounceMs() const { return m_debounce.interval(); }
    void setDebounceMs(int ms);

    QVariantList results() const;
    bool isLoading() const { return m_isLoading; }
    bool hasError() const { return m_hasError; }
    QString errorMessage() const { return m_errorMessage; }
    QString query() const { return m_query; }
    int searchesStarted() const { return m_searchesStarted; }
    QString purpose() const { return m_purpose; }
    void setPurpose(const QString &purpose);

    // Text typed has not been searched yet, or its search runs.
    Q_INVOKABLE bool searchPending() const { return m_debounce.isActive() || m_isLoading; }
    // Every change of the field: its text, and also a cursor or selection move.
    Q_INVOKABLE void input(const QString &text);
    // The hit at `index` of `results` was chosen. A screen chooses once: returns false when a
    // hit was chosen before or there is no such hit.
    Q_INVOKABLE bool select(int index);

Q_SIGNALS:
    void placesBlocChanged();
    void debounceMsChanged();
    void purposeChanged();
    void changed();
    // A chosen hit's place was added (or failed to be); for tests and logs.
    void selectionFinished(bool added);

private:
    void onDebounced();
    void runNext();
    std::shared_ptr<LocationsRepository> client() const;

    QPointer<PlacesBloc> m_bloc;
    std::shared_ptr<LocationsRepository> m_client;
    QTimer m_debounce;
    QStringList m_waiting;
    bool m_running = false;
    std::vector<SearchLocationEntity> m_results;
    bool m_isLoading = false;
    bool m_hasError = false;
    QString m_errorMessage;
    QString m_query;
    int m_searchesStarted = 0;
    QString m_purpose = QStringLiteral("add");
    bool m_chosen = false;
    // Shared with running searches, which must not touch a controller that is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace hourlune
