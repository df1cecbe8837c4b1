/*
 * Fetches the update feed and turns it into at most one offer. The delayed start and the repeating
 * timer both lead to _runBackgroundCheck(), which lets one background check run at a time and
 * turns failures into log entries, while check() does the work and throws to its caller. Inside
 * check() the answer is parsed, filtered with m_filter and kept in m_available before the signal
 * goes out. The feed address has to be set before a check runs, not before it is scheduled.
 */
#include "features/updater/updater.h"

#include "build_config.h"
#include "features/diagnostics/log.h"
#include "shared/errors/failure.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSysInfo>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

namespace hourlune {

namespace {
// Feeds are small; a larger answer is not a feed.
constexpr qint64 kMaxFeedSize = 4 * 1024 * 1024;

QString currentOs() {
#if defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_WIN)
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

// Follows each tag with its bare language, so "pt-BR" adds "pt-BR" and then "pt", keeping the
// user's order of preference. Repeats are not removed: a plain "pt" is added twice.
QStringList languages() {
    QStringList result;
    for (const QString &language : QLocale().uiLanguages()) {
        result << language;
        result << language.section(QLatin1Char('-'), 0, 0);
    }
    return result;
}
} // namespace

Updater::Updater(UpdateFilter filter, QObject *parent)
    : QObject(parent)
    , m_filter(std::move(filter)) {
    connect(&m_schedule, &QTimer::timeout, this, [this] { _runBackgroundCheck(); });
}

Updater::~Updater() = default;

UpdateFilter Updater::runningProgram() {
    UpdateFilter filter;
    filter.hostVersion = QString::fromLatin1(build::kVersion);
    filter.os = currentOs();
#if defined(Q_OS_MACOS)
    // Bounds in feeds name macOS versions; elsewhere they do not apply.
    filter.osVersion = QSysInfo::productVersion();
#endif
    return filter;
}

Updater &Updater::instance() {
    // Built by the first call, which also fixes the thread whose event loop has to serve the
    // timers.
    static Updater updater(runningProgram());
    return updater;
}

void Updater::checkForUpdatesInBackground() {
    QTimer::singleShot(m_startDelay, this, [this] { _runBackgroundCheck(); });
}

void Updater::setScheduledCheckInterval(std::chrono::seconds interval) {
    if (interval.count() <= 0) {
        m_interval = std::chrono::seconds(0);
        m_schedule.stop();
        return;
    }
    // 600 seconds becomes 3600 here. Starting a running timer restarts it, so the next tick is a
    // full interval away from this call.
    m_interval = std::max(interval, kMinimumInterval);
    m_schedule.start(m_interval);
}

QCoro::Task<std::optional<AppcastItem>> Updater::check() {
    if (!m_feedUrl.isValid() || m_feedUrl.isRelative())
        throw Failure(QStringLiteral("The update feed address is not valid"));
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(m_feedUrl);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(30000);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("Hourlune/") + build::kVersion);
    QPointer<Updater> self(this);
    std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(m_network->get(request));
    QNetworkReply *pending = reply.get();
    co_await pending;
    if (!self)
        co_return std::nullopt;
    if (reply->error() != QNetworkReply::NoError)
        throw Failure(
            QStringLiteral("The update feed could not be fetched: %1").arg(reply->errorString()));
    if (reply->bytesAvailable() > kMaxFeedSize)
        throw Failure(QStringLiteral("The update feed is too large"));
    // After a redirect, reply->url() is the address that finally answered, which may differ from
    // m_feedUrl.
    const auto items = parseAppcast(reply->readAll(), reply->url(), languages());
    // Also clears an earlier offer when the feed has nothing newer. A failed fetch or parse throws
    // before this line and leaves the earlier offer in place.
    m_available = chooseUpdate(items, m_filter);
    if (m_available)
        Q_EMIT updateAvailable(*m_available);
    std::optional<AppcastItem> result = m_available; // a copy: the task takes what it returns
    co_return result;
}

QCoro::Task<> Updater::_runBackgroundCheck() {
    // A tick that comes while a background check is still waiting is dropped, not queued. These
    // early returns do not emit checkFinished().
    if (m_checking || !m_feedUrl.isValid())
        co_return;
    m_checking = true;
    QPointer<Updater> self(this);
    try {
        auto checking = check();
        const auto update = co_await std::move(checking);
        if (update)
            Log::instance().log(
                QStringLiteral("Update %1 is available").arg(update->displayVersion),
                LogLevel::Info);
    } catch (...) {
        // A background check that fails shows nothing; the log keeps why.
        Log::instance().log(QStringLiteral("Update check failed"), LogLevel::Warning,
                            std::current_exception());
    }
    // Reached after success and failure alike, since the catch swallows the error; otherwise one
    // failed check would block all later background ones.
    if (self) {
        m_checking = false;
        Q_EMIT checkFinished();
    }
}

} // namespace hourlune
