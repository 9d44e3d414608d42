#pragma once

#include "engine/HttpRequest.h"
#include "engine/Sequence.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A post to the game server's upload endpoint (voice messages, profile
// photos): a multipart form of "AppId", "Class", "Method", "Cmd" and one
// file part, tried up to 11 times 0.25 s apart, whose reply names the result
// as a member of its "data" object.
class TWeb_Upload {
public:
    // The form: AppId and Class are both `app`; the file part is named and
    // has the file name `file_field`, of type application/octet-stream.
    static engine::HttpForm Form(const std::string& app, const std::string& method, const std::string& cmd,
                                 const std::string& file_field, std::vector<std::uint8_t> data);

    // Posts the form that `make_form` builds (anew for every attempt) to
    // `endpoint` and sets `out` to the reply's member `member` of "data", as
    // text; none after the last failed attempt or when the reply lacks it.
    // Awaited as a child sequence; `out` must outlive it.
    static engine::Sequence Post(std::string endpoint, std::function<engine::HttpForm()> make_form,
                                 std::string member, std::optional<std::string>& out);

    // The member of the reply's "data" object as text: a string's content or
    // a number's digits; none for anything else.
    static std::optional<std::string> Reply_Member(std::string_view reply, std::string_view member);
};
