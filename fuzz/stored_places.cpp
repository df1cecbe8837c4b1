// The stored places and the stored current place, read through the real store over a
// preferences file. Input: the current place's text, then the texts of the list, cut at NUL.
// Properties: reading never fails on a text (a text that does not read is set aside, never
// lost); what reads is written back and read again unchanged; every zone is a real one or none.
#include "features/places/data/repository/place_local_storage.h"
#include "shared/errors/failure.h"
#include "support/fuzz_support.h"
#include "support/zone_check.h"

#include "await.h"

#include <QSettings>
#include <QTemporaryDir>

using namespace hourlune;
using Repository = PlaceLocalStorageRepository;

namespace {
QString settingsPath() {
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("places.ini"));
}

std::unique_ptr<QSettings> preferences() {
    return std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QList<QByteArray> parts = fuzz::pieces(data, size);
    QStringList texts;
    for (qsizetype i = 1; i < parts.size(); ++i)
        texts.append(QString::fromUtf8(parts[i]));
    const QString current = QString::fromUtf8(parts.value(0));
    {
        auto settings = preferences();
        settings->clear();
        if (parts.size() > 1)
            settings->setValue(Repository::kPlacesKey, texts);
        settings->setValue(Repository::kCurrentUserPlaceKey, current);
    }

    Repository store(preferences());
    QList<PlaceEntity> places;
    try {
        places = test::await(store.getPlaces());
    } catch (const Failure &error) {
        fuzz::fail("stored texts read or are set aside", error.message());
    }
    const QStringList damaged = preferences()->value(Repository::kDamagedPlacesKey).toStringList();
    for (const QString &text : damaged)
        fuzz::check(texts.contains(text), "only stored texts are set aside", text);
    const auto read = std::count_if(texts.begin(), texts.end(),
                                    [&](const QString &text) { return !damaged.contains(text); });
    fuzz::check(read == places.size(), "every stored text is read or set aside",
                QString::number(places.size()));
    for (const PlaceEntity &place : places) {
        fuzz::check(place.isPlace(), "stored places are places", place.toString());
        fuzz::checkZone(place.timezone);
    }

    if (!places.isEmpty()) {
        try {
            test::await(store.savePlaces(places));
            const QList<PlaceEntity> again = test::await(store.getPlaces());
            fuzz::check(again == places, "stored places read back unchanged",
                        places.first().toString());
        } catch (const Failure &error) {
            fuzz::fail("places that were read can be stored", error.message());
        }
    }

    std::optional<PlaceEntity> here;
    try {
        here = test::await(store.getCurrentUserPlace());
    } catch (const Failure &error) {
        fuzz::fail("a damaged current place reads as none", error.message());
    }
    if (here) {
        fuzz::checkZone(here->timezone);
        try {
            test::await(store.saveCurrentUserPlace(*here));
            fuzz::check(test::await(store.getCurrentUserPlace()) == here,
                        "the current place reads back unchanged", here->toString());
        } catch (const Failure &error) {
            fuzz::fail("a current place that was read can be stored", error.message());
        }
    }
    return 0;
}
