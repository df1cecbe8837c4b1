#pragma once

#include "features/user/data/client/completer.h"

#include <QMetaObject>
#include <QThreadPool>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace hourlune {

// Runs `work` on the shared thread pool and resumes on the calling (UI) thread with its result
// or its exception. For pure work on data the caller hands over (parsing a large reply).
template <typename R> QCoro::Task<R> onWorkerThread(std::function<R()> work) {
    struct State {
        std::optional<R> value;
        std::exception_ptr error;
        bool finished = false;
        CompletionSignal done; // lives on the calling thread
    };
    auto state = std::make_shared<State>();
    QThreadPool::globalInstance()->start([state, work = std::move(work)]() mutable {
        try {
            state->value.emplace(work());
        } catch (...) {
            state->error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            &state->done,
            [state] {
                state->finished = true;
                Q_EMIT state->done.fired();
            },
            Qt::QueuedConnection);
    });
    while (!state->finished) {
        auto fired = nextSignal(&state->done, &CompletionSignal::fired);
        co_await std::move(fired);
    }
    if (state->error)
        std::rethrow_exception(state->error);
    R result = std::move(*state->value);
    co_return result;
}

} // namespace hourlune
