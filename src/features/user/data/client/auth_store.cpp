/*
 * Keeps a sign-in in memory and hands its persisted text to a save or clear callback. A save sorts
 * the record into a kind, stores it, announces the change and queues the exported text; a clear
 * queues an entry without text. One coroutine at a time empties that queue, so a slow write delays
 * later writes but not the state in memory. Restoring a text takes the same save path. Free
 * functions read the expiry and the id from a token's payload.
 */
#include "features/user/data/client/auth_store.h"

#include "features/diagnostics/log.h"
#include "shared/data/json.h"
#include "shared/errors/failure.h"

#include "features/user/data/client/next_signal.h"
#include <QPointer>

namespace hourlune {

namespace {

// A missing, fractional or unreadable value gives 0, which isTokenValid() treats as long expired.
// Text counts only when all of it is an integer: "1700000000" is read, "1700000000s" gives 0.
qint64 readExp(const nlohmann::ordered_json &payload) {
    const auto exp = payload.find("exp");
    if (exp == payload.end())
        return 0;
    if (exp->is_number_integer())
        return exp->get<qint64>();
    if (exp->is_string()) {
        bool ok = false;
        const qint64 value = QString::fromStdString(exp->get<std::string>()).toLongLong(&ok);
        return ok ? value : 0;
    }
    return 0;
}

// The order of the tests matters: an id alone means Admin, so the members that mark a User are
// looked for first. Only presence counts: {"id":"a","verified":false} is a User,
// {"id":"a","email":"b"} an Admin and {} None.
AuthStore::RecordKind kindOf(const nlohmann::ordered_json &model) {
    if (!model.is_object())
        return AuthStore::RecordKind::None;
    for (const char *key : {"collectionId", "collectionName", "verified", "emailVisibility"})
        if (model.contains(key))
            return AuthStore::RecordKind::User;
    return model.contains("id") ? AuthStore::RecordKind::Admin : AuthStore::RecordKind::None;
}

// The record in its persisted member order: the system members first, then every field.
nlohmann::ordered_json persistedModel(const nlohmann::ordered_json &record) {
    nlohmann::ordered_json model = nlohmann::ordered_json::object();
    // Missing system members are written as "", so a stored User record has a collectionId and is
    // recognised as a User again when it is read back.
    for (const char *key : {"id", "created", "updated", "collectionId", "collectionName"}) {
        const auto it = record.find(key);
        model[key] = it != record.end() ? *it : nlohmann::ordered_json("");
    }
    const auto expand = record.find("expand");
    model["expand"] =
        expand != record.end() && expand->is_object() ? *expand : nlohmann::ordered_json::object();
    for (auto it = record.begin(); it != record.end(); ++it)
        if (!model.contains(it.key()))
            model[it.key()] = it.value();
    return model;
}

// The token's payload object, or null.
nlohmann::ordered_json tokenPayload(const QString &token) {
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return {};
    QByteArray middle = parts.at(1).toLatin1();
    // Tokens leave out the base64 padding, so it is put back: a part of 6 characters gets two '=',
    // one of 7 gets one.
    while (middle.size() % 4 != 0)
        middle.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(
        middle, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const QByteArray &bytes = decoded.decoded;
    auto payload = parseJsonOrDiscarded(bytes.toStdString());
    return payload.is_object() ? payload : nlohmann::ordered_json();
}

} // namespace

bool isTokenValid(const QString &token, const QDateTime &now) {
    const auto payload = tokenPayload(token);
    if (!payload.is_object())
        return false;
    return readExp(payload) > now.toSecsSinceEpoch();
}

QString tokenUserId(const QString &token) {
    const auto payload = tokenPayload(token);
    const auto id = payload.is_object() ? payload.find("id") : payload.end();
    return id != payload.end() && id->is_string() ? QString::fromStdString(id->get<std::string>())
                                                  : QString();
}

AuthStore::AuthStore(QObject *parent)
    : QObject(parent) {}

bool AuthStore::isValid() const {
    return isTokenValid(m_token, m_clock());
}

void AuthStore::setCallbacks(SaveCallback save, ClearCallback clear) {
    m_save = std::move(save);
    m_clear = std::move(clear);
}

void AuthStore::save(const QString &token, const nlohmann::ordered_json &record) {
    // Compared before m_token is overwritten. A new record under the same token keeps the server's
    // mark, while a different token loses it until markIssuedByServer() is called again.
    if (token != m_token)
        m_issuedByServer = false;
    m_token = token;
    m_kind = kindOf(record);
    m_record = m_kind == RecordKind::User    ? persistedModel(record)
               : m_kind == RecordKind::Admin ? record
                                             : nlohmann::ordered_json();
    Q_EMIT changed();
    enqueue({exportText()});
}

void AuthStore::clear() {
    m_issuedByServer = false;
    m_token.clear();
    m_record = nullptr;
    m_kind = RecordKind::None;
    Q_EMIT changed();
    enqueue({std::nullopt});
}

void AuthStore::loadFromText(const QString &text) {
    if (text.isEmpty())
        return;
    const QByteArray bytes = text.toUtf8();
    // The stored record is the backend's: one deep field of it must not sign the user out.
    auto json = parseJsonPruned(bytes.toStdString());
    if (json.is_discarded())
        return;
    if (!json.is_object())
        json = nlohmann::ordered_json::object();
    const auto token = json.find("token");
    const QString tokenText = token != json.end() && token->is_string()
                                  ? QString::fromStdString(token->get<std::string>())
                                  : QString();
    const auto model = json.find("model");
    save(tokenText, model != json.end() ? *model : nlohmann::ordered_json());
}

QString AuthStore::exportText() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["token"] = m_token.toStdString();
    json["model"] = m_record;
    return QString::fromStdString(json.dump());
}

QCoro::Task<> AuthStore::idle() {
    while (m_draining || !m_queue.empty()) {
        auto nextSignalTask = nextSignal(this, &AuthStore::drained);
        co_await std::move(nextSignalTask);
    }
}

void AuthStore::enqueue(Change change) {
    m_queue.push_back(std::move(change));
    // A running drain() picks the new entry up itself; a second one would let two callbacks
    // overlap and break the write order.
    if (!m_draining)
        drain();
}

QCoro::Task<> AuthStore::drain() {
    // The store may be deleted while a callback is suspended. This guard lives in the coroutine,
    // so it can be asked after each wait before a member is touched.
    QPointer<AuthStore> self(this);
    m_draining = true;
    while (!m_queue.empty()) {
        Change change = std::move(m_queue.front());
        // Taken off the queue before the callback runs, so an entry is tried once: a failed write,
        // or one with no callback set, is dropped and not repeated.
        m_queue.pop_front();
        try {
            if (change.text && m_save) {
                auto saving = m_save(*change.text);
                co_await std::move(saving);
            } else if (!change.text && m_clear) {
                auto clear = m_clear();
                co_await std::move(clear);
            }
        } catch (...) {
            if (!self)
                co_return;
            // A failed write must not stop the ones queued after it.
            Log::instance().error(QStringLiteral("Storing the sign-in failed"),
                                  std::current_exception());
        }
        if (!self)
            co_return;
    }
    // Cleared before the signal because idle() resumes inside the emission and tests this flag; in
    // the other order it would go back to sleep with nothing left to wake it.
    m_draining = false;
    Q_EMIT drained();
}

} // namespace hourlune
