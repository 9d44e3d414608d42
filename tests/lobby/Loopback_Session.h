#pragma once

// A signed-in session against a loopback frame server, for the tests of the
// lobby and table clients: the real session client and transport, its own
// data folder, and every delivered event recorded.

#include "engine/PlayerPrefs.h"
#include "net/TEventArgs.h"
#include "session/TClient.h"
#include "session/TClient_Cmds.h"
#include "session/TClient_Config.h"
#include "session/TUsers.h"
#include "support/FrameServer.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace test_support {

class Loopback_Session : public ::testing::Test {
public:
    // The signed-in player.
    static constexpr int Owner_Id = 501;
    static constexpr int Owner_Chip = 10000;

protected:
    using IDs = TEventArgs::IDs;

    void SetUp() override {
        FDir = std::filesystem::temp_directory_path() /
               ("tessaro_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(FDir);
        std::filesystem::create_directories(FDir);
        std::ofstream(FDir / "tessaro.conf") << "device_id = TEST-DEVICE\n";
        TClient_Config::Flags flags;
        flags.Data_Dir = FDir;
        flags.Port = std::to_string(FServer.Port());
        TClient_Config::Set_Current(TClient_Config::Load(flags));
        engine::PlayerPrefs::Open(TClient_Config::Current().Prefs_File());
        FSubscription =
            TEventArgs::OnEventArgs().Subscribe([this](const TEventArgs& e) { FEvents.push_back(e); });
        ASSERT_NO_FATAL_FAILURE(Connect_And_Sign_In());
    }

    void TearDown() override {
        Client().Req_Logout();
        Frames(5);
        FSubscription.Cancel();
        std::filesystem::remove_all(FDir);
    }

    static TClient& Client() { return TClient::Instance(); }
    static TUser& Owner() { return *TUsers::Instance().Owner(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Client().Update();
        }
    }

    // Runs frames until an event with that id is delivered; the first such
    // event since the last Clear_Events, or null after 5 s.
    const TEventArgs* Until(IDs id, std::size_t from = 0) {
        test_support::Pump_Until([&] { Client().Update(); }, [&] { return Find(id, from) != nullptr; });
        return Find(id, from);
    }
    // The first event with that id at or after index from, or null.
    const TEventArgs* Find(IDs id, std::size_t from = 0) const {
        for (std::size_t i = from; i < FEvents.size(); ++i) {
            if (FEvents[i].ID == id) {
                return &FEvents[i];
            }
        }
        return nullptr;
    }
    std::vector<IDs> Event_Ids() const {
        std::vector<IDs> ids;
        for (const auto& e : FEvents) {
            ids.push_back(e.ID);
        }
        return ids;
    }
    void Clear_Events() { FEvents.clear(); }

    // Sends the records and runs frames until an event with the id `last`
    // arrives after them.
    template <class... R> void Deliver(IDs last, const R&... records) {
        const std::size_t from = FEvents.size();
        const bool sent = (FServer.Send_Record(records) && ...);
        ASSERT_TRUE(sent);
        ASSERT_NE(Until(last, from), nullptr);
    }

    // The records in one write, queued before the next frame runs: the
    // client handles them all within one Update.
    template <class... R> void Send_In_One_Frame(const R&... records) {
        std::vector<std::uint8_t> bytes;
        (Append(bytes, FrameServer::Frame(records)), ...);
        ASSERT_TRUE(FServer.Send(bytes));
        // Long enough for the receive thread to decode every frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Client().Update();
    }

    test_support::FrameServer FServer;
    std::filesystem::path FDir;
    std::vector<TEventArgs> FEvents;
    engine::Subscription FSubscription;

private:
    static void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bytes) {
        to.insert(to.end(), bytes.begin(), bytes.end());
    }

    void Connect_And_Sign_In() {
        ASSERT_EQ(Client().Connect_Srevr(), 0);
        ASSERT_TRUE(FServer.Accept());
        ASSERT_NE(Until(IDs::Ret_Connected), nullptr);
        Client().Req_Login();
        ASSERT_TRUE(FServer.Read_Record<TReq_Login>());
        TRet_Login ret;
        ret.UID = Owner_Id;
        ret.NickName = "阿明";
        ret.Chip = Owner_Chip;
        ASSERT_TRUE(FServer.Send_Record(ret));
        ASSERT_NE(Until(IDs::Ret_Login), nullptr);
        Clear_Events();
    }
};

} // namespace test_support
