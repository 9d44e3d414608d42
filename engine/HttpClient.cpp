#include "engine/HttpClient.h"

#include "engine/Debug.h"
#include "engine/Loop.h"

#include <map>

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace engine {

namespace {

struct Transfer {
    HttpRequestPtr request;
    curl_mime* mime = nullptr;
    char error[CURL_ERROR_SIZE] = {};
};

struct State {
    CURLM* multi = nullptr;
    std::map<CURL*, Transfer> transfers;
    std::filesystem::path extra_ca;
    long timeout = 60;

    State() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }
    ~State() {
        for (auto& [easy, t] : transfers) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            curl_mime_free(t.mime);
        }
        curl_multi_cleanup(multi);
    }
};

State& S() {
    static State state;
    return state;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<HttpRequest*>(user);
    auto& body = request->MutableBody();
    body.insert(body.end(), reinterpret_cast<std::uint8_t*>(data),
                reinterpret_cast<std::uint8_t*>(data) + size * count);
    return size * count;
}

// Called after curl has loaded the system CA bundle into the TLS context:
// adding the extra file here keeps both trusted.
CURLcode AddExtraCa(CURL*, void* ssl_ctx, void* user) {
    const auto* file = static_cast<const std::filesystem::path*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
    if (X509_STORE_load_locations(store, file->c_str(), nullptr) != 1) {
        Debug::Log("HTTP: cannot load the CA file " + file->string());
        return CURLE_SSL_CACERT_BADFILE;
    }
    return CURLE_OK;
}

curl_mime* BuildMime(CURL* easy, const HttpForm& form) {
    curl_mime* mime = curl_mime_init(easy);
    for (const auto& part : form.Parts()) {
        curl_mimepart* p = curl_mime_addpart(mime);
        curl_mime_name(p, part.name.c_str());
        if (part.file_name.empty()) {
            curl_mime_data(p, part.value.data(), part.value.size());
        } else {
            curl_mime_data(p, reinterpret_cast<const char*>(part.data.data()), part.data.size());
            curl_mime_filename(p, part.file_name.c_str());
            curl_mime_type(p, part.mime_type.c_str());
        }
    }
    return mime;
}

} // namespace

HttpRequestPtr HttpClient::Get(const std::string& url) {
    return Start(std::make_shared<HttpRequest>("GET", url, HttpRequest::Kind::Bytes));
}

HttpRequestPtr HttpClient::GetTexture(const std::string& url) {
    return Start(std::make_shared<HttpRequest>("GET", url, HttpRequest::Kind::Texture));
}

HttpRequestPtr HttpClient::GetAudioClip(const std::string& url) {
    return Start(std::make_shared<HttpRequest>("GET", url, HttpRequest::Kind::Audio));
}

HttpRequestPtr HttpClient::Post(const std::string& url, HttpForm form) {
    auto request = std::make_shared<HttpRequest>("POST", url, HttpRequest::Kind::Bytes);
    request->SetForm(std::move(form));
    return Start(std::move(request));
}

HttpRequestPtr HttpClient::Start(HttpRequestPtr request) {
    auto& s = S();
    // The first request hooks the client into the frame loop.
    static const int poller = Loop::AddPoller(&HttpClient::Poll);
    (void)poller;
    CURL* easy = curl_easy_init();
    if (!easy) {
        request->Abort("cannot create a transfer");
        return request;
    }
    Transfer& t = s.transfers[easy];
    t.request = request;
    curl_easy_setopt(easy, CURLOPT_URL, request->Url().c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, s.timeout);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.extra_ca.empty()) {
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, AddExtraCa);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &s.extra_ca);
    }
    if (request->Method() == "POST") {
        t.mime = BuildMime(easy, request->Form());
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, t.mime);
    }
    if (curl_multi_add_handle(s.multi, easy) != CURLM_OK) {
        curl_mime_free(t.mime);
        s.transfers.erase(easy);
        curl_easy_cleanup(easy);
        request->Abort("cannot start the transfer");
    }
    return request;
}

void HttpClient::Poll() {
    auto& s = S();
    if (s.transfers.empty())
        return;
    int running = 0;
    curl_multi_perform(s.multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(s.multi, &left)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        CURL* easy = msg->easy_handle;
        const CURLcode result = msg->data.result;
        auto it = s.transfers.find(easy);
        if (it == s.transfers.end())
            continue;
        Transfer t = std::move(it->second);
        s.transfers.erase(it);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        std::string error;
        if (result != CURLE_OK)
            error = t.error[0] ? std::string(t.error) : std::string(curl_easy_strerror(result));
        curl_multi_remove_handle(s.multi, easy);
        curl_easy_cleanup(easy);
        curl_mime_free(t.mime);
        t.request->Finish(result != CURLE_OK, status, std::move(error));
    }
}

std::size_t HttpClient::Pending() {
    return S().transfers.size();
}

void HttpClient::AbortAll() {
    auto& s = S();
    auto transfers = std::move(s.transfers);
    s.transfers.clear();
    for (auto& [easy, t] : transfers) {
        curl_multi_remove_handle(s.multi, easy);
        curl_easy_cleanup(easy);
        curl_mime_free(t.mime);
        t.request->Abort("aborted");
    }
    // A new multi handle closes the connections kept for reuse, so a server
    // that stops next does not wait for its idle keep-alive connections.
    curl_multi_cleanup(s.multi);
    s.multi = curl_multi_init();
}

void HttpClient::SetExtraCaFile(std::filesystem::path file) {
    S().extra_ca = std::move(file);
}

const std::filesystem::path& HttpClient::ExtraCaFile() {
    return S().extra_ca;
}

void HttpClient::SetTimeout(long seconds) {
    S().timeout = seconds;
}

} // namespace engine
