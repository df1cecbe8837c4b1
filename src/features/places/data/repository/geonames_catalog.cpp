#include "features/places/data/repository/geonames_catalog.h"

#include <QtEndian>
#include <cstring>
#include <limits>

namespace hourlune {

namespace {
constexpr quint32 kMagic = 0x950412de;
constexpr quint32 kMagicSwapped = 0xde120495;
} // namespace

GettextCatalog::GettextCatalog(const QString &path)
    : m_file(path) {
    if (!m_file.open(QIODevice::ReadOnly) || m_file.size() < 28 ||
        m_file.size() > std::numeric_limits<qint32>::max())
        return;
    m_data = m_file.map(0, m_file.size());
    if (!m_data)
        return;
    m_size = quint32(m_file.size());
    quint32 magic;
    std::memcpy(&magic, m_data, 4);
    if (magic != kMagic && magic != kMagicSwapped)
        return;
    m_swapped = magic == kMagicSwapped;
    const quint32 count = word(8);
    const quint32 originals = word(12);
    const quint32 translations = word(16);
    // Both tables must lie inside the file.
    const auto fits = [this, count](quint32 table) {
        return table % 4 == 0 && quint64(table) + quint64(count) * 8 <= m_size;
    };
    if (count == 0 || !fits(originals) || !fits(translations))
        return;
    m_originals = originals;
    m_translations = translations;
    m_count = count;
}

GettextCatalog::~GettextCatalog() = default;

quint32 GettextCatalog::word(quint32 at) const {
    if (quint64(at) + 4 > m_size)
        return 0;
    quint32 value;
    std::memcpy(&value, m_data + at, 4);
    return m_swapped ? qbswap(value) : value;
}

QByteArrayView GettextCatalog::string(quint32 table, quint32 index) const {
    const quint32 length = word(table + index * 8);
    const quint32 offset = word(table + index * 8 + 4);
    if (quint64(offset) + length > m_size)
        return {};
    return QByteArrayView(reinterpret_cast<const char *>(m_data + offset), length);
}

std::optional<QByteArrayView> GettextCatalog::lookup(QByteArrayView msgid) const {
    quint32 lo = 0, hi = m_count;
    while (lo < hi) {
        const quint32 mid = lo + (hi - lo) / 2;
        const int order = string(m_originals, mid).compare(msgid);
        if (order == 0) {
            QByteArrayView text = string(m_translations, mid);
            // Plural forms are separated by NUL: the first one is the name.
            if (const qsizetype nul = text.indexOf('\0'); nul >= 0)
                text = text.first(nul);
            if (text.isEmpty())
                return std::nullopt;
            return text;
        }
        if (order < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return std::nullopt;
}

QString GettextCatalog::pathFor(const QString &language, const QString &localeDir) {
    return QStringLiteral("%1/%2/LC_MESSAGES/geonames.mo").arg(localeDir, language);
}

} // namespace hourlune
