/*
 * Carries requests out through one TSocket and turns what comes back into events on the TEventArgs
 * queue. The constructor hooks up socket events, the decoder and the command callback for Cmd_Id;
 * a message body passes OnDeserialize first, then OnCmdEvent, whose table picks the handler
 * method. Handlers update TUsers or the session's fields before they return their event, so
 * listeners find the new state in place. Update has to keep running for any of this to move. The
 * stored settings stand apart: they go straight to PlayerPrefs on each call, with no copy held
 * here.
 */
#include "session/TClient.h"

#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "net/HandlerTable.h"
#include "net/TSocket.h"
#include "net/TSocketEventArgs.h"
#include "session/TClient_Cmds.h"
#include "session/TClient_Config.h"
#include "session/THelper_Base.h"
#include "session/TUsers.h"

#include <charconv>

using engine::Debug;
using engine::PlayerPrefs;

namespace {

using IDs = TEventArgs::IDs;
using Handlers = net::HandlerTable<TClient>;

// The number that the whole text spells; none for an empty text or one with anything else in it.
template <class T> std::optional<T> Whole_Number(std::string_view text) {
    T value{};
    // from_chars takes no leading space or plus sign, ignores the locale and reports overflow
    // through ec instead of throwing.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "95x" parses as 95 but stops before the x, so end falls short of the text's end and the
    // result is none.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// A missing key and a text that is not wholly a 64-bit number both read as 0, so callers cannot
// tell the two apart.
std::int64_t Read_Time(const char* key) {
    return Whole_Number<std::int64_t>(PlayerPrefs::GetString(key, "")).value_or(0);
}

// Decimal text holds the full 64-bit range and is the form that Read_Time parses back.
void Write_Time(const char* key, std::int64_t value) {
    PlayerPrefs::SetString(key, std::to_string(value));
    PlayerPrefs::Save();
}

// The default counts only while the key is missing; after that, any stored number but 0 means on.
bool Read_Switch(const char* key, bool when_missing) {
    return PlayerPrefs::GetInt(key, when_missing ? 1 : 0) != 0;
}

void Write_Switch(const char* key, bool value) {
    PlayerPrefs::SetInt(key, value ? 1 : 0);
    PlayerPrefs::Save();
}

// One key per user: uid 42 gives "User_Voice_Disabled_Flag42".
std::string User_Voice_Key(int uid) {
    return std::string(TClient::Keys::User_Voice_Disabled_Flag) + std::to_string(uid);
}

// While no owner is known, no uid counts as the owner, and the voice switches use the per-user
// keys.
bool Is_Owner(int uid) {
    const TUser* owner = TUsers::Instance().Owner();
    return owner && owner->Id == uid;
}

} // namespace

TClient& TClient::Instance() {
    // Never destroyed: the connection and its receive thread live as long as the process.
    static TClient* instance = new TClient();
    return *instance;
}

// The callbacks hold a bare this, which stays valid because the single instance is never deleted.
TClient::TClient() : FSocket(std::make_unique<TSocket>()) {
    FSocket->OnSocketEvent.AddListener([this](TSocket&, const TSocketEventArgs& e) { OnSocketEvent(e); });
    TSocket::Add_CmdEvent(Cmd_Id, [this](const std::shared_ptr<TBase_Cmd>& cmd) { OnCmdEvent(cmd); });
    TBase_Cmd::Add_Deserialize(Cmd_Id, [this](std::string_view job_id, std::string_view body) {
        return OnDeserialize(job_id, body);
    });
}

// Defined here, where TSocket is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TClient::~TClient() = default;

std::string TClient::JSON_Server_Url() const {
    return TClient_Config::Current().Upload_Url();
}

// The configuration is read again on each call, so a Set_Current made before connecting takes
// effect. FServerIP and FServerPort are set before the port is checked and therefore show the
// values tried, even after a refusal.
int TClient::Connect_Srevr() {
    Debug::Log("Connect_Srevr()");
    // Only a non-empty Error_Messag blocks, and only once the connection is down; with a live
    // connection the call goes on to TSocket::Connect.
    if (!IsConnected() && !Error_Messag.empty()) {
        return -1; // signed out by the server: this process stays away
    }
    const auto& config = TClient_Config::Current();
    FServerIP = config.Host;
    FServerPort = config.Port;
    // TClient_Config::Load has already checked the ports it takes in; this covers a configuration
    // filled in some other way, for example with an empty port.
    const auto port = Whole_Number<int>(FServerPort);
    if (!port) {
        Debug::Log("Connect_Srevr: bad port \"" + FServerPort + "\"");
        return -1;
    }
    return FSocket->Connect(FServerIP, *port);
}

bool TClient::IsConnected() {
    return FSocket->IsConnected();
}

void TClient::Discount_Server() {
    FSocket->Discount();
}

// A dropped message is not queued for later and the caller gets no result, so code that depends on
// delivery must ask IsConnected first.
void TClient::Send_Cmd(const TBase_Cmd& cmd) {
    if (!IsConnected()) {
        Debug::Log("Connect Error!!!");
        return;
    }
    Debug::Log("Req:" + cmd.Job_Id);
    FSocket->Send_Cmd(cmd);
}

// The Binding_ fields must be filled before this call, since they are copied as they stand. The
// binding type comes from the stored setting, so it outlasts a restart.
void TClient::Req_Login() {
    TReq_Login req;
    // A data folder's config may name the device (several test clients on one machine).
    const auto& settings = TClient_Config::Current().File_Settings;
    const auto device = settings.find("device_id");
    // An entry in the config file wins even when its value is empty; the device is asked only when
    // there is no entry.
    req.Device_ID = device != settings.end() ? device->second : THelper_Base::Get_Device_ID();
    req.Language = std::string(Language_Name(Language()));
    req.Binding_Account = Binding_Account;
    req.Binding_Type = Binding_Type();
    req.Binding_UserName = Binding_UserName;
    req.Binding_eMail = Binding_eMail;
    req.Binding_Picture_Url = Binding_Picture_Url;
    Send_Cmd(req);
}

void TClient::Req_Update_ProFile(int sex, int image_no, const TString& image_crc32, const TString& nickname) {
    TReq_Update_ProFile req;
    req.Sex = sex;
    req.Image_No = image_no;
    req.Image_Crc32 = image_crc32;
    req.NickName = nickname;
    Send_Cmd(req);
}

// Unlike Req_Chat_Text, this has no check for an absent or empty value; it is sent as given.
void TClient::Req_Chat_Voice(const TString& voice_url) {
    TReq_Chat_Voice req;
    req.Voice_Url = voice_url;
    Send_Cmd(req);
}

void TClient::Req_Chat_Text(const TString& text) {
    if (!text || text->empty()) {
        return;
    }
    TReq_Chat_Text req;
    req.Text = text;
    Send_Cmd(req);
}

void TClient::Req_Chat_Feeling(int image_no) {
    TReq_Chat_Feeling req;
    req.Image_No = image_no;
    Send_Cmd(req);
}

// The request names only the receiver; the matching TEvent_Chat_ToFeeling carries both user ids.
void TClient::Req_Chat_ToFeeling(int to_uid, int image_no) {
    TReq_Chat_ToFeeling req;
    req.To_UId = to_uid;
    req.Image_No = image_no;
    Send_Cmd(req);
}

void TClient::Req_Logout() {
    if (IsConnected()) {
        FSocket->Disconnect(0);
    }
}

void TClient::Update() {
    // The socket goes first so that events queued by its callbacks are handled by the event bus in
    // the same frame, not the next.
    FSocket->Update();
    TEventArgs::Update();
}

// ---- Transport side -----------------------------------------------------------------------------------

void TClient::OnSocketEvent(const TSocketEventArgs& e) {
    switch (e.ID) {
    case EventID::OnConnected:
        TEventArgs::EventQueue().emplace_back(IDs::Ret_Connected);
        break;
    // A requested disconnect, a failed attempt and a lost connection all become the same event, so
    // listeners cannot tell them apart.
    case EventID::OnDisconnected:
    case EventID::OnConnect_Err:
    case EventID::OnConnect_Lost:
        TEventArgs::EventQueue().emplace_back(IDs::Ret_Discounted);
        break;
    default:
        break;
    }
}

std::shared_ptr<TBase_Cmd> TClient::OnDeserialize(std::string_view job_id, std::string_view body) {
    // Logged before decoding, so a body that cannot be decoded still shows up in the log.
    Debug::Log(body);
    return TClient_Service_Decoders().Decode(job_id, body);
}

// A new server message needs its record in TClient_Service_Decoders and a row here. The record
// type in the row must be the one the decoder builds for that name. The table is built once and
// gets the client passed to Run.
void TClient::OnCmdEvent(const std::shared_ptr<TBase_Cmd>& cmd) {
    // The replies and pushes that come from the server; the requests are known
    // to the decoder only.
    static const Handlers handlers = {
        {Job_Ids::TRet_Login, Handlers::For<TRet_Login, &TClient::OnRet_Login>()},
        {Job_Ids::TRet_Update_ProFile, Handlers::For<TRet_Update_ProFile, &TClient::OnRet_Update_ProFile>()},
        {Job_Ids::TEvent_Logout, Handlers::For<TEvent_Logout, &TClient::OnEvent_Logout>()},
        {Job_Ids::TEvent_Ping, Handlers::For<TEvent_Ping, &TClient::OnEvent_Ping>()},
        {Job_Ids::TEvent_Chat_Voice, Handlers::For<TEvent_Chat_Voice, &TClient::OnEvent_Chat_Voice>()},
        {Job_Ids::TEvent_Chat_Text, Handlers::For<TEvent_Chat_Text, &TClient::OnEvent_Chat_Text>()},
        {Job_Ids::TEvent_Chat_Feeling, Handlers::For<TEvent_Chat_Feeling, &TClient::OnEvent_Chat_Feeling>()},
        {Job_Ids::TEvent_Chat_ToFeeling,
         Handlers::For<TEvent_Chat_ToFeeling, &TClient::OnEvent_Chat_ToFeeling>()},
    };
    handlers.Run(*this, cmd);
}

std::optional<TEventArgs> TClient::OnRet_Login(const TRet_Login& ret) {
    // A failed sign-in leaves Binding_UID and the known users untouched, but the event still goes
    // out with the error and its message.
    if (!ret.Error) {
        Binding_UID = ret.UID;
        TUsers::Instance().Decode_Data(ret);
    }
    TEventArgs e(IDs::Ret_Login);
    e.Add("Error", ret.Error);
    e.Add("Error_Message", ret.Error_Message);
    return e;
}

// The reply carries no user id, as it answers the player's own request.
std::optional<TEventArgs> TClient::OnRet_Update_ProFile(const TRet_Update_ProFile& ret) {
    TUsers::Instance().Decode_Data(ret);
    TEventArgs e(IDs::Ret_Update_ProFile);
    e.Add("Error", ret.Error);
    e.Add("Error_Message", ret.Error_Message);
    return e;
}

std::optional<TEventArgs> TClient::OnEvent_Logout(const TEvent_Logout& event) {
    // Stored before the event is returned, so a listener can show the text and, if it is not
    // empty, Connect_Srevr refuses once the connection is down. An absent message becomes an empty
    // string.
    Error_Messag = event.Message.value_or("");
    return TEventArgs(IDs::Event_Logout);
}

// The answer is a fresh, empty ping; the event lets listeners notice that the server is alive.
std::optional<TEventArgs> TClient::OnEvent_Ping(const TEvent_Ping&) {
    Send_Cmd(TEvent_Ping());
    return TEventArgs(IDs::Event_Ping);
}

std::optional<TEventArgs> TClient::OnEvent_Chat_Voice(const TEvent_Chat_Voice& event) {
    Debug::Log("OnEvent_Chat_Voice!!!");
    TEventArgs e(IDs::Event_Chat_Voice);
    // This push carries the sender's profile, which Decode_Data takes in; its result travels as
    // "User". The other chat events pass on bare user ids instead.
    e.Add("User", TUsers::Instance().Decode_Data(event));
    e.Add("Voice_Url", event.Voice_Url);
    return e;
}

std::optional<TEventArgs> TClient::OnEvent_Chat_Text(const TEvent_Chat_Text& event) {
    TEventArgs e(IDs::Event_Chat_Text);
    e.Add("UId", event.UId);
    e.Add("Text", event.Text);
    return e;
}

std::optional<TEventArgs> TClient::OnEvent_Chat_Feeling(const TEvent_Chat_Feeling& event) {
    TEventArgs e(IDs::Event_Chat_Feeling);
    e.Add("UId", event.UId);
    e.Add("Image_No", event.Image_No);
    return e;
}

std::optional<TEventArgs> TClient::OnEvent_Chat_ToFeeling(const TEvent_Chat_ToFeeling& event) {
    TEventArgs e(IDs::Event_Chat_ToFeeling);
    e.Add("From_UId", event.From_UId);
    e.Add("To_UId", event.To_UId);
    e.Add("Image_No", event.Image_No);
    return e;
}

// ---- Stored settings ----------------------------------------------------------------------------------

TSystemLanguage TClient::Language() const {
    // The device's choice is not stored, so the language follows the device until the player sets
    // one.
    if (!PlayerPrefs::HasKey(Keys::Language)) {
        return TClient_Config::Device_Language_Is_Chinese() ? TSystemLanguage::zh_TW : TSystemLanguage::en_US;
    }
    // Any stored number other than zh_TW's reads as en_US: a stray 7 gives en_US, never an enum
    // value without a name.
    return PlayerPrefs::GetInt(Keys::Language) == static_cast<int>(TSystemLanguage::zh_TW)
               ? TSystemLanguage::zh_TW
               : TSystemLanguage::en_US;
}

void TClient::Language(TSystemLanguage value) {
    PlayerPrefs::SetInt(Keys::Language, static_cast<int>(value));
    PlayerPrefs::Save();
}

std::string_view TClient::Language_Name(TSystemLanguage value) {
    return value == TSystemLanguage::zh_TW ? "zh_TW" : "en_US";
}

std::int64_t TClient::Rate_Time() const {
    return Read_Time(Keys::Rate_Time);
}
void TClient::Rate_Time(std::int64_t value) {
    Write_Time(Keys::Rate_Time, value);
}
std::int64_t TClient::MoreGame_Time() const {
    return Read_Time(Keys::MoreGame_Time);
}
void TClient::MoreGame_Time(std::int64_t value) {
    Write_Time(Keys::MoreGame_Time, value);
}
bool TClient::Save_Echo_Voice() const {
    return Read_Switch(Keys::Echo_Voice, true);
}
void TClient::Save_Echo_Voice(bool value) {
    Write_Switch(Keys::Echo_Voice, value);
}
bool TClient::Save_Report_Voice() const {
    return Read_Switch(Keys::Report_Voice, true);
}
void TClient::Save_Report_Voice(bool value) {
    Write_Switch(Keys::Report_Voice, value);
}
std::string TClient::Binding_Type() const {
    return PlayerPrefs::GetString(Keys::Binding_Type, "");
}

void TClient::Binding_Type(const std::string& value) {
    PlayerPrefs::SetString(Keys::Binding_Type, value);
    PlayerPrefs::Save();
}

// For the owner the per-user key is not read: echo switched on means not disabled.
bool TClient::Get_User_Voice_Disabled_Flag(int uid) const {
    if (Is_Owner(uid)) {
        return !Save_Echo_Voice();
    }
    return PlayerPrefs::GetInt(User_Voice_Key(uid), 0) != 0;
}

void TClient::Set_User_Voice_Disabled_Flag(int uid, bool flag) {
    // Written for the owner as well, though the getter then reads the echo switch. Muting the
    // owner stores 1 here and 0 under Echo_Voice, and the save inside Save_Echo_Voice keeps both.
    PlayerPrefs::SetInt(User_Voice_Key(uid), flag ? 1 : 0);
    if (Is_Owner(uid))
        Save_Echo_Voice(!flag);
    else
        PlayerPrefs::Save(); // kept at once: a crash or a killed app must not lose a mute
}
