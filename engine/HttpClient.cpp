#include "engine/HttpClient.h"

#include "engine/Debug.h"
#include "engine/Loop.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace engine {

namespace {

struct Transfer {
    HttpRequestPtr request;
    curl_mime* mime = nullptr;
    std::size_t max_body = 0;
    bool too_large = false;
    char error[CURL_ERROR_SIZE] = {};
};

// Takes a transfer out of the multi handle and frees what it holds.
void Release(CURLM* multi, CURL* easy, Transfer& t) {
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_mime_free(t.mime);
    t.mime = nullptr;
}

struct State {
    CURLM* multi = nullptr;
    std::map<CURL*, Transfer> transfers;
    std::filesystem::path extra_ca;
    long timeout = 60;
    std::size_t max_body = HttpClient::kDefaultMaxBody;

    X509_STORE* store = nullptr; // the system's certificates and extra_ca's
    std::filesystem::path store_ca;

    State() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }
    ~State() {
        for (auto& [easy, t] : transfers) {
            Release(multi, easy, t);
        }
        curl_multi_cleanup(multi);
        X509_STORE_free(store);
    }

    // The store of the system's trusted certificates and the extra CA
    // file's, parsed once for every connection (libcurl would parse the
    // system's bundle again for each: tens of milliseconds on the main
    // thread); null when the file cannot be read.
    X509_STORE* Trusted_Store() {
        if (store && store_ca == extra_ca) {
            return store;
        }
        X509_STORE_free(store);
        store = X509_STORE_new();
        store_ca = extra_ca;
        if (!store || X509_STORE_set_default_paths(store) != 1 ||
            X509_STORE_load_locations(store, extra_ca.c_str(), nullptr) != 1) {
            Debug::Log("HTTP: cannot load the CA file " + extra_ca.string());
            X509_STORE_free(store);
            store = nullptr;
        }
        return store;
    }
};

State& S() {
    static State state;
    return state;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    auto& body = t->request->MutableBody();
    const std::size_t n = size * count;
    if (n > t->max_body - body.size()) {
        t->too_large = true;
        return 0; // a short count stops the transfer
    }
    body.insert(body.end(), reinterpret_cast<std::uint8_t*>(data), reinterpret_cast<std::uint8_t*>(data) + n);
    return n;
}

// Called after curl has loaded the system CA bundle into the TLS context:
// adding the extra file here keeps both trusted.
CURLcode AddExtraCa(CURL*, void* ssl_ctx, void*) {
    X509_STORE* store = S().Trusted_Store();
    if (!store || X509_STORE_up_ref(store) != 1) {
        return CURLE_SSL_CACERT_BADFILE;
    }
    SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(ssl_ctx), store);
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

HttpRequestPtr HttpClient::Get(const std::string& url, HttpLimits limits) {
    return Start(std::make_shared<HttpRequest>("GET", url, HttpRequest::Kind::Bytes, limits));
}

HttpRequestPtr HttpClient::GetTexture(const std::string& url, HttpLimits limits) {
    return Start(std::make_shared<HttpRequest>("GET", url, HttpRequest::Kind::Texture, limits));
}

HttpRequestPtr HttpClient::GetAudioClip(const std::string& url, HttpLimits limits) {
    return Start(std::make_shared<HttpRequest>("GET", url, HttpRequest::Kind::Audio, limits));
}

HttpRequestPtr HttpClient::Post(const std::string& url, HttpForm form, HttpLimits limits) {
    auto request = std::make_shared<HttpRequest>("POST", url, HttpRequest::Kind::Bytes, limits);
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
    const HttpLimits& limits = request->Limits();
    t.max_body = limits.max_body > 0 ? limits.max_body : s.max_body;
    const long timeout_ms =
        limits.timeout > 0 ? std::max(1L, std::lround(limits.timeout * 1000)) : s.timeout * 1000;
    curl_easy_setopt(easy, CURLOPT_URL, request->Url().c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.max_body));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout_ms);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // The trusted certificates from the bundle file alone (it holds every one
    // of the system's folder): libcurl then keeps the store it parsed for the
    // next connections, where a folder set at its build makes it parse the
    // whole bundle again for each (tens of milliseconds on the main thread).
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    if (!s.extra_ca.empty()) {
        // Our own store, kept: libcurl loads none.
        curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, AddExtraCa);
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
        if (t.too_large || result == CURLE_FILESIZE_EXCEEDED) {
            t.request->SetFailure(HttpRequest::Failure::TooLarge);
            std::vector<std::uint8_t>().swap(t.request->MutableBody()); // what came is no use
            error = "the body is over its cap of " + std::to_string(t.max_body) + " bytes";
        } else if (result == CURLE_OPERATION_TIMEDOUT) {
            t.request->SetFailure(HttpRequest::Failure::TimedOut);
        }
        if (result != CURLE_OK && error.empty())
            error = t.error[0] ? std::string(t.error) : std::string(curl_easy_strerror(result));
        Release(s.multi, easy, t);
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
        Release(s.multi, easy, t);
        t.request->Abort("aborted");
    }
    // A new multi handle closes the connections kept for reuse, so a server
    // that stops next does not wait for its idle keep-alive connections.
    curl_multi_cleanup(s.multi);
    s.multi = curl_multi_init();
}

void HttpClient::Cancel(HttpRequest& request) {
    auto& s = S();
    for (auto it = s.transfers.begin(); it != s.transfers.end(); ++it) {
        if (it->second.request.get() == &request) {
            Transfer t = std::move(it->second);
            CURL* easy = it->first;
            s.transfers.erase(it);
            Release(s.multi, easy, t);
            break;
        }
    }
    if (!request.Done()) {
        request.SetFailure(HttpRequest::Failure::Cancelled);
        request.Abort("cancelled");
    }
}

void HttpClient::SetMaxBody(std::size_t bytes) {
    S().max_body = bytes;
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
