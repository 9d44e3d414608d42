#pragma once

#include "engine/HttpRequest.h"
#include "engine/Sequence.h"

#include <functional>

namespace engine {

inline constexpr int kRetryAttempts = 11;
inline constexpr float kRetryDelay = 0.25f;

// What a retried transfer ended with.
struct RetryOutcome {
    // The last attempt's request; null before the first attempt.
    HttpRequestPtr request;
    int attempts = 0;
    // The last attempt succeeded (no HTTP or network error); false after
    // every attempt failed, and then the caller simply gives up.
    bool ok = false;
};

// Every upload and download of the game goes through here: a new request per
// attempt (made by `make`, which may build its form anew), up to
// max_attempts attempts while an attempt ends with an HTTP or network error,
// `delay` seconds of game time apart; a body over its cap or a cancelled
// request ends it at once. A sequence stopped while a request runs (its
// owner deactivated or destroyed) cancels that request. A request with a body that does not
// decode is a success without a texture or clip: asking again would not help.
// Awaited as a child sequence:
//
//     engine::RetryOutcome got;
//     std::function<engine::HttpRequestPtr()> make = [&] { return engine::HttpClient::GetTexture(url); };
//     co_await engine::RetryRequest(make, got);
//     if (got.ok && got.request->DownloadedTexture()) ...
//
// `out` must outlive the sequence (a local of the awaiting sequence is fine).
// Keep the maker in a named local as above: g++ 12 destroys a lambda
// temporary written inside a co_await expression twice.
Sequence RetryRequest(std::function<HttpRequestPtr()> make, RetryOutcome& out,
                      int max_attempts = kRetryAttempts, float delay = kRetryDelay);

} // namespace engine
