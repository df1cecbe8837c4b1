#pragma once

#include <QSet>
#include <QString>

namespace hourlune {

// The accounts this user confirmed on this device ("Continue" after a first sign-in), per
// server. A sign-in to any other account publishes nothing until it is confirmed: someone who
// finished my sign-in page with their own account does not get my place.
class KnownAccounts {
public:
    virtual ~KnownAccounts() = default;

    virtual bool contains(const QString &server, const QString &userId) const = 0;
    virtual void remember(const QString &server, const QString &userId) = 0;
    // False until this device has asked for a confirmation once: a sign-in kept from before
    // confirmations existed is taken as confirmed (see AuthBloc).
    virtual bool inUse() const = 0;
    virtual void markInUse() = 0;

    // What is kept for an account: a digest, so the preferences name no account.
    static QString digest(const QString &server, const QString &userId);
};

// In the user's preferences (QSettings), under "friends/knownAccounts".
class SettingsKnownAccounts final : public KnownAccounts {
public:
    static constexpr const char *kKey = "friends/knownAccounts";

    bool contains(const QString &server, const QString &userId) const override;
    void remember(const QString &server, const QString &userId) override;
    bool inUse() const override;
    void markInUse() override;
};

// For the run only.
class MemoryKnownAccounts final : public KnownAccounts {
public:
    bool contains(const QString &server, const QString &userId) const override {
        return m_digests.contains(digest(server, userId));
    }
    void remember(const QString &server, const QString &userId) override {
        m_inUse = true;
        m_digests.insert(digest(server, userId));
    }
    bool inUse() const override { return m_inUse; }
    void markInUse() override { m_inUse = true; }

private:
    QSet<QString> m_digests;
    bool m_inUse = false;
};

} // namespace hourlune
