#pragma once

#include "TestClient.h"
#include "lobby/TTitle_Cmds.h"
#include "server/GameServer.h"
#include "server/ServerCore.h"
#include "session/TClient_Cmds.h"

#include <future>
#include <gtest/gtest.h>
#include <memory>

namespace server::test {

// A whole server in the test's process, on ephemeral ports, in a fresh data folder.
class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        settings.data_dir = dir.Path();
        settings.port = 0;
        settings.upload_port = 0;
        settings.ping_interval = std::chrono::seconds(60);
    }
    void TearDown() override { StopServer(); }

    void StartServer() {
        core = std::make_unique<ServerCore>(settings);
        core->Start();
    }
    void StopServer() {
        if (core)
            core->Stop();
        core.reset();
    }

    std::unique_ptr<TestClient> Connect(int receive_buffer = 0) {
        return std::make_unique<TestClient>(core->Port(), receive_buffer);
    }

    // A connection signed in as the guest of that device.
    std::unique_ptr<TestClient> Guest(const std::string& device, TRet_Login* reply = nullptr,
                                      int receive_buffer = 0) {
        auto c = Connect(receive_buffer);
        TReq_Login req;
        req.Device_ID = device;
        req.Language = "zh_TW";
        c->Send(req);
        auto ret = c->Wait<TRet_Login>("TRet_Login");
        EXPECT_TRUE(ret && !ret->Error) << device << c->frame_error;
        if (ret && reply)
            *reply = *ret;
        return c;
    }

    // Runs fn on the game thread and waits for it.
    template <class F> auto OnGameThread(F fn) {
        std::packaged_task<decltype(fn())()> task(std::move(fn));
        auto result = task.get_future();
        core->Game().Post([&task] { task(); });
        return result.get();
    }

    // Seats the user at a room as the table module will.
    void Seat(int uid, int area, int room) {
        OnGameThread([&] {
            auto* s = core->Game().FindUser(uid);
            EXPECT_NE(s, nullptr);
            if (!s)
                return 0;
            s->area_id = area;
            s->room_id = room;
            return 0;
        });
    }

    TempDir dir;
    LogCapture log;
    Settings settings;
    std::unique_ptr<ServerCore> core;
};

} // namespace server::test
