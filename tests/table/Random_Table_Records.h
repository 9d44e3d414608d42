#pragma once

#include "net/FrameReader.h"
#include "support/FrameServer.h"
#include "table/TTessaro_Cmds.h"

#include <climits>
#include <random>
#include <string>
#include <vector>

namespace test_support {

// Values of the kinds the fields can hold, weighted towards the ones that
// matter: in range, just outside, and the extremes.
class Random_Table_Records {
public:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // `owner`: the local user's id, seated now and then.
    Random_Table_Records(unsigned seed, int owner) : rng_(seed), owner_(owner) {}

    int Int() {
        switch (Pick(8)) {
        case 0:
            return INT_MIN;
        case 1:
            return INT_MAX;
        case 2:
            return -1;
        case 3:
            return 0;
        case 4:
            return Between(-100, 100);
        case 5:
            return Between(INT_MIN, INT_MAX);
        default:
            return Between(0, 15); // piece codes, player numbers, wall places
        }
    }
    int Code() { return Pick(6) == 0 ? Int() : Between(-1, 14); }
    bool Bool() { return Pick(2) == 0; }

    // Absent, empty, a usual length or a long one.
    TArray<int> Codes(int usual) {
        switch (Pick(6)) {
        case 0:
            return std::nullopt;
        case 1:
            return std::vector<int>{};
        default:
            return Exactly(Pick(5) == 0 ? Between(usual + 1, usual + 12) : Between(1, usual));
        }
    }
    std::vector<int> Exactly(int n) {
        std::vector<int> codes(static_cast<std::size_t>(n));
        for (int& c : codes)
            c = Code();
        return codes;
    }
    TString Text() {
        static const char* const texts[] = {"", "王小明", "<color=#ff0000>紅</color>", "<b>", "a\nb"};
        return Pick(4) == 0 ? TString{} : TString{texts[Pick(5)]};
    }

    TCmd_User User() {
        TCmd_User u;
        u.Id = Pick(3) == 0 ? owner_ : Int();
        u.Sex = Int();
        u.Image_Url = Pick(2) == 0 ? TString{} : TString{"http://127.0.0.1:1/none.png"};
        u.Image_No = Int();
        u.NickName = Text();
        u.Chip = Int();
        return u;
    }
    TArray<TCmd_User> Users() {
        if (Pick(5) == 0)
            return std::nullopt;
        std::vector<TCmd_User> users(static_cast<std::size_t>(Pick(7)));
        for (auto& u : users)
            u = User();
        return users;
    }

    // A seat; `fit`: within the shapes the client takes (hand length, meld
    // sizes, the banker points of a winner or payer), its values still wild.
    TCmd_Player Player(bool own, bool fit) {
        TCmd_Player p;
        p.Id = own ? owner_ : (Pick(4) == 0 ? Int() : 0);
        p.Score = Int();
        p.Chip = Int();
        p.HandPa = Bool();
        p.HandPa_ary = fit ? Exactly(Between(0, p.HandPa ? 8 : 7)) : Codes(8);
        p.PaSet0_Type = Pick(3) == 0 ? Int() : Between(0, 4);
        p.PaSet0_ary = fit && p.PaSet0_Type != 0 ? Exactly(Between(3, 4)) : Codes(4);
        p.PaSet1_Type = Pick(3) == 0 ? Int() : Between(0, 4);
        p.PaSet1_ary = fit && p.PaSet1_Type != 0 ? Exactly(Between(3, 4)) : Codes(4);
        p.TenPa = Bool();
        p.HuTai_ary = Codes(20);
        p.Winner = Bool();
        p.Loster = Bool();
        p.HuTai_Banker_ary = fit && (p.Winner || p.Loster || Bool()) ? Exactly(2) : Codes(2);
        p.AvatarNo = Pick(3) == 0 ? Int() : Between(0, 5);
        p.AI = Bool();
        return p;
    }
    // Mostly four seats that fit, the local player among them; sometimes none,
    // fewer, more or seats of any shape.
    TArray<TCmd_Player> Players() {
        const int shape = Pick(10);
        if (shape == 0)
            return std::nullopt;
        const int n = shape == 1 ? Pick(4) : shape == 2 ? Between(5, 9) : 4;
        const bool fit = shape > 3;
        const int own = Pick(n + 1); // n: the local player is not seated
        std::vector<TCmd_Player> players(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            players[static_cast<std::size_t>(i)] = Player(i == own, fit);
        return players;
    }

    void Table(TTable_Event_Cmd& t) {
        t.Player_ary = Players();
        t.Round = Int();
        t.Banker_CC = Int();
        t.Chess_Idx = Pick(3) == 0 ? Int() : Between(0, 56);
        t.Chess_End = Pick(3) == 0 ? Int() : Between(0, 56);
        t.PlayerNo = Pick(3) == 0 ? Int() : Between(0, 3);
        t.SeaPa_ary = Codes(28);
    }
    int TimeOut() { return Pick(3) == 0 ? Int() : Between(-2, 12); }

    // The claims a turn or a claim menu offers.
    template <class M> void Offers(M& m) {
        m.Can_Gun = Bool();
        m.Can_Eat = Bool();
        m.Can_Pon = Bool();
        m.Can_Hu = Bool();
        m.Can_TenPa = Bool();
    }

    // Sends the record when its frame fits the client's frame buffer (what a
    // server may send); returns its name, or nothing when it did not fit.
    static std::string Send(FrameServer& server, const TBase_Cmd& record) {
        if (FrameServer::Frame(record).size() > net::FrameReader::Client_Frame_Limit)
            return "";
        server.Send_Record(record);
        return record.Job_Id;
    }
    // A record that carries the whole table and nothing else.
    template <class R> std::string Send_Table(FrameServer& server) {
        R record;
        Table(record);
        return Send(server, record);
    }

    // Sends one random record that fits a frame; returns its name.
    std::string Send_One(FrameServer& server) {
        for (;;)
            if (std::string sent = Try_One(server); !sent.empty())
                return sent;
    }

private:
    std::string Try_One(FrameServer& server) {
        switch (Pick(19)) {
        case 0: {
            TEvent_Wait_Join m;
            m.User_ary = Users();
            m.Player_ary = Players();
            m.TimeOut = TimeOut();
            m.TimeOut_Max = TimeOut();
            return Send(server, m);
        }
        case 1: {
            TEvent_Start_Game m;
            m.User_ary = Users();
            m.Player_ary = Players();
            return Send(server, m);
        }
        case 2: {
            TEvent_Start_Round m;
            Table(m);
            m.User_ary = Users();
            m.Dice_ary = Codes(3);
            return Send(server, m);
        }
        case 3:
            return Send_Table<TEvent_GetPa>(server);
        case 4:
            return Send_Table<TEvent_GetBackPa>(server);
        case 5: {
            TEvent_Wait_PutPa m;
            m.User_ary = Users();
            m.Round = Int();
            m.Banker_CC = Int();
            m.Chess_Idx = Int();
            m.Chess_End = Int();
            m.PlayerNo = Pick(3) == 0 ? Int() : Between(0, 3);
            m.SeaPa_ary = Codes(28);
            m.TimeOut = TimeOut();
            m.Can_AGun = Bool();
            m.Can_GMo = Bool();
            Offers(m);
            return Send(server, m);
        }
        case 6: {
            TEvent_PutPa m;
            Table(m);
            m.PutPa = Code();
            m.TenPa = Bool();
            return Send(server, m);
        }
        case 7:
            return Send_Table<TEvent_AGun>(server);
        case 8:
            return Send_Table<TEvent_Gun>(server);
        case 9:
            return Send_Table<TEvent_Pon>(server);
        case 10:
            return Send_Table<TEvent_Eat>(server);
        case 11:
            return Send_Table<TEvent_Hu>(server);
        case 12:
            return Send_Table<TEvent_GMo>(server);
        case 13:
            return Send_Table<TEvent_RoundOver>(server);
        case 14: {
            TEvent_Menu m;
            m.TimeOut = TimeOut();
            Offers(m);
            return Send(server, m);
        }
        case 15: {
            TEvent_Enter_Room m;
            if (Pick(3) != 0)
                m.User = User();
            return Send(server, m);
        }
        case 16: {
            TRet_Set_AI m;
            m.AI_Flag = Bool();
            return Send(server, m);
        }
        case 17: {
            TRet_Start_Game m;
            return Send(server, m);
        }
        default: {
            TRet_Enter_Room m;
            m.Room_Id = Int();
            m.Base_Bet = Int();
            m.User_ary = Users();
            return Send(server, m);
        }
        }
    }

    std::mt19937 rng_;
    int owner_;
};

} // namespace test_support
