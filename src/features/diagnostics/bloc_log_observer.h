#pragma once

#include "shared/bloc/bloc_observer.h"

namespace hourlune {

// Writes every event, change and handler failure of every state container into the log.
class BlocLogObserver final : public BlocObserver {
public:
    void onEvent(const BlocBase &bloc, const QString &event) override;
    void onChange(const BlocBase &bloc, const QString &current, const QString &next) override;
    void onError(const BlocBase &bloc, std::exception_ptr error) override;
};

// Installs the one observer of all state containers (idempotent).
void setupBlocObserver();

} // namespace hourlune
