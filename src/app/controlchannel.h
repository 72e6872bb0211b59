#pragma once

#include "programvalues.h"
#include "uilanguage.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

// The per-user local socket through which `rivo --status`, `rivo /st` and
// `rivo /et` reach the running copy. It lies beside the single-instance lock.
QString controlSocketPath(const QString& lockFilePath);

// The requests of the channel: one line each, answered by text and the end of
// the connection.
namespace ControlRequest {
// "status", or "status ja" / "status en" for the status in that language.
inline const QByteArray STATUS = QByteArrayLiteral("status");
inline const QByteArray START = QByteArrayLiteral("start");
inline const QByteArray END = QByteArrayLiteral("end");
inline const QByteArray ACCEPTED = QByteArrayLiteral("accepted\n");
} // namespace ControlRequest

// Serves the channel in the running copy. Only processes of the same user are
// answered; the socket itself is readable by that user only.
class ControlServer : public QObject {
    Q_OBJECT

public:
    struct Handlers {
        std::function<QString()> status;
        std::function<void(MessageKind)> requestSend;
    };

    ControlServer(QString socketPath, Handlers handlers, QObject* parent = nullptr);
    ~ControlServer() override;

    // Replaces a socket left by a copy that died (the caller holds the lock,
    // so no living copy owns it) and listens. Returns the error text, or an
    // empty text.
    QString listen();

    // How long a client may take to send its request.
    static constexpr int REQUEST_TIMEOUT_MS = 5000;
    static constexpr int MAX_REQUEST_BYTES = 64;

private:
    void acceptConnection();
    void readRequest(QLocalSocket* client);
    void answer(QLocalSocket* client, const QByteArray& request);

    QString m_socketPath;
    Handlers m_handlers;
    QLocalServer* m_server;
};

// Sends one request to the running copy and returns its answer; none when no
// copy answers within the time. Blocks: for the command line only.
std::optional<QByteArray> askRunningCopy(const QString& socketPath, const QByteArray& request,
                                         int timeoutMs = 5000);

// The running copy's status in `language`, the language of whoever asks.
std::optional<QByteArray> askStatus(const QString& socketPath, UiLanguage language);
