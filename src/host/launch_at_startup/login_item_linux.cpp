/*
 * Builds the Linux login item from the build's application name and whichever program form
 * programForEntry picks for the running executable.
 */
#include "host/launch_at_startup/xdg_autostart_login_item.h"

#include "build_config.h"

#include <QCoreApplication>

namespace hourlune {

std::unique_ptr<LoginItem> LoginItem::forRunningApplication() {
    return std::make_unique<XdgAutostartLoginItem>(
        QString::fromUtf8(build::kAppName),
        XdgAutostartLoginItem::programForEntry(QCoreApplication::applicationFilePath()));
}

} // namespace hourlune
