/*
 * Turns a review's drop-down choices into FtpClient settings, which applyConnectionOptions hands
 * to one client and FtpPageMethod::sessionKeyOf compares between reviews.
 */
#include "reviewconnection.h"

#include "serverreview.h"

#include <QStringList>

FtpClient::DataConnection dataConnectionOf(const ServerReview& review)
{
    switch (review.dropDataConnection) {
    case 1:
        return FtpClient::DataConnection::Passive;
    case 2:
        return FtpClient::DataConnection::Automatic;
    default:
        return FtpClient::DataConnection::Active;
    }
}

FtpClient::Encryption encryptionOf(const ServerReview& review)
{
    return review.dropEncryption == 1 ? FtpClient::Encryption::ExplicitTls
                                      : FtpClient::Encryption::None;
}

bool binaryTypeOf(const ServerReview& review)
{
    return review.dropTransferMode == 1;
}

void applyConnectionOptions(FtpClient& client, const ServerReview& review)
{
    client.setDataConnection(dataConnectionOf(review));
    client.setEncryption(encryptionOf(review));
    client.setBinaryType(binaryTypeOf(review));
    // The fingerprint is passed as stored, while the session key compares it lowercased.
    client.setTrustedFingerprint(review.trustedCertificate);
}

QString fingerprintText(const QString& hex)
{
    QStringList pairs;
    // Takes two characters at a time, so "ab12" becomes "AB:12"; an odd length leaves the last
    // character alone, "abc" giving "AB:C", and an empty string gives an empty one.
    for (qsizetype i = 0; i < hex.size(); i += 2)
        pairs << hex.mid(i, 2).toUpper();
    return pairs.join(QLatin1Char(':'));
}
