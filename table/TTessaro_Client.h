#pragma once

#include "net/TBase_Cmd.h"
#include "net/TEventArgs.h"
#include "table/TTessaro_Cmds.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TUser;

// The client of the table service. The server runs every rule; this class
// builds the table requests, keeps the latest table state the server
// announced and turns every received message into one event. Every table
// message carries the whole state of the players, so the state is right
// even when an animation is skipped.
//
// The table scene draws from fixed-size slots, so a message that breaks the
// sizes the server always keeps (four seats, at most 8 hand codes or 7
// without a drawn piece, at least 3 codes in a meld that is there, two
// banker points) is dropped whole, with a log line, before it changes
// anything or raises an event.
//
// A process-wide singleton; it registers its decoder and handler when first
// used and is never torn down, so the next table starts from what the last
// one left until the first message overwrites it. Main thread only (its
// decoder runs on the receive thread and touches no state).
class TTessaro_Client {
public:
    static constexpr const char* Cmd_Id = "TTessaro_Service";

    // The sizes the table state relies on.
    static constexpr std::size_t Player_Count = 4;
    static constexpr std::size_t Max_Hand = 8;
    static constexpr std::size_t Min_Meld = 3;
    static constexpr std::size_t Banker_Points = 2;

    struct Job_Ids {
        static constexpr const char* TReq_Enter_Room = "TReq_Enter_Room";
        static constexpr const char* TRet_Enter_Room = "TRet_Enter_Room";
        static constexpr const char* TEvent_Enter_Room = "TEvent_Enter_Room";
        static constexpr const char* TEvent_Leave_Room = "TEvent_Leave_Room";
        static constexpr const char* TReq_Leave_Room = "TReq_Leave_Room";
        static constexpr const char* TEvent_Wait_Join = "TEvent_Wait_Join";
        static constexpr const char* TReq_Start_Game = "TReq_Start_Game";
        static constexpr const char* TRet_Start_Game = "TRet_Start_Game";
        static constexpr const char* TEvent_Start_Game = "TEvent_Start_Game";
        static constexpr const char* TEvent_Start_Round = "TEvent_Start_Round";
        static constexpr const char* TEvent_GetPa = "TEvent_GetPa";
        static constexpr const char* TEvent_GetBackPa = "TEvent_GetBackPa";
        static constexpr const char* TEvent_Wait_PutPa = "TEvent_Wait_PutPa";
        static constexpr const char* TReq_PutPa = "TReq_PutPa";
        static constexpr const char* TEvent_PutPa = "TEvent_PutPa";
        static constexpr const char* TReq_Cancel = "TReq_Cancel";
        static constexpr const char* TReq_AGun = "TReq_AGun";
        static constexpr const char* TEvent_AGun = "TEvent_AGun";
        static constexpr const char* TReq_Gun = "TReq_Gun";
        static constexpr const char* TEvent_Gun = "TEvent_Gun";
        static constexpr const char* TReq_Pon = "TReq_Pon";
        static constexpr const char* TEvent_Pon = "TEvent_Pon";
        static constexpr const char* TReq_Eat = "TReq_Eat";
        static constexpr const char* TEvent_Eat = "TEvent_Eat";
        static constexpr const char* TReq_Hu = "TReq_Hu";
        static constexpr const char* TEvent_Hu = "TEvent_Hu";
        static constexpr const char* TReq_GMo = "TReq_GMo";
        static constexpr const char* TEvent_GMo = "TEvent_GMo";
        static constexpr const char* TReq_Set_AI = "TReq_Set_AI";
        static constexpr const char* TRet_Set_AI = "TRet_Set_AI";
        static constexpr const char* TEvent_Menu = "TEvent_Menu";
        static constexpr const char* TEvent_RoundOver = "TEvent_RoundOver";
        static constexpr const char* TReq_Test = "TReq_Test";
        static constexpr const char* TRet_Test = "TRet_Test";
    };

    static TTessaro_Client& Instance();
    TTessaro_Client(const TTessaro_Client&) = delete;
    TTessaro_Client& operator=(const TTessaro_Client&) = delete;

    // ---- Kept state ---------------------------------------------------------------------------------------
    int Base_Bet = 0;
    // The users of the room in the server's order; the user directory's own records.
    std::vector<TUser*> User_List;
    // The most users a room's list takes from TEvent_Enter_Room.
    static constexpr std::size_t kMax_User_List = 16;
    // The four seats by player number, exactly as last received.
    std::vector<TCmd_Player> Player_List;
    int Round = 0;
    int Banker_CC = 0;
    int Chess_Idx = 0; // pieces taken from the front of the 56-piece wall
    int Chess_End = 0;
    TArray<int> SeaPa_ary; // the sea, oldest discard first
    TArray<int> Dice_ary;
    int PlayerNo = 0; // whom the latest message concerns
    bool Can_AGun = false;
    bool Can_Gun = false;
    bool Can_GMo = false;
    bool Can_Eat = false;
    bool Can_Pon = false;
    bool Can_Hu = false;
    bool Can_TenPa = false;
    int PutPa = 0; // the piece just discarded; 0 when the latest table message was no discard
    bool TenPa = false;
    float TimeOut_Max = 0; // seconds, the whole join wait
    float TimeOut = 0;     // seconds left to act

    // ---- Requests -----------------------------------------------------------------------------------------
    // Enters the session's current area and room.
    void Req_Enter_Room();
    void Req_Leave_Room();
    void Req_Start_Game();
    void Req_PutPa(int pa, bool ten);
    void Req_Cancel();
    // pa 0 leaves the choice of the four to the server.
    void Req_AGun(int pa);
    void Req_Gun();
    void Req_Pon();
    void Req_Eat();
    void Req_Hu();
    void Req_GMo();
    // Asks for the opposite of the local player's automatic play; the flag
    // changes only when the reply arrives. Nothing is sent without a seat.
    void Req_Set_AI();
    void Req_Test();

    // ---- Queries ------------------------------------------------------------------------------------------
    // The first seat of that user, or null.
    TCmd_Player* Get_Cmd_Player(int uid);
    // That user's player number, or -1.
    int Get_PlayerNo(int uid) const;
    // The signed-in player has a seat.
    bool Is_Join_Game() const;
    // The local player's automatic play; false without a seat.
    bool Get_AI_Flag() const;
    // Any of the seven flags is set.
    bool Is_Have_Menu() const;
    int BankerNo() const { return Round % 4; }

    // ---- Decoding -----------------------------------------------------------------------------------------
    // User_List := the directory's records of these users, updated from them.
    void Decode_Data(const TArray<TCmd_User>& users);
    // Player_List := the seats; each seated known user (id above 0) takes the seat's chips.
    void Decode_Data(const TArray<TCmd_Player>& players);

    // Why a seat list breaks the sizes the table relies on; "" when it does not.
    static std::string Check_Players(const TArray<TCmd_Player>& players);

private:
    TTessaro_Client();

    std::shared_ptr<TBase_Cmd> OnDeserialize(std::string_view job_id, std::string_view body);
    void OnCmdEvent(const std::shared_ptr<TBase_Cmd>& cmd);

    const TCmd_Player* Local_Player() const;
    // The whole table of a draw, claim, win, discard or round message.
    void Copy_Table(const TTable_Event_Cmd& table);

    // One handler per message the server sends.
    std::optional<TEventArgs> OnRet_Enter_Room(const TRet_Enter_Room& ret);
    std::optional<TEventArgs> OnEvent_Enter_Room(const TEvent_Enter_Room& event);
    std::optional<TEventArgs> OnEvent_Leave_Room(const TEvent_Leave_Room& event);
    std::optional<TEventArgs> OnEvent_Wait_Join(const TEvent_Wait_Join& event);
    std::optional<TEventArgs> OnRet_Start_Game(const TRet_Start_Game& ret);
    std::optional<TEventArgs> OnEvent_Start_Game(const TEvent_Start_Game& event);
    std::optional<TEventArgs> OnEvent_Start_Round(const TEvent_Start_Round& event);
    std::optional<TEventArgs> OnEvent_Table(const TTable_Event_Cmd& event, TEventArgs::IDs id);
    std::optional<TEventArgs> OnEvent_Wait_PutPa(const TEvent_Wait_PutPa& event);
    std::optional<TEventArgs> OnEvent_PutPa(const TEvent_PutPa& event);
    std::optional<TEventArgs> OnEvent_Menu(const TEvent_Menu& event);
    std::optional<TEventArgs> OnRet_Set_AI(const TRet_Set_AI& ret);
    std::optional<TEventArgs> OnRet_Test(const TRet_Test& ret);
};
