/*
 * Decides between GPU and software rendering from environment variables and the device nodes the
 * user can open.
 */
#include "host/graphics.h"

#include <QDir>
#include <QFileInfo>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace hourlune {

bool hasGpu(const QString &driDirectory) {
    // Unset or non-numeric counts as 0.
    if (qEnvironmentVariableIntValue("LIBGL_ALWAYS_SOFTWARE") != 0)
        return false;
    const QDir dri(driDirectory);
    // Device nodes are neither regular files nor folders, so QDir lists them only with the System
    // filter.
    const QFileInfoList devices =
        dri.entryInfoList({QStringLiteral("renderD*"), QStringLiteral("card*")},
                          QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &device : devices) {
        if (device.isReadable() && device.isWritable())
            return true;
    }
    return false;
}

void chooseSceneGraphBackend() {
    for (const char *chosen : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND"}) {
        if (qEnvironmentVariableIsSet(chosen))
            return;
    }
    if (!hasGpu())
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace hourlune
