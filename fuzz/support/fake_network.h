/*
 * Stands in for the network: requests made through the manager are answered from a queue in
 * memory. Each request takes the oldest queued answer and turns it into a reply, which hands out
 * its chunks one per event loop turn and then finishes. Answers must therefore be queued before
 * the request is made, and the event loop must run for anything to arrive.
 */
#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <deque>
#include <vector>

namespace hourlune::fuzz {

// A reply served from memory: the status and body of an answer, delivered in the given chunks
// (one readyRead each) on later turns of the event loop, then finished. Status 0 is a connection
// that failed.
class MemoryReply : public QNetworkReply {
public:
    MemoryReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
                int status, std::vector<QByteArray> chunks, QObject *parent)
        : QNetworkReply(parent)
        , m_chunks(std::move(chunks)) {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        // Unbuffered keeps QIODevice from holding bytes of its own, so unread data stays in
        // m_buffer.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        if (status > 0) {
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
            // An error status does not stop delivery: the body's chunks still arrive and can be
            // read.
            if (status >= 400)
                setError(QNetworkReply::ContentAccessDenied, QStringLiteral("HTTP error"));
        } else {
            setError(QNetworkReply::ConnectionRefusedError, QStringLiteral("Connection refused"));
        }
        // The zero timer runs after createRequest() has returned, so the caller can connect its
        // signals first. With the reply as context, deleting it cancels the call.
        QTimer::singleShot(0, this, [this] { deliver(); });
    }

    void abort() override {
        m_chunks.clear();
        // Clearing the chunks alone would let a pending deliver() go on to finished().
        m_aborted = true;
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        return m_buffer.size() + QNetworkReply::bytesAvailable();
    }

protected:
    // Takes at most maxSize bytes off the front: with 10 buffered and 4 asked for, 6 remain.
    qint64 readData(char *data, qint64 maxSize) override {
        const qint64 n = std::min<qint64>(maxSize, m_buffer.size());
        std::copy_n(m_buffer.constData(), n, data);
        m_buffer.remove(0, n);
        return n;
    }

private:
    // Two chunks take three turns: readyRead, readyRead, finished. An empty chunk still emits
    // readyRead.
    void deliver() {
        if (m_aborted)
            return;
        if (m_next < m_chunks.size()) {
            m_buffer += m_chunks[m_next++];
            Q_EMIT readyRead();
            QTimer::singleShot(0, this, [this] { deliver(); });
            return;
        }
        // Set before the signal, so slots already see isFinished() as true.
        setFinished(true);
        Q_EMIT finished();
    }

    std::vector<QByteArray> m_chunks;
    size_t m_next = 0;
    QByteArray m_buffer;
    bool m_aborted = false;
};

// Answers every request with the next queued answer (503 when none is left).
class MemoryNetwork : public QNetworkAccessManager {
public:
    struct Answer {
        int status = 200;
        std::vector<QByteArray> chunks;
    };

    void queue(Answer answer) { m_answers.push_back(std::move(answer)); }
    void clear() { m_answers.clear(); }
    int requests() const { return m_requests; }

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *) override {
        ++m_requests;
        Answer answer{503, {}};
        if (!m_answers.empty()) {
            answer = std::move(m_answers.front());
            m_answers.pop_front();
        }
        return new MemoryReply(operation, request, answer.status, std::move(answer.chunks), this);
    }

private:
    std::deque<Answer> m_answers;
    // Counts requests answered with the fallback 503 too; clear() leaves it unchanged.
    int m_requests = 0;
};

} // namespace hourlune::fuzz
