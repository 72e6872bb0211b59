#pragma once

class FtpClient;
struct ServerReview;

// Gives the client how the review's page travels: data connection,
// encryption, transfer type and the certificate the user trusts. A value the
// lists do not hold means what a review without it means.
void applyConnectionOptions(FtpClient& client, const ServerReview& review);
