/*
 * Keeps confirmed accounts in the preferences as a list of digests, each made from a normalised
 * server address and a user id. Lookups recompute the digest and search the list, so a change to
 * the normalisation or the digest text makes every stored entry unrecognisable. Whether the list
 * exists at all is a separate signal from what it holds.
 */
#include "features/user/data/storage/known_accounts.h"

#include <QCryptographicHash>
#include <QSettings>
#include <QUrl>

namespace hourlune {

namespace {

QString serverKey(const QString &server) {
    // One server however its address was written (a trailing slash, the host's case).
    const QUrl url(server.trimmed());
    QString text = url.adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments)
                       .toString(QUrl::FullyEncoded);
    return text.isEmpty() ? server : text;
}

QStringList stored() {
    return QSettings().value(QString::fromLatin1(SettingsKnownAccounts::kKey)).toStringList();
}

} // namespace

QString KnownAccounts::digest(const QString &server, const QString &userId) {
    // The line breaks keep server and id apart, so "a" with "bc" cannot hash like "ab" with "c".
    const QByteArray text =
        "hourlune-account\n" + serverKey(server).toUtf8() + '\n' + userId.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

bool SettingsKnownAccounts::contains(const QString &server, const QString &userId) const {
    return !userId.isEmpty() && stored().contains(digest(server, userId));
}

void SettingsKnownAccounts::remember(const QString &server, const QString &userId) {
    QStringList list = stored();
    const QString entry = digest(server, userId);
    if (list.contains(entry) && inUse())
        return;
    if (!list.contains(entry))
        list << entry;
    QSettings settings;
    settings.setValue(QString::fromLatin1(kKey), list);
    settings.sync();
}

bool SettingsKnownAccounts::inUse() const {
    return QSettings().contains(QString::fromLatin1(kKey));
}

void SettingsKnownAccounts::markInUse() {
    if (inUse())
        return;
    QSettings settings;
    // An empty list still creates the key, which is what inUse() tests.
    settings.setValue(QString::fromLatin1(kKey), QStringList());
    settings.sync();
}

} // namespace hourlune
