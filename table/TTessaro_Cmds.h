#pragma once

// The messages of the table service "TTessaro_Service". Header-only: the
// client and the development server share these definitions. "int" fields
// are 32-bit signed; strings and arrays are absent (JSON null) unless a
// default is given.
//
// Piece codes (hands, melds, the sea, discards): 0 no piece, -1 a face-down
// piece, 1 to 14 the fourteen faces. Player numbers are indexes into
// Player_ary, the server's seat order; the banker is Round % 4.

#include "net/DecoderTable.h"
#include "net/TBase_Cmd.h"

#include <optional>

inline constexpr const char* TTessaro_Service_Id = "TTessaro_Service";

// ---- Nested records -------------------------------------------------------------------------------------

// A user as the table service sends it.
struct TCmd_User {
    int Id = 0;
    int Sex = 0;
    TString Image_Url;
    int Image_No = 0;
    TString NickName;
    int Chip = 0;
    TESSARO_RECORD(TCmd_User, Id, Sex, Image_Url, Image_No, NickName, Chip)
};

// One seat. A seat whose Id names no user the client knows is a computer
// player. HandPa: the last code of HandPa_ary is a freshly drawn piece.
// Meld types: 0 none, 1 or 2 a three-piece meld (run or triple), 3 an open
// four, 4 a concealed four. HuTai_ary: a winner's points per scoring item;
// HuTai_Banker_ary: [0] points for the banker, [1] for the banker's
// consecutive rounds. AvatarNo 1 to 5: a computer avatar.
struct TCmd_Player {
    int Id = 0;
    int Score = 0;
    int Chip = 0;
    bool HandPa = false;
    TArray<int> HandPa_ary;
    int PaSet0_Type = 0;
    TArray<int> PaSet0_ary;
    int PaSet1_Type = 0;
    TArray<int> PaSet1_ary;
    bool TenPa = false;
    TArray<int> HuTai_ary;
    TArray<int> HuTai_Banker_ary;
    int AvatarNo = 0;
    bool Winner = false;
    bool Loster = false;
    bool AI = false;
    TESSARO_RECORD(TCmd_Player, Id, Score, Chip, HandPa, HandPa_ary, PaSet0_Type, PaSet0_ary, PaSet1_Type,
                   PaSet1_ary, TenPa, HuTai_ary, HuTai_Banker_ary, AvatarNo, Winner, Loster, AI)
};

// The whole table as the draw, claim, win, discard and round messages carry
// it: every seat, the round, the wall positions, who the message concerns
// and the sea (oldest discard first). Each message lists the fields in its
// own order.
struct TTable_Event_Cmd : TBase_Cmd {
    TArray<TCmd_Player> Player_ary;
    int Round = 0;
    int Banker_CC = 0;
    int Chess_Idx = 0;
    int Chess_End = 0;
    int PlayerNo = 0;
    TArray<int> SeaPa_ary;

protected:
    explicit TTable_Event_Cmd(const char* job_id) : TBase_Cmd(TTessaro_Service_Id, job_id) {}
};

// ---- Entering, waiting, starting ------------------------------------------------------------------------

struct TReq_Enter_Room : TBase_Cmd {
    int Area_Id = 0;
    int Room_Id = 0;
    TReq_Enter_Room() : TBase_Cmd(TTessaro_Service_Id, "TReq_Enter_Room") {}
    TESSARO_RECORD(TReq_Enter_Room, Area_Id, Room_Id)
};

struct TRet_Enter_Room : TBase_Cmd {
    int Room_Id = 0;
    int Base_Bet = 0;
    TArray<TCmd_User> User_ary;
    TRet_Enter_Room() : TBase_Cmd(TTessaro_Service_Id, "TRet_Enter_Room") {}
    TESSARO_RECORD(TRet_Enter_Room, Room_Id, Base_Bet, User_ary)
};

struct TEvent_Enter_Room : TBase_Cmd {
    std::optional<TCmd_User> User;
    TEvent_Enter_Room() : TBase_Cmd(TTessaro_Service_Id, "TEvent_Enter_Room") {}
    TESSARO_RECORD(TEvent_Enter_Room, User)
};

// Message: the text shown to a user who is removed.
struct TEvent_Leave_Room : TBase_Cmd {
    int UId = 0;
    TString Message;
    TEvent_Leave_Room() : TBase_Cmd(TTessaro_Service_Id, "TEvent_Leave_Room") {}
    TESSARO_RECORD(TEvent_Leave_Room, UId, Message)
};

struct TReq_Leave_Room : TBase_Cmd {
    TReq_Leave_Room() : TBase_Cmd(TTessaro_Service_Id, "TReq_Leave_Room") {}
    TESSARO_RECORD(TReq_Leave_Room)
};

// The room waiting for players: TimeOut seconds left of a wait of TimeOut_Max.
struct TEvent_Wait_Join : TBase_Cmd {
    TArray<TCmd_User> User_ary;
    TArray<TCmd_Player> Player_ary;
    int TimeOut = 0;
    int TimeOut_Max = 0;
    TEvent_Wait_Join() : TBase_Cmd(TTessaro_Service_Id, "TEvent_Wait_Join") {}
    TESSARO_RECORD(TEvent_Wait_Join, User_ary, Player_ary, TimeOut, TimeOut_Max)
};

struct TReq_Start_Game : TBase_Cmd {
    TReq_Start_Game() : TBase_Cmd(TTessaro_Service_Id, "TReq_Start_Game") {}
    TESSARO_RECORD(TReq_Start_Game)
};

struct TRet_Start_Game : TBase_Cmd {
    TRet_Start_Game() : TBase_Cmd(TTessaro_Service_Id, "TRet_Start_Game") {}
    TESSARO_RECORD(TRet_Start_Game)
};

struct TEvent_Start_Game : TBase_Cmd {
    TArray<TCmd_User> User_ary;
    TArray<TCmd_Player> Player_ary;
    TEvent_Start_Game() : TBase_Cmd(TTessaro_Service_Id, "TEvent_Start_Game") {}
    TESSARO_RECORD(TEvent_Start_Game, User_ary, Player_ary)
};

// Dice_ary: the three dice, each 0 to 5 for the faces 1 to 6.
struct TEvent_Start_Round : TTable_Event_Cmd {
    TArray<TCmd_User> User_ary;
    TArray<int> Dice_ary;
    TEvent_Start_Round() : TTable_Event_Cmd("TEvent_Start_Round") {}
    TESSARO_RECORD(TEvent_Start_Round, User_ary, Player_ary, Round, Banker_CC, PlayerNo, Chess_Idx, Chess_End,
                   SeaPa_ary, Dice_ary)
};

// ---- Draws, turns, discards -----------------------------------------------------------------------------

// A draw from the front of the wall by player PlayerNo.
struct TEvent_GetPa : TTable_Event_Cmd {
    TEvent_GetPa() : TTable_Event_Cmd("TEvent_GetPa") {}
    TESSARO_RECORD(TEvent_GetPa, Player_ary, Round, Banker_CC, PlayerNo, Chess_Idx, Chess_End, SeaPa_ary)
};

// A draw from the back of the wall (after a four).
struct TEvent_GetBackPa : TTable_Event_Cmd {
    TEvent_GetBackPa() : TTable_Event_Cmd("TEvent_GetBackPa") {}
    TESSARO_RECORD(TEvent_GetBackPa, Player_ary, Round, Banker_CC, Chess_Idx, Chess_End, PlayerNo, SeaPa_ary)
};

// The local player's turn, with what it may declare, within TimeOut seconds.
struct TEvent_Wait_PutPa : TBase_Cmd {
    TArray<TCmd_User> User_ary;
    int Round = 0;
    int Banker_CC = 0;
    int Chess_Idx = 0;
    int Chess_End = 0;
    int PlayerNo = 0;
    TArray<int> SeaPa_ary;
    int TimeOut = 0;
    bool Can_AGun = false;
    bool Can_Gun = false;
    bool Can_GMo = false;
    bool Can_Eat = false;
    bool Can_Pon = false;
    bool Can_Hu = false;
    bool Can_TenPa = false;
    TEvent_Wait_PutPa() : TBase_Cmd(TTessaro_Service_Id, "TEvent_Wait_PutPa") {}
    TESSARO_RECORD(TEvent_Wait_PutPa, User_ary, Round, Banker_CC, Chess_Idx, Chess_End, PlayerNo, SeaPa_ary,
                   TimeOut, Can_AGun, Can_Gun, Can_GMo, Can_Eat, Can_Pon, Can_Hu, Can_TenPa)
};

// A discard; TenPa: with a "ready" declaration.
struct TReq_PutPa : TBase_Cmd {
    int PutPa = 0;
    bool TenPa = false;
    TReq_PutPa() : TBase_Cmd(TTessaro_Service_Id, "TReq_PutPa") {}
    TESSARO_RECORD(TReq_PutPa, PutPa, TenPa)
};

struct TEvent_PutPa : TTable_Event_Cmd {
    int PutPa = 0;
    bool TenPa = false;
    TEvent_PutPa() : TTable_Event_Cmd("TEvent_PutPa") {}
    TESSARO_RECORD(TEvent_PutPa, Player_ary, Round, Banker_CC, Chess_Idx, Chess_End, PlayerNo, SeaPa_ary,
                   PutPa, TenPa)
};

// Declines what was offered.
struct TReq_Cancel : TBase_Cmd {
    TReq_Cancel() : TBase_Cmd(TTessaro_Service_Id, "TReq_Cancel") {}
    TESSARO_RECORD(TReq_Cancel)
};

// ---- Claims and declarations ----------------------------------------------------------------------------

// A concealed four of AGun_Pa; 0 leaves the choice to the server.
struct TReq_AGun : TBase_Cmd {
    int AGun_Pa = 0;
    TReq_AGun() : TBase_Cmd(TTessaro_Service_Id, "TReq_AGun") {}
    TESSARO_RECORD(TReq_AGun, AGun_Pa)
};

// The reports of claims and declarations carry the whole table, all in one order.
struct TEvent_AGun : TTable_Event_Cmd {
    TEvent_AGun() : TTable_Event_Cmd("TEvent_AGun") {}
    TESSARO_RECORD(TEvent_AGun, Player_ary, Round, Banker_CC, Chess_Idx, Chess_End, PlayerNo, SeaPa_ary)
};

// An open four on the discard.
struct TReq_Gun : TBase_Cmd {
    TReq_Gun() : TBase_Cmd(TTessaro_Service_Id, "TReq_Gun") {}
    TESSARO_RECORD(TReq_Gun)
};

struct TEvent_Gun : TTable_Event_Cmd {
    TEvent_Gun() : TTable_Event_Cmd("TEvent_Gun") {}
    TESSARO_RECORD(TEvent_Gun, Player_ary, Round, Banker_CC, Chess_Idx, Chess_End, PlayerNo, SeaPa_ary)
};

// A triple on the discard.
struct TReq_Pon : TBase_Cmd {
    TReq_Pon() : TBase_Cmd(TTessaro_Service_Id, "TReq_Pon") {}
    TESSARO_RECORD(TReq_Pon)
};

struct TEvent_Pon : TTable_Event_Cmd {
    TEvent_Pon() : TTable_Event_Cmd("TEvent_Pon") {}
    TESSARO_RECORD(TEvent_Pon, Player_ary, Round, Banker_CC, Chess_Idx, Chess_End, PlayerNo, SeaPa_ary)
};

// A run with the discard.
struct TReq_Eat : TBase_Cmd {
    TReq_Eat() : TBase_Cmd(TTessaro_Service_Id, "TReq_Eat") {}
    TESSARO_RECORD(TReq_Eat)
};

struct TEvent_Eat : TTable_Event_Cmd {
    TEvent_Eat() : TTable_Event_Cmd("TEvent_Eat") {}
    TESSARO_RECORD(TEvent_Eat, Player_ary, Round, Banker_CC, Chess_Idx, Chess_End, PlayerNo, SeaPa_ary)
};

// A win on the discard.
struct TReq_Hu : TBase_Cmd {
    TReq_Hu() : TBase_Cmd(TTessaro_Service_Id, "TReq_Hu") {}
    TESSARO_RECORD(TReq_Hu)
};

struct TEvent_Hu : TTable_Event_Cmd {
    TEvent_Hu() : TTable_Event_Cmd("TEvent_Hu") {}
    TESSARO_RECORD(TEvent_Hu, Player_ary, Round, Banker_CC, Chess_Idx, Chess_End, PlayerNo, SeaPa_ary)
};

// A self-drawn win.
struct TReq_GMo : TBase_Cmd {
    TReq_GMo() : TBase_Cmd(TTessaro_Service_Id, "TReq_GMo") {}
    TESSARO_RECORD(TReq_GMo)
};

struct TEvent_GMo : TTable_Event_Cmd {
    TEvent_GMo() : TTable_Event_Cmd("TEvent_GMo") {}
    TESSARO_RECORD(TEvent_GMo, Player_ary, Round, Banker_CC, Chess_Idx, Chess_End, PlayerNo, SeaPa_ary)
};

// Automatic play for the local player on (true) or off.
struct TReq_Set_AI : TBase_Cmd {
    bool AI_Flag = false;
    TReq_Set_AI() : TBase_Cmd(TTessaro_Service_Id, "TReq_Set_AI") {}
    TESSARO_RECORD(TReq_Set_AI, AI_Flag)
};

struct TRet_Set_AI : TBase_Cmd {
    bool AI_Flag = false;
    TRet_Set_AI() : TBase_Cmd(TTessaro_Service_Id, "TRet_Set_AI") {}
    TESSARO_RECORD(TRet_Set_AI, AI_Flag)
};

// Claims the local player may make on another player's discard, within
// TimeOut seconds. (A concealed four and a self-drawn win are never offered here.)
struct TEvent_Menu : TBase_Cmd {
    int TimeOut = 0;
    bool Can_Gun = false;
    bool Can_Eat = false;
    bool Can_Pon = false;
    bool Can_Hu = false;
    bool Can_TenPa = false;
    TEvent_Menu() : TBase_Cmd(TTessaro_Service_Id, "TEvent_Menu") {}
    TESSARO_RECORD(TEvent_Menu, TimeOut, Can_Gun, Can_Eat, Can_Pon, Can_Hu, Can_TenPa)
};

// The end of a round: Score, Winner, Loster and the scoring arrays of every seat.
struct TEvent_RoundOver : TTable_Event_Cmd {
    TEvent_RoundOver() : TTable_Event_Cmd("TEvent_RoundOver") {}
    TESSARO_RECORD(TEvent_RoundOver, Player_ary, Round, Banker_CC, Chess_Idx, Chess_End, PlayerNo, SeaPa_ary)
};

// A round-trip probe.
struct TReq_Test : TBase_Cmd {
    TReq_Test() : TBase_Cmd(TTessaro_Service_Id, "TReq_Test") {}
    TESSARO_RECORD(TReq_Test)
};

struct TRet_Test : TBase_Cmd {
    TRet_Test() : TBase_Cmd(TTessaro_Service_Id, "TRet_Test") {}
    TESSARO_RECORD(TRet_Test)
};

// Every message name of the service and its record, in the service's order
// (34 names), for the client's decoder and the server's.
inline const net::DecoderTable& TTessaro_Service_Decoders() {
    static const net::DecoderTable table =
        net::DecoderTable::Of<TReq_Enter_Room, TRet_Enter_Room, TEvent_Enter_Room, TEvent_Leave_Room,
                              TReq_Leave_Room, TEvent_Wait_Join, TReq_Start_Game, TRet_Start_Game,
                              TEvent_Start_Game, TEvent_Start_Round, TEvent_GetPa, TEvent_GetBackPa,
                              TEvent_Wait_PutPa, TReq_PutPa, TEvent_PutPa, TReq_Cancel, TReq_AGun,
                              TEvent_AGun, TReq_Gun, TEvent_Gun, TReq_Pon, TEvent_Pon, TReq_Eat, TEvent_Eat,
                              TReq_Hu, TEvent_Hu, TReq_GMo, TEvent_GMo, TReq_Set_AI, TRet_Set_AI, TEvent_Menu,
                              TEvent_RoundOver, TReq_Test, TRet_Test>();
    return table;
}
