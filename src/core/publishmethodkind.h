#pragma once

#include "serverreview.h"

// How a review publishes, in the order of the window's list and of the
// stored numbers.
enum class PublishMethodKind { Page, DnsUpdate, Service };

// A number the list does not hold means the page, as a review stored without
// one does.
inline PublishMethodKind publishMethodOf(const ServerReview& review)
{
    switch (review.dropPublishMethod) {
    case int(PublishMethodKind::DnsUpdate):
        return PublishMethodKind::DnsUpdate;
    case int(PublishMethodKind::Service):
        return PublishMethodKind::Service;
    default:
        return PublishMethodKind::Page;
    }
}
