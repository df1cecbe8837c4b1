/*
 * Reads an RSS update feed into items and picks the one to offer. parseAppcast() walks down to
 * each item, readItem() collects its raw texts, and finish() turns them into a checked AppcastItem
 * or throws, which ends the whole parse. chooseUpdate() works on the finished items: it filters
 * them by platform, channel and system version, keeps the highest version and returns it if that
 * is above the host's.
 */
#include "features/updater/appcast.h"

#include "features/updater/version_comparator.h"
#include "shared/errors/failure.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace hourlune {

namespace {
constexpr QLatin1String kSparkleNs("http://www.andymatuschak.org/xml-namespaces/sparkle");

// An empty or relative URL fails as well, as it has no scheme.
bool isWeb(const QUrl &url) {
    return url.isValid() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// A localized element: every copy with its language ("en" when it names none).
struct Localized {
    QList<QPair<QString, QString>> copies;

    // Languages are tried in the caller's order, each against all copies, then "en", then the
    // first copy in the feed. With copies de and fr, the list it, fr picks fr, while it alone
    // picks de. Whole tags are compared, so "de-AT" does not match "de".
    QString pick(const QStringList &languages) const {
        if (copies.isEmpty())
            return {};
        for (const QString &language : languages) {
            for (const auto &[lang, value] : copies) {
                if (lang.compare(language, Qt::CaseInsensitive) == 0)
                    return value;
            }
        }
        for (const auto &[lang, value] : copies) {
            if (lang == QLatin1String("en"))
                return value;
        }
        return copies.first().second;
    }
};

// One item as read, before any check. Versions from child elements and from enclosure attributes
// are kept apart because they can come in any order; finish() ranks them once the item is
// complete.
struct RawItem {
    AppcastItem item;
    QString elementVersion;
    QString elementShortVersion;
    QString enclosureVersion;
    QString enclosureShortVersion;
    QString enclosureUrlText;
    QString installationType;
    bool hasEnclosure = false;
    Localized releaseNotes;
};

// Accepts the element by its namespace, or by the literal "sparkle:" prefix when the reader
// reports no namespace for it.
bool isSparkle(const QXmlStreamReader &xml, QLatin1String name) {
    return xml.name() == name && (xml.namespaceUri() == kSparkleNs ||
                                  (xml.namespaceUri().isEmpty() &&
                                   xml.qualifiedName() == QLatin1String("sparkle:") + name));
}

// Looks the attribute up by namespace first, then by its literal prefixed name; a missing
// attribute gives an empty string.
QString sparkleAttribute(const QXmlStreamAttributes &attributes, QLatin1String name) {
    if (attributes.hasAttribute(kSparkleNs, name))
        return attributes.value(kSparkleNs, name).toString().trimmed();
    return attributes.value(QLatin1String("sparkle:") + name).toString().trimmed();
}

// Expects the reader on the item's start element and leaves it at the item's end. Each branch must
// consume its element to the end, by reading its text or skipping it; otherwise the loop would go
// down into that element's children and lose its place. When a title or version element is
// repeated the last one wins, while release notes add up as one copy per element.
void readItem(QXmlStreamReader &xml, RawItem &raw) {
    while (xml.readNextStartElement()) {
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("enclosure") && xml.namespaceUri().isEmpty()) {
            raw.hasEnclosure = true;
            raw.enclosureUrlText = attributes.value(QLatin1String("url")).toString().trimmed();
            raw.enclosureVersion = sparkleAttribute(attributes, QLatin1String("version"));
            raw.enclosureShortVersion =
                sparkleAttribute(attributes, QLatin1String("shortVersionString"));
            raw.installationType = sparkleAttribute(attributes, QLatin1String("installationType"));
            const QString os = sparkleAttribute(attributes, QLatin1String("os"));
            // An enclosure without this attribute leaves the item's os as it is; an empty os
            // matches every platform in chooseUpdate().
            if (!os.isEmpty())
                raw.item.os = os;
            xml.skipCurrentElement();
        } else if (xml.name() == QLatin1String("title") && xml.namespaceUri().isEmpty()) {
            raw.item.title = xml.readElementText().trimmed();
        } else if (xml.name() == QLatin1String("link") && xml.namespaceUri().isEmpty()) {
            raw.item.link = QUrl(xml.readElementText().trimmed());
        } else if (isSparkle(xml, QLatin1String("version"))) {
            raw.elementVersion = xml.readElementText().trimmed();
        } else if (isSparkle(xml, QLatin1String("shortVersionString"))) {
            raw.elementShortVersion = xml.readElementText().trimmed();
        } else if (isSparkle(xml, QLatin1String("channel"))) {
            raw.item.channel = xml.readElementText().trimmed();
        } else if (isSparkle(xml, QLatin1String("minimumSystemVersion"))) {
            raw.item.minimumSystemVersion = xml.readElementText().trimmed();
        } else if (isSparkle(xml, QLatin1String("maximumSystemVersion"))) {
            raw.item.maximumSystemVersion = xml.readElementText().trimmed();
        } else if (isSparkle(xml, QLatin1String("releaseNotesLink"))) {
            QString lang = attributes
                               .value(QLatin1String("http://www.w3.org/XML/1998/namespace"),
                                      QLatin1String("lang"))
                               .toString();
            // An untagged copy is filed as English, which makes it the fallback in pick().
            if (lang.isEmpty())
                lang = QStringLiteral("en");
            raw.releaseNotes.copies.append({lang, xml.readElementText().trimmed()});
        } else {
            xml.skipCurrentElement();
        }
    }
}

// The version from an archive name such as "App_1.3.4.zip".
QString versionFromFileName(const QString &urlText) {
    // Taking the URL's path first keeps a query string out of the name.
    const QString name = QFileInfo(QUrl(urlText).path()).fileName();
    // The last underscore counts, so the application name may contain some: "My_App_1.3.4.tar.gz"
    // leaves "1.3.4.tar.gz", and removing the extension gives "1.3.4". A name without an
    // underscore yields no version.
    const qsizetype underscore = name.lastIndexOf(QLatin1Char('_'));
    if (underscore < 0)
        return {};
    QString version = name.mid(underscore + 1);
    static const QRegularExpression extension(
        QStringLiteral(R"(\.(zip|dmg|pkg|mpkg|aar|tar(\.\w+)?|tgz|tbz|txz|AppImage|deb)$)"),
        QRegularExpression::CaseInsensitiveOption);
    version.remove(extension);
    return version;
}

AppcastItem finish(RawItem raw, const QUrl &feedUrl, const QStringList &languages, int index) {
    AppcastItem item = std::move(raw.item);
    // The enclosure's attribute outranks the child element, and the archive's file name is the
    // last resort.
    item.version = !raw.enclosureVersion.isEmpty() ? raw.enclosureVersion : raw.elementVersion;
    if (item.version.isEmpty() && raw.hasEnclosure)
        item.version = versionFromFileName(raw.enclosureUrlText);
    const auto fail = [&](const QString &why) {
        return Failure(
            QStringLiteral("The update feed could not be read: item %1 %2").arg(index).arg(why));
    };
    if (item.version.isEmpty())
        throw fail(QStringLiteral("has no version"));
    // The same ranking for the version shown to the user, falling back to the version used for
    // comparison.
    item.displayVersion = !raw.enclosureShortVersion.isEmpty() ? raw.enclosureShortVersion
                          : !raw.elementShortVersion.isEmpty() ? raw.elementShortVersion
                                                               : item.version;
    // A link that is not on the web is dropped, not fatal: the item can still stand on its
    // archive. The check for neither further down relies on this reset.
    if (!isWeb(item.link))
        item.link = QUrl();
    if (raw.hasEnclosure && !raw.enclosureUrlText.isEmpty()) {
        // A relative archive address is resolved against the feed's own, so the scheme check has
        // to come after this.
        item.enclosureUrl = feedUrl.resolved(QUrl(raw.enclosureUrlText));
        if (!isWeb(item.enclosureUrl))
            throw fail(QStringLiteral("has an archive that is not on the web"));
    }
    if (item.enclosureUrl.isEmpty() && !item.link.isValid())
        throw fail(QStringLiteral("has neither an archive nor a page"));
    // The empty entry lets an item pass that names no installation type.
    static const QStringList installationTypes{QString(), QStringLiteral("application"),
                                               QStringLiteral("package"),
                                               QStringLiteral("interactive-package")};
    if (!installationTypes.contains(raw.installationType))
        throw fail(QStringLiteral("has an unknown installation type"));
    static const QRegularExpression channelName(QStringLiteral("^[A-Za-z0-9._-]+$"));
    if (!channelName.match(item.channel).hasMatch())
        item.channel.clear();
    // Unusable release notes are left out without failing the item.
    const QUrl notes = QUrl(raw.releaseNotes.pick(languages));
    item.releaseNotesLink = isWeb(notes) ? notes : QUrl();
    return item;
}
} // namespace

std::vector<AppcastItem> parseAppcast(const QByteArray &data, const QUrl &feedUrl,
                                      const QStringList &languages) {
    QXmlStreamReader xml(data);
    std::vector<AppcastItem> items;
    int index = 0;
    if (xml.readNextStartElement() && xml.name() == QLatin1String("rss")) {
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("channel")) {
                xml.skipCurrentElement();
                continue;
            }
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("item")) {
                    xml.skipCurrentElement();
                    continue;
                }
                RawItem raw;
                readItem(xml, raw);
                // A syntax error leaves the item half read, so it must not reach finish(), which
                // would blame a missing field. The outer loops stop on the same error, and the
                // check after them reports it with its line.
                if (xml.hasError())
                    break;
                // The index rises before the call, so error messages count items from 1, across
                // all channels of the feed.
                items.push_back(finish(std::move(raw), feedUrl, languages, ++index));
            }
        }
    } else if (!xml.hasError()) {
        // Thrown for well-formed XML with another root; input that does not parse gets the
        // reader's own message below.
        throw Failure(QStringLiteral("The update feed could not be read: it is not an RSS feed"));
    }
    if (xml.hasError())
        throw Failure(QStringLiteral("The update feed could not be read: %1 (line %2)")
                          .arg(xml.errorString())
                          .arg(xml.lineNumber()));
    return items;
}

std::optional<AppcastItem> chooseUpdate(const std::vector<AppcastItem> &items,
                                        const UpdateFilter &filter) {
    // Points into `items`, which outlives the loop; the caller receives a copy.
    const AppcastItem *best = nullptr;
    for (const AppcastItem &item : items) {
        if (!item.os.isEmpty() && item.os.compare(filter.os, Qt::CaseInsensitive) != 0)
            continue;
        // An item without a channel is open to everyone; one with a channel needs it listed in the
        // filter, in the same case.
        if (!item.channel.isEmpty() && !filter.channels.contains(item.channel))
            continue;
        // With no known system version both bounds are ignored. Otherwise they are inclusive: a
        // bound that compares equal to the system version keeps the item.
        if (!filter.osVersion.isEmpty()) {
            if (!item.minimumSystemVersion.isEmpty() &&
                compareVersions(item.minimumSystemVersion, filter.osVersion) > 0)
                continue;
            if (!item.maximumSystemVersion.isEmpty() &&
                compareVersions(item.maximumSystemVersion, filter.osVersion) < 0)
                continue;
        }
        // Strictly greater, so of two items with equal versions the earlier one in the feed stays.
        if (!best || compareVersions(item.version, best->version) > 0)
            best = &item;
    }
    // An equal version is no update: with host 1.4.0 and items 1.3.0 and 1.4.0, the best is 1.4.0
    // and nothing is returned. The same holds when no item passed the filter.
    if (!best || compareVersions(filter.hostVersion, best->version) >= 0)
        return std::nullopt;
    return *best;
}

} // namespace hourlune
