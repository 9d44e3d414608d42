#pragma once

#include "net/TBase_Cmd.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// Message name -> record type, for one service. A service client (or the
// server) builds it once from its record types:
//
//   static const auto table = net::DecoderTable::Of<TReq_Login, TRet_Login, TEvent_Ping>();
//   std::shared_ptr<TBase_Cmd> cmd = table.Decode("TRet_Login", body);   // null: unknown name
//   int index = table.Index_Of("TRet_Login");                           // 1; -1 when unknown
//   TBase_Cmd::Add_Deserialize("TClient_Service", table.As_Decoder());
//
// Decode throws net::DecodeError when the body does not fit the record.
class DecoderTable {
public:
    template <class... R> static DecoderTable Of() {
        DecoderTable table;
        (table.Add<R>(), ...);
        return table;
    }

    // Adds a record type under its Job_Id; a name already present keeps its first type.
    template <class R> void Add() {
        Add(R().Job_Id, [](std::string_view body) -> std::shared_ptr<TBase_Cmd> {
            auto record = std::make_shared<R>();
            From_Json(*record, body);
            return record;
        });
    }

    std::shared_ptr<TBase_Cmd> Decode(std::string_view job_id, std::string_view body) const;
    int Index_Of(std::string_view job_id) const;
    std::size_t Size() const { return entries_.size(); }
    const std::string& Name(std::size_t index) const { return entries_[index].Name; }

    // A decoder for TBase_Cmd::Add_Deserialize that shares this table.
    TBase_Cmd::TDecoder As_Decoder() const;

private:
    using Make = std::shared_ptr<TBase_Cmd> (*)(std::string_view body);
    struct Entry {
        std::string Name;
        Make Make_Record;
    };
    void Add(std::string name, Make make);
    std::vector<Entry> entries_;
};

} // namespace net
