#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <optional>

namespace hourlune {

// Whether the system appearance is dark. Qt 6.4 has no colour-scheme API, so this reads the
// desktop portal's org.freedesktop.appearance color-scheme and follows its changes; with no
// portal (or no preference) the palette's lightness decides, as it does on macOS.
class SystemAppearance : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ isDark NOTIFY changed)

public:
    static constexpr const char *kPortalService = "org.freedesktop.portal.Desktop";
    static constexpr const char *kPortalPath = "/org/freedesktop/portal/desktop";
    static constexpr const char *kSettingsInterface = "org.freedesktop.portal.Settings";

    // The one for the app: the session bus's portal.
    static SystemAppearance &instance();

    explicit SystemAppearance(QObject *parent = nullptr);
    // A portal at `service` on `bus` (tests serve their own).
    SystemAppearance(const QDBusConnection &bus, const QString &service, QObject *parent = nullptr);

    bool isDark() const { return m_dark; }

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    // SettingChanged(s group, s key, v value)
    void onSettingChanged(const QDBusMessage &message);

private:
    void watchPalette();
    void watchPortal(const QDBusConnection &bus, const QString &service);
    // 1 prefers dark, 2 prefers light, anything else has no preference.
    void applyColorScheme(uint scheme);
    void update();

    std::optional<bool> m_portalDark;
    bool m_dark = false;
};

} // namespace hourlune
