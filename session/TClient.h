#pragma once

#include "net/TBase_Cmd.h"
#include "net/TEventArgs.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TSocket;
class TSocketEventArgs;
struct TRet_Login;
struct TRet_Update_ProFile;
struct TEvent_Logout;
struct TEvent_Ping;
struct TEvent_Chat_Voice;
struct TEvent_Chat_Text;
struct TEvent_Chat_Feeling;
struct TEvent_Chat_ToFeeling;

enum class TSystemLanguage : int { en_US = 0, zh_TW = 1 };

// The session: owns the one connection to the game server, signs the player
// in, answers the keep-alive, sends chat and profile requests, turns the
// replies and pushes of "TClient_Service" into events, and keeps the
// session's stored settings. A process-wide singleton; Update, called once
// per frame by the active scene controller, drives the whole network side.
// Main thread only.
class TClient {
public:
    static constexpr const char* Cmd_Id = "TClient_Service";
    // The stored binding type after a game-services sign-in.
    static constexpr const char* GooglePlay = "GooglePlay";

    struct Job_Ids {
        static constexpr const char* TReq_Login = "TReq_Login";
        static constexpr const char* TRet_Login = "TRet_Login";
        static constexpr const char* TReq_Update_ProFile = "TReq_Update_ProFile";
        static constexpr const char* TRet_Update_ProFile = "TRet_Update_ProFile";
        static constexpr const char* TEvent_Ping = "TEvent_Ping";
        static constexpr const char* TReq_Chat_Voice = "TReq_Chat_Voice";
        static constexpr const char* TEvent_Chat_Voice = "TEvent_Chat_Voice";
        static constexpr const char* TReq_Chat_Text = "TReq_Chat_Text";
        static constexpr const char* TEvent_Chat_Text = "TEvent_Chat_Text";
        static constexpr const char* TReq_Chat_Feeling = "TReq_Chat_Feeling";
        static constexpr const char* TEvent_Chat_Feeling = "TEvent_Chat_Feeling";
        static constexpr const char* TReq_Chat_ToFeeling = "TReq_Chat_ToFeeling";
        static constexpr const char* TEvent_Chat_ToFeeling = "TEvent_Chat_ToFeeling";
        static constexpr const char* TEvent_Logout = "TEvent_Logout";
    };

    // The stored-setting keys.
    struct Keys {
        static constexpr const char* Language = "Language";
        static constexpr const char* Rate_Time = "Rate_Time";
        static constexpr const char* MoreGame_Time = "MoreGame_Time";
        static constexpr const char* Echo_Voice = "Echo_Voice";
        static constexpr const char* Report_Voice = "Report_Voice";
        static constexpr const char* Binding_Type = "Binding_Type";
        static constexpr const char* User_Voice_Disabled_Flag = "User_Voice_Disabled_Flag";
    };

    static TClient& Instance();
    TClient(const TClient&) = delete;
    TClient& operator=(const TClient&) = delete;

    // Filled by the title controller from the game-services sign-in.
    TString Binding_Account;
    int Binding_UID = 0;
    TString Binding_UserName;
    TString Binding_eMail;
    TString Binding_Picture_Url;
    // The area and room chosen in the lobby (or given by the table).
    int Area_Id = 0;
    int Room_Id = 0;
    // The message of the last sign-out pushed by the server; once set, this
    // process does not connect again.
    std::string Error_Messag;

    // "https://HOST:19501/", the upload endpoint on the game server host.
    std::string JSON_Server_Url() const;
    TSocket& Socket() { return *FSocket; }
    const std::string& Server_IP() const { return FServerIP; }
    const std::string& Server_Port() const { return FServerPort; }

    // Connects to the configured host; what TSocket::Connect returns, or -1
    // when refused (after a sign-out, or with a port that is not a number).
    int Connect_Srevr();
    bool IsConnected();
    void Discount_Server();
    // Sends when connected; otherwise logs "Connect Error!!!" and drops it.
    void Send_Cmd(const TBase_Cmd& cmd);

    void Req_Login();
    void Req_Update_ProFile(int sex, int image_no, const TString& image_crc32, const TString& nickname);
    void Req_Chat_Voice(const TString& voice_url);
    // An empty or absent text sends nothing.
    void Req_Chat_Text(const TString& text);
    void Req_Chat_Feeling(int image_no);
    void Req_Chat_ToFeeling(int to_uid, int image_no);
    // Disconnects at once; no message is sent.
    void Req_Logout();

    // The per-frame pump: the transport's queues, then the event bus.
    void Update();

    // ---- Stored settings ---------------------------------------------------------------------------------
    // Every setter writes its key and saves the store at once.

    // zh_TW on a Chinese device until set, else en_US.
    TSystemLanguage Language() const;
    void Language(TSystemLanguage value);
    static std::string_view Language_Name(TSystemLanguage value);
    std::int64_t Rate_Time() const;
    void Rate_Time(std::int64_t value);
    std::int64_t MoreGame_Time() const;
    void MoreGame_Time(std::int64_t value);
    // Whether the player hears their own voice messages (true until set).
    bool Save_Echo_Voice() const;
    void Save_Echo_Voice(bool value);
    // Whether table announcements are spoken (true until set).
    bool Save_Report_Voice() const;
    void Save_Report_Voice(bool value);
    // "" for a guest, "GooglePlay" after a game-services sign-in.
    std::string Binding_Type() const;
    void Binding_Type(const std::string& value);

    // The mute switch of one user's voice messages. For the signed-in
    // player it is the opposite of Save_Echo_Voice.
    bool Get_User_Voice_Disabled_Flag(int uid) const;
    void Set_User_Voice_Disabled_Flag(int uid, bool flag);

private:
    TClient();
    ~TClient();

    void OnSocketEvent(const TSocketEventArgs& e);
    void OnCmdEvent(const std::shared_ptr<TBase_Cmd>& cmd);
    std::shared_ptr<TBase_Cmd> OnDeserialize(std::string_view job_id, std::string_view body);

    std::optional<TEventArgs> OnRet_Login(const TRet_Login& ret);
    std::optional<TEventArgs> OnRet_Update_ProFile(const TRet_Update_ProFile& ret);
    std::optional<TEventArgs> OnEvent_Logout(const TEvent_Logout& event);
    std::optional<TEventArgs> OnEvent_Ping(const TEvent_Ping& event);
    std::optional<TEventArgs> OnEvent_Chat_Voice(const TEvent_Chat_Voice& event);
    std::optional<TEventArgs> OnEvent_Chat_Text(const TEvent_Chat_Text& event);
    std::optional<TEventArgs> OnEvent_Chat_Feeling(const TEvent_Chat_Feeling& event);
    std::optional<TEventArgs> OnEvent_Chat_ToFeeling(const TEvent_Chat_ToFeeling& event);

    std::string FServerIP;
    std::string FServerPort = "9500";
    std::unique_ptr<TSocket> FSocket;
};
