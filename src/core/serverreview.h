#pragma once

#include <QString>
#include <array>

// One server review: everything that belongs to one uploaded page. Each field
// is named after the settings-window control that shows it.
struct ServerReview {
    QString editRemote;
    QString editAccount;
    QString editPassword;
    QString editDirectory;
    QString editFile;
    bool cboxTiming = false;
    QString editTiming;
    bool cboxOriginalHTML = false;
    QString editOrgHTML_Start;
    QString editOrgHTML_End;
    QString editDinamicServer;
    int dropProtocol = 0;
    bool cboxStartText = false;
    QString memoStartText;
    bool cboxEndText = false;
    QString memoEndText;
    bool cboxServer = false;
    QString editServerName;
    QString memoDescription;
    QString memoKeyword;

    // How the page travels, beside the values above. A review stored without
    // them keeps what it always did: active mode, in the clear, no TYPE.
    int dropDataConnection = 0; // アクティブ / パッシブ / 自動
    int dropEncryption = 0;     // なし / 明示的 FTPS (TLS 必須) / SFTP
    int dropTransferMode = 0;   // サーバーの既定 (no TYPE) / バイナリ
    // The language of the built-in start and end pages, beside the values
    // above: 日本語 (Shift_JIS, as always) / English (UTF-8).
    int dropPageLanguage = 0;
    // SHA-256 (hex) of a certificate the user chose to trust for this review.
    QString trustedCertificate;

    // How the review publishes the address, beside the values above: ページ
    // (FTP) / DNS 更新 / ダイナミック DNS サービス. A review stored without it
    // publishes its page.
    int dropPublishMethod = 0;
    // The name a DNS update publishes: the server ("host" or "host:port"),
    // the name, its zone (empty: the one the server names), the record's TTL
    // in seconds, and the TSIG key that signs (its name, algorithm and
    // base64 secret, the secret kept as the FTP password is).
    QString editDnsServer;
    QString editDnsName;
    QString editDnsZone;
    int editDnsTtl = 60;
    QString editDnsKeyName;
    QString editDnsAlgorithm = QStringLiteral("hmac-sha256");
    QString editDnsSecret;
    // The name a dynamic DNS service publishes: its https update address, the
    // account, its password (kept as the FTP password is) and the host names,
    // separated by commas.
    QString editServiceUrl;
    QString editServiceAccount;
    QString editServicePassword;
    QString editServiceHosts;
    // What the end message does with a published name: 残す (leave it) /
    // 削除 (a DNS update deletes the name's address records).
    int dropEndRecord = 0;

    // SFTP, beside the values above: the host key the user chose to trust
    // for this review ("SHA256:" and base64, as OpenSSH prints it), and the
    // private key file that logs in (empty: the agent, then the password).
    // With a key file, the password is the key's passphrase.
    QString trustedHostKey;
    QString editKeyFile;

    // The values a review has when the store holds none for it. They are
    // Japanese in every language: a settings file keeps meaning what it meant.
    static ServerReview defaults();
    // The values of every review that is made, whichever way: the first
    // start's example review, one made in the window, one that `reviews=`
    // adds. The example texts, and with them the page language, are in the
    // language of the program's texts; the data connection automatic (passive
    // first), the transfer binary.
    static ServerReview examples();
    // Whether the server field still holds the example of either language,
    // which names no server.
    static bool isExampleServer(const QString& remote);

    bool operator==(const ServerReview&) const = default;
};

inline constexpr int REVIEW_SLOTS = 64;

// The stored encryption of a review whose page goes by SFTP.
inline constexpr int SFTP_ENCRYPTION = 2;
// The port of an SFTP server field that names none.
inline constexpr quint16 SFTP_PORT = 22;
// The port of a server field that names none, for a review's encryption.
inline constexpr quint16 standardPortOf(int encryption)
{
    return encryption == SFTP_ENCRYPTION ? SFTP_PORT : 21;
}

// Slot i holds the review whose name stands at position i of the review list.
using ReviewTable = std::array<ServerReview, REVIEW_SLOTS>;
