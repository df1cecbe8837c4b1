/*
 * Builds compiled gettext catalogues for tests out of plain text lines, so that the city database
 * can be read through its ordinary file format. Constructing the fixture turns the .tsv files of
 * the source folder into catalogues below a temporary folder, and database() then loads the city
 * list against that folder. The temporary folder goes away with the fixture, so localeDir() and
 * cacheFile() are good only while it lives.
 */
#pragma once

#include "features/places/data/repository/geonames_catalog.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <map>

namespace hourlune::test {

// Writes a compiled gettext catalogue (what msgfmt makes): the header, the table of originals
// sorted by their bytes, the table of translations, then the strings.
inline bool writeCatalogue(const QString &path, const std::map<QByteArray, QByteArray> &entries) {
    const quint32 count = quint32(entries.size());
    // Seven header words take 28 bytes and a table row takes 8, a length and an offset. Two
    // entries put the originals at 28, the translations at 44 and the first string at 60.
    const quint32 originals = 28, translations = originals + 8 * count;
    quint32 at = translations + 8 * count;
    QByteArray strings;
    const auto word = [](QByteArray &out, quint32 value) {
        const quint32 le = qToLittleEndian(value);
        out.append(reinterpret_cast<const char *>(&le), 4);
    };
    QByteArray originalTable, translationTable;
    for (const auto &[id, text] : entries) {
        word(originalTable, quint32(id.size()));
        word(originalTable, at);
        strings.append(id).append('\0');
        // Must advance exactly as `strings` grows: the length in the table leaves out the closing
        // zero byte, but the next offset has to step over it.
        at += quint32(id.size()) + 1;
    }
    for (const auto &[id, text] : entries) {
        word(translationTable, quint32(text.size()));
        word(translationTable, at);
        strings.append(text).append('\0');
        at += quint32(text.size()) + 1;
    }
    QByteArray file;
    // The two closing zeros declare an empty hash table, which leaves readers to search the sorted
    // originals.
    for (quint32 value : {0x950412deu, 0u, count, originals, translations, 0u, 0u})
        word(file, value);
    file.append(originalTable).append(translationTable).append(strings);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

// The small city database of tests/fixtures/geonames: its cities, and its catalogues (kept as
// "msgid<TAB>translation" lines) compiled into a temporary locale folder.
class GeonamesFixture {
public:
    GeonamesFixture() {
        const QDir source(fixturePath(QStringLiteral("geonames/catalogues")));
        for (const QString &name : source.entryList({QStringLiteral("*.tsv")}, QDir::Files))
            addCatalogue(name.chopped(4), readEntries(source.filePath(name)));
    }

    QString localeDir() const { return m_dir.filePath(QStringLiteral("locale")); }
    QString citiesFile() const { return fixturePath(QStringLiteral("geonames/cities.tsv")); }
    QString cacheFile() const { return m_dir.filePath(QStringLiteral("cache/names.bin")); }
    GeonamesDatabase database() const {
        return GeonamesDatabase::fromFile(citiesFile(), localeDir());
    }

    bool addCatalogue(const QString &language, const std::map<QByteArray, QByteArray> &entries) {
        return writeCatalogue(GettextCatalog::pathFor(language, localeDir()), entries);
    }

    static std::map<QByteArray, QByteArray> readEntries(const QString &path) {
        std::map<QByteArray, QByteArray> entries;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("missing fixture %s", qPrintable(path));
        for (const QByteArray &line : file.readAll().split('\n')) {
            const qsizetype tab = line.indexOf('\t');
            // Drops lines without a tab, such as the empty piece after the final newline, and
            // lines with an empty msgid. Of two lines with the same msgid the later one wins.
            if (tab > 0)
                entries[line.first(tab)] = line.mid(tab + 1);
        }
        return entries;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace hourlune::test
