#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace hourlune {

// The navigation feed of the log: pages that carry a name write "Open route named <name>" when
// pushed and "Close route named <name>" when popped, with their arguments on a second line.
// Unnamed pages (the tabs) and replacements write nothing.
class NavigationLog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit NavigationLog(QObject *parent = nullptr)
        : QObject(parent) {}

    Q_INVOKABLE void opened(const QString &name, const QVariant &arguments = {});
    Q_INVOKABLE void closed(const QString &name, const QVariant &arguments = {});

    // The entry text, or empty when nothing is to be written.
    static QString entryText(bool push, const QString &name, const QVariant &arguments);
};

} // namespace hourlune
