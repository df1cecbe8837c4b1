/*
 * Implements the login item as a value in the user's registry; reading, writing and removal each
 * open the key afresh through runKey().
 */
#include "host/launch_at_startup/login_item.h"

#include "build_config.h"
#include "features/diagnostics/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace hourlune {

namespace {

// The per-user Run key: one value per program, holding its quoted command line.
class RunKeyLoginItem : public LoginItem {
public:
    // Only the name is looked up: an entry with another path also counts as enabled.
    bool isEnabled() const override { return runKey().contains(name()); }

    void setEnabled(bool enabled) override {
        QSettings key = runKey();
        if (enabled)
            key.setValue(name(), command());
        else
            key.remove(name());
        // Writes the change out now, so that status() reflects whether it worked.
        key.sync();
        if (key.status() != QSettings::NoError)
            Log::instance().warning(QStringLiteral("Could not change the Run key entry"));
    }

private:
    static QSettings runKey() {
        return QSettings(
            QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
            QSettings::NativeFormat);
    }
    static QString name() { return QString::fromUtf8(build::kAppName); }
    static QString command() {
        // Unquoted, a path such as C:\Program Files\a.exe could be split at the space.
        return u'"' + QDir::toNativeSeparators(QCoreApplication::applicationFilePath()) + u'"';
    }
};

} // namespace

std::unique_ptr<LoginItem> LoginItem::forRunningApplication() {
    return std::make_unique<RunKeyLoginItem>();
}

} // namespace hourlune
