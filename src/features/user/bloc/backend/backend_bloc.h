#pragma once

#include "shared/bloc/bloc.h"

#include <QString>
#include <optional>

class QNetworkAccessManager;

namespace hourlune {

class PocketBaseRepository;

struct BackendBlocState {
    // The address the app uses now ("" when none); the user's own when they set one.
    QString address;
    // An address is being checked against its server.
    bool checking = false;
    // Why the last address typed was not kept, in words (a key of the Russian catalogue).
    QString error;
    // The last address typed was checked and is now in use.
    bool connected = false;

    QString toString() const;
};

// "Server address": set by the user in the app, checked against the server before it is kept.
struct BackendBlocEventSetAddress {
    QString address;
    QString toString() const {
        return QStringLiteral("BackendBlocEventSetAddress(%1 chars)").arg(address.size());
    }
};

// The friends server the app talks to, as the user sets it: any address that follows the rule
// (https, or http to this computer) and whose server answers as a Hourlune server is kept in the
// user's preferences and takes effect at once (the old server's sign-in is cleared). An empty
// address brings the defaults back (the environment file, then the build setting).
class BackendBloc : public Bloc<BackendBlocState> {
    Q_OBJECT
    Q_PROPERTY(QString address READ address NOTIFY stateChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY stateChanged)

public:
    // `nam` is not owned (the check makes one when none is given).
    explicit BackendBloc(PocketBaseRepository &pocketBase, QNetworkAccessManager *nam = nullptr,
                         QObject *parent = nullptr);

    QString address() const { return state().address; }
    bool checking() const { return state().checking; }
    QString error() const { return state().error; }
    bool connected() const { return state().connected; }

    Q_INVOKABLE void setAddress(const QString &address) {
        add(BackendBlocEventSetAddress{address});
    }

private:
    QCoro::Task<> _onSetAddress(BackendBlocEventSetAddress event, Emitter emit);

    PocketBaseRepository &m_pocketBase;
    QNetworkAccessManager *m_nam;
};

} // namespace hourlune
