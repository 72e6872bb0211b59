/*
 * Turns a review's stored numeric connection choices into settings on the FTP client; any code
 * outside the known ones gets the plain default for that setting.
 */
#include "reviewconnection.h"

#include "ftpclient.h"
#include "serverreview.h"

namespace {

FtpClient::DataConnection dataConnectionOf(const ServerReview& review)
{
    // Code 1 means Passive and 2 means Automatic; every other value, zero and negatives included,
    // falls to Active.
    switch (review.dropDataConnection) {
    case 1:
        return FtpClient::DataConnection::Passive;
    case 2:
        return FtpClient::DataConnection::Automatic;
    default:
        return FtpClient::DataConnection::Active;
    }
}

} // namespace

void applyConnectionOptions(FtpClient& client, const ServerReview& review)
{
    client.setDataConnection(dataConnectionOf(review));
    client.setEncryption(review.dropEncryption == 1 ? FtpClient::Encryption::ExplicitTls
                                                    : FtpClient::Encryption::None);
    client.setBinaryType(review.dropTransferMode == 1);
    client.setTrustedFingerprint(review.trustedCertificate);
}
