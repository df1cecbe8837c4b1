#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

namespace hourlune {

// Validity of a backend token: three dot-separated parts whose middle part decodes to a JSON
// object with an "exp" (seconds since 1970 UTC, integer or integer text) later than `now`.
bool isTokenValid(const QString &token, const QDateTime &now = QDateTime::currentDateTimeUtc());

// The record id a token names in its payload ("id"), or "" when it cannot be read. Nothing is
// verified: only for telling one signed-in user from another.
QString tokenUserId(const QString &token);

// The signed-in state of one backend client: the token and the signed-in user's record.
// Every change is handed to the persistence callbacks, which run strictly one after another in
// the order of the changes; the in-memory state changes at once.
class AuthStore : public QObject {
    Q_OBJECT
public:
    enum class RecordKind { None, User, Admin };

    // Called with the persisted text after a save.
    using SaveCallback = std::function<QCoro::Task<>(QString text)>;
    // Called after a clear.
    using ClearCallback = std::function<QCoro::Task<>()>;

    explicit AuthStore(QObject *parent = nullptr);

    const QString &token() const { return m_token; }
    // The record as the backend sent it; null when none.
    const nlohmann::ordered_json &record() const { return m_record; }
    RecordKind recordKind() const { return m_kind; }
    // By this computer's clock.
    bool isValid() const;
    // Whether requests carry the token: when it is valid, or when the backend handed it out in
    // this run (its clock, not ours, says when it runs out: it answers 401 then). A computer
    // clock far ahead of the server's must not end a sign-in just made.
    bool isUsable() const { return m_issuedByServer || isValid(); }
    // The token now held came from the backend's sign-in or refresh answer.
    void markIssuedByServer() { m_issuedByServer = !m_token.isEmpty(); }

    void setCallbacks(SaveCallback save, ClearCallback clear);

    void save(const QString &token, const nlohmann::ordered_json &record);
    void clear();

    // Restores a persisted text: empty or not JSON leaves the store empty and writes nothing;
    // otherwise the token and record are saved (and so written back once).
    void loadFromText(const QString &text);
    // {"token":"…","model":{…}|null}, without white space.
    QString exportText() const;

    // Completes when every queued save and clear has finished.
    QCoro::Task<> idle();

    // For tests: the clock used by isValid().
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

Q_SIGNALS:
    void changed();
    void drained();

private:
    struct Change {
        std::optional<QString> text; // none: a clear
    };
    void enqueue(Change change);
    QCoro::Task<> drain();

    QString m_token;
    nlohmann::ordered_json m_record; // null when none
    RecordKind m_kind = RecordKind::None;
    bool m_issuedByServer = false;
    SaveCallback m_save;
    ClearCallback m_clear;
    std::deque<Change> m_queue;
    bool m_draining = false;
    std::function<QDateTime()> m_clock = &QDateTime::currentDateTimeUtc;
};

} // namespace hourlune
