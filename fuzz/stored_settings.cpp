// The stored settings text. Properties: a text either reads or fails with Failure; what reads is
// written back and read again unchanged, and through the real store as well.
#include "features/settings/data/repository/settings_storage_repository_impl.h"
#include "shared/errors/failure.h"
#include "support/fuzz_support.h"

#include "await.h"

#include <QSettings>
#include <QTemporaryDir>

using namespace hourlune;

// libFuzzer calls this once, before the first input, so the application object exists when
// QSettings and the awaited store calls run.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The whole input is one text, not cut at NUL. Bytes that are not valid UTF-8 become U+FFFD,
    // so every input gives a string.
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    SettingsParamsMap params;
    try {
        params = SettingsStorageRepositoryImpl::decode(text);
    } catch (const Failure &) {
        // Only Failure counts as a rejection. Any other exception escapes and ends the run as a
        // finding.
        return 0;
    }
    const QString encoded = SettingsStorageRepositoryImpl::encode(params);
    try {
        // Maps are compared, not texts, so encode() may write the same settings differently from
        // the input.
        fuzz::check(SettingsStorageRepositoryImpl::decode(encoded) == params,
                    "settings read back unchanged", encoded);
    } catch (const Failure &error) {
        fuzz::fail("written settings read", encoded + QStringLiteral("\n") + error.message());
    }

    // The directory and its ini file live across inputs; setValue() below replaces the previous
    // input's text.
    static QTemporaryDir dir;
    auto preferences = std::make_shared<QSettings>(dir.filePath(QStringLiteral("settings.ini")),
                                                   QSettings::IniFormat);
    // The raw input is stored, not its encoded form, so the first read() meets the same text as
    // decode() did; only after save() does it meet written settings.
    preferences->setValue(QString::fromLatin1(SettingsStorageRepositoryImpl::kStorageKey), text);
    SettingsStorageRepositoryImpl store(preferences);
    try {
        fuzz::check(test::await(store.read()) == params, "the store reads as the text", text);
        test::await(store.save(params));
        fuzz::check(test::await(store.read()) == params, "stored settings read back", encoded);
    } catch (const Failure &error) {
        fuzz::fail("the store reads and writes what decodes", error.message());
    }
    return 0;
}
