#pragma once

#include <QTimer>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace hourlune {

// Whichever comes first: the task's result (or failure), or the failure `onTimeout` makes once
// `limit` has passed. The losing task runs on; its result is dropped.
template <typename T>
QCoro::Task<T> withTimeLimit(QCoro::Task<T> task, std::chrono::milliseconds limit,
                             std::function<std::exception_ptr()> onTimeout) {
    struct Race {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        QTimer timer;
    };
    auto race = std::make_shared<Race>();
    race->timer.setSingleShot(true);

    [](std::shared_ptr<Race> race, QCoro::Task<T> task) -> QCoro::Task<> {
        try {
            T value = co_await std::move(task);
            if (!race->done)
                race->value.emplace(std::move(value));
        } catch (...) {
            if (!race->done)
                race->error = std::current_exception();
        }
        if (!race->done) {
            race->done = true;
            race->timer.start(0); // wakes the waiting side
        }
    }(race, std::move(task));

    if (!race->done) {
        race->timer.start(limit);
        auto timedOut = qCoro(&race->timer, &QTimer::timeout);
        co_await std::move(timedOut);
    }
    if (!race->done) {
        race->done = true;
        std::rethrow_exception(onTimeout());
    }
    if (race->error)
        std::rethrow_exception(race->error);
    co_return std::move(*race->value);
}

} // namespace hourlune
