/*
 * Turns records into JSON text and back, driven by RecordInfo tables that pair field names with a
 * read and a write function. Encode_Record lays a JsonWriter over the output string and walks the
 * table; Decode_Record parses with simdjson and lets Read_Record match the body's members to
 * fields. Nested records and arrays recurse through those field functions. The writer's state is a
 * cursor and a comma flag; the values of one decode share an error string, in which the first
 * message stays.
 */
#include "net/Record.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace net {

namespace {

namespace dom = simdjson::dom;

const dom::element& Element(const void* p) {
    return *static_cast<const dom::element*>(p);
}

// Looks a member name up, trying the field after the last one found first:
// bodies written by our own writer list the fields in declaration order.
const FieldInfo* Find_Field(const RecordInfo& info, std::string_view key, std::size_t& hint) {
    // With fields Id and NickName, "Id" matches at hint 0 and moves it to 1, so "NickName" takes
    // one comparison.
    if (hint < info.Count && info.Fields[hint].Name == key)
        return &info.Fields[hint++];
    // An out-of-order name restarts the run behind its own position; an unknown one leaves hint
    // alone.
    for (std::size_t i = 0; i < info.Count; ++i) {
        if (info.Fields[i].Name == key) {
            hint = i + 1;
            return &info.Fields[i];
        }
    }
    return nullptr;
}

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one.
std::size_t Utf8_Sequence(std::string_view s, std::size_t i) {
    // Past the end this reads as 0, which is no continuation byte, so a cut-off sequence fails
    // without an out-of-range read.
    auto byte = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    auto cont = [&](std::size_t k) { return (byte(k) & 0xC0u) == 0x80u; };
    unsigned c = byte(i);
    if (c >= 0xC2 && c <= 0xDF)
        return cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        unsigned c1 = byte(i + 1);
        // The narrowed second byte rules out overlong forms after E0 and the surrogates U+D800 to
        // U+DFFF after ED.
        bool ok = (c == 0xE0)   ? (c1 >= 0xA0 && c1 <= 0xBF)
                  : (c == 0xED) ? (c1 >= 0x80 && c1 <= 0x9F)
                                : cont(i + 1);
        return ok && cont(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        unsigned c1 = byte(i + 1);
        // After F0 this rules out overlong forms, after F4 code points above U+10FFFF.
        bool ok = (c == 0xF0)   ? (c1 >= 0x90 && c1 <= 0xBF)
                  : (c == 0xF4) ? (c1 >= 0x80 && c1 <= 0x8F)
                                : cont(i + 1);
        return ok && cont(i + 2) && cont(i + 3) ? 4 : 0;
    }
    return 0;
}

} // namespace

// ---- writer ----

JsonWriter::JsonWriter(std::string& out) : out_(out) {
    std::size_t used = out_.size();
    // The string is stretched so that writes through the cursor stay inside its size: 10 bytes
    // used with a capacity of 15 gives 266.
    out_.resize(std::max<std::size_t>(out_.capacity(), used + 256));
    cur_ = out_.data() + used;
    end_ = out_.data() + out_.size();
}

JsonWriter::~JsonWriter() {
    out_.resize(static_cast<std::size_t>(cur_ - out_.data()));
}

void JsonWriter::Grow(std::size_t n) {
    // The resize may move the buffer, so the cursor is kept as an offset and rebuilt.
    std::size_t used = static_cast<std::size_t>(cur_ - out_.data());
    out_.resize(std::max(out_.size() * 2, used + n + 256));
    cur_ = out_.data() + used;
    end_ = out_.data() + out_.size();
}

void JsonWriter::Begin_Object() {
    Room(2);
    Separate();
    *cur_++ = '{';
    comma_ = false;
}

void JsonWriter::End_Object() {
    Room(1);
    *cur_++ = '}';
    // No stack is needed: whatever was inside, the closed object is a finished value, and its next
    // sibling needs a comma.
    comma_ = true;
}

void JsonWriter::Begin_Array() {
    Room(2);
    Separate();
    *cur_++ = '[';
    comma_ = false;
}

void JsonWriter::End_Array() {
    Room(1);
    *cur_++ = ']';
    comma_ = true;
}

void JsonWriter::Key(std::string_view name) {
    // Member names are the fields' C++ identifiers: nothing to escape.
    Room(name.size() + 4);
    Separate();
    *cur_++ = '"';
    cur_ = std::copy(name.begin(), name.end(), cur_);
    *cur_++ = '"';
    *cur_++ = ':';
    comma_ = false;
}

void JsonWriter::Null() {
    Room(5);
    Separate();
    cur_ = std::copy_n("null", 4, cur_);
    comma_ = true;
}

void JsonWriter::Bool(bool value) {
    Room(6);
    Separate();
    cur_ = value ? std::copy_n("true", 4, cur_) : std::copy_n("false", 5, cur_);
    comma_ = true;
}

void JsonWriter::Int(std::int64_t value) {
    // The longest value, -9223372036854775808, takes 20 characters; with the comma it fits, so
    // to_chars cannot run out of room.
    Room(24);
    Separate();
    cur_ = std::to_chars(cur_, end_, value).ptr;
    comma_ = true;
}

void JsonWriter::Number(double value) {
    if (!std::isfinite(value)) { // JSON has no infinities or NaN
        Null();
        return;
    }
    Room(40);
    Separate();
    cur_ = std::to_chars(cur_, end_, value).ptr;
    comma_ = true;
}

// A separate overload matters: 0.1f comes out as 0.1, but widened to double it would be
// 0.10000000149011612.
void JsonWriter::Number(float value) {
    if (!std::isfinite(value)) {
        Null();
        return;
    }
    Room(40);
    Separate();
    cur_ = std::to_chars(cur_, end_, value).ptr;
    comma_ = true;
}

void JsonWriter::String(std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    // At most six bytes out for one byte in (\u00XX; U+FFFD is three).
    Room(s.size() * 6 + 3);
    Separate();
    *cur_++ = '"';
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            *cur_++ = static_cast<char>(c);
            ++i;
        } else if (c >= 0x80) {
            std::size_t n = Utf8_Sequence(s, i);
            if (n != 0) {
                cur_ = std::copy_n(s.data() + i, n, cur_);
                i += n;
            } else {
                // Only one byte is skipped, so reading resumes at the next: E2 82 41 gives two
                // U+FFFD and then A.
                cur_ = std::copy_n("\xEF\xBF\xBD", 3, cur_);
                ++i;
            }
        } else if (c == '"' || c == '\\') {
            *cur_++ = '\\';
            *cur_++ = static_cast<char>(c);
            ++i;
        } else {
            cur_ = std::copy_n("\\u00", 4, cur_);
            *cur_++ = hex[c >> 4];
            *cur_++ = hex[c & 15];
            ++i;
        }
    }
    *cur_++ = '"';
    comma_ = true;
}

void JsonWriter::Record(const RecordInfo& info, const void* record) {
    Begin_Object();
    if (info.Base) {
        const void* base = info.To_Base_Const(record);
        for (std::size_t i = 0; i < info.Base->Count; ++i) {
            Key(info.Base->Fields[i].Name);
            info.Base->Fields[i].Write(base, *this);
        }
    }
    for (std::size_t i = 0; i < info.Count; ++i) {
        Key(info.Fields[i].Name);
        info.Fields[i].Write(record, *this);
    }
    End_Object();
}

void Encode_Record(const RecordInfo& info, const void* record, std::string& out) {
    // out has its final length only once w is destroyed, at the end of this function.
    JsonWriter w(out);
    w.Record(info, record);
}

// ---- reader ----

bool JsonValue::Is_Null() const {
    return Element(element_).is_null();
}

bool JsonValue::Is_String() const {
    return Element(element_).is_string();
}

bool JsonValue::Get_Bool(bool& out) const {
    return Element(element_).get_bool().get(out) == simdjson::SUCCESS;
}

bool JsonValue::Get_Int64(std::int64_t& out) const {
    // An integer above INT64_MAX is parsed as unsigned and fails here: it fits no field.
    return Element(element_).get_int64().get(out) == simdjson::SUCCESS;
}

bool JsonValue::Get_Double(double& out) const {
    return Element(element_).get_double().get(out) == simdjson::SUCCESS;
}

bool JsonValue::Get_String(std::string& out) const {
    std::string_view v;
    if (Element(element_).get_string().get(v) != simdjson::SUCCESS)
        return false;
    // The view points into the parser's buffers, so the text is copied out.
    out.assign(v);
    return true;
}

std::size_t JsonValue::Array_Size() const {
    dom::array array;
    if (Element(element_).get_array().get(array) != simdjson::SUCCESS)
        return 0;
    return array.size();
}

bool JsonValue::For_Each_Impl(bool (*fn)(void*, const JsonValue&), void* ctx) const {
    dom::array array;
    if (Element(element_).get_array().get(array) != simdjson::SUCCESS)
        return false;
    for (dom::element e : array) {
        if (!fn(ctx, JsonValue(&e, error_)))
            return false;
    }
    return true;
}

bool JsonValue::Read_Record(const RecordInfo& info, void* record) const {
    dom::object object;
    if (Element(element_).get_object().get(object) != simdjson::SUCCESS) {
        if (error_->empty())
            *error_ = std::string(info.Name) + ": not a JSON object";
        return false;
    }
    std::size_t hint = 0;
    std::size_t base_hint = 0;
    for (dom::key_value_pair member : object) {
        void* target = record;
        // The record's own fields are tried first, so they win over a base field of the same name.
        const FieldInfo* field = Find_Field(info, member.key, hint);
        if (!field && info.Base) {
            field = Find_Field(*info.Base, member.key, base_hint);
            target = info.To_Base(record);
        }
        if (!field)
            continue; // members the record does not have are ignored
        // A repeated member is read again, so for stored fields the last one wins; fields read
        // before a failure keep their new values.
        if (!field->Read(target, JsonValue(&member.value, error_))) {
            // A nested record's message is kept: a bad Id inside User_ary reports TCmd_User.Id,
            // not TReq_Login.User_ary.
            if (error_->empty())
                *error_ = std::string(info.Name) + "." + std::string(field->Name) + ": wrong JSON type";
            return false;
        }
    }
    return true;
}

void Decode_Record(const RecordInfo& info, void* record, std::string_view json) {
    // One parser per thread keeps its buffers from one body to the next.
    thread_local dom::parser parser;
    // root refers to the parser's memory, which the next parse on this thread reuses, so no field
    // function may decode another body meanwhile.
    dom::element root;
    auto error = parser.parse(json.data(), json.size()).get(root);
    if (error != simdjson::SUCCESS)
        throw DecodeError(std::string("bad JSON body: ") + simdjson::error_message(error));
    std::string message;
    if (!JsonValue(&root, &message).Read_Record(info, record))
        throw DecodeError(message);
}

} // namespace net
