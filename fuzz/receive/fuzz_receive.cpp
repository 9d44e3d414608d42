// The client's receive path on arbitrary bytes: reassembly in the 2048-byte
// buffer, CRC (skipped in fuzzing builds, so that forged frames reach the
// decoder), inflate with its bound, payload split and JSON decoding into
// the records of the three services the client speaks, plus a service of
// records with the member kinds those lack (64-bit, float, nested optional
// record, array of records).
//
// Input: the first byte picks the receive size (0 = as much as fits, else
// 1..255 bytes a read); the rest is the byte stream from the server. A
// dropped connection starts a new one, as a reconnect would.

#include "engine/Debug.h"
#include "lobby/TTitle_Cmds.h"
#include "net/DecoderTable.h"
#include "net/FrameInput.h"
#include "session/TClient_Cmds.h"
#include "table/TTessaro_Cmds.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct TCmd_Fuzz_User {
    int Id = 0;
    TString NickName;
    std::int64_t Score = 0;
    float Ratio = 0;
    TESSARO_RECORD(TCmd_Fuzz_User, Id, NickName, Score, Ratio)
};

struct TRet_Fuzz_Login : TBase_Cmd {
    int UID = 0;
    TString NickName;
    bool VIP = false;
    TString Error_Message = "";
    std::optional<TCmd_Fuzz_User> User;
    TArray<TCmd_Fuzz_User> User_ary;
    TRet_Fuzz_Login() : TBase_Cmd("TFuzz_Service", "TRet_Fuzz_Login") {}
    TESSARO_RECORD(TRet_Fuzz_Login, UID, NickName, VIP, Error_Message, User, User_ary)
};

struct TEvent_Fuzz_Ping : TBase_Cmd {
    TEvent_Fuzz_Ping() : TBase_Cmd("TFuzz_Service", "TEvent_Fuzz_Ping") {}
    TESSARO_RECORD(TEvent_Fuzz_Ping)
};

std::size_t g_records = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetSink([](std::string_view) {});
    TBase_Cmd::Add_Deserialize(TClient_Service_Id, TClient_Service_Decoders().As_Decoder());
    TBase_Cmd::Add_Deserialize(TTitle_Service_Id, TTitle_Service_Decoders().As_Decoder());
    TBase_Cmd::Add_Deserialize(TTessaro_Service_Id, TTessaro_Service_Decoders().As_Decoder());
    TBase_Cmd::Add_Deserialize("TFuzz_Service",
                               net::DecoderTable::Of<TRet_Fuzz_Login, TEvent_Fuzz_Ping>().As_Decoder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::size_t chunk = data[0] == 0 ? SIZE_MAX : data[0];
    ++data;
    --size;
    // One input object for the whole run, emptied per case: its buffers and
    // zlib state are made once, as they are once per connection.
    static net::FrameInput input([](std::shared_ptr<TBase_Cmd> cmd) { g_records += cmd != nullptr; });
    input.Clear();
    std::string failure;
    while (size > 0) {
        auto space = input.Free_Space();
        std::size_t n = std::min({chunk, space.size(), size});
        std::memcpy(space.data(), data, n);
        data += n;
        size -= n;
        if (!input.Received(n, failure))
            input.Clear(); // the lost path, then a new connection
    }
    return 0;
}
