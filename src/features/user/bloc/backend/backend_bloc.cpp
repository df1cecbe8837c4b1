/*
 * Turns one typed server address into a saved preference and a switched repository, reporting each
 * stage as a state. The handler normalizes the text, then resets to the default, confirms the
 * address already in use, or asks the server first. Preference and repository change only after
 * that check passes, so a failed one leaves the old server working.
 */
#include "features/user/bloc/backend/backend_bloc.h"

#include "features/config/backend_address.h"
#include "features/diagnostics/log.h"
#include "features/user/data/repositories/pocketbase_repository.h"
#include "features/user/data/repositories/server_check.h"

namespace hourlune {

QString BackendBlocState::toString() const {
    return QStringLiteral("BackendBlocState(address: %1, checking: %2, error: %3, connected: %4)")
        .arg(address.isEmpty() ? QStringLiteral("none") : address)
        .arg(checking)
        .arg(error.isEmpty() ? QStringLiteral("none") : error)
        .arg(connected);
}

// The first state shows the repository's current address, with connected false because nothing
// typed has been checked yet.
BackendBloc::BackendBloc(PocketBaseRepository &pocketBase, QNetworkAccessManager *nam,
                         QObject *parent)
    : Bloc(BackendBlocState{pocketBase.baseUrl(), false, {}}, parent)
    , m_pocketBase(pocketBase)
    , m_nam(nam) {
    // The newest address typed wins; an older check still running is dropped.
    on<BackendBlocEventSetAddress>(&BackendBloc::_onSetAddress, EventTransformer::restartable());
}

QCoro::Task<> BackendBloc::_onSetAddress(BackendBlocEventSetAddress event, Emitter emit) {
    const QString address = normalizedServerAddress(event.address);
    if (address.isEmpty()) {
        // Back to the defaults.
        setUserBackendAddress(QString());
        // Read after the user's address is cleared; connected stays false on this path.
        const QString fallback = defaultBackendAddress().url;
        if (fallback != m_pocketBase.baseUrl()) {
            auto switching = m_pocketBase.setBaseUrl(fallback);
            co_await std::move(switching);
        }
        emit(BackendBlocState{fallback, false, {}});
        co_return;
    }
    // An address already in use without a problem skips the check, but is still stored if it came
    // from the defaults.
    if (address == m_pocketBase.baseUrl() && m_pocketBase.backendProblem().isEmpty()) {
        if (userBackendAddress() != address)
            setUserBackendAddress(address);
        emit(BackendBlocState{address, false, {}, true});
        co_return;
    }
    emit(BackendBlocState{emit.state().address, true, {}});
    auto checking = serverAddressProblem(address, m_nam);
    const QString problem = co_await std::move(checking);
    // A newer address may have restarted the handler during the wait; going on would save the
    // superseded one.
    if (emit.isDone())
        co_return;
    if (!problem.isEmpty()) {
        // The address in use stays in the state beside the error.
        emit(BackendBlocState{emit.state().address, false, problem});
        co_return;
    }
    setUserBackendAddress(address);
    Log::instance().log(QStringLiteral("Server address set in the app: %1").arg(address));
    auto switching = m_pocketBase.setBaseUrl(address);
    co_await std::move(switching);
    emit(BackendBlocState{address, false, {}, true});
}

} // namespace hourlune
