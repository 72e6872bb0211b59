#pragma once

#include "serverreview.h"

// How a review publishes, in the order of the window's list and of the
// stored numbers.
enum class PublishMethodKind { Page, DnsUpdate };

// A number the list does not hold means the page, as a review stored without
// one does.
inline PublishMethodKind publishMethodOf(const ServerReview& review)
{
    return review.dropPublishMethod == int(PublishMethodKind::DnsUpdate)
               ? PublishMethodKind::DnsUpdate
               : PublishMethodKind::Page;
}
