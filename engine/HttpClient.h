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
    static HttpRequestPtr Get(const std::string& url);
    static HttpRequestPtr GetTexture(const std::string& url);
    // The body is MPEG audio, decoded into a clip.
    static HttpRequestPtr GetAudioClip(const std::string& url);
    // A multipart/form-data POST.
    static HttpRequestPtr Post(const std::string& url, HttpForm form);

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
    // Seconds a whole transfer may take (0: no limit); connecting is limited to 10 s.
    static void SetTimeout(long seconds);

private:
    static HttpRequestPtr Start(HttpRequestPtr request);
};

} // namespace engine
