/*
 * Loads the bundled fonts once per process and puts the first usable family behind the app's
 * alias, with a mutex guarding the remembered result.
 */
#include "decorations/fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMutex>

namespace hourlune {

QString registerAppFonts() {
    static QMutex mutex;
    static bool installed = false;
    static QString family;
    QMutexLocker lock(&mutex);
    // A call made before the application object exists leaves the flag unset, so a later call can
    // still load the fonts.
    if (installed || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return family;
    // Set before loading, so a failed attempt is not repeated.
    installed = true;

    const QDir fonts(QStringLiteral(":/fonts"));
    for (const QString &file :
         fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")})) {
        const int id = QFontDatabase::addApplicationFont(fonts.filePath(file));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (id < 0 || families.isEmpty()) {
            qWarning("Could not load the font %s", qPrintable(file));
            continue;
        }
        if (family.isEmpty())
            family = families.first();
    }
    const QString alias = QString::fromLatin1(kAppFontFamily);
    if (family.isEmpty()) {
        qWarning("No bundled font: %s falls back to the default", kAppFontFamily);
        return family;
    }
    // Requests for the alias alone are redirected too, not just text in the default font set
    // below.
    QFont::insertSubstitution(alias, family);
    QFont font = QGuiApplication::font();
    font.setFamilies({alias, family});
    QGuiApplication::setFont(font);
    return family;
}

} // namespace hourlune
