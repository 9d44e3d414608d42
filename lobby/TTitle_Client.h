#pragma once

#include "lobby/TTitle_Cmds.h"
#include "net/TBase_Cmd.h"
#include "net/TEventArgs.h"

#include <memory>
#include <optional>
#include <string_view>

// The client of the lobby service: builds and sends the lobby requests,
// keeps the lobby figures that the title window shows, feeds the marquee
// store, the leaderboard cache and the owner's chips, and turns every reply
// and push into one event. A process-wide singleton; it registers its
// decoder and handler when first used. Main thread only (its decoder runs
// on the receive thread and touches no state).
class TTitle_Client {
public:
    static constexpr const char* Cmd_Id = "TTitle_Service";

    struct Job_Ids {
        static constexpr const char* TReq_Title_Data = "TReq_Title_Data";
        static constexpr const char* TRet_Title_Data = "TRet_Title_Data";
        static constexpr const char* TReq_Free_Chip = "TReq_Free_Chip";
        static constexpr const char* TRet_Free_Chip = "TRet_Free_Chip";
        static constexpr const char* TReq_Marquee = "TReq_Marquee";
        static constexpr const char* TRet_Marquee = "TRet_Marquee";
        static constexpr const char* TEvent_Marquee = "TEvent_Marquee";
        static constexpr const char* TReq_Player_CC = "TReq_Player_CC";
        static constexpr const char* TRet_Player_CC = "TRet_Player_CC";
        static constexpr const char* TReq_Room_List = "TReq_Room_List";
        static constexpr const char* TRet_Room_List = "TRet_Room_List";
        static constexpr const char* TReq_LeaderBoard = "TReq_LeaderBoard";
        static constexpr const char* TRet_LeaderBoard = "TRet_LeaderBoard";
        static constexpr const char* TReq_LeaderBoard_Data = "TReq_LeaderBoard_Data";
        static constexpr const char* TRet_LeaderBoard_Data = "TRet_LeaderBoard_Data";
        static constexpr const char* TReq_Update_LeaderBoard = "TReq_Update_LeaderBoard";
        static constexpr const char* TRet_Update_LeaderBoard = "TRet_Update_LeaderBoard";
    };

    static TTitle_Client& Instance();
    TTitle_Client(const TTitle_Client&) = delete;
    TTitle_Client& operator=(const TTitle_Client&) = delete;

    // ---- Kept state, all 0 until the first title data -----------------------------------------------------
    // The player's chips are not kept here: they live in the user directory's owner.
    int Score = 0;
    int Rank = 0; // 1-based, 0: none
    int NewPlayer_Guest_CC = 0;
    int NewPlayer_Base_Bet = 0;
    int ProPlayer_Guest_CC = 0;
    int ProPlayer_Base_Bet = 0;
    int RichPlayer_Guest_CC = 0;
    int RichPlayer_Base_Bet = 0;
    int Free_Chip = 0; // chips of one free-chip claim
    // The rooms of the area last listed, in display order; absent until the first list.
    TArray<TCmd_Room_Data> Room_Data_ary;
    // The owner's chips just before the last free-chip grant, written before
    // the owner's chips take the new total. The title window, which does not
    // keep a copy of its own, reads it here for its chip count-up from the old
    // to the new total on Ret_Free_Chip.
    int Old_Chip = 0;

    // ---- Requests -----------------------------------------------------------------------------------------
    // Each is sent at once (dropped with a log line while disconnected).
    void Req_Title_Data();
    void Req_Player_CC();
    // kind 1: the claim that follows a watched video.
    void Req_Free_Chip(int kind);
    // Asks for the standing lines newer than the highest one held.
    void Req_Marques();
    // The rooms of the session's current area.
    void Req_Room_List(bool get_user_data);
    void Req_LeaderBoard();
    void Req_LeaderBoard_Data(int idx);

private:
    TTitle_Client();

    std::shared_ptr<TBase_Cmd> OnDeserialize(std::string_view job_id, std::string_view body);
    void OnCmdEvent(const std::shared_ptr<TBase_Cmd>& cmd);

    // One handler per message the server sends.
    std::optional<TEventArgs> OnRet_Title_Data(const TRet_Title_Data& ret);
    std::optional<TEventArgs> OnRet_Player_CC(const TRet_Player_CC& ret);
    std::optional<TEventArgs> OnRet_Free_Chip(const TRet_Free_Chip& ret);
    std::optional<TEventArgs> OnRet_Marquee(const TRet_Marquee& ret);
    std::optional<TEventArgs> OnEvent_Marquee(const TEvent_Marquee& event);
    std::optional<TEventArgs> OnRet_Room_List(const TRet_Room_List& ret);
    std::optional<TEventArgs> OnRet_LeaderBoard(const TRet_LeaderBoard& ret);
    std::optional<TEventArgs> OnRet_LeaderBoard_Data(const TRet_LeaderBoard_Data& ret);
    std::optional<TEventArgs> OnRet_Update_LeaderBoard(const TRet_Update_LeaderBoard& ret);
};
