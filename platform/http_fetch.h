// Small downloads (site icons): one HTTP GET, blocking or on a worker thread whose
// answer comes back through the asking thread's message loop.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/types.h"

struct FetchLimits {
    unsigned connectTimeoutMs = 4000;
    unsigned receiveTimeoutMs = 4000;  // per wait for data, and for the answer's headers
    unsigned totalTimeoutMs = 8000;    // for the whole body: a trickling server cannot hold on
    size_t maxBytes = 1024 * 1024;     // a larger body is a failed download
};

// The body of a successful (2xx) answer to a GET of url, without the cache: directly, or
// through proxy (a host and port, e.g. "127.0.0.1:8080", for every scheme) when one is
// given. Empty when url is not an http: or https: address, or on any failure: connection
// refused or timed out, an error status, a body over the limit (announced or not), or a
// transfer that stalls or trickles past the total time-out.
ByteSet FetchUrlBytes(const Text& url, const FetchLimits& limits = FetchLimits(), const Text& proxy = Text());

// Makes the same GET on a worker thread and calls done with the body (empty on failure)
// on the calling thread, from its message loop, once the transfer ends. The calling
// thread must pump messages. done runs exactly once, also when the worker or its
// answer's way back cannot be set up (then with an empty body), and never inside this
// call unless the thread cannot be given any message at all. Once EndBackgroundFetches
// has run, no done runs any more, for requests made before or after it.
void FetchUrlBytesInBackground(const Text& url, const Text& proxy, std::function<void(const ByteSet&)> done,
                               const FetchLimits& limits = FetchLimits());

// Background fetches asked on this thread whose done has not run yet.
int BackgroundFetchesPending();

// Ends the background fetches before the program frees what their answers touch: no
// answer runs any more, the transfers under way are broken off where WinINet allows it,
// and their workers are waited for, at most waitMs in all. A worker still waiting after
// that touches nothing but its own transfer until its time-outs end it.
// The runtime calls it before the exit routine.
void EndBackgroundFetches(unsigned long waitMs = 1000);
