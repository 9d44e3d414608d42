#pragma once

#include "ServerFixture.h"

#include "engine/Application.h"
#include "engine/HttpClient.h"
#include "engine/PlayerPrefs.h"
#include "engine/Subscription.h"
#include "engine/headless/Headless.h"
#include "net/TEventArgs.h"
#include "session/TClient.h"
#include "session/TClient_Config.h"
#include "session/TUsers.h"

#include <filesystem>
#include <functional>
#include <thread>

namespace server::test {

// The game's session client signed in to a whole server of this process,
// with the headless engine running the scenes: the client's upload address
// and CA are the server's, its data folder is fresh, and every event the
// client raises is kept.
class SignedInFixture : public ServerFixture {
protected:
    using IDs = TEventArgs::IDs;
    using Headless = engine::headless::Headless;

    void SetUp() override {
        ServerFixture::SetUp();
        Configure();
        StartServer();
        home = dir.Path() + "/client";
        std::filesystem::create_directories(home);
        TClient_Config config;
        config.Port = std::to_string(core->Port());
        config.Upload_Port = core->UploadPort();
        config.Upload_Token = settings.upload_token;
        config.Data_Dir = config.Config_Dir = home;
        config.File_Settings["device_id"] = Device();
        TClient_Config::Set_Current(config);
        engine::PlayerPrefs::Open(config.Prefs_File());
        engine::HttpClient::SetExtraCaFile(core->Certificates().ca_cert);
        Headless::Reset();
        engine::Application::SetPersistentDataPath(home);
        subscription =
            TEventArgs::OnEventArgs().Subscribe([this](const TEventArgs& e) { events.push_back(e); });
        Client().Error_Messag.clear();
    }

    void TearDown() override {
        Client().Req_Logout();
        for (int i = 0; i < 5; ++i)
            Client().Update();
        subscription.Cancel();
        Client().Error_Messag.clear();
        Client().Binding_Type("");
        Client().Binding_Account.reset();
        Client().Binding_Picture_Url.reset();
        engine::HttpClient::AbortAll();
        engine::HttpClient::SetExtraCaFile({});
        Headless::Reset();
        ServerFixture::TearDown();
    }

    // Server settings before it starts.
    virtual void Configure() {}
    // The device the client signs in as.
    virtual std::string Device() const { return "signed-in-device"; }

    static TClient& Client() { return TClient::Instance(); }
    static TUser& Owner() { return *TUsers::Instance().Owner(); }

    // Headless frames of 1/60 s that also pump the session client (as a
    // scene controller does), with a little real time between them for the
    // loopback transfers, until done() holds; false after `timeout` of real time.
    bool Frames_Until(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            Headless::Step();
            Client().Update();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    // The first event with the id from `from` on; null when there is none.
    const TEventArgs* Event(IDs id, std::size_t from = 0) const {
        for (std::size_t i = from; i < events.size(); ++i)
            if (events[i].ID == id)
                return &events[i];
        return nullptr;
    }
    // Runs frames until an event with the id arrives after `from`; the event, or null after 10 s.
    const TEventArgs* Until(IDs id, std::size_t from = 0) {
        Frames_Until([&] { return Event(id, from) != nullptr; });
        return Event(id, from);
    }
    // Makes the request and waits for the event its reply raises.
    template <class Request> const TEventArgs* Ask(IDs reply, Request request) {
        const std::size_t from = events.size();
        request();
        return Until(reply, from);
    }

    void SignIn() {
        ASSERT_EQ(Client().Connect_Srevr(), 0);
        ASSERT_TRUE(Until(IDs::Ret_Connected));
        auto* login = Ask(IDs::Ret_Login, [] { Client().Req_Login(); });
        ASSERT_TRUE(login);
        ASSERT_FALSE(login->Get<bool>("Error")) << login->Get<std::string>("Error_Message").value_or("");
    }

    std::filesystem::path home;
    std::vector<TEventArgs> events;
    engine::Subscription subscription;
};

} // namespace server::test
