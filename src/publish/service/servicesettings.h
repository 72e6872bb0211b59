#pragma once

#include <QString>
#include <QStringList>

// The rules for the values of a review that publishes through a dynamic DNS
// service.

// Why `url` cannot be the service's update address, or empty when it can. Only
// https: the request carries the account's password.
QString serviceUrlRefusal(const QString& url);

// The host names of a comma-separated list, without the spaces around them
// and without empty entries.
QStringList serviceHostList(const QString& hosts);

// Why the list cannot name the hosts to publish (each a DNS name), or empty
// when it can.
QString serviceHostsRefusal(const QString& hosts);
