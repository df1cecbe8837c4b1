#pragma once

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace hourlune {

class Updater;

// Configures the update framework at start-up.
class AutoUpdate {
public:
    static constexpr const char *kFeedFile = "appcast.xml";
    static constexpr std::chrono::seconds kCheckInterval{3600};

    // Sets the feed to UPDATER_STATIC_URL followed by "appcast.xml" (no separator added), asks
    // for a background check and schedules one every hour. Nothing on a non-desktop platform.
    // Throws Failure when the environment file has no UPDATER_STATIC_URL.
    static QCoro::Task<> checkUpdates();

    // The feed address for a base URL: the two texts run together.
    static QString feedUrl(const QString &baseUrl);

    // For tests: the framework and the platform test.
    static void setUpdater(Updater *updater);
    static void setIsDesktop(std::function<bool()> isDesktop);
};

} // namespace hourlune
