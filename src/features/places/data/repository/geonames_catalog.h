#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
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

    // /usr/share/locale/<lang>/LC_MESSAGES/geonames.mo, for "ru" or "zh_TW".
    static QString pathFor(const QString &language,
                           const QString &localeDir = QStringLiteral("/usr/share/locale"));

private:
    quint32 word(quint32 at) const;
    QByteArrayView string(quint32 table, quint32 index) const;

    QFile m_file;
    const uchar *m_data = nullptr;
    quint32 m_size = 0;
    quint32 m_count = 0;
    quint32 m_originals = 0;
    quint32 m_translations = 0;
    bool m_swapped = false;
};

} // namespace hourlune
