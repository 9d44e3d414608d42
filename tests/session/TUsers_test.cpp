#include "session/TUsers.h"

#include "engine/Debug.h"
#include "session/TClient_Cmds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TRet_Login Login(int uid, const char* nick) {
    TRet_Login r;
    r.UID = uid;
    r.NickName = nick;
    r.eMail = "p@example.com";
    r.Image_No = 2;
    r.Image_Url = "https://h/p.png";
    r.Chip = 5000;
    r.Sex = 1;
    r.VIP = true;
    return r;
}

TEvent_Chat_Voice Voice(int uid, TString nick, int chip, TString image_url) {
    TEvent_Chat_Voice v;
    v.UId = uid;
    v.NickName = std::move(nick);
    v.Chip = chip;
    v.Image_No = 4;
    v.Image_Url = std::move(image_url);
    v.Sex = 1;
    v.Voice_Url = "https://h/v.mp3";
    return v;
}

TEST(TUsers, AddMakesOneEntryPerIdInTheOrderFirstMet) {
    TUsers users;
    EXPECT_EQ(users.Get(7), nullptr);
    TUser* seven = users.Add(7);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->Id, 7);
    EXPECT_EQ(seven->NickName, std::nullopt);
    EXPECT_EQ(seven->Chip, 0);
    seven->Chip = 10;
    TUser* three = users.Add(3);
    EXPECT_EQ(users.Add(7), seven); // the same object, unchanged
    EXPECT_EQ(seven->Chip, 10);
    EXPECT_EQ(users.Get(3), three);
    EXPECT_EQ(users.Items(), (std::vector<TUser*>{seven, three}));
    EXPECT_EQ(users.Owner(), nullptr);
}

// A server that sends ever new ids: the directory stops growing at its cap,
// the owner stays, and the records met longest ago become the new ones (a
// pointer a view holds stays valid).
TEST(TUsers, EndlessNewIdsStopAtTheCapAndKeepTheOwner) {
    TUsers users;
    TRet_Login login;
    login.UID = 1;
    users.Decode_Data(login);
    TUser* second = users.Add(2);
    const int last = static_cast<int>(TUsers::kMax_Users) + 500;
    for (int id = 3; id <= last; ++id) {
        users.Add(id);
    }
    EXPECT_EQ(users.Items().size(), TUsers::kMax_Users);
    EXPECT_EQ(users.Get(1), users.Owner());
    EXPECT_EQ(users.Get(2), nullptr);
    EXPECT_NE(users.Get(last), nullptr);
    EXPECT_EQ(users.Items().front(), users.Owner());
    EXPECT_GT(second->Id, 2); // taken over by a newer user
    EXPECT_EQ(users.Get(second->Id), second);
}

TEST(TUsers, EveryUpdateOverwritesOnlyTheFieldsItNames) {
    TUsers users;
    users.Decode_Data(Login(11, "Owner"));
    TUser* owner = users.Owner();
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->Id, 11);
    EXPECT_EQ(owner->eMail, "p@example.com");
    EXPECT_EQ(owner->Chip, 5000);
    EXPECT_TRUE(users.VIP);

    // A voice message about someone else, twice: one entry, the second wins,
    // empty and zero values included.
    TUser* other = users.Decode_Data(Voice(20, "Amy", 300, "https://h/a.png"));
    EXPECT_EQ(users.Decode_Data(Voice(20, std::nullopt, 0, "")), other);
    EXPECT_EQ(users.Items().size(), 2u);
    EXPECT_EQ(other->NickName, std::nullopt);
    EXPECT_EQ(other->Chip, 0);
    EXPECT_EQ(other->Image_Url, "");
    EXPECT_EQ(other->Image_No, 4);

    // A voice message about the owner keeps the e-mail that only sign-in sets.
    EXPECT_EQ(users.Decode_Data(Voice(11, "Renamed", 4500, "https://h/b.png")), owner);
    EXPECT_EQ(owner->Chip, 4500);
    EXPECT_EQ(owner->eMail, "p@example.com");

    // A refused profile reply still carries the server's values; chips and e-mail stay.
    TRet_Update_ProFile profile;
    profile.Error = true;
    profile.Error_Message = "name taken";
    profile.NickName = "Server's";
    profile.Sex = 0;
    profile.Image_No = -2;
    profile.Image_Url = "https://h/c.png";
    users.Decode_Data(profile);
    EXPECT_EQ(owner->NickName, "Server's");
    EXPECT_EQ(owner->Sex, 0);
    EXPECT_EQ(owner->Image_No, -2);
    EXPECT_EQ(owner->Image_Url, "https://h/c.png");
    EXPECT_EQ(owner->Chip, 4500);
    EXPECT_EQ(owner->eMail, "p@example.com");
}

TEST(TUsers, SigningInAsAnotherUserKeepsThePreviousOwnerListed) {
    TUsers users;
    users.Decode_Data(Login(1, "First"));
    TUser* first = users.Owner();
    auto second_login = Login(2, "Second");
    second_login.VIP = false;
    users.Decode_Data(second_login);
    EXPECT_EQ(users.Owner()->Id, 2);
    EXPECT_FALSE(users.VIP);
    EXPECT_EQ(users.Get(1), first);
    EXPECT_EQ(first->NickName, "First");
}

TEST(TUsers, ClearForgetsEntriesButKeepsTheOwnerAndHeldPointers) {
    TUsers users;
    users.Decode_Data(Login(1, "Owner"));
    TUser* held = users.Decode_Data(Voice(5, "Held", 1, ""));
    users.Clear();
    EXPECT_TRUE(users.Items().empty());
    EXPECT_EQ(users.Get(5), nullptr);
    ASSERT_NE(users.Owner(), nullptr);
    EXPECT_EQ(users.Owner()->NickName, "Owner");
    EXPECT_EQ(held->NickName, "Held"); // still a live object for a view that kept it
    EXPECT_NE(users.Add(5), held);     // the directory starts the user afresh
}

TEST(TUsers, ProfileReplyWithoutOwnerIsLoggedAndIgnored) {
    std::vector<std::string> log;
    engine::Debug::SetSink([&](std::string_view line) { log.emplace_back(line); });
    TUsers users;
    TRet_Update_ProFile profile;
    profile.NickName = "x";
    users.Decode_Data(profile);
    engine::Debug::SetSink({});
    EXPECT_EQ(users.Owner(), nullptr);
    EXPECT_TRUE(users.Items().empty());
    EXPECT_EQ(log.size(), 1u);
}

} // namespace
