#pragma once

#include "server/Certificates.h"
#include "server/UploadGuard.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class SSLServer;
struct Request;
struct Response;
} // namespace httplib

namespace server {

class Store;
struct Settings;

// The addresses the upload endpoint hands out, and the way back from an
// address to the stored upload.
struct UploadUrls {
    std::string base; // "https://HOST:PORT"

    std::string Voice(const std::string& id) const { return base + "/voice/" + id + ".mp3"; }
    std::string Photo(const std::string& crc) const { return base + "/photo/" + crc + ".jpg"; }
    // The id of a voice address of this server, nullopt for anything else.
    std::optional<std::string> VoiceId(const std::string& url) const;
};

// HTTPS on the upload port, path "/": voice messages (μ-law, zlib) become
// MP3 files, profile photos are checked and kept under their CRC-32 text
// (the first photo of a checksum stays; other bytes under it are refused);
// GET serves both back. Connections are bounded per address and in total,
// and each request has a deadline (UploadGuard).
class UploadServer {
public:
    UploadServer(const Settings& settings, Store& store, const CertificateFiles& certs);
    ~UploadServer();
    UploadServer(const UploadServer&) = delete;
    UploadServer& operator=(const UploadServer&) = delete;

    // Binds and starts serving on its own threads; returns the bound port.
    int Start();
    void Stop();
    const UploadUrls& Urls() const { return FUrls; }
    // Connections admitted and not closed yet.
    int OpenConnections() const { return FGuard.Open(); }

    static constexpr std::size_t kMaxPhotoBytes = 1 << 20;
    static constexpr std::size_t kMaxVoiceBytes = 1 << 20; // inflated μ-law bytes

private:
    void OnPost(const httplib::Request& req, httplib::Response& res);
    void OnGet(const httplib::Request& req, httplib::Response& res);
    void UploadVoice(const httplib::Request& req, httplib::Response& res);
    void UploadPhoto(const httplib::Request& req, httplib::Response& res);
    // Keeps the photo under its checksum; false when refused (res says why).
    bool StorePhoto(const std::string& crc, const std::string& image, int uid, httplib::Response& res);
    void WatchConnections();

    const Settings& FSettings;
    Store& FStore;
    UploadGuard FGuard;
    std::mutex FPhotoMutex; // a checksum's check and store are one step
    std::unique_ptr<httplib::SSLServer> FHttp;
    std::thread FThread;
    UploadUrls FUrls;
    int FPort = 0;
    int FListenSocket = -1;
};

} // namespace server
