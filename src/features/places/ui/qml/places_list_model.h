#pragma once

#include "widgets/keyed_list_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace hourlune {

struct PlaceEntity;

// The cards of the places screen, read from a PlacesBloc (or any object with the same `places`
// property, a list of maps with id, name, description and timezone). Rows are keyed by place id;
// a new state is applied as inserts, removals, moves and changes of single rows, so the list
// view keeps its delegates (and whatever is open in them) and makes only the ones on screen.
class PlacesListModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *placesBloc READ placesBloc WRITE setPlacesBloc NOTIFY placesBlocChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { PlaceIdRole = Qt::UserRole + 1, NameRole, DescriptionRole, TimezoneRole };

    explicit PlacesListModel(QObject *parent = nullptr);

    QObject *placesBloc() const { return m_bloc; }
    void setPlacesBloc(QObject *bloc);
    int count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row of a place id, or -1.
    Q_INVOKABLE int indexOf(const QString &placeId) const;
    // The place id of a row, or an empty text.
    Q_INVOKABLE QString placeIdAt(int row) const;
    // Reads the list again (also called on every state the container emits).
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void placesBlocChanged();
    void countChanged();
    // A reload changed rows (after the row signals): a view lays itself out at once with it, so
    // that what reads the view next sees the new order.
    void rowsApplied();

private:
    struct Row {
        QString id;
        QString name;
        QString description;
        QString timezone;

        static Row of(const PlaceEntity &place);
        bool operator==(const Row &other) const = default;
    };

    // False when nothing changed.
    bool apply(QList<Row> next);

    QPointer<QObject> m_bloc;
    QList<QMetaObject::Connection> m_connections;
    QList<Row> m_rows;
    // The list of the last state read (a shared copy: an unchanged list is not compared again).
    QList<PlaceEntity> m_places;
    bool m_read = false;
};

} // namespace hourlune
