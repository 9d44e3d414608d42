#pragma once

// Protocol records and their JSON bodies.
//
// A record is a plain struct that declares its fields once, in order:
//
//   struct TCmd_User {                            // nested record: no Cmd_Id / Job_Id
//       int Id = 0;
//       TString NickName;                         // absent by default -> JSON null
//       TESSARO_RECORD(TCmd_User, Id, NickName)
//   };
//
//   struct TReq_Login : TBase_Cmd {               // a message (net/TBase_Cmd.h)
//       TString Device_ID = "";                   // "" by default; absent stays apart from ""
//       int Image_No = 0;
//       int64_t Score = 0;
//       float TimeOut = 0;
//       bool VIP = false;
//       TArray<int> HandPa_ary;                   // absent (null) vs empty ([]) kept apart
//       TArray<TCmd_User> User_ary;               // array of nested records
//       std::optional<TCmd_User> User;            // nullable nested record
//       TReq_Login() : TBase_Cmd("TClient_Service", "TReq_Login") {}
//       TESSARO_RECORD(TReq_Login, Device_ID, Image_No, Score, TimeOut, VIP, HandPa_ary, User_ary, User)
//   };
//
// A message's body holds "Cmd_Id" and "Job_Id" first, then every listed field in
// declaration order; absent strings, arrays and records are written as null.
//
//   std::string body = net::To_Json(rec);
//   net::From_Json(rec, body);        // throws net::DecodeError
//
// Decoding keeps the defaults of every member the body lacks, ignores members
// the record does not have, turns null into "absent" for the nullable types,
// and fails on a member of the wrong JSON type (a string where an int belongs,
// 1.5 for an int, a number out of the field's range, null for a plain int).
// Cmd_Id and Job_Id name the record's type: a body cannot change them.
//
// Field types: bool, int / int32_t, int64_t, float, double, std::string,
// TString, std::vector<T>, TArray<T>, std::optional<T>, and records.
// To turn a message name into a record, see net/DecoderTable.h.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// A nullable string: std::nullopt is JSON null, "" is an empty string.
using TString = std::optional<std::string>;
// A nullable array: std::nullopt is JSON null, an empty vector is [].
template <class T> using TArray = std::optional<std::vector<T>>;

namespace net {

class JsonWriter;
class JsonValue;
struct RecordInfo;

// A body that is not JSON, or a member of the wrong type.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FieldInfo {
    std::string_view Name;
    bool (*Read)(void* record, const JsonValue& value);
    void (*Write)(const void* record, JsonWriter& out);
};

// The field list of one record type, made once by TESSARO_RECORD.
struct RecordInfo {
    std::string_view Name;
    const FieldInfo* Fields;
    std::size_t Count;
    const RecordInfo* Base;  // the fields of TBase_Cmd, or null
    void* (*To_Base)(void*); // derived pointer -> base pointer
    const void* (*To_Base_Const)(const void*);
};

// Appends JSON text to a string. Strings are written as UTF-8; quotes,
// backslashes and control characters are escaped, and bytes that are not
// UTF-8 become U+FFFD, so the output is always valid JSON. While the writer
// lives it owns the string's storage: append to out only through it.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out);
    ~JsonWriter(); // trims out to what was written
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    void Begin_Object();
    void End_Object();
    void Begin_Array();
    void End_Array();
    void Key(std::string_view name);
    void Null();
    void Bool(bool value);
    void Int(std::int64_t value);
    void Number(double value); // shortest text that reads back as the same double
    void Number(float value);  // shortest text that reads back as the same float
    void String(std::string_view value);
    void Record(const RecordInfo& info, const void* record);

private:
    // Writes straight into out's storage through a cursor; out grows ahead.
    char* Room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - cur_) < n)
            Grow(n);
        return cur_;
    }
    void Grow(std::size_t n);
    void Separate() {
        if (comma_)
            *cur_++ = ',';
    }
    std::string& out_;
    char* cur_;
    char* end_;
    bool comma_ = false;
};

// One value of a parsed body; only valid while the body is being decoded.
class JsonValue {
public:
    JsonValue(const void* element, std::string* error) : element_(element), error_(error) {}

    bool Is_Null() const;
    bool Is_String() const;
    bool Get_Bool(bool& out) const;
    bool Get_Int64(std::int64_t& out) const;
    bool Get_Double(double& out) const;
    bool Get_String(std::string& out) const;
    bool Read_Record(const RecordInfo& info, void* record) const;
    // The number of elements of an array, 0 for anything else.
    std::size_t Array_Size() const;

    // Calls fn(element) for every element of an array; false when this is not
    // an array or fn returns false.
    template <class F> bool For_Each(F&& fn) const {
        return For_Each_Impl([](void* ctx, const JsonValue& e) { return (*static_cast<F*>(ctx))(e); },
                             static_cast<void*>(&fn));
    }

private:
    bool For_Each_Impl(bool (*fn)(void*, const JsonValue&), void* ctx) const;
    const void* element_;
    std::string* error_;
};

// Parses a body into a record of the given type; throws DecodeError.
void Decode_Record(const RecordInfo& info, void* record, std::string_view json);
// Appends the record's JSON object to out.
void Encode_Record(const RecordInfo& info, const void* record, std::string& out);

namespace detail {

template <class T> struct Is_Optional : std::false_type {};
template <class T> struct Is_Optional<std::optional<T>> : std::true_type {};
template <class T> struct Is_Vector : std::false_type {};
template <class T, class A> struct Is_Vector<std::vector<T, A>> : std::true_type {};
template <class T>
concept Record_Type = requires {
    T::Record_Info();
};

template <class T> bool Read_Value(T& v, const JsonValue& j) {
    if constexpr (std::is_same_v<T, bool>) {
        return j.Get_Bool(v);
    } else if constexpr (std::is_integral_v<T>) {
        static_assert(std::is_signed_v<T>, "record integers are signed");
        std::int64_t x;
        if (!j.Get_Int64(x) || x < std::numeric_limits<T>::min() || x > std::numeric_limits<T>::max())
            return false;
        v = static_cast<T>(x);
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        double d;
        if (!j.Get_Double(d))
            return false;
        if constexpr (std::is_same_v<T, float>) {
            // Past the float range (what would round to infinity) fails, like an int out of range.
            constexpr double limit = (2.0 - 1.0 / (1 << 24)) * 0x1p127;
            if (d >= limit || d <= -limit)
                return false;
        }
        v = static_cast<T>(d);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return j.Get_String(v);
    } else if constexpr (Is_Optional<T>::value) {
        if (j.Is_Null()) {
            v.reset();
            return true;
        }
        v.emplace();
        return Read_Value(*v, j);
    } else if constexpr (Is_Vector<T>::value) {
        v.clear();
        v.reserve(j.Array_Size());
        return j.For_Each([&v](const JsonValue& e) {
            v.emplace_back();
            return Read_Value(v.back(), e);
        });
    } else if constexpr (Record_Type<T>) {
        v = T{};
        return j.Read_Record(T::Record_Info(), &v);
    } else {
        static_assert(sizeof(T) == 0, "this field type has no JSON mapping");
        return false;
    }
}

template <class T> void Write_Value(const T& v, JsonWriter& w) {
    if constexpr (std::is_same_v<T, bool>) {
        w.Bool(v);
    } else if constexpr (std::is_integral_v<T>) {
        w.Int(static_cast<std::int64_t>(v));
    } else if constexpr (std::is_floating_point_v<T>) {
        w.Number(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        w.String(v);
    } else if constexpr (Is_Optional<T>::value) {
        if (v)
            Write_Value(*v, w);
        else
            w.Null();
    } else if constexpr (Is_Vector<T>::value) {
        w.Begin_Array();
        for (const auto& e : v)
            Write_Value(e, w);
        w.End_Array();
    } else if constexpr (Record_Type<T>) {
        w.Record(T::Record_Info(), &v);
    } else {
        static_assert(sizeof(T) == 0, "this field type has no JSON mapping");
    }
}

template <class T> struct Member_Of;
template <class C, class M> struct Member_Of<M C::*> { using Type = M; };

template <class R, auto P> constexpr FieldInfo Field(std::string_view name) {
    using M = typename Member_Of<decltype(P)>::Type;
    return FieldInfo{
        name,
        [](void* rec, const JsonValue& j) { return Read_Value<M>(static_cast<R*>(rec)->*P, j); },
        [](const void* rec, JsonWriter& w) { Write_Value<M>(static_cast<const R*>(rec)->*P, w); },
    };
}

template <class R>
RecordInfo Make_Record_Info(std::string_view name, const FieldInfo* fields, std::size_t count) {
    RecordInfo info{name, fields, count, nullptr, nullptr, nullptr};
    if constexpr (requires { typename R::Record_Base; }) {
        using B = typename R::Record_Base;
        info.Base = &B::Base_Record_Info();
        info.To_Base = [](void* p) -> void* { return static_cast<B*>(static_cast<R*>(p)); };
        info.To_Base_Const = [](const void* p) -> const void* {
            return static_cast<const B*>(static_cast<const R*>(p));
        };
    }
    return info;
}

} // namespace detail

template <class R> void From_Json(R& record, std::string_view json) {
    Decode_Record(R::Record_Info(), &record, json);
}

template <class R> void Append_Json(const R& record, std::string& out) {
    Encode_Record(R::Record_Info(), &record, out);
}

template <class R> std::string To_Json(const R& record) {
    std::string out;
    Append_Json(record, out);
    return out;
}

} // namespace net

// Calls m(x) for every further argument (up to 256 of them).
#define TESSARO_PARENS ()
#define TESSARO_EXPAND(...) TESSARO_EXPAND4(TESSARO_EXPAND4(TESSARO_EXPAND4(TESSARO_EXPAND4(__VA_ARGS__))))
#define TESSARO_EXPAND4(...) TESSARO_EXPAND3(TESSARO_EXPAND3(TESSARO_EXPAND3(TESSARO_EXPAND3(__VA_ARGS__))))
#define TESSARO_EXPAND3(...) TESSARO_EXPAND2(TESSARO_EXPAND2(TESSARO_EXPAND2(TESSARO_EXPAND2(__VA_ARGS__))))
#define TESSARO_EXPAND2(...) TESSARO_EXPAND1(TESSARO_EXPAND1(TESSARO_EXPAND1(TESSARO_EXPAND1(__VA_ARGS__))))
#define TESSARO_EXPAND1(...) __VA_ARGS__
#define TESSARO_FOR_EACH(m, ...) __VA_OPT__(TESSARO_EXPAND(TESSARO_FOR_EACH_STEP(m, __VA_ARGS__)))
#define TESSARO_FOR_EACH_STEP(m, a, ...)                                                                     \
    m(a) __VA_OPT__(TESSARO_FOR_EACH_AGAIN TESSARO_PARENS(m, __VA_ARGS__))
#define TESSARO_FOR_EACH_AGAIN() TESSARO_FOR_EACH_STEP

#define TESSARO_RECORD_FIELD(f) ::net::detail::Field<Self_, &Self_::f>(#f),

// Declares the field list of a record: TESSARO_RECORD(Type, Field1, Field2, ...).
// Place it inside the struct, after the fields.
#define TESSARO_RECORD(Type, ...)                                                                            \
    static const ::net::RecordInfo& Record_Info() {                                                          \
        using Self_ = Type;                                                                                  \
        static const ::net::FieldInfo fields_[] = {                                                          \
            TESSARO_FOR_EACH(TESSARO_RECORD_FIELD, __VA_ARGS__)::net::FieldInfo{{}, nullptr, nullptr}};      \
        static const ::net::RecordInfo info_ =                                                               \
            ::net::detail::Make_Record_Info<Self_>(#Type, fields_, std::size(fields_) - 1);                  \
        return info_;                                                                                        \
    }                                                                                                        \
    const ::net::RecordInfo& Record() const {                                                                \
        return Record_Info();                                                                                \
    }
