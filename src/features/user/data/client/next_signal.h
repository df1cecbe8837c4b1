#pragma once

#include <QObject>
#include <coroutine>

namespace hourlune {

// `co_await nextSignal(obj, &Obj::changed)` resumes inside the next emission of the signal.
// Unlike a queued wait, an emission that comes twice before the loop turns can never resume
// a waiter that has already moved on.
template <typename Obj, typename... Args> class NextSignal {
public:
    NextSignal(Obj *obj, void (Obj::*signal)(Args...))
        : m_obj(obj)
        , m_signal(signal) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) {
        m_connection = QObject::connect(
            m_obj, m_signal, m_obj,
            [this, waiter](auto &&...) {
                QObject::disconnect(m_connection);
                waiter.resume();
            },
            Qt::DirectConnection);
    }
    void await_resume() const noexcept {}

private:
    Obj *m_obj;
    void (Obj::*m_signal)(Args...);
    QMetaObject::Connection m_connection;
};

template <typename Obj, typename... Args>
NextSignal<Obj, Args...> nextSignal(Obj *obj, void (Obj::*signal)(Args...)) {
    return NextSignal<Obj, Args...>(obj, signal);
}

} // namespace hourlune
