#include "features/theme/app_fonts.h"

#include "features/diagnostics/log.h"
#include "features/theme/domain/app_theme_data.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace hourlune {

QString installAppFonts() {
    static bool installed = false;
    static QString family;
    if (installed)
        return family;
    installed = true;

    const QDir fonts(QStringLiteral(":/fonts"));
    for (const QString &file :
         fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")})) {
        const int id = QFontDatabase::addApplicationFont(fonts.filePath(file));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (id < 0 || families.isEmpty()) {
            Log::instance().warning(QStringLiteral("Could not load the font %1").arg(file));
            continue;
        }
        if (family.isEmpty())
            family = families.first();
    }
    const QString alias = QString::fromLatin1(kFontFamily);
    if (family.isEmpty()) {
        Log::instance().warning(
            QStringLiteral("No bundled font: %1 falls back to the default").arg(alias));
        return family;
    }
    QFont::insertSubstitution(alias, family);
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QFont font = QGuiApplication::font();
        font.setFamilies({alias, family});
        QGuiApplication::setFont(font);
    }
    return family;
}

} // namespace hourlune
