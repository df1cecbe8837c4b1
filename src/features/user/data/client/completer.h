#pragma once

#include "features/user/data/client/next_signal.h"
#include <QObject>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace hourlune {

// Fires once when a Completer completes; coroutines wait on it.
class CompletionSignal : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void fired();
};

// A value that arrives once and that any number of coroutines can wait for.
template <typename T> class Completer {
public:
    Completer()
        : m_state(std::make_shared<State>()) {}

    bool isCompleted() const { return m_state->value.has_value() || m_state->error; }

    void complete(T value) {
        if (isCompleted())
            return;
        m_state->value.emplace(std::move(value));
        Q_EMIT m_state->signal.fired();
    }

    void fail(std::exception_ptr error) {
        if (isCompleted())
            return;
        m_state->error = std::move(error);
        Q_EMIT m_state->signal.fired();
    }

    QCoro::Task<T> future() const {
        auto state = m_state; // keeps the value alive while this waiter sleeps
        if (!state->value && !state->error) {
            auto nextSignalTask = nextSignal(&state->signal, &CompletionSignal::fired);
            co_await std::move(nextSignalTask);
        }
        if (state->error)
            std::rethrow_exception(state->error);
        co_return *state->value;
    }

private:
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        CompletionSignal signal;
    };
    std::shared_ptr<State> m_state;
};

} // namespace hourlune
