/*
 * Answers the client service's requests: Decode turns a message body into a command and Handle
 * picks the handler by the command's job id. Sign-in ties a connection to a user of the Store and
 * keeps a copy of that user in the session; the profile and chat handlers work from this copy.
 * Chat handlers check their request, build an event and pass it to Relay, which applies the rate
 * limit and picks the recipients. Apart from the requests, PingSlice keeps a timer going that
 * pings connections and closes silent ones.
 */
#include "server/ClientService.h"

#include "engine/Debug.h"
#include "server/Settings.h"
#include "server/Store.h"
#include "server/Text.h"
#include "session/TClient_Cmds.h"

#include <algorithm>

namespace server {

namespace {

const std::string kServiceId = TClient_Service_Id;

std::string Str(const TString& s) {
    return s.value_or(std::string());
}

} // namespace

ClientService::ClientService(GameServer& server, Store& store, const Settings& settings,
                             const UploadUrls& urls)
    : FServer(server), FStore(store), FSettings(settings), FUrls(urls) {}

std::string_view ClientService::Id() const {
    return kServiceId;
}

std::shared_ptr<TBase_Cmd> ClientService::Decode(std::string_view job_id, std::string_view body) {
    return TClient_Service_Decoders().Decode(job_id, body);
}

void ClientService::Handle(Session& s, TBase_Cmd& cmd) {
    // The casts below rely on the job id naming the command's real type, so an id and its struct
    // must be changed together.
    const auto& job = cmd.Job_Id;
    if (job == "TEvent_Ping") {
        // PingSlice counts this up with each ping; an answer sets it back to zero, however many
        // were open.
        s.pings_unanswered = 0;
        return;
    }
    // These two stand before the sign-in check: one performs the sign-in, and the other answers a
    // stranger with a reply of its own instead of a bare refusal.
    if (job == "TReq_Login")
        return OnLogin(s, static_cast<TReq_Login&>(cmd));
    if (job == "TReq_Update_ProFile")
        return OnUpdate_ProFile(s, static_cast<TReq_Update_ProFile&>(cmd));
    if (!s.SignedIn())
        return Refused(s, job + " before sign-in");
    if (job == "TReq_Chat_Text")
        return OnChat_Text(s, static_cast<TReq_Chat_Text&>(cmd));
    if (job == "TReq_Chat_Voice")
        return OnChat_Voice(s, static_cast<TReq_Chat_Voice&>(cmd));
    if (job == "TReq_Chat_Feeling")
        return OnChat_Feeling(s, static_cast<TReq_Chat_Feeling&>(cmd));
    if (job == "TReq_Chat_ToFeeling")
        return OnChat_ToFeeling(s, static_cast<TReq_Chat_ToFeeling&>(cmd));
    Refused(s, job + " is not a request the server takes");
}

void ClientService::OnClosed(Session&) {}

void ClientService::Refused(Session& s, const std::string& what) {
    s.Refused(what);
}

// ---------------------------------------------------------------- sign-in

void ClientService::RefuseLogin(Session& s, const std::string& message) {
    // The refusal is noted on the session and also answered, so that the client can show the
    // message; the connection is not closed here.
    Refused(s, "TReq_Login: " + message);
    TRet_Login ret;
    ret.Error = true;
    ret.Error_Message = message;
    FServer.Send(s, ret);
}

// An account is found by a pair of kind and key: the device id for a guest, the bound account for
// GooglePlay. The checks that can refuse come before FStore.SignIn, so a refused request neither
// creates a user nor changes the session.
void ClientService::OnLogin(Session& s, TReq_Login& req) {
    std::string kind, key;
    auto binding = Str(req.Binding_Type);
    if (binding.empty()) {
        kind = "guest";
        key = Str(req.Device_ID);
        if (key.empty())
            return RefuseLogin(s, "缺少裝置識別碼，無法以訪客登入。");
    } else if (binding == "GooglePlay") {
        kind = "GooglePlay";
        key = Str(req.Binding_Account);
        if (key.empty())
            return RefuseLogin(s, "缺少遊戲帳號，無法登入。");
    } else {
        // The client's own text is cut before it goes into the message, so that a long value does
        // not swell the log and the reply.
        return RefuseLogin(s, "不支援的登入方式：" + text::Utf8Prefix(binding, 32));
    }
    if (s.SignedIn()) {
        // One user per connection: the same user's sign-in is answered
        // again, another user's is refused and the connection stays as it is.
        auto known = FStore.FindSignIn(kind, key);
        // An account the store does not know is refused as well; otherwise a second sign-in on
        // this connection could create a user.
        if (!known || known->uid != s.uid)
            return RefuseLogin(s, "這個連線已經登入了其他帳號。");
    }
    bool created = false;
    auto user = FStore.SignIn(kind, key, FSettings.start_chips, &created);
    // A request without the field leaves the stored picture as it is, while an empty address
    // clears it. Guests have no account picture to update.
    if (kind == "GooglePlay" && req.Binding_Picture_Url) {
        // Only a whole web address of a sane length is kept; anything else is
        // taken as no account picture.
        auto picture = *req.Binding_Picture_Url;
        if (picture.size() > kMaxUrl) {
            Refused(s,
                    "TReq_Login: an account picture address of " + std::to_string(picture.size()) + " bytes");
            picture.clear();
        } else if (!picture.empty() && !text::IsWebAddress(picture)) {
            Refused(s, "TReq_Login: an account picture that is not an http(s) address");
            picture.clear();
        }
        // The store is written only when the address changed, not at every sign-in.
        if (picture != user.binding_picture_url) {
            FStore.SetBindingPicture(user.uid, picture);
            user.binding_picture_url = picture;
        }
    }
    if (Session* older = FServer.SetUser(s, user.uid)) {
        // The same user signed in elsewhere: the older connection is told
        // why and closed once that message is out.
        engine::Debug::Log("server: " + older->Name() + ": signed out, the user signed in on " + s.Name());
        TEvent_Logout logout;
        logout.Message = "您的帳號已在其他裝置登入。";
        FServer.Send(*older, logout);
        FServer.Close(*older, true);
    }
    // From here on the session's copy serves profile replies and chat events, so whatever changes
    // the stored profile must change this copy too.
    s.user = user;
    s.language = Str(req.Language);
    s.log.Log("signed in", s.Name(), "signed in (" + kind + (created ? ", new user)" : ")"));
    TRet_Login ret;
    ret.UID = user.uid;
    ret.NickName = user.nickname;
    ret.eMail = user.email;
    ret.Image_No = user.image_no;
    ret.Image_Url = user.image_url;
    ret.Chip = user.chip;
    ret.Sex = user.sex;
    ret.VIP = user.vip;
    ret.Error = false;
    ret.Error_Message = "";
    FServer.Send(s, ret);
}

// ---------------------------------------------------------------- profile

void ClientService::RefuseProfile(Session& s, const std::string& message) {
    Refused(s, "TReq_Update_ProFile: " + message);
    // The client takes the reply's profile whatever Error says, so the
    // refusal carries the profile as it stands.
    SendProfile(s, true, message);
}

void ClientService::SendProfile(Session& s, bool error, const std::string& message) {
    // Reads the session's copy, so after a change it must be called once s.user is up to date.
    TRet_Update_ProFile ret;
    ret.Error = error;
    ret.Error_Message = message;
    ret.Sex = s.user.sex;
    ret.Image_No = s.user.image_no;
    ret.Image_Url = s.user.image_url;
    ret.NickName = s.user.nickname;
    FServer.Send(s, ret);
}

void ClientService::OnUpdate_ProFile(Session& s, TReq_Update_ProFile& req) {
    if (!s.SignedIn())
        return RefuseProfile(s, "請先登入。");
    // A request without a nickname keeps the current one. The new values stay in locals until each
    // check has passed, so that a refusal can still send the old profile.
    std::string nickname = req.NickName ? *req.NickName : s.user.nickname;
    if (text::Utf8Length(nickname) > kMaxNickName)
        return RefuseProfile(s, "暱稱最多 12 個字。");
    if (req.Sex != 0 && req.Sex != 1)
        return RefuseProfile(s, "性別不正確。");
    std::string image_url;
    // Image_No selects where the address comes from: 0 to 5 have none, -1 takes the account
    // picture kept at sign-in, and -2 takes an uploaded photo. Other numbers are refused.
    if (req.Image_No >= 0 && req.Image_No <= 5) {
        image_url = "";
    } else if (req.Image_No == -1) {
        image_url = s.user.binding_picture_url;
    } else if (req.Image_No == -2) {
        auto crc = Str(req.Image_Crc32);
        if (crc.empty()) {
            // No new photo: the one the player has stays (a change of name or sex only).
            if (s.user.image_no != -2 || s.user.image_url.empty())
                return RefuseProfile(s, "找不到上傳的照片。");
            image_url = s.user.image_url;
        } else if (!FStore.Upload(UploadKind::Photo, crc)) {
            return RefuseProfile(s, "找不到上傳的照片。");
        } else {
            // The address is built here from an id the store knows, so the client cannot set an
            // address of its own choice.
            image_url = FUrls.Photo(crc);
        }
    } else {
        return RefuseProfile(s, "頭像編號不正確。");
    }
    // The store first, then the session's copy, then the reply, which is read from that copy.
    FStore.SetProfile(s.uid, nickname, req.Sex, req.Image_No, image_url);
    s.user.nickname = nickname;
    s.user.sex = req.Sex;
    s.user.image_no = req.Image_No;
    s.user.image_url = image_url;
    SendProfile(s, false, "");
}

// ---------------------------------------------------------------- chat

// A person's chat lines, of every kind, share one rate limit; the lines
// over it are dropped. Each recipient may drop a line too when it reads too
// slowly, so that no one is closed for what others say.
void ClientService::Relay(Session& from, const TBase_Cmd& cmd) {
    // try_emplace makes a limiter only for a user's first line and otherwise returns the existing
    // one, with what is left of its allowance.
    auto limit = FChatLimits.try_emplace(from.uid, FSettings.chat_burst, FSettings.chat_per_second).first;
    if (!limit->second.Take(RateLimit::Clock::now()))
        return from.log.Log("chat over the rate limit", from.Name(),
                            "chat dropped: over the rate limit of " +
                                std::to_string(FSettings.chat_per_second) + " lines a second",
                            1);
    // Encoded once, and the same frame goes to each recipient.
    auto frame = FServer.Encode(cmd);
    FServer.ForEachSession([&](Session& to) {
        if (!to.SignedIn() || to.replaced)
            return;
        // Area and room must both match, so room 3 of one area does not hear room 3 of another. A
        // sender outside a room reaches every signed-in session, those in rooms included. The
        // sender gets the line too, and the last argument is false for that copy alone.
        if (from.InRoom() ? (to.area_id == from.area_id && to.room_id == from.room_id) : true)
            FServer.SendFrame(to, frame, &to != &from);
    });
}

void ClientService::OnChat_Text(Session& s, TReq_Chat_Text& req) {
    auto line = Str(req.Text);
    if (line.empty())
        return Refused(s, "TReq_Chat_Text without text");
    TEvent_Chat_Text ev;
    ev.UId = s.uid;
    // A line that is too long is shortened rather than refused.
    ev.Text = text::Utf8Prefix(line, kMaxChatText);
    Relay(s, ev);
}

void ClientService::OnChat_Voice(Session& s, TReq_Chat_Voice& req) {
    auto url = Str(req.Voice_Url);
    // The address must have the form this server gives out, and the store must know the recording
    // it names; passing both, it is relayed as it came.
    auto id = FUrls.VoiceId(url);
    if (!id || !FStore.Upload(UploadKind::Voice, *id))
        return Refused(s, "TReq_Chat_Voice with an address this server did not issue");
    TEvent_Chat_Voice ev;
    ev.UId = s.uid;
    ev.Sex = s.user.sex;
    ev.Image_No = s.user.image_no;
    ev.Image_Url = s.user.image_url;
    ev.NickName = s.user.nickname;
    ev.Voice_Url = url;
    ev.Chip = s.user.chip;
    Relay(s, ev);
}

void ClientService::OnChat_Feeling(Session& s, TReq_Chat_Feeling& req) {
    // Valid numbers run from 0 to 19, since kFeelings is 20.
    if (req.Image_No < 0 || req.Image_No >= kFeelings)
        return Refused(s, "TReq_Chat_Feeling " + std::to_string(req.Image_No) + " is not an emote");
    TEvent_Chat_Feeling ev;
    ev.UId = s.uid;
    ev.Image_No = req.Image_No;
    Relay(s, ev);
}

void ClientService::OnChat_ToFeeling(Session& s, TReq_Chat_ToFeeling& req) {
    if (req.Image_No < 0 || req.Image_No >= kToFeelings)
        return Refused(s, "TReq_Chat_ToFeeling " + std::to_string(req.Image_No) + " is not an emote");
    Session* to = FServer.FindUser(req.To_UId);
    // Order matters: to is tested for null before its fields are read. The target must be someone
    // else in the sender's area and room.
    if (!s.InRoom() || !to || to == &s || to->area_id != s.area_id || to->room_id != s.room_id)
        return Refused(s, "TReq_Chat_ToFeeling to user " + std::to_string(req.To_UId) +
                              ", who is not at the table");
    TEvent_Chat_ToFeeling ev;
    ev.From_UId = s.uid;
    ev.To_UId = req.To_UId;
    ev.Image_No = req.Image_No;
    // The whole room gets the event, not just the target, so it names both players.
    Relay(s, ev);
}

// ---------------------------------------------------------------- keep-alive

int ClientService::PingSlices() const {
    // An interval of 20 s gives 2000 slices of 10 ms. One of 5 ms divides to 0 and is raised to 1,
    // which also keeps the divisions by this number valid; above 1000 s the count stays at 100000
    // and the slices grow longer.
    return static_cast<int>(std::clamp<std::int64_t>(FSettings.ping_interval / kPingSliceTime, 1, 100000));
}

// The interval is cut into short slices and each connection is pinged in the
// slice of its id: ten thousand connections get a few pings every few
// milliseconds rather than bursts that the lobby's replies wait behind.
void ClientService::StartKeepAlive() {
    FServer.Post([this] { FServer.After(FSettings.ping_interval / PingSlices(), [this] { PingSlice(0); }); });
}

void ClientService::PingSlice(int slice) {
    // Silent connections are gathered first and closed after the walk, so that no session is
    // closed while the sessions are being visited.
    std::vector<Session*> silent;
    std::string ping;
    int slices = PingSlices();
    FServer.ForEachSessionOf(slice, slices, [&](Session& s) {
        // With ping_misses at 3, a connection that never answers gets three pings, and its fourth
        // visit closes it, about three intervals after the first ping.
        if (s.pings_unanswered >= FSettings.ping_misses) {
            silent.push_back(&s);
            return;
        }
        // Encoded at the first connection that needs it and reused for the rest of the slice; a
        // slice without connections encodes nothing.
        if (ping.empty())
            ping = FServer.Encode(TEvent_Ping());
        ++s.pings_unanswered;
        FServer.SendFrame(s, ping);
    });
    for (Session* s : silent) {
        engine::Debug::Log("server: " + s->Name() + ": no answer to " + std::to_string(s->pings_unanswered) +
                           " pings, closing");
        FServer.Close(*s, false);
    }
    // Each slice sets the timer for the next, so the chain lasts only as long as this call is
    // reached. With 2000 slices, 1999 is followed by 0, and a connection's turn comes round once
    // per interval.
    FServer.After(FSettings.ping_interval / slices,
                  [this, slice, slices] { PingSlice((slice + 1) % slices); });
}

} // namespace server
