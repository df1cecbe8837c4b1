#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace hourlune {

// The system clipboard for QML: `Clipboard.setText(text)`.
class Clipboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Clipboard(QObject *parent = nullptr)
        : QObject(parent) {}

    Q_INVOKABLE void setText(const QString &text);
    Q_INVOKABLE QString text() const;
};

} // namespace hourlune
