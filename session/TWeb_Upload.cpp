/*
 * Builds upload forms, posts them with retries and picks one value out of the reply. Post runs
 * make_form for each attempt, waits for RetryRequest and hands the reply's text to Reply_Member.
 * Both a failed request and an unusable reply leave the result empty.
 */
#include "session/TWeb_Upload.h"

#include "engine/Debug.h"
#include "engine/HttpClient.h"
#include "engine/RetryRequest.h"
#include "session/THelper_Base.h"

#include <simdjson.h>

engine::HttpForm TWeb_Upload::Form(const std::string& app, const std::string& method, const std::string& cmd,
                                   const std::string& file_field, std::vector<std::uint8_t> data) {
    engine::HttpForm form;
    form.AddField("AppId", app);
    form.AddField("Class", app);
    form.AddField("Method", method);
    form.AddField("Cmd", cmd);
    form.AddBinaryData(file_field, std::move(data), file_field);
    return form;
}

engine::Sequence TWeb_Upload::Post(std::string endpoint, std::function<engine::HttpForm()> make_form,
                                   std::string member, std::optional<std::string>& out) {
    // Clears an earlier result, so that a failure cannot be taken for success.
    out.reset();
    engine::RetryOutcome got;
    // Capturing by reference works because both are parameters held in the coroutine's frame,
    // which lasts through the await.
    std::function<engine::HttpRequestPtr()> make = [&endpoint, &make_form] {
        return engine::HttpClient::Post(endpoint, make_form());
    };
    co_await engine::RetryRequest(make, got);
    if (got.ok)
        out = Reply_Member(got.request->Text(), member);
}

std::optional<std::string> TWeb_Upload::Reply_Member(std::string_view reply, std::string_view member) {
    const std::optional<std::string> data = THelper_Base::Decode_WWW_Data(reply);
    if (!data)
        return std::nullopt;
    simdjson::dom::parser parser;
    simdjson::dom::object object;
    simdjson::dom::element value;
    if (parser.parse(simdjson::padded_string(*data)).get_object().get(object) != simdjson::SUCCESS ||
        object[member].get(value) != simdjson::SUCCESS)
        return std::nullopt;
    // With {"Id":42} or {"Id":"42"}, member "Id" gives the text 42; true, null, an array or an
    // object gives none.
    if (value.is_string())
        return std::string(value.get_string().value_unsafe());
    if (value.is_number())
        return simdjson::to_string(value);
    return std::nullopt;
}
