// One blocking HTTP GET for small downloads made on the UI thread (site icons).
#pragma once

#include <cstddef>

#include "platform/types.h"

struct FetchLimits {
    unsigned connectTimeoutMs = 4000;
    unsigned receiveTimeoutMs = 4000;  // per wait for data, and for the answer's headers
    unsigned totalTimeoutMs = 8000;    // for the whole body: a trickling server cannot hold on
    size_t maxBytes = 1024 * 1024;     // a larger body is a failed download
};

// The body of a successful (2xx) answer to a GET of url, made directly (never through
// the proxy the browser may have been given) and without the cache. Empty when url is
// not an http: or https: address, or on any failure: connection refused or timed out,
// an error status, a body over the limit, or a transfer that stalls.
ByteSet FetchUrlBytes(const Text& url, const FetchLimits& limits = FetchLimits());
