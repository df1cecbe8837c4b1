/*
 * Checks which colours the app theme gives as the system appearance and the picked theme change,
 * and that the bundled font is installed. Dark or light comes from the desktop portal's preference
 * when it has one, otherwise from the application palette; the theme id comes from a ThemeBloc
 * restored from stored settings. A small portal served on a second bus connection lets the tests
 * change the preference at run time. Tests that need the session bus or the font are skipped when
 * it is absent.
 */
#include "features/settings/data/repository/settings_storage_repository_impl.h"
#include "features/theme/app_fonts.h"
#include "features/theme/app_theme.h"
#include "features/theme/system_appearance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace hourlune;

namespace {

// Window and text colours swap lightness together, so the palette reads clearly as dark or light
// whichever of the two is examined.
QPalette paletteOf(bool dark) {
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(0x20, 0x20, 0x20) : QColor(0xF0, 0xF0, 0xF0));
    palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
    return palette;
}

// Just enough of the desktop portal's Settings interface.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit FakePortal(QDBusConnection bus)
        : m_bus(std::move(bus)) {}

    // The tests use 1 for a dark preference, 2 for light and 0 for none, which leaves the choice
    // to the palette.
    uint scheme = 0;
    bool hasSetting = true;

public Q_SLOTS:
    // The slot's name is the D-Bus method name. The trailing message parameter is filled in by Qt
    // and isn't an argument the caller sends.
    QDBusVariant Read(const QString &group, const QString &key, const QDBusMessage &message) {
        if (!hasSetting || group != QLatin1String("org.freedesktop.appearance") ||
            key != QLatin1String("color-scheme")) {
            m_bus.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("none")));
            return {};
        }
        // As the portal does: the value inside one more variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }

public:
    void change(uint next) {
        // Stored before the signal goes out, so a client that reacts by reading again gets the new
        // value.
        scheme = next;
        QDBusMessage signal =
            QDBusMessage::createSignal(QString::fromLatin1(SystemAppearance::kPortalPath),
                                       QString::fromLatin1(SystemAppearance::kSettingsInterface),
                                       QStringLiteral("SettingChanged"));
        // The signal carries the number inside one variant, while Read wraps it in two. The reader
        // has to unwrap both forms.
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(next));
        m_bus.send(signal);
    }

private:
    QDBusConnection m_bus;
};

} // namespace

class TestAppTheme : public QObject {
    Q_OBJECT

private:
    // Shared by the tests of this class, so each call of themeBloc overwrites the settings in the
    // same file.
    QTemporaryDir m_dir;

    std::unique_ptr<ThemeBloc> themeBloc(const QString &stored) {
        auto preferences = std::make_shared<QSettings>(m_dir.filePath(QStringLiteral("p.ini")),
                                                       QSettings::IniFormat);
        // The settings have to be stored before the bloc is created, because the bloc restores its
        // state from them.
        preferences->setValue(QStringLiteral("settings_storage"), stored);
        auto bloc = std::make_unique<ThemeBloc>(
            std::make_shared<SettingsStorageRepositoryImpl>(preferences));
        // Waiting for a signal that has already been emitted would use up the whole two seconds,
        // so the state is checked first.
        if (!bloc->isRestored())
            QSignalSpy(bloc.get(), &ThemeBloc::restored).wait(2000);
        return bloc;
    }

private Q_SLOTS:
    // The palette belongs to the whole application, so a dark one set by a test would otherwise
    // carry over into the next.
    void init() { QGuiApplication::setPalette(paletteOf(false)); }

    // Nord: light to dark by the system alone, with no event to ThemeBloc.
    void followsTheSystemAppearance() {
        // A connection name that was never opened gives a disconnected bus, so no portal can
        // answer and the palette alone decides.
        SystemAppearance appearance(QDBusConnection(QStringLiteral("no-bus")), QString());
        QVERIFY(!appearance.isDark());
        AppTheme theme(&appearance);
        auto bloc = themeBloc(QStringLiteral("{\"selected_theme\":\"nord\"}"));
        theme.setBloc(bloc.get());
        QCOMPARE(theme.background().rgba(), 0xFFEFF1F5);
        QVERIFY(!theme.dark());
        QCOMPARE(theme.themeId(), QStringLiteral("nord"));

        // The spies start after the bloc is set, so only the palette change is counted.
        QSignalSpy changed(&theme, &AppTheme::changed);
        QSignalSpy blocStates(bloc.get(), &BlocBase::stateChanged);
        QGuiApplication::setPalette(paletteOf(true));
        QVERIFY(appearance.isDark());
        // Checked without running the event loop: the palette change has to reach the theme during
        // setPalette, and as a single signal.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(theme.background().rgba(), 0xFF2E3440);
        QCOMPARE(theme.primary().rgba(), 0xFF8CC2D2);
        QVERIFY(theme.dark());
        // 1 is the Dark value of the Material style's theme enumeration in Qt Quick Controls.
        QCOMPARE(theme.material().value(QStringLiteral("theme")).toInt(), 1);
        QCOMPARE(blocStates.count(), 0);
    }

    void followsThePickedTheme() {
        SystemAppearance appearance(QDBusConnection(QStringLiteral("no-bus")), QString());
        AppTheme theme(&appearance);
        QCOMPARE(theme.themeId(), QStringLiteral("default")); // before the root hands a bloc over
        QCOMPARE(theme.background().rgba(), 0xFFF4EBDF);
        // Without a stored choice the theme has an ordinary starting point, and the change to
        // "matrix" below is the one that gets counted.
        auto bloc = themeBloc(QStringLiteral("{}"));
        theme.setBloc(bloc.get());
        QSignalSpy changed(&theme, &AppTheme::changed);
        bloc->change(QStringLiteral("matrix"));
        QCOMPARE(changed.count(), 1);
        // The palette of these tests is light: Matrix's light variant.
        QVERIFY(!theme.dark());
        QCOMPARE(theme.background().rgba(), 0xFFE4F2E0);
        QGuiApplication::setPalette(paletteOf(true));
        QVERIFY(theme.dark());
        QCOMPARE(theme.background().rgba(), 0xFF010600);
        const QVariantMap material = theme.material();
        QCOMPARE(material.value(QStringLiteral("accent")).value<QColor>().rgba(), 0xFF5BC746);
        QCOMPARE(material.value(QStringLiteral("foreground")).value<QColor>().rgba(), 0xFF40E740);
        QCOMPARE(theme.radius(), 8.0);
        QCOMPARE(theme.duration(), 100);
    }

    // The portal's preference wins over the palette and is followed as it changes.
    void followsTheDesktopPortal() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("No D-Bus session bus (run the suite inside dbus-run-session)");
        // The portal is another peer on the bus, as in real life.
        QDBusConnection portalBus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
        // Test macros leave the function early on failure, so the named connection is closed by a
        // scope guard. It is declared before the portal object and therefore runs after that
        // object is destroyed.
        const auto disconnect =
            qScopeGuard([] { QDBusConnection::disconnectFromBus(QStringLiteral("portal")); });
        // The process id keeps the service name unique when several runs share one bus.
        const QString service =
            QStringLiteral("org.hourlune.test.Portal%1").arg(QCoreApplication::applicationPid());
        FakePortal portal(portalBus);
        // Set before anything is registered, so the very first read already finds the dark
        // preference.
        portal.scheme = 1;
        // The object is exported before the service name is claimed, so a client that sees the
        // name can also reach the object.
        QVERIFY(portalBus.registerObject(QString::fromLatin1(SystemAppearance::kPortalPath),
                                         &portal, QDBusConnection::ExportAllSlots));
        QVERIFY(portalBus.registerService(service));

        SystemAppearance appearance(bus, service);
        AppTheme theme(&appearance);
        // The portal's answer arrives through the event loop, so the check is retried until it
        // does.
        QTRY_VERIFY(appearance.isDark()); // light palette, dark preference
        // No bloc was set, so this is the dark background of the default theme.
        QCOMPARE(theme.background().rgba(), 0xFF100F13);

        portal.change(2);
        QTRY_VERIFY(!appearance.isDark());
        QCOMPARE(theme.background().rgba(), 0xFFF4EBDF);

        // No preference: the palette decides again.
        QGuiApplication::setPalette(paletteOf(true));
        // The preference is still 2, so a dark palette must not turn the app dark. Once it drops
        // to 0 below, the same palette does.
        QVERIFY(!appearance.isDark());
        portal.change(0);
        QTRY_VERIFY(appearance.isDark());
    }

    void withoutAPortalThePaletteDecides() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("No D-Bus session bus (run the suite inside dbus-run-session)");
        QGuiApplication::setPalette(paletteOf(true));
        SystemAppearance appearance(bus, QStringLiteral("org.hourlune.test.NoSuchPortal"));
        // The palette's answer has to be there at once, before the read from the absent service
        // has failed.
        QVERIFY(appearance.isDark());
        QTest::qWait(100); // the failed read changes nothing
        QVERIFY(appearance.isDark());
    }

    // "SFProRounded" resolves to the bundled rounded face, regular and bold.
    void roundedFontIsBundled() {
        const QString family = installAppFonts();
        if (family.isEmpty())
            QSKIP("Built without the rounded font (fonts-comfortaa)");
        QCOMPARE(family, QStringLiteral("Comfortaa"));
        // QFont only holds the requested name, while QFontInfo reports the face that was really
        // chosen. That is what shows the substitution works.
        QCOMPARE(QFontInfo(QFont(QStringLiteral("SFProRounded"))).family(), family);
        QFont bold(QStringLiteral("SFProRounded"));
        bold.setBold(true);
        QCOMPARE(QFontInfo(bold).family(), family);
        QVERIFY(QFontInfo(bold).bold());
        // Installing the fonts also has to change the application's default font.
        QCOMPARE(QFontInfo(QGuiApplication::font()).family(), family);
        // A Cyrillic letter is checked because the interface is also shown in Russian.
        QVERIFY(QFontMetrics(QFont(QStringLiteral("SFProRounded"))).inFont(QChar(0x0416))); // Ж
    }
};

// Palettes and fonts need a GUI application object, so the main function without a GUI wouldn't do
// here.
QTEST_MAIN(TestAppTheme)
#include "test_app_theme.moc"
