#pragma once

#include "ftpclient.h"

#include <QString>

struct ServerReview;

// How the review's page travels. A value the lists do not hold means what a
// review without it means.
FtpClient::DataConnection dataConnectionOf(const ServerReview& review);
FtpClient::Encryption encryptionOf(const ServerReview& review);
bool binaryTypeOf(const ServerReview& review);

// Gives the client how the review's page travels: data connection,
// encryption, transfer type and the certificate the user trusts.
void applyConnectionOptions(FtpClient& client, const ServerReview& review);

// "ab12…" as "AB:12:…", the way certificate viewers show a fingerprint.
QString fingerprintText(const QString& hex);
