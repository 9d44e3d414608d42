#pragma once

// The messages of the lobby service "TTitle_Service": title data, player
// counts, free chips, marquee lines, room lists and the leaderboard.
// Header-only: the client and the development server share these
// definitions. "int" fields are 32-bit signed, Score of a leaderboard row is
// 64-bit; strings and arrays are absent (JSON null) unless a default is given.

#include "net/DecoderTable.h"
#include "net/TBase_Cmd.h"

#include <cstdint>
#include <optional>

inline constexpr const char* TTitle_Service_Id = "TTitle_Service";

// ---- Nested records -------------------------------------------------------------------------------------

// One room of an area: its id (sent back when entering it) and one entry per
// seat, the seated user's id or 0 for an empty seat.
struct TCmd_Room_Data {
    int Room_Id = 0;
    TArray<int> User_ary;
    TESSARO_RECORD(TCmd_Room_Data, Room_Id, User_ary)
};

// One marquee line. Standing lines have growing ids; a line pushed to show
// once may carry any id.
struct TMarquee {
    int Id = 0;
    TString Text;
    TESSARO_RECORD(TMarquee, Id, Text)
};

// ---- Requests -------------------------------------------------------------------------------------------

struct TReq_Title_Data : TBase_Cmd {
    TReq_Title_Data() : TBase_Cmd(TTitle_Service_Id, "TReq_Title_Data") {}
    TESSARO_RECORD(TReq_Title_Data)
};

struct TReq_Player_CC : TBase_Cmd {
    TReq_Player_CC() : TBase_Cmd(TTitle_Service_Id, "TReq_Player_CC") {}
    TESSARO_RECORD(TReq_Player_CC)
};

// Type 1 is the claim that follows a watched video, the only kind the client sends.
struct TReq_Free_Chip : TBase_Cmd {
    int Type = 0;
    TReq_Free_Chip() : TBase_Cmd(TTitle_Service_Id, "TReq_Free_Chip") {}
    TESSARO_RECORD(TReq_Free_Chip, Type)
};

// Id: the highest id of the standing lines already held, 0 when none.
struct TReq_Marquee : TBase_Cmd {
    int Id = 0;
    TReq_Marquee() : TBase_Cmd(TTitle_Service_Id, "TReq_Marquee") {}
    TESSARO_RECORD(TReq_Marquee, Id)
};

// Area_Id 1, 2 or 3; Get_User_Data asks for the player's chips, score and rank with the list.
struct TReq_Room_List : TBase_Cmd {
    int Area_Id = 0;
    bool Get_User_Data = false;
    TReq_Room_List() : TBase_Cmd(TTitle_Service_Id, "TReq_Room_List") {}
    TESSARO_RECORD(TReq_Room_List, Area_Id, Get_User_Data)
};

struct TReq_LeaderBoard : TBase_Cmd {
    TReq_LeaderBoard() : TBase_Cmd(TTitle_Service_Id, "TReq_LeaderBoard") {}
    TESSARO_RECORD(TReq_LeaderBoard)
};

// Idx: the 0-based place of the row wanted.
struct TReq_LeaderBoard_Data : TBase_Cmd {
    int Idx = 0;
    TReq_LeaderBoard_Data() : TBase_Cmd(TTitle_Service_Id, "TReq_LeaderBoard_Data") {}
    TESSARO_RECORD(TReq_LeaderBoard_Data, Idx)
};

struct TReq_Update_LeaderBoard : TBase_Cmd {
    int Score = 0;
    TReq_Update_LeaderBoard() : TBase_Cmd(TTitle_Service_Id, "TReq_Update_LeaderBoard") {}
    TESSARO_RECORD(TReq_Update_LeaderBoard, Score)
};

// ---- Replies and pushes ---------------------------------------------------------------------------------

// The player's chips, score and 1-based rank (0: none), the players and base
// bet of the three areas, and the chips of one free-chip claim.
struct TRet_Title_Data : TBase_Cmd {
    int Chip = 0;
    int Score = 0;
    int Rank = 0;
    int NewPlayer_Guest_CC = 0;
    int NewPlayer_Base_Bet = 0;
    int ProPlayer_Guest_CC = 0;
    int ProPlayer_Base_Bet = 0;
    int RichPlayer_Guest_CC = 0;
    int RichPlayer_Base_Bet = 0;
    int Free_Chip = 0;
    TRet_Title_Data() : TBase_Cmd(TTitle_Service_Id, "TRet_Title_Data") {}
    TESSARO_RECORD(TRet_Title_Data, Chip, Score, Rank, NewPlayer_Guest_CC, NewPlayer_Base_Bet,
                   ProPlayer_Guest_CC, ProPlayer_Base_Bet, RichPlayer_Guest_CC, RichPlayer_Base_Bet,
                   Free_Chip)
};

// Chip: the player's total after the grant.
struct TRet_Free_Chip : TBase_Cmd {
    int Chip = 0;
    TRet_Free_Chip() : TBase_Cmd(TTitle_Service_Id, "TRet_Free_Chip") {}
    TESSARO_RECORD(TRet_Free_Chip, Chip)
};

// The standing lines newer than the requested id.
struct TRet_Marquee : TBase_Cmd {
    TArray<TMarquee> Marquee_ary;
    TRet_Marquee() : TBase_Cmd(TTitle_Service_Id, "TRet_Marquee") {}
    TESSARO_RECORD(TRet_Marquee, Marquee_ary)
};

// One line to show once, pushed at any time.
struct TEvent_Marquee : TBase_Cmd {
    std::optional<TMarquee> Marquee;
    TEvent_Marquee() : TBase_Cmd(TTitle_Service_Id, "TEvent_Marquee") {}
    TESSARO_RECORD(TEvent_Marquee, Marquee)
};

struct TRet_Player_CC : TBase_Cmd {
    int NewPlayer_Guest_CC = 0;
    int ProPlayer_Guest_CC = 0;
    int RichPlayer_Guest_CC = 0;
    TRet_Player_CC() : TBase_Cmd(TTitle_Service_Id, "TRet_Player_CC") {}
    TESSARO_RECORD(TRet_Player_CC, NewPlayer_Guest_CC, ProPlayer_Guest_CC, RichPlayer_Guest_CC)
};

// The rooms of the area in display order; Chip, Score and Rank mean
// something only when Get_User_Data (the request's, echoed) is true.
struct TRet_Room_List : TBase_Cmd {
    bool Get_User_Data = false;
    int Chip = 0;
    int Score = 0;
    int Rank = 0;
    TArray<TCmd_Room_Data> Room_Data_ary;
    TRet_Room_List() : TBase_Cmd(TTitle_Service_Id, "TRet_Room_List") {}
    TESSARO_RECORD(TRet_Room_List, Get_User_Data, Chip, Score, Rank, Room_Data_ary)
};

// The number of leaderboard rows, then the player's own row; an Idx outside
// 0..count-1 leaves the player without a row.
struct TRet_LeaderBoard : TBase_Cmd {
    int Total_LeaderBoard_User_Count = 0;
    int Idx = 0;
    int UId = 0;
    int Sex = 0;
    TString Image_Url;
    int Image_No = 0;
    TString NickName;
    int Chip = 0;
    std::int64_t Score = 0;
    TString Update_DateTime;
    TRet_LeaderBoard() : TBase_Cmd(TTitle_Service_Id, "TRet_LeaderBoard") {}
    TESSARO_RECORD(TRet_LeaderBoard, Total_LeaderBoard_User_Count, Idx, UId, Sex, Image_Url, Image_No,
                   NickName, Chip, Score, Update_DateTime)
};

// One leaderboard row at its 0-based place.
struct TRet_LeaderBoard_Data : TBase_Cmd {
    int Idx = 0;
    int UId = 0;
    int Sex = 0;
    TString Image_Url;
    int Image_No = 0;
    TString NickName;
    int Chip = 0;
    std::int64_t Score = 0;
    TString Update_DateTime;
    TRet_LeaderBoard_Data() : TBase_Cmd(TTitle_Service_Id, "TRet_LeaderBoard_Data") {}
    TESSARO_RECORD(TRet_LeaderBoard_Data, Idx, UId, Sex, Image_Url, Image_No, NickName, Chip, Score,
                   Update_DateTime)
};

struct TRet_Update_LeaderBoard : TBase_Cmd {
    TRet_Update_LeaderBoard() : TBase_Cmd(TTitle_Service_Id, "TRet_Update_LeaderBoard") {}
    TESSARO_RECORD(TRet_Update_LeaderBoard)
};

// Every message name of the service and its record, in the order of the
// client's Job_Ids, for the client's decoder and the server's.
inline const net::DecoderTable& TTitle_Service_Decoders() {
    static const net::DecoderTable table =
        net::DecoderTable::Of<TReq_Title_Data, TRet_Title_Data, TReq_Free_Chip, TRet_Free_Chip, TReq_Marquee,
                              TRet_Marquee, TEvent_Marquee, TReq_Player_CC, TRet_Player_CC, TReq_Room_List,
                              TRet_Room_List, TReq_LeaderBoard, TRet_LeaderBoard, TReq_LeaderBoard_Data,
                              TRet_LeaderBoard_Data, TReq_Update_LeaderBoard, TRet_Update_LeaderBoard>();
    return table;
}
