#pragma once

#include "net/Record.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Base of every protocol message. Cmd_Id is the service id ("TClient_Service",
// "TTitle_Service", "TTessaro_Service") and Job_Id the record's own class
// name; a derived record's constructor passes both, so a fresh record is
// already addressed. Derived records list their fields with TESSARO_RECORD
// (net/Record.h); Cmd_Id and Job_Id lead every body.
//
// The decoder registry maps a service id to the decoder of its service
// client. It is written on the main thread when a service client is made and
// read on the receive thread; a lock keeps a late registration from racing a
// decode.
class TBase_Cmd {
public:
    using Record_Base = TBase_Cmd;

    std::string Cmd_Id;
    std::string Job_Id;

    TBase_Cmd(std::string cmd_id, std::string job_id);
    TBase_Cmd(const TBase_Cmd&) = default;
    TBase_Cmd& operator=(const TBase_Cmd&) = default;
    virtual ~TBase_Cmd() = default;

    // The field list of the record's own type (every derived record
    // overrides it through TESSARO_RECORD).
    virtual const net::RecordInfo& Record() const;
    // Cmd_Id and Job_Id: the fields every message body starts with.
    static const net::RecordInfo& Base_Record_Info();

    // The JSON body of the whole record.
    std::string To_Json() const;
    void Append_Json(std::string& out) const;

    // (message name, body) -> record, or null when the name is not the
    // service's. Throws net::DecodeError on a body that does not fit.
    using TDecoder =
        std::function<std::shared_ptr<TBase_Cmd>(std::string_view job_id, std::string_view body)>;

    struct TDeserialize_Data {
        std::string Cmd_Id;
        TDecoder Func;
    };

    // Registers the decoder of a service; the first registration wins.
    static void Add_Deserialize(std::string_view cmd_id, TDecoder func);
    // The record that the service's decoder makes of the body, or null when
    // no decoder is registered for the service or it does not know the name.
    static std::shared_ptr<TBase_Cmd> Deserialize(std::string_view cmd_id, std::string_view job_id,
                                                  std::string_view body);
};
