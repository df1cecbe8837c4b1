#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <vector>

namespace hourlune {

// One release in the update feed.
struct AppcastItem {
    QString title;
    QString version;        // compared with the running version
    QString displayVersion; // shown to the user
    QString channel;        // empty: the default channel
    QString os;             // empty: any
    QString minimumSystemVersion;
    QString maximumSystemVersion;
    QUrl link;             // the product page
    QUrl releaseNotesLink; // in the user's language when the feed offers several
    QUrl enclosureUrl;

    // The page an update offer opens: the product page, else the release notes. Never the
    // archive: nothing is downloaded.
    QUrl pageUrl() const { return link.isValid() ? link : releaseNotesLink; }
};

// Reads an appcast (RSS 2.0 with the sparkle namespace). Like the reference updater it rejects
// the whole feed when it is not well-formed or when any item is unreadable (no version, no
// http(s) enclosure or link): throws Failure.
std::vector<AppcastItem> parseAppcast(const QByteArray &xml, const QUrl &feedUrl,
                                      const QStringList &languages = {});

// What the running program accepts.
struct UpdateFilter {
    QString hostVersion;
    QString os;        // "linux", "macos", "windows"
    QString osVersion; // empty: system version bounds are not checked
    QStringList channels;
};

// The newest applicable item, only when it is newer than the host; on a tie the earlier item
// in the feed wins.
std::optional<AppcastItem> chooseUpdate(const std::vector<AppcastItem> &items,
                                        const UpdateFilter &filter);

} // namespace hourlune
