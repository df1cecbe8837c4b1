/*
 * Passes text to and from the system clipboard; without one, writing does nothing and reading
 * gives an empty string.
 */
#include "application/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace hourlune {

void Clipboard::setText(const QString &text) {
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QString Clipboard::text() const {
    QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

} // namespace hourlune
