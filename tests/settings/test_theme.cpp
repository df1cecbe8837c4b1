/*
 * Covers the theme table, the colour arithmetic on it and the container that holds the current
 * theme. Colours are compared as 32-bit values with alpha first, after a theme has been looked up
 * by id and its dark or light variant taken. ThemeBloc reads the same stored text as the settings
 * but never writes it: it restores an id, logs it and falls back to the default theme when the id
 * is unknown. The restore may finish inside the constructor or later, so tests ask isRestored()
 * before they wait for the signal.
 */
#include "features/diagnostics/log.h"
#include "features/diagnostics/uncaught.h"
#include "features/settings/data/repository/settings_storage_repository_impl.h"
#include "features/theme/bloc/theme_bloc.h"
#include "features/theme/domain/hourlune_theme.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace hourlune;

namespace {

// Uses rgba() because rgb() would report each colour as opaque and hide a changed alpha. It also
// brings colours of another colour space to a comparable form.
QRgb argb(const QColor &color) {
    return color.rgba();
}

// Other parts may log as well, so lines are picked by their prefix; the log is process-wide and
// has to be cleared beforehand.
QStringList themeLogLines() {
    QStringList lines;
    for (const LogEntry &entry : Log::instance().entries())
        if (entry.message.startsWith(QStringLiteral("THEME: ")))
            lines << entry.message;
    return lines;
}

} // namespace

class TestTheme : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void coreThemes_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("darkVariant");
        QTest::addColumn<bool>("darkBrightness");
        // primary, foreground, background, danger, secondary: tuned for contrast (see
        // test_contrast); "matrix" has a light variant of its own.
        QTest::addColumn<QList<QRgb>>("colours");
        // Builds a tag such as "nord dark" and fills the four columns, with the colours in the
        // order given above.
        const auto row = [](const char *id, bool dark, bool brightness, QList<QRgb> colours) {
            QTest::addRow("%s %s", id, dark ? "dark" : "light")
                << QString::fromLatin1(id) << dark << brightness << colours;
        };
        // The two variants of this theme swap ink and paper: 0xFFF4EBDF is the foreground here and
        // the background in the next row.
        row("default", true, true, {0xFFF4EBDF, 0xFFF4EBDF, 0xFF100F13, 0xFFFF6868, 0xFF9B9794});
        row("default", false, false, {0xFF100F13, 0xFF100F13, 0xFFF4EBDF, 0xFFB10000, 0xFF595552});
        row("nules", true, true, {0xFF9DE7B3, 0xFFFFFFFF, 0xFF1B1B1B, 0xFFFF8080, 0xFFA6A6A6});
        row("nules", false, false, {0xFF006F26, 0xFF161616, 0xFFFDFDFC, 0xFFB82720, 0xFF606060});
        row("catppuccin", true, true, {0xFFD7C6E5, 0xFFF3E3C8, 0xFF303446, 0xFFF0B1B2, 0xFFC3C0BD});
        row("catppuccin", false, false,
            {0xFF761BED, 0xFF585A70, 0xFFEFF1F5, 0xFFB51827, 0xFF585A70});
        row("nord", true, true, {0xFF8CC2D2, 0xFFBABDC3, 0xFF2E3440, 0xFFDEAEB2, 0xFFB8BBBF});
        row("nord", false, false, {0xFF425E80, 0xFF3B4252, 0xFFEFF1F5, 0xFFB22106, 0xFF575C65});
        row("disco", true, true, {0xFFEE8BD4, 0xFF3DFFD2, 0xFF252335, 0xFFDA99B5, 0xFF41BFAD});
        row("disco", false, false, {0xFF792C64, 0xFF035441, 0xFFD1CCF4, 0xFF7C2D4F, 0xFF035441});
        row("matrix", true, true, {0xFF5BC746, 0xFF40E740, 0xFF010600, 0xFF479B36, 0xFF2B9E2B});
        row("matrix", false, false, {0xFF1F6614, 0xFF0B3B06, 0xFFE4F2E0, 0xFF7A2E12, 0xFF4A5F47});
    }

    void coreThemes() {
        QFETCH(QString, id);
        QFETCH(bool, darkVariant);
        QFETCH(bool, darkBrightness);
        QFETCH(QList<QRgb>, colours);
        const HourluneTheme *theme = findCoreTheme(id);
        // An unknown id gives a null pointer, so this has to pass before the variant is taken.
        QVERIFY(theme);
        const AppThemeData &data = theme->variant(darkVariant);
        QCOMPARE(QList<QRgb>({argb(data.primary), argb(data.foreground), argb(data.background),
                              argb(data.danger), argb(data.secondary)}),
                 colours);
        QCOMPARE(data.brightness == Brightness::dark, darkBrightness);
        // Radius and duration are the same for all themes and therefore have no columns.
        QCOMPARE(data.radius, 8.0);
        QCOMPARE(data.duration, std::chrono::milliseconds(100));
    }

    void tableOrderAndDefault() {
        QStringList ids, names;
        for (const HourluneTheme &theme : kCoreThemes()) {
            ids << theme.id;
            names << theme.name;
        }
        // The position counts as well as the content, since the first entry is the default.
        QCOMPARE(ids, QStringList({"default", "nules", "catppuccin", "nord", "disco", "matrix"}));
        QCOMPARE(names, QStringList({"Default", "Nules", "Catppuccin", "Nord", "Disco", "Matrix"}));
        // Compares addresses: the default is the table entry itself, not a copy of it.
        QCOMPARE(&kDefaultTheme(), &kCoreThemes().first());
        QVERIFY(!findCoreTheme(QStringLiteral("Nord"))); // ids match exactly
    }

    void invert_data() {
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<QRgb>("inverted");
        // Each channel becomes 255 minus its value: red 0xF4 is 244, which gives 11 or 0x0B.
        QTest::newRow("cream") << QRgb(0xFFF4EBDF) << QRgb(0xFF0B1420);
        QTest::newRow("black") << QRgb(0xFF000000) << QRgb(0xFFFFFFFF);
        // Alpha stays at 0x80 while 0x12, 0x34 and 0x56 turn into 0xED, 0xCB and 0xA9.
        QTest::newRow("alpha kept") << QRgb(0x80123456) << QRgb(0x80EDCBA9);
        QTest::newRow("transparent") << QRgb(0x00FFFFFF) << QRgb(0x00000000);
    }

    void invert() {
        QFETCH(QRgb, colour);
        QFETCH(QRgb, inverted);
        // The namespace is needed because the test function of the same name hides the one being
        // tested.
        QCOMPARE(argb(hourlune::invert(QColor::fromRgba(colour))), inverted);
        // From another colour space, the sRGB channels are inverted.
        QCOMPARE(argb(hourlune::invert(QColor::fromRgba(colour).toHsl())), inverted);
    }

    void toMaterial_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("darkVariant");
        QTest::addColumn<bool>("darkTheme");
        // The outline lies halfway between primary and background. For the dark default theme red
        // is 244 and 16, which gives 130 or 0x82. The light variant swaps the two colours and so
        // has the same outline.
        QTest::addColumn<QRgb>("outline");
        QTest::newRow("default dark") << "default" << true << true << QRgb(0xFF827D79);
        QTest::newRow("default light") << "default" << false << false << QRgb(0xFF827D79);
        QTest::newRow("nules dark") << "nules" << true << true << QRgb(0xFF5C8167);
        // Odd differences truncate.
        QTest::newRow("matrix light") << "matrix" << false << false << QRgb(0xFF81AC7A);
    }

    void toMaterial() {
        QFETCH(QString, id);
        QFETCH(bool, darkVariant);
        QFETCH(bool, darkTheme);
        QFETCH(QRgb, outline);
        // The lookup result is used directly, so a row has to name an existing theme.
        const AppThemeData &data = findCoreTheme(id)->variant(darkVariant);
        const MaterialTheme material = hourlune::toMaterial(data);
        QCOMPARE(material.dark, darkTheme);
        QCOMPARE(material.primary, data.primary);
        // Accent and secondary both take the primary colour; the theme's own secondary, a grey in
        // "nules", is not passed on.
        QCOMPARE(material.accent, data.primary);
        QCOMPARE(material.secondary, data.primary);
        QCOMPARE(material.onPrimary, hourlune::invert(data.primary));
        QCOMPARE(material.background, data.background);
        QCOMPARE(material.foreground, data.foreground);
        // For the light "matrix" theme red runs from 31 to 228. Half of the difference of 197 is
        // cut to 98, and 31 plus 98 is 129 or 0x81.
        QCOMPARE(argb(material.outline), outline);
        // About a tenth of full opacity, as 26 is out of 255.
        QCOMPARE(material.divider.alpha(), 26);
        // The divider must stand out from the background, so it is light on a dark theme and dark
        // on a light one.
        QCOMPARE(material.divider.lightness() > 128, darkTheme);
        QCOMPARE(material.fontFamily, QStringLiteral("SFProRounded"));
    }

    void restore_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("first run") << QVariant() << "default"
                                   << "THEME: default";
        QTest::newRow("no theme member") << QVariant("{\"launch_at_start\":false}") << "default"
                                         << "THEME: default";
        QTest::newRow("nord") << QVariant("{\"selected_theme\":\"nord\"}") << "nord"
                              << "THEME: nord";
        // The log shows the id as it was stored, although the theme in use falls back to the
        // default.
        QTest::newRow("unknown id") << QVariant("{\"selected_theme\":\"sepia\"}") << "default"
                                    << "THEME: sepia";
        QTest::newRow("case differs") << QVariant("{\"selected_theme\":\"Disco\"}") << "default"
                                      << "THEME: Disco";
        // The repository has put the default in place of the wrong kind before the theme sees it,
        // so the log does not mention the stored value.
        QTest::newRow("of the other kind") << QVariant("{\"selected_theme\":true}") << "default"
                                           << "THEME: default";
    }

    void restore() {
        QFETCH(QVariant, stored);
        QFETCH(QString, theme);
        QFETCH(QString, logLine);
        QTemporaryDir dir;
        auto preferences = std::make_shared<QSettings>(dir.filePath(QStringLiteral("p.ini")),
                                                       QSettings::IniFormat);
        if (stored.isValid())
            preferences->setValue(QStringLiteral("settings_storage"), stored.toString());
        // Has to happen before the bloc is built, since the restore may already log inside the
        // constructor.
        Log::instance().clear();

        ThemeBloc bloc(std::make_shared<SettingsStorageRepositoryImpl>(preferences));
        QVERIFY(bloc.isRestored() || QSignalSpy(&bloc, &ThemeBloc::restored).wait(2000));
        QCOMPARE(bloc.themeId(), theme);
        // Exactly one line, also on a first run with nothing stored.
        QCOMPARE(themeLogLines(), QStringList{logLine});
        // The theme container never writes the store.
        QCOMPARE(preferences->value(QStringLiteral("settings_storage")),
                 stored.isValid() ? QVariant(stored.toString()) : QVariant());
    }

    // A damaged entry is not the theme's to handle: the default stays and the failure is reported.
    void damagedEntryIsReported() {
        QTemporaryDir dir;
        auto preferences = std::make_shared<QSettings>(dir.filePath(QStringLiteral("p.ini")),
                                                       QSettings::IniFormat);
        // Valid JSON, but not an object, so the repository fails the read.
        preferences->setValue(QStringLiteral("settings_storage"), QStringLiteral("[1]"));
        QStringList reported;
        // The handler refers to a list on this function's stack, so it must not stay installed
        // after the function ends.
        setUncaughtHandler(
            [&](std::exception_ptr, const QString &context) { reported << context; });
        Log::instance().clear();
        ThemeBloc bloc(std::make_shared<SettingsStorageRepositoryImpl>(preferences));
        // The restore counts as finished even when the read has failed; otherwise anyone waiting
        // for the signal would hang.
        QVERIFY(bloc.isRestored() || QSignalSpy(&bloc, &ThemeBloc::restored).wait(2000));
        setUncaughtHandler({});
        QCOMPARE(reported.size(), 1);
        QCOMPARE(bloc.themeId(), QStringLiteral("default"));
        // A failed read logs no theme, unlike a first run, which logs the default.
        QVERIFY(themeLogLines().isEmpty());
    }

    // The same theme again is still a new state; an unknown id from QML changes nothing.
    void changeAlwaysEmits() {
        QTemporaryDir dir;
        auto preferences = std::make_shared<QSettings>(dir.filePath(QStringLiteral("p.ini")),
                                                       QSettings::IniFormat);
        ThemeBloc bloc(std::make_shared<SettingsStorageRepositoryImpl>(preferences));
        QVERIFY(bloc.isRestored() || QSignalSpy(&bloc, &ThemeBloc::restored).wait(2000));
        // Created after the restore, so that a state emitted by it is not counted.
        QSignalSpy changes(&bloc, &BlocBase::stateChanged);
        bloc.change(QStringLiteral("nord"));
        bloc.change(QStringLiteral("nord"));
        bloc.change(QStringLiteral("solarized"));
        // Two states for the repeated "nord" and none for "solarized", which is not in the table.
        QCOMPARE(changes.count(), 2);
        QCOMPARE(bloc.themeName(), QStringLiteral("Nord"));
        QCOMPARE(ThemeBloc::themes().size(), 6);
    }
};

// QColor works without a GUI application, so these tests need no display.
QTEST_GUILESS_MAIN(TestTheme)
#include "test_theme.moc"
