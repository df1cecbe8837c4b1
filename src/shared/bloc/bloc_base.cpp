/*
 * Keeps one process-wide observer and one failure hook, and passes the containers' events, state
 * changes and handler errors on to them. A handler error goes to the observer first and then to
 * the hook; either may be unset.
 */
#include "shared/bloc/bloc_base.h"

#include "shared/bloc/bloc_observer.h"

#include <QMetaObject>

namespace hourlune {

namespace {
BlocObserver *&observerSlot() {
    static BlocObserver *observer = nullptr;
    return observer;
}
BlocBase::FailureHook &failureHookSlot() {
    static BlocBase::FailureHook hook;
    return hook;
}
} // namespace

void BlocBase::setFailureHook(FailureHook hook) {
    failureHookSlot() = std::move(hook);
}

BlocObserver *BlocObserver::current() {
    return observerSlot();
}

void BlocObserver::setCurrent(BlocObserver *observer) {
    observerSlot() = observer;
}

BlocBase::BlocBase(QObject *parent)
    : QObject(parent) {}

QString BlocBase::name() const {
    QString className = QString::fromLatin1(metaObject()->className());
    // For "hourlune::AppBloc" the last "::" is at 8, so mid(10) gives "AppBloc"; a name without a
    // namespace is returned whole.
    const int colons = className.lastIndexOf(QLatin1String("::"));
    return colons >= 0 ? className.mid(colons + 2) : className;
}

void BlocBase::close() {
    if (m_closed)
        return;
    // Set before the signal, so a slot that calls close() again returns at once.
    m_closed = true;
    Q_EMIT closed();
}

void BlocBase::notifyEvent(const QString &text) const {
    if (auto *observer = BlocObserver::current())
        observer->onEvent(*this, text);
}

void BlocBase::notifyChange(const QString &current, const QString &next) const {
    if (auto *observer = BlocObserver::current())
        observer->onChange(*this, current, next);
}

void BlocBase::reportHandlerError(std::exception_ptr error) const {
    if (auto *observer = BlocObserver::current())
        observer->onError(*this, error);
    if (const FailureHook &hook = failureHookSlot())
        hook(error, name());
}

} // namespace hourlune
