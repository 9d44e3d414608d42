#include "engine/RetryRequest.h"

namespace engine {

namespace {

struct CancelUnfinished {
    HttpRequestPtr request;
    ~CancelUnfinished() {
        if (!request->Done())
            request->Cancel();
    }
};

} // namespace

Sequence RetryRequest(std::function<HttpRequestPtr()> make, RetryOutcome& out, int max_attempts,
                      float delay) {
    out = RetryOutcome{};
    while (out.attempts < max_attempts) {
        if (out.attempts > 0)
            co_await Wait(delay);
        HttpRequestPtr request = make();
        out.request = request;
        ++out.attempts;
        if (!request)
            co_return; // nothing to send: the caller had no request to make
        // A sequence stopped while its request runs (its owner gone) stops the transfer too.
        const CancelUnfinished cancel{request};
        co_await *request;
        if (!request->IsError()) {
            out.ok = true;
            co_return;
        }
        if (!request->IsRetryable())
            co_return; // too large or cancelled: asking again would not help
    }
}

} // namespace engine
