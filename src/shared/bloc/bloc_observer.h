#pragma once

#include <QString>
#include <exception>

namespace hourlune {

class BlocBase;

// One global observer sees every event, every change and every handler failure of every
// state container. Texts are only built when an observer is installed.
class BlocObserver {
public:
    virtual ~BlocObserver() = default;
    virtual void onEvent(const BlocBase &bloc, const QString &event) = 0;
    virtual void onChange(const BlocBase &bloc, const QString &current, const QString &next) = 0;
    virtual void onError(const BlocBase &bloc, std::exception_ptr error) = 0;

    static BlocObserver *current();
    // Not owned; pass nullptr to remove.
    static void setCurrent(BlocObserver *observer);
};

} // namespace hourlune
