#include "engine/RetryRequest.h"

namespace engine {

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
        co_await *request;
        if (!request->IsError()) {
            out.ok = true;
            co_return;
        }
    }
}

} // namespace engine
