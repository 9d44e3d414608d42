/*
 * Collects the parts of a form and settles a request's outcome: Finish records it and, when it is
 * no error, has the body decoded as its kind asks.
 */
#include "engine/HttpRequest.h"

#include "engine/HttpClient.h"
#include "engine/ImageCodec.h"

namespace engine {

void HttpForm::AddField(std::string name, std::string value) {
    parts_.push_back({std::move(name), std::move(value), {}, {}, {}});
}

void HttpForm::AddBinaryData(std::string name, std::vector<std::uint8_t> data, std::string file_name,
                             std::string mime_type) {
    if (file_name.empty())
        file_name = name; // a file part needs a file name, or it is sent as a text field
    parts_.push_back({std::move(name), {}, std::move(data), std::move(file_name), std::move(mime_type)});
}

HttpRequest::HttpRequest(std::string method, std::string url, Kind kind, HttpLimits limits)
    : method_(std::move(method)), url_(std::move(url)), kind_(kind), limits_(limits) {}

void HttpRequest::Cancel() {
    HttpClient::Cancel(*this);
}

void HttpRequest::Finish(bool network_error, long status, std::string error) {
    // The first outcome stands: a later Finish or Abort changes nothing.
    if (done_)
        return;
    done_ = true;
    network_error_ = network_error;
    status_ = status;
    error_ = std::move(error);
    // IsHttpError tests done_ and status_, so both must be set by now. A 404 page, for one, is not
    // handed to a decoder.
    if (!IsError())
        DecodeBody();
}

void HttpRequest::DecodeBody() {
    switch (kind_) {
    case Kind::Bytes:
        return;
    case Kind::Texture:
        // A failed decode sets only error_, so IsError stays false and callers must check the
        // texture or clip itself.
        if (auto t = ImageCodec::Decode(body_, limits_.image))
            texture_ = std::make_shared<Texture>(std::move(*t));
        else
            error_ = "the body is not a PNG or JPEG picture within the size cap";
        return;
    case Kind::Audio:
        clip_ = AudioClip::DecodeMpeg(url_, body_);
        if (!clip_)
            error_ = "the body is not MPEG audio";
        return;
    }
}

} // namespace engine
