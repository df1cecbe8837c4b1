// The places list's model over the real places state: rows keyed by place id that follow each
// state as single inserts, moves, removals and changes, and stay still for states that change
// something else.
#include "features/places/bloc/places/places_bloc.h"
#include "features/places/ui/qml/places_list_model.h"

#include <QSignalSpy>
#include <QtTest>

using namespace hourlune;
using namespace std::chrono_literals;

namespace {

class MemoryStorage final : public PlaceStorageRepository {
public:
    QList<PlaceEntity> stored;
    QCoro::Task<QList<PlaceEntity>> getPlaces() override { co_return QList<PlaceEntity>(stored); }
    QCoro::Task<> savePlaces(QList<PlaceEntity> places) override {
        stored = places;
        co_return;
    }
    QCoro::Task<std::optional<PlaceEntity>> getCurrentUserPlace() override {
        co_return std::nullopt;
    }
    QCoro::Task<> saveCurrentUserPlace(PlaceEntity) override { co_return; }
};

Place place(const QString &id, const QString &zone = QStringLiteral("Europe/Berlin")) {
    return Place(id, QStringLiteral("City ") + id,
                 LocationAddress{id, QStringLiteral("Region of ") + id, {}}, Timezone(zone),
                 LocationPoint{52.5, 13.4});
}

QStringList rowIds(const PlacesListModel &model) {
    QStringList ids;
    for (int i = 0; i < model.rowCount(); ++i)
        ids.append(model.placeIdAt(i));
    return ids;
}

// Every row signal the model sends, in order.
struct Changes {
    QSignalSpy inserted, removed, moved, changed, reset;
    explicit Changes(PlacesListModel *model)
        : inserted(model, &QAbstractItemModel::rowsInserted)
        , removed(model, &QAbstractItemModel::rowsRemoved)
        , moved(model, &QAbstractItemModel::rowsMoved)
        , changed(model, &QAbstractItemModel::dataChanged)
        , reset(model, &QAbstractItemModel::modelReset) {}
    int total() const {
        return int(inserted.size() + removed.size() + moved.size() + changed.size() + reset.size());
    }
};

} // namespace

class TestPlacesListModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsTheStateRowByRow() {
        auto storage = std::make_shared<MemoryStorage>();
        for (int i = 0; i < 200; ++i)
            storage->stored.append(place(QString::number(i)));
        const auto noPosition = []() -> QCoro::Task<LocationReading> { co_return {}; };
        PlacesBloc bloc(storage, noPosition, 50ms);
        PlacesListModel model;
        model.setPlacesBloc(&bloc);
        QCOMPARE(model.rowCount(), 0);

        // The stored list arrives as one insert of every row.
        Changes load(&model);
        bloc.readStored();
        QCOMPARE(model.rowCount(), 200);
        QCOMPARE(load.inserted.size(), 1);
        QCOMPARE(load.total(), 1);
        const QModelIndex first = model.index(0);
        QCOMPARE(model.data(first, PlacesListModel::PlaceIdRole).toString(), u"0"_qs);
        QCOMPARE(model.data(first, PlacesListModel::NameRole).toString(), u"City 0"_qs);
        QCOMPARE(model.data(first, PlacesListModel::DescriptionRole).toString(), u"Region of 0"_qs);
        QCOMPARE(model.data(first, PlacesListModel::TimezoneRole).toString(), u"Europe/Berlin"_qs);

        // A state that changes something else sends nothing, and no place map is made for it.
        const quint64 maps = PlacesBloc::qmlMapCount();
        Changes other(&model);
        bloc.add(PlacesBlocEventSystemZone{u"Asia/Tokyo"_qs});
        QCOMPARE(other.total(), 0);

        // A move is one move; a delete one removal; a create one insert at the end.
        Changes moves(&model);
        bloc.movePlace(u"0"_qs, 3);
        QCOMPARE(moves.moved.size(), 1);
        QCOMPARE(moves.total(), 1);
        QCOMPARE(rowIds(model).mid(0, 4), (QStringList{u"1"_qs, u"2"_qs, u"0"_qs, u"3"_qs}));
        bloc.movePlace(u"199"_qs, 0);
        QCOMPARE(moves.moved.size(), 2);
        QCOMPARE(model.placeIdAt(0), u"199"_qs);

        Changes edits(&model);
        bloc.deletePlace(u"2"_qs);
        QCOMPARE(edits.removed.size(), 1);
        bloc.add(PlacesBlocEventCreate{place(u"new"_qs, u"Asia/Kathmandu"_qs)});
        QCOMPARE(edits.inserted.size(), 1);
        QCOMPARE(edits.total(), 2);
        QCOMPARE(model.rowCount(), 200);
        QCOMPARE(model.indexOf(u"new"_qs), 199);
        QCOMPARE(model.indexOf(u"2"_qs), -1);
        QCOMPARE(rowIds(model), [&] {
            QStringList ids;
            for (const PlaceEntity &p : bloc.state().places)
                ids.append(p.id);
            return ids;
        }());
        QCOMPARE(PlacesBloc::qmlMapCount(), maps);
    }
};

QTEST_GUILESS_MAIN(TestPlacesListModel)
#include "test_places_list_model.moc"
