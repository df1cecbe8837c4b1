#pragma once

#include "features/updater/appcast.h"

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace hourlune {

// Our appcast update framework: fetches the feed, picks the newest applicable release and,
// when it is newer than the running version, offers it (`updateAvailable`). It downloads and
// runs nothing: the offer only leads to the release's page.
class Updater : public QObject {
    Q_OBJECT
public:
    // Automatic checks run at most this often.
    static constexpr std::chrono::seconds kMinimumInterval{3600};

    explicit Updater(UpdateFilter filter, QObject *parent = nullptr);
    ~Updater() override;

    // The one framework instance of the run, for the running program.
    static Updater &instance();
    static UpdateFilter runningProgram();

    void setFeedUrl(const QUrl &url) { m_feedUrl = url; }
    QUrl feedUrl() const { return m_feedUrl; }

    // Starts a quiet check after `startDelay` (so start-up and the first frame come first);
    // failures only reach the log.
    void checkForUpdatesInBackground();
    // Seconds between automatic checks; below the minimum counts as the minimum, 0 turns them off.
    void setScheduledCheckInterval(std::chrono::seconds interval);
    std::chrono::seconds scheduledCheckInterval() const { return m_interval; }

    // One check now; throws Failure when the feed cannot be fetched or read.
    QCoro::Task<std::optional<AppcastItem>> check();

    const std::optional<AppcastItem> &availableUpdate() const { return m_available; }

    void setStartDelay(std::chrono::milliseconds delay) { m_startDelay = delay; }

Q_SIGNALS:
    void updateAvailable(const hourlune::AppcastItem &item);
    void checkFinished();

private:
    QCoro::Task<> _runBackgroundCheck();

    UpdateFilter m_filter;
    QUrl m_feedUrl;
    std::chrono::seconds m_interval{86400};
    std::chrono::milliseconds m_startDelay{5000};
    QTimer m_schedule;
    QNetworkAccessManager *m_network = nullptr;
    std::optional<AppcastItem> m_available;
    bool m_checking = false;
};

} // namespace hourlune
