// Auth endpoints of the fake: refresh, auth methods, the OAuth2 code exchange, the redirect
// endpoint and a stand-in for the provider's consent page.
#include "collections.h"
#include "fake_pocketbase.h"
#include "http_server.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <algorithm>

namespace hourlune::test {

namespace {

// Picks characters from QRandomGenerator's global generator, so each run gives other tokens and a
// test has to read them from the replies.
QString randomToken(int length) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    // sizeof counts the closing NUL as well: 62 letters and digits make it 63, so the bound is 62
    // and the index runs from 0 to 61.
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]);
    return out;
}

// The S256 form of a PKCE challenge. The 32 digest bytes become 44 base64 characters, the last of
// them a '=' that is dropped, so a challenge has 43.
QByteArray pkceChallenge(const QString &verifier) {
    return QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

// authId is empty when the request had no token or one that authenticatedUser refused; both get
// the same 401. A filled id comes from a token whose key was looked up in the stored user during
// this request, which is why the record is dereferenced without a check.
FakePocketBase::Reply FakePocketBase::authRefresh(const QString &authId) {
    if (authId.isEmpty())
        return error(401, "The request requires valid record authorization token.");
    const CollectionSpec &users = *findCollection("users");
    return json({{"token", QString::fromLatin1(issueToken(authId))},
                 {"record", exportRecord(users, *findStored("users", authId), authId, {})}});
}

FakePocketBase::Reply FakePocketBase::authMethods() {
    // A fresh state and PKCE pair per provider and call, as on the server.
    QJsonArray providers;
    for (const auto &[name, displayName] : m_oauthProviders) {
        const QString state = randomToken(30);
        const QString verifier = randomToken(43);
        const QString challenge = QString::fromLatin1(pkceChallenge(verifier));
        // authWithOAuth2 accepts only verifiers kept here and removes one after a successful
        // exchange, so a verifier works for a single sign-in.
        m_codeVerifiers.insert(verifier);
        // The URL ends in an empty redirect_uri: the client appends its own encoded address, which
        // providerPage then compares with oauthRedirectUrl().
        const QString authUrl =
            baseUrlText() +
            "/fake-oauth2/auth?client_id=hourlune-test&code_challenge=" + challenge +
            "&code_challenge_method=S256&response_type=code"
            "&scope=openid+email+profile&state=" +
            state + "&redirect_uri=";
        // The address goes out under both spellings, authURL and authUrl, with the same value;
        // keep the two in step.
        providers.append(QJsonObject{{"name", name},
                                     {"displayName", displayName},
                                     {"state", state},
                                     {"authURL", authUrl},
                                     {"authUrl", authUrl},
                                     {"codeVerifier", verifier},
                                     {"codeChallenge", challenge},
                                     {"codeChallengeMethod", "S256"}});
    }
    // The provider list is sent twice, nested in "oauth2" and flat as "authProviders". With no
    // provider configured both are empty and oauth2 reports itself as not enabled.
    return json(
        {{"password", QJsonObject{{"enabled", false}, {"identityFields", QJsonArray{"email"}}}},
         {"oauth2", QJsonObject{{"enabled", !providers.isEmpty()}, {"providers", providers}}},
         {"mfa", QJsonObject{{"enabled", false}, {"duration", 0}}},
         {"otp", QJsonObject{{"enabled", false}, {"duration", 0}}},
         {"authProviders", providers},
         {"usernamePassword", false},
         {"emailPassword", false}});
}

// A code registered twice keeps the later user. Nothing expires here; the entry stays until
// authWithOAuth2 takes it.
void FakePocketBase::registerOAuthCode(const QString &code, const FakeUser &user) {
    m_oauthCodes.insert(code, user);
}

// The checks run from the body's form over the provider and the code to the exchange itself. They
// all return before anything is used up, so after a 400 the same code and verifier can still be
// sent again correctly.
FakePocketBase::Reply FakePocketBase::authWithOAuth2(const ReceivedRequest &r) {
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    if (!doc.isObject())
        return error(400, "Failed to load the submitted data due to invalid formatting.");
    const QJsonObject body = doc.object();
    const QString provider = body.value("provider").toString();
    if (std::none_of(m_oauthProviders.begin(), m_oauthProviders.end(),
                     [&](const auto &p) { return p.first == provider; }))
        return error(
            400, "An error occurred while validating the submitted data.",
            {{"provider",
              QJsonObject{{"code", "validation_invalid_provider"},
                          {"message", "Provider with name \"" + body.value("provider").toString() +
                                          "\" is missing or is not enabled."}}}});
    const QString code = body.value("code").toString();
    if (code.isEmpty())
        return error(400, "An error occurred while validating the submitted data.",
                     {{"code", QJsonObject{{"code", "validation_required"},
                                           {"message", "Cannot be blank."}}}});
    // The provider checks the code, its PKCE verifier and the redirect address.
    const QString redirect = body.contains("redirectURL") ? body.value("redirectURL").toString()
                                                          : body.value("redirectUrl").toString();
    const QString verifier = body.value("codeVerifier").toString();
    // The code and the verifier are looked up separately. The redirect address is compared only
    // when the body carries one, under either spelling read above.
    if (!m_oauthCodes.contains(code) || !m_codeVerifiers.contains(verifier) ||
        (!redirect.isEmpty() && redirect != oauthRedirectUrl()))
        return error(400, "Failed to fetch OAuth2 token.");
    // Taking the code out makes it single use: a second exchange with it ends in the 400 above.
    const FakeUser provided = m_oauthCodes.take(code);
    m_codeVerifiers.remove(verifier);

    bool isNew = false;
    // Accounts are matched by email without regard to case. A known user keeps the stored name,
    // status and place; createData and the provider's values matter only for a new one.
    QString id = userIdByEmail(provided.email).value_or(QString());
    if (id.isEmpty()) {
        FakeUser fresh = provided;
        // Each createData entry has its own test: an empty name keeps the provider's name, an
        // empty status string is taken over, and a place is taken whatever its JSON type, null
        // included, as long as the key is there.
        const QJsonObject createData = body.value("createData").toObject();
        if (createData.value("name").isString() && !createData.value("name").toString().isEmpty())
            fresh.name = createData.value("name").toString();
        if (createData.value("status").isString())
            fresh.status = createData.value("status").toString();
        if (createData.contains("place"))
            fresh.place = createData.value("place");
        id = addUser(fresh);
        isNew = true;
    }
    const QString avatarUrl = provided.avatar.isEmpty()
                                  ? QString()
                                  : baseUrlText() + "/fake-oauth2/avatar/" + provided.avatar;
    // meta describes the account at the provider, so it carries the provider's name even where
    // createData gave the new record another one.
    const QJsonObject meta{
        {"id", provider + "-" + id},
        {"name", provided.name},
        {"username", ""},
        {"email", provided.email},
        {"avatarURL", avatarUrl},
        {"avatarUrl", avatarUrl},
        {"accessToken", provider + "-access-" + randomToken(20)},
        {"refreshToken", ""},
        {"expiry", timestamp()},
        {"rawUser", QJsonObject{{"email", provided.email}, {"name", provided.name}}},
        {"isNew", isNew}};
    return json(
        {{"token", QString::fromLatin1(issueToken(id))},
         {"record", exportRecord(*findCollection("users"), *findStored("users", id), id, {})},
         {"meta", meta}});
}

// route() sends every path outside /api/ here, so this is also where unknown addresses get their
// 404.
FakePocketBase::Reply FakePocketBase::providerPage(const ReceivedRequest &r) {
    if (r.method != "GET" || r.path != "/fake-oauth2/auth")
        return error(404, "The requested resource wasn't found.");
    // What Google's page refuses, read from the query as a Go server decodes it ('+' a space).
    const auto refuse = [](const QString &reason) {
        return Reply{400, ("Error 400: " + reason).toUtf8(), "text/plain", {}};
    };
    // queryValue reads only the first of repeated keys, so without this check a client that adds a
    // parameter already in the URL would go unnoticed.
    QSet<QString> seen;
    for (const auto &[key, value] : r.query) {
        if (seen.contains(key))
            return refuse("invalid_request (parameter " + key + " is repeated)");
        seen.insert(key);
    }
    // Empty parts are kept by the split, so a missing scope yields one empty string, and that is
    // refused like an unknown scope. "openid email profile" gives three known parts and passes.
    const QStringList scopes = r.queryValue("scope").split(' ');
    for (const QString &scope : scopes)
        if (!QStringList{"openid", "email", "profile"}.contains(scope))
            return refuse("invalid_scope (Some requested scopes were invalid: " +
                          r.queryValue("scope") + ")");
    if (r.queryValue("client_id") != "hourlune-test" || r.queryValue("response_type") != "code" ||
        r.queryValue("code_challenge_method") != "S256" || r.queryValue("code_challenge").isEmpty())
        return refuse("invalid_request");
    if (r.queryValue("redirect_uri") != oauthRedirectUrl())
        return refuse("redirect_uri_mismatch");
    if (r.queryValue("state").isEmpty())
        return refuse("invalid_request (missing state)");
    // Without a test user the page answers 200 with plain text and does not redirect, so no code
    // is created and the sign-in stays pending.
    if (!m_browserUser) {
        Reply reply{200, "No test user is set for this sign-in page.", "text/plain", {}};
        return reply;
    }
    const QString code = "code-" + randomToken(20);
    // The exchange empties m_browserUser, so a user set by the test serves one sign-in and the
    // next visit gets the text page above. The code must be registered before the redirect leaves,
    // since authWithOAuth2 looks it up.
    registerOAuthCode(code, *std::exchange(m_browserUser, std::nullopt));
    QUrl target(r.queryValue("redirect_uri"));
    // Starting from the target's own query keeps parameters that the redirect address already has;
    // state and code are added behind them.
    QUrlQuery query(target);
    query.addQueryItem("state", r.queryValue("state"));
    query.addQueryItem("code", code);
    target.setQuery(query);
    return Reply{302, {}, "text/plain", {{"Location", target.toEncoded()}}};
}

FakePocketBase::Reply FakePocketBase::oauthRedirect(const ReceivedRequest &r) {
    QString state = r.queryValue("state"), code = r.queryValue("code"), err = r.queryValue("error");
    if (r.method == "POST") { // response_mode=form_post
        const QUrlQuery form(QString::fromUtf8(r.body));
        state = form.queryItemValue("state", QUrl::FullyDecoded);
        code = form.queryItemValue("code", QUrl::FullyDecoded);
        err = form.queryItemValue("error", QUrl::FullyDecoded);
    }
    // An error from the provider is passed on to the waiting client too. The page reports success
    // only if a client was reached and no error came: a known state with error=access_denied is
    // delivered, yet the page says it failed.
    const bool sent = sendOAuthRedirect(state, code, err);
    return Reply{200,
                 sent && err.isEmpty() ? "Authentication completed. You can close this window."
                                       : "Authentication failed. You can close this window.",
                 "text/plain",
                 {}};
}

// Plays the whole browser part in one call, without the consent page. The code is registered
// first, so a client that reacts to the event at once can already exchange it.
bool FakePocketBase::completeOAuth(const QString &state, const QString &code,
                                   const FakeUser &user) {
    registerOAuthCode(code, user);
    return sendOAuthRedirect(state, code);
}

// The state names the realtime client that waits for the result. messageState changes only the
// state written in the message, so a test can deliver a mismatching one to the right client.
bool FakePocketBase::sendOAuthRedirect(const QString &state, const QString &code,
                                       const QString &error,
                                       const std::optional<QString> &messageState) {
    RealtimeClient *client = findClient(state);
    if (!client || !client->subscriptions.contains("@oauth2"))
        return false;
    QJsonObject data{{"state", messageState.value_or(state)}, {"code", code}};
    if (!error.isEmpty())
        data["error"] = error;
    sendEvent(*client, "@oauth2", data);
    // The subscription ends with the first message, so a second redirect with the same state
    // returns false unless the client subscribes again.
    client->subscriptions.removeAll("@oauth2");
    return true;
}

} // namespace hourlune::test
