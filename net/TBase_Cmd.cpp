#include "net/TBase_Cmd.h"

#include <mutex>
#include <shared_mutex>

namespace {

struct Deserialize_List {
    std::shared_mutex lock;
    std::vector<TBase_Cmd::TDeserialize_Data> items;
};

Deserialize_List& FDeserialize_List() {
    static Deserialize_List list;
    return list;
}

// Cmd_Id and Job_Id name the record's type: a body may carry them (as
// strings) but never changes them, else a record could be routed to a
// service that reads it as another type.
bool Check_Address(void*, const net::JsonValue& value) {
    return value.Is_String() || value.Is_Null();
}

} // namespace

TBase_Cmd::TBase_Cmd(std::string cmd_id, std::string job_id)
    : Cmd_Id(std::move(cmd_id)), Job_Id(std::move(job_id)) {}

const net::RecordInfo& TBase_Cmd::Base_Record_Info() {
    static const net::FieldInfo fields[] = {
        {"Cmd_Id", Check_Address,
         [](const void* rec, net::JsonWriter& w) { w.String(static_cast<const TBase_Cmd*>(rec)->Cmd_Id); }},
        {"Job_Id", Check_Address,
         [](const void* rec, net::JsonWriter& w) { w.String(static_cast<const TBase_Cmd*>(rec)->Job_Id); }},
    };
    static const net::RecordInfo info{"TBase_Cmd", fields, std::size(fields), nullptr, nullptr, nullptr};
    return info;
}

const net::RecordInfo& TBase_Cmd::Record() const {
    return Base_Record_Info();
}

void TBase_Cmd::Append_Json(std::string& out) const {
    // The field functions expect the most derived object.
    net::Encode_Record(Record(), dynamic_cast<const void*>(this), out);
}

std::string TBase_Cmd::To_Json() const {
    std::string out;
    Append_Json(out);
    return out;
}

void TBase_Cmd::Add_Deserialize(std::string_view cmd_id, TDecoder func) {
    auto& list = FDeserialize_List();
    std::unique_lock guard(list.lock);
    for (const auto& item : list.items) {
        if (item.Cmd_Id == cmd_id)
            return;
    }
    list.items.push_back({std::string(cmd_id), std::move(func)});
}

std::shared_ptr<TBase_Cmd> TBase_Cmd::Deserialize(std::string_view cmd_id, std::string_view job_id,
                                                  std::string_view body) {
    auto& list = FDeserialize_List();
    std::shared_lock guard(list.lock);
    for (const auto& item : list.items) {
        if (item.Cmd_Id == cmd_id)
            return item.Func ? item.Func(job_id, body) : nullptr;
    }
    return nullptr;
}
