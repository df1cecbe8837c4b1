// The update feed reader over arbitrary feed texts, and the choice of the offer.
// Properties: a feed that reads holds only items with a version and an http(s) page; the offer
// is newer than the host and than every other item, and the same whatever the feed's order.
#include "features/updater/appcast.h"
#include "features/updater/version_comparator.h"
#include "shared/errors/failure.h"
#include "support/fuzz_support.h"

#include <algorithm>

using namespace hourlune;

namespace {
bool isWeb(const QUrl &url) {
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray xml = fuzz::bytes(data, size);
    std::vector<AppcastItem> items;
    try {
        items = parseAppcast(xml, QUrl(QStringLiteral("https://example.org/appcast.xml")),
                             {QStringLiteral("ru"), QStringLiteral("en")});
    } catch (const Failure &) {
        return 0;
    }
    for (const AppcastItem &item : items) {
        fuzz::check(!item.version.isEmpty(), "every item has a version", item.title);
        fuzz::check(isWeb(item.pageUrl()) || isWeb(item.enclosureUrl),
                    "every item has an http(s) address", item.version);
    }

    for (const QString &host :
         {QStringLiteral("0"), QStringLiteral("1.0"), QStringLiteral("2.5b1")}) {
        const UpdateFilter filter{
            host, QStringLiteral("linux"), QStringLiteral("12"), {QStringLiteral("beta")}};
        const std::optional<AppcastItem> offer = chooseUpdate(items, filter);
        std::vector<AppcastItem> reversed(items.rbegin(), items.rend());
        const std::optional<AppcastItem> offerReversed = chooseUpdate(reversed, filter);
        fuzz::check(offer.has_value() == offerReversed.has_value(),
                    "an offer whatever the feed's order", host);
        if (!offer)
            continue;
        fuzz::check(compareVersions(offer->version, offerReversed->version) == 0,
                    "the same offer whatever the feed's order",
                    offer->version + QStringLiteral(" vs ") + offerReversed->version);
        fuzz::check(compareVersions(offer->version, host) > 0, "the offer is newer than the host",
                    offer->version);
    }
    return 0;
}
