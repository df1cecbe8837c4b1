// The files the offline city index reads: its cache file, a compiled gettext catalogue and the
// cities' tab-separated form. Input: a mode byte, then the file. The cache's digest is made
// here, so the fuzzer reaches what is behind it (version "fuzz").
// Properties: a cache that reads gives an index whose searches and nearest city name only its
// own cities; every catalogue entry found by enumerating is found again by lookup when the
// originals are sorted; what the cities' form reads is written and read back unchanged.
#include "features/places/data/repository/geonames_catalog.h"
#include "features/places/data/repository/geonames_index.h"
#include "support/fuzz_support.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

using namespace hourlune;

namespace {

QString scratch(const QString &name) {
    static QTemporaryDir dir;
    return dir.filePath(name);
}

void cacheFile(const QByteArray &body) {
    const QByteArray file = body + QCryptographicHash::hash(body, QCryptographicHash::Md5);
    const auto names = GeonamesNames::fromBytes(file, QByteArrayLiteral("fuzz"));
    if (!names)
        return;
    // No catalogue folder: names stay the database's.
    const GeonamesIndex index(QStringLiteral("ru"), names, scratch(QStringLiteral("none")));
    const int cities = int(index.cities().size());
    for (const QString &text : {QStringLiteral("a"), QStringLiteral("Saint "), QStringLiteral("z"),
                                QStringLiteral("\u5317"), QStringLiteral("Paris")}) {
        for (int city : index.search(text, 20))
            fuzz::check(city >= 0 && city < cities, "a search names a city of the index");
    }
    if (const auto near = index.nearest(48.85, 2.35, 20000))
        fuzz::check(*near >= 0 && *near < cities, "the nearest city is one of the index");
}

void catalogue(const QByteArray &bytes) {
    const QString path = scratch(QStringLiteral("geonames.mo"));
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fuzz::fail("scratch file");
        out.write(bytes);
    }
    const GettextCatalog catalog(path);
    bool sorted = true;
    QByteArrayView previous;
    for (int i = 0; i < catalog.size(); ++i) {
        const QByteArrayView original = catalog.original(i);
        if (i > 0 && previous.compare(original) >= 0)
            sorted = false;
        previous = original;
        const QByteArrayView translation = catalog.translation(i);
        fuzz::check(!translation.contains('\0'), "a translation is its first form");
    }
    if (!sorted)
        return;
    for (int i = 0; i < catalog.size(); ++i) {
        const auto found = catalog.lookup(catalog.original(i));
        const QByteArrayView translation = catalog.translation(i);
        fuzz::check(translation.isEmpty() ? !found.has_value()
                                          : found.has_value() && *found == translation,
                    "lookup finds what enumeration lists");
    }
}

void citiesForm(const QByteArray &text) {
    const std::vector<GeonamesRecord> cities = GeonamesDatabase::fromTsv(text);
    const std::vector<GeonamesRecord> again =
        GeonamesDatabase::fromTsv(GeonamesDatabase::toTsv(cities));
    fuzz::check(again.size() == cities.size(), "every city read is written and read back");
    for (size_t i = 0; i < cities.size(); ++i) {
        fuzz::check(again[i].id == cities[i].id && again[i].name == cities[i].name &&
                        again[i].timezone == cities[i].timezone &&
                        again[i].population == cities[i].population,
                    "a city reads back unchanged", QString::fromUtf8(cities[i].id));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray rest = fuzz::bytes(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        cacheFile(rest);
        break;
    case 1:
        catalogue(rest);
        break;
    default:
        citiesForm(rest);
        break;
    }
    return 0;
}
