#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>

namespace hourlune {

// The non-template half of every state container: the Qt side (signals QML binds to) and the
// failure path. See bloc.h for the typed half.
class BlocBase : public QObject {
    Q_OBJECT
public:
    explicit BlocBase(QObject *parent = nullptr);

    // The container's type name, as the log shows it ("AppBloc").
    QString name() const;
    bool isClosed() const { return m_closed; }

    // Stops taking events; running handlers can emit nothing more.
    virtual void close();

    // Where a failed handler's error goes after the observer: error reporting installs itself
    // here. None by default.
    using FailureHook = std::function<void(std::exception_ptr error, const QString &context)>;
    static void setFailureHook(FailureHook hook);

Q_SIGNALS:
    // Emitted once for every new state (states are compared by identity: every emit counts).
    void stateChanged();
    void closed();

protected:
    void notifyEvent(const QString &text) const;
    void notifyChange(const QString &current, const QString &next) const;
    // A handler failed: the observer logs it, the uncaught handler reports it; state stays.
    void reportHandlerError(std::exception_ptr error) const;

private:
    bool m_closed = false;
};

} // namespace hourlune
