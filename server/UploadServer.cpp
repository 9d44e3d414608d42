/*
 * Runs an HTTPS endpoint that takes voice messages and photos as multipart forms, stores them
 * under the data directory and serves them by id or checksum. Start binds the port, sets the base
 * of the URLs and runs the HTTP loop on its own thread until Stop. A handshake callback asks the
 * upload guard to admit a connection, the upload and download handlers report the request as read,
 * and freeing the TLS session gives the place back. An upload is checked, written to disk and then
 * recorded in the store; a download goes from the record to the file.
 */
#include "server/UploadServer.h"

#include "engine/Debug.h"
#include "server/Media.h"
#include "server/Settings.h"
#include "server/Store.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <simdjson.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sys/socket.h>

namespace server {

namespace {

std::string JsonEscape(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The value is escaped but the key is not, so the key has to be plain text that needs no escaping.
void Answer(httplib::Response& res, const std::string& key, const std::string& value) {
    res.status = 200;
    res.set_content("{\"data\":{\"" + key + "\":\"" + JsonEscape(value) + "\"}}", "application/json");
}

// The same reason goes to the log and to the client, so it must be fit for both.
void Refuse(httplib::Response& res, int status, const std::string& why) {
    engine::Debug::Log("upload: refused (" + std::to_string(status) + "): " + why);
    res.status = status;
    res.set_content("{\"error\":\"" + JsonEscape(why) + "\"}", "application/json");
}

// A missing field and an empty one look the same here; callers that need the difference ask
// has_file first.
std::string Field(const httplib::Request& req, const char* name) {
    return req.has_file(name) ? req.get_file_value(name).content : std::string();
}

// Eight random bytes give 16 lowercase hex digits, the form VoicePath accepts. A change of length
// has to be made in both.
std::string RandomId() {
    unsigned char bytes[8];
    RAND_bytes(bytes, sizeof bytes);
    std::string id;
    char buf[3];
    for (auto b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        id += buf;
    }
    return id;
}

// The time taken does not depend on where the first difference lies, so it does not show how much
// of a token matched. The sizes are compared first because CRYPTO_memcmp reads the same number of
// bytes from both.
bool SameSecret(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Writes beside the target and then renames, so a reader of path finds a complete file or none.
// The temporary name is fixed for a path, so two calls for one path must not overlap. A failed
// directory creation throws instead of returning false.
bool WriteFile(const std::filesystem::path& path, const void* data, std::size_t size) {
    std::filesystem::create_directories(path.parent_path());
    auto tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            return false;
    }
    // The block above has closed the stream, so the buffered bytes are handed over before the name
    // changes.
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

// The values as the client sent them; UploadVoice checks the token and the ranges.
struct VoiceCmd {
    std::string token;
    std::int64_t frequency = 0;
    std::int64_t channels = 0;
};

// Each get returns an error code, so a true condition means failure. A document that is no object
// fails at the Token lookup. On failure error holds the text for the client.
std::optional<VoiceCmd> ParseVoiceCmd(const std::string& text, std::string& error) {
    simdjson::dom::parser parser;
    simdjson::dom::element doc;
    if (parser.parse(text).get(doc)) {
        error = "Cmd is not JSON";
        return std::nullopt;
    }
    VoiceCmd cmd;
    std::string_view token;
    if (doc["Token"].get_string().get(token)) {
        error = "Cmd.Token is missing or not a string";
        return std::nullopt;
    }
    // The view points into the parser's memory, which ends with this function, so the text is
    // copied.
    cmd.token = token;
    if (doc["Frequency"].get_int64().get(cmd.frequency) || doc["Channels"].get_int64().get(cmd.channels)) {
        error = "Cmd.Frequency and Cmd.Channels must be integers";
        return std::nullopt;
    }
    return cmd;
}

// An empty file gives an empty string; nullopt means that the file could not be opened.
std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The values fill UploadLimits by position, so their order has to follow its fields: per address,
// total, time.
UploadLimits LimitsOf(const Settings& settings) {
    return {settings.upload_connections_per_address, settings.upload_connections,
            settings.upload_request_time};
}

// An admitted connection's TLS session: freeing it (just before httplib
// closes the socket) ends the guard's watch.
struct Admitted {
    // Not owned: the guard has to outlive every session that carries this record.
    UploadGuard* guard;
    int socket;
};

// OpenSSL calls this for each session it frees, also for one that was refused and carries no
// record, hence the null test.
void OnSessionFree(void*, void* ptr, CRYPTO_EX_DATA*, int, long, void*) {
    auto* admitted = static_cast<Admitted*>(ptr);
    if (!admitted)
        return;
    admitted->guard->Closed(admitted->socket);
    delete admitted;
}

// The index is registered once, at the first call, and all sessions use the same one.
int AdmittedIndex() {
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, OnSessionFree);
    return index;
}

// The first thing the TLS handshake does on a new connection, before it
// reads a byte: a connection over the limits is shut down there.
void OnHandshakeStep(const SSL* ssl, int where, int) {
    // The callback reports many steps and one session can start more than one handshake. The
    // record shows that the connection is counted already, so it is not admitted twice.
    if (!(where & SSL_CB_HANDSHAKE_START) || SSL_get_ex_data(ssl, AdmittedIndex()))
        return;
    auto* guard = static_cast<UploadGuard*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
    const int socket = SSL_get_fd(ssl);
    if (!guard || socket < 0)
        return;
    // Shut down but not closed: the descriptor still belongs to httplib, which closes it when the
    // handshake fails.
    if (!guard->Admit(socket)) {
        shutdown(socket, SHUT_RDWR);
        return;
    }
    // The session owns the record from here and OnSessionFree deletes it. The callback gets the
    // session as const, so the cast is needed to attach data.
    SSL_set_ex_data(const_cast<SSL*>(ssl), AdmittedIndex(), new Admitted{guard, socket});
}

// Used for the URLs clients send back and for downloads. The pattern allows nothing but an id of
// 16 hex digits, so no other path gets through.
const std::regex& VoicePath() {
    static const std::regex re("^/voice/([0-9a-f]{16})\\.mp3$");
    return re;
}

} // namespace

// For base followed by /voice/0123456789abcdef.mp3 the result is 0123456789abcdef. A URL of
// another host or port does not begin with base and gives nullopt.
std::optional<std::string> UploadUrls::VoiceId(const std::string& url) const {
    if (url.rfind(base, 0) != 0)
        return std::nullopt;
    std::smatch m;
    std::string path = url.substr(base.size());
    if (!std::regex_match(path, m, VoicePath()))
        return std::nullopt;
    return m[1].str();
}

UploadServer::UploadServer(const Settings& settings, Store& store, const CertificateFiles& certs)
    : FSettings(settings), FStore(store), FGuard(LimitsOf(settings)),
      FHttp(std::make_unique<httplib::SSLServer>(certs.server_cert.string().c_str(),
                                                 certs.server_key.string().c_str())) {
    // 4 << 20 is 4,194,304 bytes, for the whole body with its form fields. The handlers set
    // tighter limits on the data itself.
    FHttp->set_payload_max_length(4 << 20);
    WatchConnections();
    FHttp->Post("/", [this](const httplib::Request& req, httplib::Response& res) { OnPost(req, res); });
    // For a supervisor or a load balancer: the endpoint answers, so the server runs.
    FHttp->Get("/health", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"status\":\"ok\"}", "application/json");
    });
    // Handlers are tried in the order they were added, so this catch-all has to come after
    // /health.
    FHttp->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { OnGet(req, res); });
    // The exception's own text goes to the log, while the client is told no more than that an
    // internal error happened. Anything that is not a std::exception keeps the general text.
    FHttp->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "internal error";
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        engine::Debug::Log("upload: failed: " + what);
        res.status = 500;
        res.set_content("{\"error\":\"internal error\"}", "application/json");
    });
}

// The HTTP thread uses the members, so it has to end before they are destroyed.
UploadServer::~UploadServer() {
    Stop();
}

void UploadServer::WatchConnections() {
    // One request per connection, so the deadline from the accept covers it.
    FHttp->set_keep_alive_max_count(1);
    // Every admitted connection has a thread, and a refused one is closed
    // by one of the spare threads at once.
    const auto threads = static_cast<std::size_t>(FSettings.upload_connections) + 8;
    // With 64 connections allowed this makes 72 threads. The server takes ownership of the pool.
    FHttp->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    FHttp->set_socket_options([this](int socket) {
        // SO_REUSEADDR only (a restart binds at once): httplib's own default
        // is SO_REUSEPORT, with which a second server binds the same port and
        // takes a share of its uploads instead of hearing that it is in use.
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // Kept so that Start can listen on it again; httplib still owns and closes it.
        FListenSocket = socket;
    });
    // The context is null when the certificate did not load, which Start reports. Otherwise it
    // carries the guard to OnHandshakeStep, which has no other way to reach it.
    if (SSL_CTX* ctx = FHttp->ssl_context()) {
        SSL_CTX_set_app_data(ctx, &FGuard);
        SSL_CTX_set_info_callback(ctx, OnHandshakeStep);
    }
}

int UploadServer::Start() {
    if (!FHttp->is_valid())
        throw std::runtime_error("upload endpoint: the TLS certificate cannot be loaded");
    // Port 0 lets the system pick a free port, and FPort then holds the one it picked.
    if (FSettings.upload_port == 0)
        FPort = FHttp->bind_to_any_port(FSettings.bind);
    else if (FHttp->bind_to_port(FSettings.bind, FSettings.upload_port))
        FPort = FSettings.upload_port;
    if (FPort <= 0)
        throw std::runtime_error("upload endpoint: cannot listen on " + FSettings.bind + ":" +
                                 std::to_string(FSettings.upload_port) + " (port " +
                                 std::to_string(FSettings.upload_port) +
                                 " in use by another program, or the address is not this machine's); "
                                 "--upload-port chooses another port");
    // httplib listens with a backlog of 5: under a flood of connections that
    // are refused one by one, an honest connection's SYN would be dropped and
    // retried a second later. Listening again only sets the longer queue.
    if (FListenSocket >= 0)
        ::listen(FListenSocket, SOMAXCONN);
    // Set before the thread starts, so the first upload already gets a complete URL.
    FUrls.base = "https://" + FSettings.UrlHost() + ":" + std::to_string(FPort);
    FThread = std::thread([this] { FHttp->listen_after_bind(); });
    // stop() is ignored until the loop runs, so Stop right after Start
    // would otherwise leave the thread in accept() for good.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!FHttp->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return FPort;
}

// May be called again: after the join the thread is no longer joinable and nothing happens, as
// when the destructor follows an explicit Stop.
void UploadServer::Stop() {
    if (FThread.joinable()) {
        FHttp->stop();
        FThread.join();
    }
}

void UploadServer::OnPost(const httplib::Request& req, httplib::Response& res) {
    // httplib has read the whole body before it calls the handler, so from here the deadline no
    // longer applies, however long the encoding takes.
    FGuard.RequestRead(req.remote_addr, req.remote_port);
    if (!req.is_multipart_form_data())
        return Refuse(res, 400, "expected a multipart form");
    // Both fields have to match as a pair; one app's name with the other's method is refused.
    auto app = Field(req, "AppId");
    auto method = Field(req, "Method");
    if (app == "TVoiceTalk" && method == "UploadVoice")
        return UploadVoice(req, res);
    if (app == "TFaceImage" && method == "UploadImage")
        return UploadPhoto(req, res);
    Refuse(res, 400, "unknown AppId or Method");
}

// The checks run from cheap to costly: the command, the token and the ranges come before any data
// is unpacked or encoded.
void UploadServer::UploadVoice(const httplib::Request& req, httplib::Response& res) {
    std::string error;
    auto cmd = ParseVoiceCmd(Field(req, "Cmd"), error);
    if (!cmd)
        return Refuse(res, 400, error);
    if (!SameSecret(cmd->token, FSettings.upload_token))
        return Refuse(res, 400, "wrong token");
    // Checked on the 64-bit values, so the casts to int below cannot lose anything.
    if (cmd->frequency < 8000 || cmd->frequency > 48000 || cmd->channels < 1 || cmd->channels > 2)
        return Refuse(res, 400, "unsupported Frequency or Channels");
    if (!req.has_file("WaveData"))
        return Refuse(res, 400, "WaveData is missing");
    // The bound applies to the unpacked size, since a small compressed body can grow very large.
    // The refusal spells the limit out and has to change with kMaxVoiceBytes.
    auto mulaw = media::InflateBounded(req.get_file_value("WaveData").content, kMaxVoiceBytes);
    if (!mulaw)
        return Refuse(res, 400, "WaveData is not zlib data of at most 1 MiB");
    auto channels = static_cast<int>(cmd->channels);
    std::vector<std::int16_t> pcm;
    // One mu-law byte becomes one 16-bit sample, so this is room enough.
    pcm.reserve(mulaw->size());
    for (std::size_t i = 0; i + channels <= mulaw->size(); ++i)
        pcm.push_back(media::MuLawToPcm((*mulaw)[i]));
    pcm.resize(pcm.size() / channels * channels);
    if (pcm.empty())
        return Refuse(res, 400, "WaveData holds no samples");
    auto mp3 = media::EncodeMp3(pcm, static_cast<int>(cmd->frequency), channels);
    if (mp3.empty())
        return Refuse(res, 400, "the samples cannot be encoded");
    auto id = RandomId();
    auto relative = "voice/" + id + ".mp3";
    if (!WriteFile(FSettings.data_dir / relative, mp3.data(), mp3.size()))
        return Refuse(res, 500, "cannot store the voice message");
    // Recorded after the file is written, so a failed write leaves no record. The voice command
    // names no user, hence uid 0.
    FStore.AddUpload(UploadKind::Voice, id, 0, relative);
    engine::Debug::Log("upload: voice " + id + " (" + std::to_string(pcm.size()) + " samples, " +
                       std::to_string(mp3.size()) + " bytes)");
    Answer(res, "Voice_Url", FUrls.Voice(id));
}

void UploadServer::UploadPhoto(const httplib::Request& req, httplib::Response& res) {
    simdjson::dom::parser parser;
    simdjson::dom::element doc;
    std::int64_t uid = 0;
    // Covers text that is not JSON, a document that is no object and a UId that is missing or not
    // an integer.
    if (parser.parse(Field(req, "Cmd")).get(doc) || doc["UId"].get_int64().get(uid))
        return Refuse(res, 400, "Cmd must be a JSON object with an integer UId");
    if (!req.has_file("ImageData"))
        return Refuse(res, 400, "ImageData is missing");
    const auto& image = req.get_file_value("ImageData").content;
    // The number in the message is written out and has to change with kMaxPhotoBytes.
    if (image.empty() || image.size() > kMaxPhotoBytes)
        return Refuse(res, 400, "ImageData must hold 1 to 1048576 bytes");
    std::string error;
    if (!media::CheckJpeg(image, error))
        return Refuse(res, 400, "ImageData is not a usable JPEG: " + error);
    // Eight hex digits and the terminator. The zero padding matters: a checksum of 0x1a2b becomes
    // 00001a2b, and OnGet accepts exactly eight digits.
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08lx",
                  crc32(0L, reinterpret_cast<const Bytef*>(image.data()), static_cast<uInt>(image.size())));
    // On failure StorePhoto has already put the refusal into res, so nothing more is answered
    // here.
    if (StorePhoto(crc, image, static_cast<int>(uid), res))
        Answer(res, "Crc32", crc);
}

bool UploadServer::StorePhoto(const std::string& crc, const std::string& image, int uid,
                              httplib::Response& res) {
    // Held from the lookup to the record. Otherwise two uploads with one checksum could both find
    // nothing stored and write the same file at once.
    std::lock_guard lock(FPhotoMutex);
    if (auto stored = FStore.Upload(UploadKind::Photo, crc)) {
        auto bytes = ReadFile(FSettings.data_dir / *stored);
        // Different pictures can share a CRC-32, so the bytes themselves decide. Sending the same
        // photo again succeeds without a write.
        if (bytes && *bytes == image) {
            engine::Debug::Log("upload: photo " + crc + " from user " + std::to_string(uid) +
                               " is stored already");
            return true;
        }
        // Somebody's photo is known by this checksum: it is never replaced.
        if (bytes) {
            Refuse(res, 400, "a different photo is stored under checksum " + crc);
            return false;
        }
    }
    // Reached when the checksum is new, or when it is recorded but its file cannot be read; the
    // file is then written anew.
    auto relative = "photo/" + crc + ".jpg";
    if (!WriteFile(FSettings.data_dir / relative, image.data(), image.size())) {
        Refuse(res, 500, "cannot store the photo");
        return false;
    }
    FStore.AddUpload(UploadKind::Photo, crc, uid, relative);
    engine::Debug::Log("upload: photo " + crc + " from user " + std::to_string(uid));
    return true;
}

void UploadServer::OnGet(const httplib::Request& req, httplib::Response& res) {
    FGuard.RequestRead(req.remote_addr, req.remote_port);
    static const std::regex photo("^/photo/([0-9a-f]{8})\\.jpg$");
    std::smatch m;
    std::optional<std::string> file;
    const char* type = nullptr;
    // The request's path supplies just an id or checksum for the lookup. The file name comes from
    // the store's record, never from the client.
    if (std::regex_match(req.path, m, VoicePath())) {
        file = FStore.Upload(UploadKind::Voice, m[1].str());
        type = "audio/mpeg";
    } else if (std::regex_match(req.path, m, photo)) {
        file = FStore.Upload(UploadKind::Photo, m[1].str());
        type = "image/jpeg";
    }
    // An unmatched path, an unknown id and a recorded file that cannot be opened all end in the
    // same 404.
    auto body = file ? ReadFile(FSettings.data_dir / *file) : std::nullopt;
    if (!body) {
        res.status = 404;
        res.set_content("{\"error\":\"not found\"}", "application/json");
        return;
    }
    // A body exists only after one of the two patterns matched, so type is set here.
    res.set_content(std::move(*body), type);
}

} // namespace server
