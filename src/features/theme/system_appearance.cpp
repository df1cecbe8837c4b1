/*
 * Works out whether the desktop is dark from two sources and signals when the answer flips. The
 * palette gives the first answer at construction; where the portal is watched, a signal
 * subscription and one asynchronous Read bring its colour scheme, which outranks the palette while
 * it states a preference. Palette events and portal values both end in update(), which compares
 * the result with the cached one.
 */
#include "features/theme/system_appearance.h"

#include "features/diagnostics/log.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace hourlune {

namespace {

const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");

// The portal's Read wraps the value in one variant more than SettingChanged does.
QVariant unwrap(QVariant value) {
    // Each pass peels one D-Bus wrapper, so both nesting depths end at the same plain value; the
    // bound of four stops the loop on deeper nesting.
    for (int depth = 0; depth < 4; ++depth) {
        if (value.metaType() == QMetaType::fromType<QDBusVariant>())
            value = qvariant_cast<QDBusVariant>(value).variant();
        else if (value.metaType() == QMetaType::fromType<QDBusArgument>())
            value = qvariant_cast<QDBusArgument>(value).asVariant();
        else
            break;
    }
    return value;
}

bool paletteIsDark() {
    // The palette needs a GUI application; with a plain core application, or none, the answer is
    // light.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QPalette palette = QGuiApplication::palette();
    // A window colour darker than the text on it means dark; equal lightness counts as light.
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

} // namespace

SystemAppearance &SystemAppearance::instance() {
    // Built on first use with the application object as parent. That object must exist by then, or
    // watchPalette() has nothing to install its event filter on.
    static auto *appearance = new SystemAppearance(QCoreApplication::instance());
    return *appearance;
}

SystemAppearance::SystemAppearance(QObject *parent)
    : QObject(parent) {
    watchPalette();
#if !defined(Q_OS_MACOS) && !defined(Q_OS_WIN)
    watchPortal(QDBusConnection::sessionBus(), QString::fromLatin1(kPortalService));
#endif
}

SystemAppearance::SystemAppearance(const QDBusConnection &bus, const QString &service,
                                   QObject *parent)
    : QObject(parent) {
    watchPalette();
    watchPortal(bus, service);
}

void SystemAppearance::watchPalette() {
    // Set directly, without a signal: this runs in the constructor, before anything can connect to
    // changed().
    m_dark = paletteIsDark();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

void SystemAppearance::watchPortal(const QDBusConnection &bus, const QString &service) {
    if (!bus.isConnected())
        return;
    const QString path = QString::fromLatin1(kPortalPath);
    const QString interface = QString::fromLatin1(kSettingsInterface);
    // Subscribed before the Read is sent, so a change made in between still arrives. connect() is
    // not const, hence the copy, which refers to the same connection.
    if (!QDBusConnection(bus).connect(service, path, interface, QStringLiteral("SettingChanged"),
                                      this, SLOT(onSettingChanged(QDBusMessage))))
        Log::instance().warning(QStringLiteral("Cannot follow the desktop appearance: %1")
                                    .arg(bus.lastError().message()));
    QDBusMessage read =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    read << kAppearanceGroup << kColorSchemeKey;
    // Asked without waiting: the first frame never stands behind the bus.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    // With `this` as context and as the watcher's parent, a reply that comes after destruction
    // runs nothing.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                const QDBusPendingReply<QVariant> reply = *call;
                // No portal, or one without the setting: the palette keeps deciding.
                if (reply.isError())
                    return;
                bool ok = false;
                const uint scheme = unwrap(reply.argumentAt(0)).toUInt(&ok);
                if (ok)
                    applyColorScheme(scheme);
            });
}

void SystemAppearance::onSettingChanged(const QDBusMessage &message) {
    const QVariantList arguments = message.arguments();
    // The signal is shared by all settings of the portal, so other groups and keys are dropped
    // here.
    if (arguments.size() != 3 || arguments.at(0).toString() != kAppearanceGroup ||
        arguments.at(1).toString() != kColorSchemeKey)
        return;
    bool ok = false;
    const uint scheme = unwrap(arguments.at(2)).toUInt(&ok);
    if (ok)
        applyColorScheme(scheme);
}

void SystemAppearance::applyColorScheme(uint scheme) {
    if (scheme == 1)
        m_portalDark = true;
    else if (scheme == 2)
        m_portalDark = false;
    else
        m_portalDark.reset();
    // After a reset the palette decides again, and this call applies its answer at once.
    update();
}

bool SystemAppearance::eventFilter(QObject *watched, QEvent *event) {
    if (watched == QCoreApplication::instance() &&
        event->type() == QEvent::ApplicationPaletteChange)
        update();
    return QObject::eventFilter(watched, event);
}

void SystemAppearance::update() {
    // A stated preference wins even when it is false: a portal asking for light gives light under
    // a dark palette.
    const bool dark = m_portalDark.value_or(paletteIsDark());
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT changed();
}

} // namespace hourlune
