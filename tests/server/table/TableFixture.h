#pragma once

#include "ServerFixture.h"
#include "TablePlayer.h"
#include "server/Store.h"
#include "server/table/TableService.h"

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace server::test {

// A seeded server whose tables play as fast as their limits allow: the
// limits are the server's settings, and the pauses that only let a client
// animate are made short.
class TableFixture : public ServerFixture {
protected:
    void SetUp() override {
        using namespace std::chrono_literals;
        ServerFixture::SetUp();
        settings.seed = 20240607;
        settings.turn_time = 5s;
        settings.claim_time = 5s;
        settings.join_wait_time = 10s;
        StartServer();
        ShortPauses();
    }

    void ShortPauses() {
        using namespace std::chrono_literals;
        OnGameThread([&] {
            auto& t = core->Tables().Context().timing;
            t.start_game = t.deal = t.discard = t.claimed = t.computer = 2ms;
            t.round_over = 5ms;
            return 0;
        });
    }

    // Other limits for the tables to come.
    void SetTiming(std::chrono::milliseconds turn, std::chrono::milliseconds claim) {
        OnGameThread([&] {
            auto& t = core->Tables().Context().timing;
            t.turn = turn;
            t.claim = claim;
            return 0;
        });
    }

    std::unique_ptr<TablePlayer> SignIn(const std::string& device) {
        auto p = std::make_unique<TablePlayer>(core->Port(), 0);
        TReq_Login req;
        req.Device_ID = device;
        p->Send(req);
        auto ret = p->client.Wait<TRet_Login>("TRet_Login");
        EXPECT_TRUE(ret && !ret->Error) << device;
        p->uid = ret ? ret->UID : 0;
        return p;
    }

    // A guest who holds that many chips: they are set in the store before it
    // signs in again (the server knows a session's chips from its sign-in).
    std::unique_ptr<TablePlayer> SignInWith(const std::string& device, int chips) {
        const int uid = SignIn(device)->uid;
        EXPECT_TRUE(core->Data().AddChips(uid, chips - StoredChips(uid), "test"));
        auto p = SignIn(device);
        EXPECT_EQ(p->uid, uid);
        return p;
    }

    // Signed in and in the room, past the room's reply.
    std::unique_ptr<TablePlayer> Sit(const std::string& device, int area = 1, int room = 1) {
        auto p = SignIn(device);
        p->Enter(area, room);
        EXPECT_TRUE(p->Wait<TRet_Enter_Room>("TRet_Enter_Room")) << device;
        return p;
    }

    int Seated(int area, int room) {
        return OnGameThread([&] { return core->Rooms().FindRoom(area, room)->Seated(); });
    }

    int StoredChips(int uid) { return core->Data().User(uid)->chip; }

    // What the round of a room holds, to see that a request changed nothing.
    struct RoundView {
        std::array<rules::Hand, rules::kSeats> hands;
        std::vector<rules::Piece> sea;
        int front = 0, end = 0, turn = 0;
        rules::Phase phase = rules::Phase::Over;
        bool operator==(const RoundView&) const = default;
    };
    std::optional<RoundView> RoundOf(int area, int room) {
        return OnGameThread([&]() -> std::optional<RoundView> {
            const Table* table = core->Tables().Find(area, room);
            const rules::Round* round = table ? table->CurrentRound() : nullptr;
            if (!round)
                return std::nullopt;
            RoundView v;
            for (int i = 0; i < rules::kSeats; ++i)
                v.hands[i] = round->hand(i);
            v.sea = round->sea();
            v.front = round->wall().front();
            v.end = round->wall().end();
            v.turn = round->turn();
            v.phase = round->phase();
            return v;
        });
    }
};

template <class Faults> std::string Lines(const Faults& faults) {
    std::string all;
    for (const auto& f : faults)
        all += f + "\n";
    return all;
}

} // namespace server::test
