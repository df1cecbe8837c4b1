#pragma once

#include "features/user/data/client/completer.h"
#include "features/user/data/client/next_signal.h"
#include "shared/errors/failure.h"

#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <tuple>
#include <utility>

namespace hourlune {

// The backend did not answer within the time a screen may wait.
class DeadlineExceeded : public Failure {
public:
    DeadlineExceeded()
        : Failure(QStringLiteral("The backend did not answer in time.")) {}
};

namespace deadline_detail {

struct Group {
    int pending = 0;
    std::exception_ptr error;
    CompletionSignal changed;
};

template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<Group> group,
                      std::shared_ptr<std::optional<T>> slot) {
    try {
        auto value = co_await std::move(task);
        slot->emplace(std::move(value));
    } catch (...) {
        if (!group->error)
            group->error = std::current_exception();
    }
    --group->pending;
    Q_EMIT group->changed.fired();
}

template <typename... T, size_t... I>
QCoro::Task<std::tuple<T...>> allWithin(std::chrono::milliseconds deadline,
                                        std::tuple<QCoro::Task<T>...> tasks,
                                        std::index_sequence<I...>) {
    auto group = std::make_shared<Group>();
    group->pending = int(sizeof...(T));
    std::tuple<std::shared_ptr<std::optional<T>>...> slots{std::make_shared<std::optional<T>>()...};
    (collect<T>(std::move(std::get<I>(tasks)), group, std::get<I>(slots)), ...);

    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &group->changed, [&timedOut, &group] {
        timedOut = true;
        Q_EMIT group->changed.fired();
    });
    timer.start(deadline);
    while (group->pending > 0 && !group->error && !timedOut)
        co_await nextSignal(&group->changed, &CompletionSignal::fired);
    if (group->error)
        std::rethrow_exception(group->error);
    if (group->pending > 0)
        throw DeadlineExceeded();
    std::tuple<T...> values{std::move(**std::get<I>(slots))...};
    co_return values;
}

} // namespace deadline_detail

// Runs independent loads side by side and waits for all of them, but no longer than
// `deadline`: the first failure is thrown at once, and DeadlineExceeded when time is up (the
// loads still running are left to finish on their own; their results are dropped).
template <typename... T>
QCoro::Task<std::tuple<T...>> allWithin(std::chrono::milliseconds deadline,
                                        QCoro::Task<T>... tasks) {
    return deadline_detail::allWithin<T...>(deadline,
                                            std::tuple<QCoro::Task<T>...>(std::move(tasks)...),
                                            std::index_sequence_for<T...>{});
}

// A load without a value, as one allWithin() can wait for.
inline QCoro::Task<bool> completion(QCoro::Task<> task) {
    co_await std::move(task);
    co_return true;
}

} // namespace hourlune
