#pragma once

#include "server/GameServer.h"
#include "server/RateLimit.h"
#include "server/Service.h"
#include "server/UploadServer.h"

#include <chrono>
#include <functional>
#include <string>
#include <unordered_map>

class TBase_Cmd;
struct TReq_Login;
struct TReq_Update_ProFile;
struct TReq_Chat_Text;
struct TReq_Chat_Voice;
struct TReq_Chat_Feeling;
struct TReq_Chat_ToFeeling;

namespace server {

class Store;
struct Settings;

// "TClient_Service": sign-in, keep-alive, profile and chat relays.
class ClientService : public Service {
public:
    static constexpr std::size_t kMaxNickName = 12; // characters
    static constexpr std::size_t kMaxChatText = 100;
    static constexpr int kFeelings = 20;
    static constexpr int kToFeelings = 5;
    // Longest account picture address kept; a longer one would make the
    // sign-in reply too large for the client's frame.
    static constexpr std::size_t kMaxUrl = 512;

    ClientService(GameServer& server, Store& store, const Settings& settings, const UploadUrls& urls);

    std::string_view Id() const override;
    std::shared_ptr<TBase_Cmd> Decode(std::string_view job_id, std::string_view body) override;
    void Handle(Session& session, TBase_Cmd& cmd) override;
    void OnClosed(Session& session) override;

    // Pings every connection each interval; closes those that left too many unanswered.
    void StartKeepAlive();

    // Sends to the sender's audience: the players of the same room, or every
    // signed-in player when the sender is in the lobby; within the sender's
    // chat rate limit.
    void Relay(Session& from, const TBase_Cmd& cmd);

private:
    void OnLogin(Session& s, TReq_Login& req);
    void OnUpdate_ProFile(Session& s, TReq_Update_ProFile& req);
    void OnChat_Text(Session& s, TReq_Chat_Text& req);
    void OnChat_Voice(Session& s, TReq_Chat_Voice& req);
    void OnChat_Feeling(Session& s, TReq_Chat_Feeling& req);
    void OnChat_ToFeeling(Session& s, TReq_Chat_ToFeeling& req);
    void RefuseLogin(Session& s, const std::string& message);
    void RefuseProfile(Session& s, const std::string& message);
    // The profile as it stands, with the outcome.
    void SendProfile(Session& s, bool error, const std::string& message);
    void PingSlice(int slice);
    // The interval is cut into slices of this length (or one slice when shorter).
    static constexpr std::chrono::milliseconds kPingSliceTime{10};
    int PingSlices() const;
    void Refused(Session& s, const std::string& what);

    GameServer& FServer;
    Store& FStore;
    const Settings& FSettings;
    const UploadUrls& FUrls;
    std::unordered_map<int, RateLimit> FChatLimits; // by user id: a new connection does not reset it
};

} // namespace server
