#pragma once

// The messages of the session service "TClient_Service": sign-in, keep-alive,
// profile, chat and sign-out. Header-only: the client and the development
// server share these definitions. "int" fields are 32-bit signed; strings are
// absent (JSON null) unless a default is given.

#include "net/DecoderTable.h"
#include "net/TBase_Cmd.h"

inline constexpr const char* TClient_Service_Id = "TClient_Service";

struct TReq_Login : TBase_Cmd {
    TString Device_ID = "";
    TString Language = "";
    TString Binding_Account;
    TString Binding_Type;
    TString Binding_UserName;
    TString Binding_eMail;
    TString Binding_Picture_Url;
    TReq_Login() : TBase_Cmd(TClient_Service_Id, "TReq_Login") {}
    TESSARO_RECORD(TReq_Login, Device_ID, Language, Binding_Account, Binding_Type, Binding_UserName,
                   Binding_eMail, Binding_Picture_Url)
};

struct TRet_Login : TBase_Cmd {
    int UID = 0;
    TString NickName;
    TString eMail;
    int Image_No = 0;
    TString Image_Url;
    int Chip = 0;
    int Sex = 0;
    bool VIP = false;
    bool Error = false;
    TString Error_Message = "";
    TRet_Login() : TBase_Cmd(TClient_Service_Id, "TRet_Login") {}
    TESSARO_RECORD(TRet_Login, UID, NickName, eMail, Image_No, Image_Url, Chip, Sex, VIP, Error,
                   Error_Message)
};

struct TReq_Update_ProFile : TBase_Cmd {
    int Sex = 0;
    int Image_No = 0;
    TString Image_Crc32;
    TString NickName;
    TReq_Update_ProFile() : TBase_Cmd(TClient_Service_Id, "TReq_Update_ProFile") {}
    TESSARO_RECORD(TReq_Update_ProFile, Sex, Image_No, Image_Crc32, NickName)
};

struct TRet_Update_ProFile : TBase_Cmd {
    bool Error = false;
    TString Error_Message;
    int Sex = 0;
    int Image_No = 0;
    TString Image_Url;
    TString NickName;
    TRet_Update_ProFile() : TBase_Cmd(TClient_Service_Id, "TRet_Update_ProFile") {}
    TESSARO_RECORD(TRet_Update_ProFile, Error, Error_Message, Sex, Image_No, Image_Url, NickName)
};

// The keep-alive, sent by the server and answered with the same message.
struct TEvent_Ping : TBase_Cmd {
    TEvent_Ping() : TBase_Cmd(TClient_Service_Id, "TEvent_Ping") {}
    TESSARO_RECORD(TEvent_Ping)
};

struct TReq_Chat_Voice : TBase_Cmd {
    TString Voice_Url;
    TReq_Chat_Voice() : TBase_Cmd(TClient_Service_Id, "TReq_Chat_Voice") {}
    TESSARO_RECORD(TReq_Chat_Voice, Voice_Url)
};

struct TEvent_Chat_Voice : TBase_Cmd {
    int UId = 0;
    int Sex = 0;
    int Image_No = 0;
    TString Image_Url = "";
    TString NickName = "";
    TString Voice_Url = "";
    int Chip = 0;
    TEvent_Chat_Voice() : TBase_Cmd(TClient_Service_Id, "TEvent_Chat_Voice") {}
    TESSARO_RECORD(TEvent_Chat_Voice, UId, Sex, Image_No, Image_Url, NickName, Voice_Url, Chip)
};

struct TReq_Chat_Text : TBase_Cmd {
    TString Text;
    TReq_Chat_Text() : TBase_Cmd(TClient_Service_Id, "TReq_Chat_Text") {}
    TESSARO_RECORD(TReq_Chat_Text, Text)
};

struct TEvent_Chat_Text : TBase_Cmd {
    int UId = 0;
    TString Text;
    TEvent_Chat_Text() : TBase_Cmd(TClient_Service_Id, "TEvent_Chat_Text") {}
    TESSARO_RECORD(TEvent_Chat_Text, UId, Text)
};

// Image_No of the feeling messages is the emote number.
struct TReq_Chat_Feeling : TBase_Cmd {
    int Image_No = 0;
    TReq_Chat_Feeling() : TBase_Cmd(TClient_Service_Id, "TReq_Chat_Feeling") {}
    TESSARO_RECORD(TReq_Chat_Feeling, Image_No)
};

struct TEvent_Chat_Feeling : TBase_Cmd {
    int UId = 0;
    int Image_No = 0;
    TEvent_Chat_Feeling() : TBase_Cmd(TClient_Service_Id, "TEvent_Chat_Feeling") {}
    TESSARO_RECORD(TEvent_Chat_Feeling, UId, Image_No)
};

struct TReq_Chat_ToFeeling : TBase_Cmd {
    int To_UId = 0;
    int Image_No = 0;
    TReq_Chat_ToFeeling() : TBase_Cmd(TClient_Service_Id, "TReq_Chat_ToFeeling") {}
    TESSARO_RECORD(TReq_Chat_ToFeeling, To_UId, Image_No)
};

struct TEvent_Chat_ToFeeling : TBase_Cmd {
    int From_UId = 0;
    int To_UId = 0;
    int Image_No = 0;
    TEvent_Chat_ToFeeling() : TBase_Cmd(TClient_Service_Id, "TEvent_Chat_ToFeeling") {}
    TESSARO_RECORD(TEvent_Chat_ToFeeling, From_UId, To_UId, Image_No)
};

// The server signs the player out; this process then does not connect again.
struct TEvent_Logout : TBase_Cmd {
    TString Message;
    TEvent_Logout() : TBase_Cmd(TClient_Service_Id, "TEvent_Logout") {}
    TESSARO_RECORD(TEvent_Logout, Message)
};

// Every message name of the service and its record, for the client's decoder
// and the server's.
inline const net::DecoderTable& TClient_Service_Decoders() {
    static const net::DecoderTable table =
        net::DecoderTable::Of<TReq_Login, TRet_Login, TReq_Update_ProFile, TRet_Update_ProFile, TEvent_Ping,
                              TReq_Chat_Voice, TEvent_Chat_Voice, TReq_Chat_Text, TEvent_Chat_Text,
                              TReq_Chat_Feeling, TEvent_Chat_Feeling, TReq_Chat_ToFeeling,
                              TEvent_Chat_ToFeeling, TEvent_Logout>();
    return table;
}
