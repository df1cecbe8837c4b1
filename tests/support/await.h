#pragma once

#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

namespace hourlune::test {

// Runs a task to completion on a nested event loop and returns its result, rethrowing what it
// threw. (QCoro::waitFor alone never returns from a task that throws.)
template <typename T> T await(QCoro::Task<T> task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                co_await std::move(task);
            } catch (...) {
                error = std::current_exception();
            }
        }());
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                result.emplace(co_await std::move(task));
            } catch (...) {
                error = std::current_exception();
            }
        }());
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

} // namespace hourlune::test
