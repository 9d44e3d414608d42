#pragma once

#include "engine/AudioClip.h"
#include "engine/ImageCodec.h"
#include "engine/Texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A multipart form: text fields and file parts, in the order added.
class HttpForm {
public:
    struct Part {
        std::string name;
        std::string value;              // text fields
        std::vector<std::uint8_t> data; // file parts
        std::string file_name;          // non-empty for file parts
        std::string mime_type;
    };

    void AddField(std::string name, std::string value);
    void AddBinaryData(std::string name, std::vector<std::uint8_t> data, std::string file_name,
                       std::string mime_type = "application/octet-stream");
    const std::vector<Part>& Parts() const { return parts_; }

private:
    std::vector<Part> parts_;
};

// What one transfer may take. Zero takes the client's default
// (HttpClient::SetTimeout, HttpClient::SetMaxBody).
struct HttpLimits {
    double timeout = 0;                      // seconds for the whole transfer, connecting included
    std::size_t max_body = 0;                // bytes of the answer's body
    ImageLimits image{2048, 2048, 8u << 20}; // a downloaded picture (texture requests)
};

class HttpRequest;
using HttpRequestPtr = std::shared_ptr<HttpRequest>;

// One transfer. Made by HttpClient, driven by its Poll once per frame, read
// on the main thread when Done. A request is used for one attempt only:
// retrying makes a new one.
class HttpRequest {
public:
    enum class Kind { Bytes, Texture, Audio };

    HttpRequest(std::string method, std::string url, Kind kind, HttpLimits limits = {});

    const std::string& Url() const { return url_; }
    const std::string& Method() const { return method_; }
    Kind DownloadKind() const { return kind_; }
    bool Done() const { return done_; }

    // A transfer failure: no connection, refused, timed out, TLS refused,
    // a body over its cap, cancelled ...
    bool IsNetworkError() const { return network_error_; }
    // The three failures of our own making.
    bool IsTimedOut() const { return failure_ == Failure::TimedOut; }
    bool IsTooLarge() const { return failure_ == Failure::TooLarge; }
    bool IsCancelled() const { return failure_ == Failure::Cancelled; }
    // A failure that asking again may mend (not a body over its cap, not a cancel).
    bool IsRetryable() const { return IsError() && !IsTooLarge() && !IsCancelled(); }
    // The server answered with a status of 400 or above.
    bool IsHttpError() const { return done_ && !network_error_ && status_ >= 400; }
    bool IsError() const { return IsNetworkError() || IsHttpError(); }
    // libcurl's or the decoder's message, empty when there was none.
    const std::string& Error() const { return error_; }
    long Status() const { return status_; }
    const std::vector<std::uint8_t>& Body() const { return body_; }
    std::string Text() const { return std::string(body_.begin(), body_.end()); }
    // Texture and Audio requests: the decoded body, none when it did not
    // decode (that is not a transfer error: asking again would not help).
    const TexturePtr& DownloadedTexture() const { return texture_; }
    const AudioClipPtr& DownloadedClip() const { return clip_; }

    const HttpLimits& Limits() const { return limits_; }
    // Stops the transfer at once: it is done, a network error, IsCancelled;
    // nothing when it is done already.
    void Cancel();

    // Filled by HttpClient.
    enum class Failure { None, TimedOut, TooLarge, Cancelled };
    void SetFailure(Failure failure) { failure_ = failure; }
    void SetForm(HttpForm form) { form_ = std::move(form); }
    const HttpForm& Form() const { return form_; }
    std::vector<std::uint8_t>& MutableBody() { return body_; }
    void Finish(bool network_error, long status, std::string error);
    // Ends a request that will not complete (the client shut down).
    void Abort(std::string error) { Finish(true, 0, std::move(error)); }

private:
    void DecodeBody();

    std::string method_;
    std::string url_;
    Kind kind_;
    HttpLimits limits_;
    Failure failure_ = Failure::None;
    HttpForm form_;
    bool done_ = false;
    bool network_error_ = false;
    long status_ = 0;
    std::string error_;
    std::vector<std::uint8_t> body_;
    TexturePtr texture_;
    AudioClipPtr clip_;
};

} // namespace engine
