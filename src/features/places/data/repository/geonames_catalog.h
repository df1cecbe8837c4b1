#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace hourlune {

// One compiled gettext catalogue (a .mo file), mapped read-only. The city database ships the
// names of every language this way (msgid = the city's id, the country code, or
// "<country>.<state>"), and the library itself only reads the one of the process's language,
// so the index reads them itself.
class GettextCatalog {
public:
    // Empty (isValid() false) when the file is missing or is not a catalogue it can read.
    explicit GettextCatalog(const QString &path);
    ~GettextCatalog();
    GettextCatalog(const GettextCatalog &) = delete;
    GettextCatalog &operator=(const GettextCatalog &) = delete;

    bool isValid() const { return m_count > 0; }
    int size() const { return int(m_count); }

    // The translation of `msgid`, if the catalogue has a non-empty one. Bisects the originals,
    // which msgfmt writes sorted; a file that is not sorted only misses names (every read is
    // bounds-checked).
    std::optional<QByteArrayView> lookup(QByteArrayView msgid) const;
    // Entry `index` (0 ≤ index < size()) as it is stored; the translation's first form only.
    QByteArrayView original(int index) const;
    QByteArrayView translation(int index) const;

    // /usr/share/locale/<lang>/LC_MESSAGES/geonames.mo, for "ru" or "zh_TW".
    static QString pathFor(const QString &language,
                           const QString &localeDir = QStringLiteral("/usr/share/locale"));

private:
    quint32 word(quint32 at) const;
    static QByteArrayView firstForm(QByteArrayView text);
    QByteArrayView string(quint32 table, quint32 index) const;

    QFile m_file;
    const uchar *m_data = nullptr;
    quint32 m_size = 0;
    quint32 m_count = 0;
    quint32 m_originals = 0;
    quint32 m_translations = 0;
    bool m_swapped = false;
};

// One city as the database stores it, with English names, in its own order.
struct GeonamesRecord {
    QByteArray id, name, stateCode, state, countryCode, country, timezone;
    quint32 population = 0;
    double latitude = 0, longitude = 0;

    // The catalogues' key of the city's state: "<country code>.<state code>".
    QByteArray stateKey() const { return countryCode + '.' + stateCode; }
};

// Where the city database comes from: its cities and the folder of its catalogues
// (<dir>/<lang>/LC_MESSAGES/geonames.mo), with a version that changes whenever either does.
class GeonamesDatabase {
public:
    // The installed library and its catalogues.
    static GeonamesDatabase
    installed(const QString &localeDir = QStringLiteral("/usr/share/locale"));
    // Cities from a tab-separated file in the form `toTsv` writes (small databases for tests).
    static GeonamesDatabase fromFile(const QString &citiesFile, const QString &localeDir);

    const QString &localeDir() const { return m_localeDir; }
    // Every language with a catalogue, sorted ("de", "de_AT", "ru", "zh").
    QStringList languages() const;
    // The cities; an empty list when they cannot be read.
    std::vector<GeonamesRecord> cities() const {
        return m_read ? m_read() : std::vector<GeonamesRecord>{};
    }
    // A digest of the files the cities and catalogues come from (path, size, time), read
    // without loading them.
    QByteArray version() const;

    // One city a line: id, name, state code, state, country code, country, zone, population,
    // latitude, longitude, separated by tabs. Lines that do not have these fields are skipped.
    static QByteArray toTsv(const std::vector<GeonamesRecord> &cities);
    static std::vector<GeonamesRecord> fromTsv(QByteArrayView text);

private:
    QString m_localeDir;
    QString m_source; // the file the cities come from
    std::function<std::vector<GeonamesRecord>()> m_read;
};

} // namespace hourlune
