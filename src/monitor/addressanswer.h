#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// The address in an answer that should hold one IPv4 or IPv6 address and
// nothing else but white space around it, written as the pages write it; none
// when the answer holds anything else, or an address no server can be
// reached at (loopback, link-local, multicast, unspecified).
std::optional<QString> addressInAnswer(QByteArrayView answer);
