#pragma once

#include "engine/HttpRequest.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

// HTTP(S) through libcurl's multi interface. Requests start at once and move
// forward only in Poll, which the frame loop calls once per frame; nothing
// runs on another thread and nothing blocks. HTTPS verifies the server's
// certificate and host name against the system's CA bundle plus, when set,
// one extra CA file (the development server signs its own certificate).
class HttpClient {
public:
    // Each request has its own limits (HttpRequest.h): a time-out, a cap on
    // the body (a body over it stops the transfer, which fails with
    // IsTooLarge; a known Content-Length over it is refused before the body
    // comes), and for textures a cap on the picture.
    static HttpRequestPtr Get(const std::string& url, HttpLimits limits = {});
    static HttpRequestPtr GetTexture(const std::string& url, HttpLimits limits = {});
    // The body is MPEG audio, decoded into a clip.
    static HttpRequestPtr GetAudioClip(const std::string& url, HttpLimits limits = {});
    // A multipart/form-data POST.
    static HttpRequestPtr Post(const std::string& url, HttpForm form, HttpLimits limits = {});
    // Stops one transfer (HttpRequest::Cancel).
    static void Cancel(HttpRequest& request);

    // Advances every transfer and finishes those that ended.
    static void Poll();
    // Transfers not finished yet.
    static std::size_t Pending();
    // Ends every transfer as a network error and closes the connections kept
    // for reuse (at exit, or between tests).
    static void AbortAll();

    // An extra CA certificate file (PEM) trusted in addition to the system's;
    // empty for none.
    static void SetExtraCaFile(std::filesystem::path file);
    static const std::filesystem::path& ExtraCaFile();
    // The defaults of requests without their own: seconds a whole transfer
    // may take (0: no limit; connecting is limited to 10 s) and bytes of a body.
    static void SetTimeout(long seconds);
    static void SetMaxBody(std::size_t bytes);
    static constexpr std::size_t kDefaultMaxBody = 16u << 20;

private:
    static HttpRequestPtr Start(HttpRequestPtr request);
};

} // namespace engine
