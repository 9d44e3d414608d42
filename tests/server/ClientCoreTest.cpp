// The game's own session and lobby clients (TClient, TTitle_Client and their
// stores) against the real server in this process: what the player's lobby
// shows comes out of the server's replies as the client reads them.

#include "MediaSamples.h"
#include "SignedInFixture.h"
#include "UploadForms.h"

#include "lobby/TLeaderBoard_Datas.h"
#include "lobby/TMarquees.h"
#include "lobby/TTitle_Client.h"
#include "net/TEventArgs.h"
#include "server/Lobby.h"
#include "server/TitleService.h"
#include "server/UploadServer.h"
#include "session/TClient.h"
#include "session/TClient_Config.h"
#include "session/THelper_Base.h"
#include "session/TUsers.h"

#include <httplib.h>

namespace server {
namespace {

// Drives the game's client singletons against the server core: a test signs in, passes a request
// to Ask with the id of the reply it awaits, then reads what the client stored in Owner(), Title()
// or another store. Guests and uploads play the other side. The client stores are singletons that
// outlive one test, so a check must not assume that they start empty.
class ClientCoreTest : public test::SignedInFixture {
protected:
    void SetUp() override {
        SignedInFixture::SetUp();
        TTitle_Client::Instance(); // registered before the first lobby reply
    }
    // The last test signs a guest in under this same id to push the client out, so the two strings
    // must stay equal.
    std::string Device() const override { return "core-device"; }

    // A client of the upload endpoint that trusts the server's own CA.
    std::unique_ptr<httplib::SSLClient> Uploads() {
        // The endpoint's certificate is checked against the CA file of the running core, so a
        // certificate from another issuer fails the handshake. The call then gives an empty
        // result, which the tests catch by asserting the result before they read its status.
        auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", core->UploadPort());
        c->set_ca_cert_path(core->Certificates().ca_cert.string().c_str());
        c->enable_server_certificate_verification(true);
        return c;
    }
    // The text of a member of the reply's "data" object ("" when missing).
    static std::string DataMember(const std::string& body, const std::string& name) {
        // A plain text search, not a JSON parser: the body must start with exactly {"data":{ and
        // have no space around the colon. The key includes the value's opening quote, so a number
        // is not found. In {"data":{"Crc32":"1a2b"}} the key is found at 9 and is 9 long, so the
        // value starts at 18 and runs to the next quote: 1a2b. An escaped quote inside a value
        // would cut it short.
        auto key = "\"" + name + "\":\"";
        auto at = body.find(key);
        if (body.rfind("{\"data\":{", 0) != 0 || at == std::string::npos)
            return "";
        at += key.size();
        return body.substr(at, body.find('"', at) - at);
    }
    // The path of an address on the upload endpoint.
    std::string PathOf(const std::string& url) {
        // The base is cut off because the client from Uploads() already holds host and port. An
        // address with another base gives "?", so that it is not fetched by its path alone as if
        // it belonged to this endpoint.
        auto base = core->Uploads().Urls().base;
        return url.rfind(base, 0) == 0 ? url.substr(base.size()) : "?";
    }

    static TTitle_Client& Title() { return TTitle_Client::Instance(); }
};

TEST_F(ClientCoreTest, TheClientSignsInAndReadsTheLobbyFiguresChipsAndRooms) {
    // A fatal failure inside SignIn returns only from SignIn; the macro ends the test as well,
    // before it reads a client that is not signed in.
    ASSERT_NO_FATAL_FAILURE(SignIn());
    EXPECT_GT(Client().Binding_UID, 0);
    EXPECT_EQ(Owner().Id, Client().Binding_UID);
    EXPECT_EQ(Owner().Chip, 10000);
    // The fallback "?" tells a missing nickname from an empty one: only a name that is present and
    // empty passes.
    EXPECT_EQ(Owner().NickName.value_or("?"), "");
    EXPECT_EQ(Owner().Sex, 1);

    ASSERT_TRUE(Ask(IDs::Ret_Title_Data, [] { Title().Req_Title_Data(); }));
    EXPECT_EQ(Title().NewPlayer_Base_Bet, 100);
    EXPECT_EQ(Title().ProPlayer_Base_Bet, 1000);
    EXPECT_EQ(Title().RichPlayer_Base_Bet, 10000);
    EXPECT_EQ(Title().Free_Chip, 2000);
    EXPECT_EQ(Title().Rank, 0);

    ASSERT_TRUE(Ask(IDs::Ret_Free_Chip, [] { Title().Req_Free_Chip(1); }));
    // Old_Chip keeps the balance from before the grant, while the owner already has 10000 + 2000 =
    // 12000.
    EXPECT_EQ(Title().Old_Chip, 10000);
    EXPECT_EQ(Owner().Chip, 12000);

    // Set before the room list is asked for; it is the same area 2 in which FindRoom looks up the
    // room below.
    Client().Area_Id = 2;
    ASSERT_TRUE(Ask(IDs::Ret_Room_List, [] { Title().Req_Room_List(true); }));
    ASSERT_TRUE(Title().Room_Data_ary);
    ASSERT_EQ(Title().Room_Data_ary->size(), 30u);
    EXPECT_EQ(Owner().Chip, 12000);
    // The table module seats players; the lobby lists whoever sits.
    EXPECT_EQ((*Title().Room_Data_ary)[8].User_ary->at(2), 0);
    // The seat is written on the game thread so that the change does not race with the server's
    // own work on its rooms. No message goes out for it, so the list is asked for again before the
    // client's copy is read.
    OnGameThread([&] {
        core->Rooms().FindRoom(2, 9)->seats[2] = Client().Binding_UID;
        return 0;
    });
    ASSERT_TRUE(Ask(IDs::Ret_Room_List, [] { Title().Req_Room_List(false); }));
    // Room ids count from 1 and the array from 0, so room 9 is at index 8.
    EXPECT_EQ((*Title().Room_Data_ary)[8].Room_Id, 9);
    EXPECT_EQ((*Title().Room_Data_ary)[8].User_ary->at(2), Client().Binding_UID);
    ASSERT_TRUE(Ask(IDs::Ret_Player_CC, [] { Title().Req_Player_CC(); }));
    // The one guest counted is the uid put into the seat above, in area 2.
    EXPECT_EQ(Title().ProPlayer_Guest_CC, 1);
}

TEST_F(ClientCoreTest, TheMarqueeStoreCatchesUpWithoutRepeatingLines) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    auto& marquees = TMarquees::Instance();
    // The store lives as long as the process, so it may hold the lines of an
    // earlier server; the server sends only lines above the highest id held.
    int held_max = marquees.Get_Max_Id();
    auto held = marquees.System_Items().size();
    ASSERT_TRUE(Ask(IDs::Ret_Marquee, [] { Title().Req_Marques(); }));
    // The full count holds only for a store that was empty; with older lines held, the server
    // skips the ids up to the highest one.
    if (held_max == 0) {
        EXPECT_EQ(marquees.System_Items().size(), static_cast<std::size_t>(core->Data().MarqueeCount()))
            << "every standing line of the server";
    }
    int id = 0;
    // A fresh server may number its lines below the ids the store already holds, and such lines
    // would not be sent. Lines are added until one passes the highest id held: with 7 held and the
    // server's next id 4, ids 4 to 8 are added and only 8 is new to the client.
    while (id <= marquees.Get_Max_Id())
        id = OnGameThread([&] { return core->Title().AddStandingMarquee("新的一行"); });
    // Counted again because the first request may have added lines.
    held = marquees.System_Items().size();
    ASSERT_TRUE(Ask(IDs::Ret_Marquee, [] { Title().Req_Marques(); }));
    ASSERT_EQ(marquees.System_Items().size(), held + 1) << "only the new line";
    EXPECT_EQ(marquees.System_Items().back().Id, id);
    EXPECT_EQ(marquees.System_Items().back().Text.value_or(""), "新的一行");
    ASSERT_TRUE(Ask(IDs::Ret_Marquee, [] { Title().Req_Marques(); }));
    EXPECT_EQ(marquees.System_Items().size(), held + 1) << "nothing new, nothing added";
}

TEST_F(ClientCoreTest, TheLeaderboardCacheFillsRowByRowWithPrintableTimes) {
    TRet_Login rival;
    auto other = Guest("rival", &rival);
    ASSERT_NO_FATAL_FAILURE(SignIn());
    auto now = static_cast<std::int64_t>(std::time(nullptr));
    // The two scores fix the order, 5000 at index 0 and 800 at index 1, and the two times lie far
    // enough apart to print differently.
    core->Data().AddScore(rival.UID, 5000, now - 7200);
    core->Data().AddScore(Client().Binding_UID, 800, now - 60);

    auto& board = TLeaderBoard_Datas::Instance();
    ASSERT_TRUE(Ask(IDs::Ret_LeaderBoard, [] { Title().Req_LeaderBoard(); }));
    EXPECT_EQ(board.Total_CC(), 2);
    ASSERT_TRUE(board.Owner_LeaderBoard_User_Data);
    EXPECT_EQ(board.Owner_LeaderBoard_User_Data->Idx, 1);
    EXPECT_EQ(board.Owner_LeaderBoard_User_Data->Score, 800);

    // The board request gave the total and the owner's row; a row of the list is fetched by its
    // zero-based index, and the event names the row that was filled.
    auto* filled = Ask(IDs::Ret_LeaderBoard_Data, [] { Title().Req_LeaderBoard_Data(0); });
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->Get<int>("Idx"), 0);
    auto top = board.Get_By_Idx(0);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->Flag, 1);
    ASSERT_TRUE(top->User_Data);
    EXPECT_EQ(top->User_Data->Id, rival.UID);
    EXPECT_EQ(top->Score, 5000);
    // The client prints the row's time as time passed since; the text must parse.
    auto printed = THelper_Base::Print_DateTime(top->Update_DateTime.value_or(""));
    EXPECT_FALSE(printed.empty()) << top->Update_DateTime.value_or("");
    EXPECT_NE(printed,
              THelper_Base::Print_DateTime(board.Owner_LeaderBoard_User_Data->Update_DateTime.value_or("")))
        << "two hours ago and a minute ago print differently";
}

TEST_F(ClientCoreTest, ChatAndProfileGoBothWaysBetweenTheClientAndOthers) {
    TRet_Login friend_login;
    auto pal = Guest("pal", &friend_login);
    ASSERT_NO_FATAL_FAILURE(SignIn());

    ASSERT_TRUE(
        Ask(IDs::Ret_Update_ProFile, [] { Client().Req_Update_ProFile(0, 3, std::nullopt, "阿花"); }));
    EXPECT_EQ(Owner().NickName.value_or(""), "阿花");
    EXPECT_EQ(Owner().Image_No, 3);
    EXPECT_EQ(Owner().Sex, 0);
    // A refusal comes back under the same id as a success, so only the Error member tells them
    // apart.
    auto* refused =
        Ask(IDs::Ret_Update_ProFile, [] { Client().Req_Update_ProFile(0, 9, std::nullopt, "阿花"); });
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->Get<bool>("Error"));
    EXPECT_EQ(Owner().Image_No, 3) << "the refusal carries the profile as it stands";

    // A lobby line reaches every signed-in player, the sender too.
    auto* echo = Ask(IDs::Event_Chat_Text, [] { Client().Req_Chat_Text("大家好"); });
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->Get<int>("UId"), Client().Binding_UID);
    auto heard = pal->Wait<TEvent_Chat_Text>("TEvent_Chat_Text");
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->UId, Client().Binding_UID);
    EXPECT_EQ(heard->Text, "大家好");

    TReq_Chat_Text line;
    line.Text = "你好";
    // Marked before the send, so that the wait skips the echo of the client's own line, which has
    // the same event id.
    auto from = events.size();
    pal->Send(line);
    auto* said = Until(IDs::Event_Chat_Text, from);
    ASSERT_TRUE(said);
    EXPECT_EQ(said->Get<int>("UId"), friend_login.UID);
    EXPECT_EQ(said->Get<std::string>("Text").value_or(""), "你好");
}

TEST_F(ClientCoreTest, AGamesAccountSignsInToTheSameUserOnAnyDeviceWithItsPicture) {
    // The account is set before SignIn because the sign-in binds it; the second device below sends
    // the same type and account to reach the same user.
    Client().Binding_Type(TClient::GooglePlay);
    Client().Binding_Account = "g-4711";
    Client().Binding_Picture_Url = "https://example.org/g-4711.png";
    ASSERT_NO_FATAL_FAILURE(SignIn());
    int uid = Client().Binding_UID;
    // Picture -1 is the account's own picture.
    ASSERT_TRUE(
        Ask(IDs::Ret_Update_ProFile, [] { Client().Req_Update_ProFile(1, -1, std::nullopt, "帳號"); }));
    EXPECT_EQ(Owner().Image_No, -1);
    EXPECT_EQ(Owner().Image_Url.value_or(""), "https://example.org/g-4711.png");

    auto elsewhere = Connect();
    TReq_Login req;
    req.Device_ID = "another-phone";
    req.Binding_Type = "GooglePlay";
    req.Binding_Account = "g-4711";
    auto from = events.size();
    elsewhere->Send(req);
    auto ret = elsewhere->Wait<TRet_Login>("TRet_Login");
    ASSERT_TRUE(ret && !ret->Error);
    EXPECT_EQ(ret->UID, uid);
    ASSERT_TRUE(Until(IDs::Event_Logout, from)) << "the account moved to the other device";
}

TEST_F(ClientCoreTest, AnUploadedPhotoBecomesThePictureThatItsAddressServes) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    auto jpeg = test::MakeJpeg(96, 96);
    auto http = Uploads();
    auto res =
        http->Post("/", test::PhotoForm(jpeg, "{\"UId\":" + std::to_string(Client().Binding_UID) + "}"));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    auto crc = DataMember(res->body, "Crc32");
    ASSERT_FALSE(crc.empty()) << res->body;

    // The checksum from the upload's reply ties the profile to the stored photo, with picture
    // number -2 standing for an uploaded one.
    auto* updated = Ask(IDs::Ret_Update_ProFile, [&] { Client().Req_Update_ProFile(1, -2, crc, "照片"); });
    ASSERT_TRUE(updated);
    EXPECT_FALSE(updated->Get<bool>("Error"));
    EXPECT_EQ(Owner().Image_No, -2);
    auto url = Owner().Image_Url.value_or("");
    auto got = http->Get(PathOf(url));
    ASSERT_TRUE(got) << url;
    EXPECT_EQ(got->status, 200) << url;
    EXPECT_EQ(got->get_header_value("Content-Type"), "image/jpeg");
    EXPECT_EQ(got->body, jpeg);
}

TEST_F(ClientCoreTest, AnUploadedVoiceMessageIsRelayedAndServedAsAnMp3) {
    TRet_Login pal_login;
    auto pal = Guest("pal", &pal_login);
    ASSERT_NO_FATAL_FAILURE(SignIn());
    std::string mulaw;
    // One second of sound at 8000 samples a second: a square wave of 20 samples high and 20 low,
    // which is 200 Hz.
    for (int i = 0; i < 8000; ++i)
        mulaw += static_cast<char>(test::MuLawEncode((i % 40 < 20) ? 6000 : -6000));
    auto http = Uploads();
    auto res = http->Post("/", test::VoiceForm(settings.upload_token, test::Zip(mulaw), 8000));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    auto url = DataMember(res->body, "Voice_Url");
    ASSERT_FALSE(url.empty()) << res->body;

    auto* own = Ask(IDs::Event_Chat_Voice, [&] { Client().Req_Chat_Voice(url); });
    ASSERT_TRUE(own);
    EXPECT_EQ(own->Get<std::string>("Voice_Url").value_or(""), url);
    auto heard = pal->Wait<TEvent_Chat_Voice>("TEvent_Chat_Voice");
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->UId, Client().Binding_UID);
    EXPECT_EQ(heard->Voice_Url, url);
    auto got = http->Get(PathOf(url));
    ASSERT_TRUE(got) << url;
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->get_header_value("Content-Type"), "audio/mpeg");
    auto audio = test::DecodeMp3(got->body);
    EXPECT_EQ(audio.rate, 8000);
    // MP3 stores whole frames and adds padding, so the length may differ by 5 percent, from 7600
    // to 8400 samples.
    EXPECT_NEAR(static_cast<double>(audio.samples.size()), 8000.0, 8000 * 0.05);
}

TEST_F(ClientCoreTest, ASignInOfTheSameDeviceElsewhereSignsTheClientOut) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    // Both waits below search from this one mark, so the sign-out and the lost connection may
    // arrive in either order.
    auto from = events.size();
    auto newer = Guest("core-device");
    ASSERT_TRUE(Until(IDs::Event_Logout, from));
    EXPECT_FALSE(Client().Error_Messag.empty());
    ASSERT_TRUE(Until(IDs::Ret_Discounted, from)) << "the server closes the older connection";
    EXPECT_EQ(Client().Connect_Srevr(), -1) << "a signed-out client does not come back on its own";
}

} // namespace
} // namespace server
