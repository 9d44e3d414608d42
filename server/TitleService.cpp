/*
 * Answers the lobby requests of signed-in players from the store, the lobby's tables and the
 * settings. Handle checks the sign-in and picks a handler by Job_Id; the handler fills a reply and
 * sends it through the game server, and a marquee catch-up may take several. Chip totals come from
 * the session's copy of the user, which a free-chip claim brings up to date, while scores and
 * places come from the store. Marquee lines travel two ways: standing lines are stored and fetched
 * by id, pushed lines are sent once and not stored.
 */
#include "server/TitleService.h"

#include "engine/Debug.h"
#include "lobby/TTitle_Cmds.h"
#include "server/GameServer.h"
#include "server/Lobby.h"
#include "server/Settings.h"
#include "server/Store.h"
#include "server/Text.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <span>

namespace server {

namespace {

// Id hands out a view of this text, so it has to outlive every caller's use of it.
const std::string kServiceId = TTitle_Service_Id;

// Saturates where a plain cast would wrap: a score of 3,000,000,000 is sent as 2,147,483,647.
int ClampInt(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// The player's score and 1-based rank, left at 0 when not on the board.
template <class Ret> void FillStanding(Ret& ret, const std::optional<Standing>& standing) {
    if (!standing)
        return;
    ret.Score = ClampInt(standing->score);
    // Place 0 goes out as rank 1, which keeps rank 0 free for a player without a place.
    ret.Rank = standing->place + 1;
}

// Serves both the player's own row and the row of a requested place. Idx stays 0-based here,
// unlike the Rank of FillStanding, and the score is not clamped.
template <class Row> void FillRow(Row& ret, const LeaderRow& row) {
    ret.Idx = row.place;
    ret.UId = row.user.uid;
    ret.Sex = row.user.sex;
    ret.Image_Url = row.user.image_url;
    ret.Image_No = row.user.image_no;
    ret.NickName = row.user.nickname;
    ret.Chip = row.user.chip;
    ret.Score = row.score;
    ret.Update_DateTime = text::LocalDateTime(row.updated);
}

} // namespace

// Now starts as the system clock in whole Unix seconds and may be replaced later. The four
// references are kept, not copied, so their objects must outlive the service.
TitleService::TitleService(GameServer& server, Store& store, Lobby& lobby, const Settings& settings)
    : Now([] {
          return std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
              .count();
      }),
      FServer(server), FStore(store), FLobby(lobby), FSettings(settings) {
    SeedMarquee();
}

std::string_view TitleService::Id() const {
    return kServiceId;
}

std::shared_ptr<TBase_Cmd> TitleService::Decode(std::string_view job_id, std::string_view body) {
    return TTitle_Service_Decoders().Decode(job_id, body);
}

// The Job_Id alone decides the static_cast, which checks nothing at run time, so a command must
// really be of the type its Job_Id names. A new request needs a branch here as well as a decoder.
void TitleService::Handle(Session& s, TBase_Cmd& cmd) {
    const auto& job = cmd.Job_Id;
    // Tested once before the dispatch, so the handlers can use s.uid and s.user without a check of
    // their own.
    if (!s.SignedIn()) {
        s.Refused(job + " before sign-in");
        return;
    }
    if (job == "TReq_Title_Data")
        return OnTitle_Data(s);
    if (job == "TReq_Player_CC")
        return OnPlayer_CC(s);
    if (job == "TReq_Free_Chip")
        return OnFree_Chip(s, static_cast<TReq_Free_Chip&>(cmd));
    if (job == "TReq_Marquee")
        return OnMarquee(s, static_cast<TReq_Marquee&>(cmd));
    if (job == "TReq_Room_List")
        return OnRoom_List(s, static_cast<TReq_Room_List&>(cmd));
    if (job == "TReq_LeaderBoard")
        return OnLeaderBoard(s);
    if (job == "TReq_LeaderBoard_Data")
        return OnLeaderBoard_Data(s, static_cast<TReq_LeaderBoard_Data&>(cmd));
    if (job == "TReq_Update_LeaderBoard")
        return OnUpdate_LeaderBoard(s, static_cast<TReq_Update_LeaderBoard&>(cmd));
    s.Refused(job + " is not a request the server takes");
}

// ---------------------------------------------------------------- figures

void TitleService::OnTitle_Data(Session& s) {
    TRet_Title_Data ret;
    ret.Chip = s.user.chip;
    FillStanding(ret, FStore.StandingOf(s.uid));
    ret.NewPlayer_Guest_CC = FLobby.PlayersIn(1);
    // The area numbers 1, 2 and 3 are written out here and in OnPlayer_CC, so renumbering the
    // lobby's areas means changing both.
    ret.NewPlayer_Base_Bet = Lobby::FindArea(1)->base_bet;
    ret.ProPlayer_Guest_CC = FLobby.PlayersIn(2);
    ret.ProPlayer_Base_Bet = Lobby::FindArea(2)->base_bet;
    ret.RichPlayer_Guest_CC = FLobby.PlayersIn(3);
    ret.RichPlayer_Base_Bet = Lobby::FindArea(3)->base_bet;
    ret.Free_Chip = FSettings.free_chip_amount;
    FServer.Send(s, ret);
}

void TitleService::OnPlayer_CC(Session& s) {
    TRet_Player_CC ret;
    ret.NewPlayer_Guest_CC = FLobby.PlayersIn(1);
    ret.ProPlayer_Guest_CC = FLobby.PlayersIn(2);
    ret.RichPlayer_Guest_CC = FLobby.PlayersIn(3);
    FServer.Send(s, ret);
}

void TitleService::OnFree_Chip(Session& s, TReq_Free_Chip& req) {
    // The reply has no error fields: a refused claim answers the unchanged total.
    TRet_Free_Chip ret;
    if (req.Type != 1) {
        s.Refused("free chips of type " + std::to_string(req.Type));
    } else if (auto total =
                   FStore.ClaimFreeChips(s.uid, text::LocalDay(Now()), FSettings.free_chip_daily_limit,
                                         FSettings.free_chip_amount)) {
        // Keeps the session's copy in step with the store, since the title data and room list
        // replies read their chips from it.
        s.user.chip = *total;
    } else {
        s.Refused("free chips, daily limit of " + std::to_string(FSettings.free_chip_daily_limit) +
                  " reached");
    }
    ret.Chip = s.user.chip;
    FServer.Send(s, ret);
}

// ---------------------------------------------------------------- marquee

void TitleService::SeedMarquee() {
    // Lines already in the store stop the seeding, so a restart does not add the welcome lines
    // again.
    if (FStore.MarqueeCount() > 0)
        return;
    FStore.AddMarquee("歡迎來到象棋麻將！四人同桌，胡牌贏點數。");
    FStore.AddMarquee("每天可以領取免費點數，看完影片就送 2,000 點。");
}

// The limit counts characters, not bytes: 200 Chinese characters of three bytes each take 600
// bytes. Returns the id the store gave the line.
int TitleService::AddStandingMarquee(const std::string& line) {
    return FStore.AddMarquee(text::Utf8Prefix(line, kMaxMarqueeText));
}

void TitleService::OnMarquee(Session& s, TReq_Marquee& req) {
    // Catch-up: every standing line newer than the client's highest id, in
    // as many replies as the frame bound needs.
    auto lines = FStore.MarqueesAfter(req.Id);
    TRet_Marquee ret;
    // Makes the array present even while it is empty.
    ret.Marquee_ary.emplace();
    bool sent_one = false;
    for (const auto& line : lines) {
        TMarquee m;
        m.Id = line.id;
        m.Text = line.text;
        ret.Marquee_ary->push_back(m);
        // The line is added first and the whole encoded reply measured, so the overhead of the
        // encoding counts too. A reply that still fits goes on collecting lines.
        if (GameServer::FrameSize(ret) <= GameServer::kMaxSendFrame)
            continue;
        // The line that overflowed is taken back, the lines before it are sent, and it then opens
        // the next reply. When it was the first one, there is nothing to send yet.
        ret.Marquee_ary->pop_back();
        if (!ret.Marquee_ary->empty()) {
            FServer.Send(s, ret);
            sent_one = true;
            ret.Marquee_ary->clear();
        }
        // A line too long for a frame of its own is cut until it fits.
        auto length = text::Utf8Length(line.text);
        ret.Marquee_ary->push_back(m);
        while (GameServer::FrameSize(ret) > GameServer::kMaxSendFrame && length > 0) {
            // A line of 200 characters shrinks to 150, 112, 84 and so on. The integer division
            // takes 1 to 0, so the loop ends even if the frame never fits. Each cut starts from
            // the full text.
            length = length * 3 / 4;
            ret.Marquee_ary->back().Text = text::Utf8Prefix(line.text, length);
        }
    }
    // Sends the last batch. With no newer line the array is still empty, and the client gets that
    // empty reply as its answer.
    if (!ret.Marquee_ary->empty() || !sent_one)
        FServer.Send(s, ret);
}

void TitleService::PushMarquee(const std::string& line) {
    TEvent_Marquee ev;
    TMarquee m;
    // The line is not in the store and so has no id of its own; a later catch-up will not bring it
    // again.
    m.Id = 0;
    m.Text = text::Utf8Prefix(line, kMaxMarqueeText);
    ev.Marquee = m;
    // Encoded once, and the same frame goes to every receiver.
    auto frame = FServer.Encode(ev);
    FServer.ForEachSession([&](Session& s) {
        // Leaves out players at a table and sessions that another one has replaced.
        if (s.SignedIn() && !s.replaced && !s.InRoom())
            FServer.SendFrame(s, frame);
    });
}

void TitleService::OnWin(const std::string& nickname, int area_id, int tai) {
    // With the limit at 10, a win of 10 is announced and one of 9 is not.
    if (tai < kAnnouncedWinTai)
        return;
    const auto* area = Lobby::FindArea(area_id);
    // A winner without a nickname and an area that is not known both get a general word, so the
    // sentence stays whole.
    PushMarquee("恭喜 " + (nickname.empty() ? std::string("GuestPlayer") : nickname) + " 在" +
                (area ? area->name : "牌桌") + "胡了 " + std::to_string(tai) + " 台！");
}

// ---------------------------------------------------------------- rooms

void TitleService::OnRoom_List(Session& s, TReq_Room_List& req) {
    TRet_Room_List ret;
    // The flag is echoed; when it is false, the chips, score and rank of the reply keep their
    // defaults.
    ret.Get_User_Data = req.Get_User_Data;
    if (req.Get_User_Data) {
        ret.Chip = s.user.chip;
        FillStanding(ret, FStore.StandingOf(s.uid));
    }
    ret.Room_Data_ary.emplace();
    if (const auto* rooms = FLobby.Rooms(req.Area_Id)) {
        // Takes the first kRoomsListed rooms, or all of them when there are fewer, so the span
        // never runs past the vector.
        auto listed = std::min<std::size_t>(rooms->size(), Lobby::kRoomsListed);
        for (const auto& room : std::span(rooms->data(), listed)) {
            TCmd_Room_Data data;
            data.Room_Id = room.room_id;
            data.User_ary.emplace(room.seats.begin(), room.seats.end());
            ret.Room_Data_ary->push_back(std::move(data));
        }
    } else {
        // An unknown area is logged and still answered, with an empty list.
        s.log.Log("room list of unknown area", s.Name(),
                  "TReq_Room_List of unknown area " + std::to_string(req.Area_Id));
    }
    FServer.Send(s, ret);
}

// ---------------------------------------------------------------- leaderboard

void TitleService::OnLeaderBoard(Session& s) {
    TRet_LeaderBoard ret;
    ret.Total_LeaderBoard_User_Count = FStore.LeaderCount();
    if (auto row = FStore.LeaderOf(s.uid)) {
        FillRow(ret, *row);
    } else {
        // Not on the board: a place outside the rows leaves the player without one.
        LeaderRow own;
        // Place -1 matches no row. The score stays 0, and the update time, which would print as
        // the start of the Unix epoch, is blanked below.
        own.place = -1;
        own.user = s.user;
        FillRow(ret, own);
        ret.Update_DateTime = "";
    }
    FServer.Send(s, ret);
}

void TitleService::OnLeaderBoard_Data(Session& s, TReq_LeaderBoard_Data& req) {
    TRet_LeaderBoard_Data ret;
    // Place 0 is the top row. A place past the end gives no row but still gets a reply.
    if (auto row = FStore.LeaderAt(req.Idx)) {
        FillRow(ret, *row);
    } else {
        s.log.Log("leaderboard place out of range", s.Name(),
                  "TReq_LeaderBoard_Data of place " + std::to_string(req.Idx) +
                      ", which the board does not have");
        ret.Idx = req.Idx; // no such place: the client changes no row
    }
    FServer.Send(s, ret);
}

void TitleService::OnUpdate_LeaderBoard(Session& s, TReq_Update_LeaderBoard& req) {
    // The board ranks what the server saw a player win; a score the client
    // reports is kept in the history but never ranks anyone.
    FStore.JoinLeaderboard(s.uid, req.Score, Now());
    // Goes out with its defaults, whether the player was new to the board or on it already.
    TRet_Update_LeaderBoard ret;
    FServer.Send(s, ret);
}

} // namespace server
