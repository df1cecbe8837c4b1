// The realtime (server-sent events) stream: the parser over arbitrary bytes cut into arbitrary
// chunks, and the connection reading it from a reply that arrives in those chunks.
// Input, cut at NUL: the stream, then the chunk lengths (one byte each).
// Properties: the events do not depend on the chunking, on CRLF or LF line ends, or on whether
// a field without value is written "data" or "data:"; an event's data is its data lines joined
// with LF; the connection fails with a PocketBaseError or reads a client id.
#include "features/user/data/client/pocketbase_client.h"
#include "features/user/data/client/pocketbase_error.h"
#include "features/user/data/client/realtime_connection.h"
#include "support/fake_network.h"
#include "support/fuzz_support.h"

#include "await.h"

using namespace hourlune;

namespace hourlune {
// Found by argument-dependent lookup from the comparisons of event lists.
bool operator==(const SseEvent &a, const SseEvent &b) {
    return a.id == b.id && a.event == b.event && a.data == b.data;
}
} // namespace hourlune

namespace {

QString show(const std::vector<SseEvent> &events) {
    QStringList lines;
    for (const SseEvent &e : events)
        lines.append(QStringLiteral("[id=%1 event=%2 data=%3]")
                         .arg(e.id, e.event, QString::fromUtf8(e.data.toPercentEncoding())));
    return lines.join(QLatin1Char(' '));
}

// The stream in chunks of the given lengths (0: an empty read before the next byte).
std::vector<QByteArray> cut(const QByteArray &stream, const QByteArray &lengths) {
    std::vector<QByteArray> chunks;
    qsizetype at = 0;
    for (qsizetype i = 0; at < stream.size(); ++i) {
        qsizetype length =
            lengths.isEmpty() ? stream.size() : uchar(lengths[i % lengths.size()]) % 32;
        if (length == 0) {
            chunks.push_back(QByteArray());
            length = 1;
        }
        chunks.push_back(stream.mid(at, length));
        at += length;
    }
    return chunks;
}

std::vector<SseEvent> parse(const std::vector<QByteArray> &chunks) {
    SseParser parser;
    std::vector<SseEvent> events;
    for (const QByteArray &chunk : chunks) {
        std::vector<SseEvent> more = parser.feed(chunk);
        events.insert(events.end(), more.begin(), more.end());
    }
    return events;
}

// The stream with every complete line rewritten by `rewrite`.
template <typename F> QByteArray rewriteLines(const QByteArray &stream, F rewrite) {
    const qsizetype end = stream.lastIndexOf('\n') + 1;
    QList<QByteArray> lines = stream.left(end).split('\n');
    lines.removeLast();
    QByteArray out;
    for (const QByteArray &line : lines)
        out += rewrite(line) + '\n';
    return out + stream.mid(end);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QList<QByteArray> parts = fuzz::pieces(data, size);
    const QByteArray stream = parts.value(0);
    const QByteArray lengths = parts.value(1);

    const std::vector<SseEvent> whole = parse({stream});
    const std::vector<SseEvent> chunked = parse(cut(stream, lengths));
    fuzz::check(whole == chunked, "events do not depend on the chunking",
                show(whole) + QStringLiteral("\n") + show(chunked));

    if (!stream.contains('\r')) {
        const QByteArray crlf = rewriteLines(stream, [](const QByteArray &l) { return l + '\r'; });
        fuzz::check(parse({crlf}) == whole, "CRLF reads as LF", show(whole));
        const QByteArray colons = rewriteLines(stream, [](const QByteArray &l) {
            return l.isEmpty() || l.contains(':') ? l : l + ':';
        });
        fuzz::check(parse({colons}) == whole, "a field without colon has an empty value",
                    show(whole) + QStringLiteral("\n") + show(parse({colons})));
    }

    // An event built from data lines reads back as those lines joined.
    QByteArrayList values = stream.split('\n');
    QByteArray built = "event: m\n";
    for (QByteArray &value : values) {
        value.replace('\r', "");
        built += "data: " + value + '\n';
    }
    built += '\n';
    const std::vector<SseEvent> one = parse(cut(built, lengths));
    fuzz::check(one.size() == 1 && one.front().data == values.join('\n'),
                "an event's data is its data lines joined", show(one));

    // The connection over the same stream, delivered in the same chunks.
    fuzz::MemoryNetwork network;
    network.queue({200, cut(stream, lengths)});
    RealtimeConnection connection(&network,
                                  QUrl(QStringLiteral("http://127.0.0.1:8090/api/realtime")));
    try {
        const QString clientId = test::await(connection.connect(std::chrono::seconds(5)));
        fuzz::check(!clientId.isEmpty(), "a connection has a client id");
        const SseEvent message = test::await(connection.next(QStringLiteral("@oauth2")));
        oauth2CodeFrom(message.data, clientId);
    } catch (const Failure &) {
    }
    return 0;
}
