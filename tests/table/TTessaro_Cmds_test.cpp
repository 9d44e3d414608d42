/*
 * Checks the records of the table in both directions between their fields and JSON text. Writing
 * is compared as whole strings, so a member that moves or changes its name shows up. Reading goes
 * through the shared decoder table, which picks the concrete type by name and hands back a base
 * pointer. The tests change nothing in that table, so their order does not matter.
 */
#include "table/TTessaro_Cmds.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(TTessaroCmds, DecoderKnowsTheThirtyFourNamesInTheServiceOrder) {
    const auto& table = TTessaro_Service_Decoders();
    ASSERT_EQ(table.Size(), 34u);
    EXPECT_EQ(table.Index_Of("TReq_Enter_Room"), 0);
    EXPECT_EQ(table.Index_Of("TEvent_Wait_PutPa"), 12);
    EXPECT_EQ(table.Index_Of("TEvent_Menu"), 30);
    EXPECT_EQ(table.Index_Of("TRet_Test"), 33);
    for (std::size_t i = 0; i < table.Size(); ++i) {
        // An empty object must be enough for every record. The text carries no Job_Id, so the one
        // checked below comes from the decoded type itself.
        const auto record = table.Decode(table.Name(i), "{}");
        ASSERT_TRUE(record) << table.Name(i);
        EXPECT_EQ(record->Cmd_Id, "TTessaro_Service");
        EXPECT_EQ(record->Job_Id, table.Name(i));
    }
    EXPECT_EQ(table.Decode("TRet_Title_Data", "{}"), nullptr);
}

TEST(TTessaroCmds, TableEventsWriteTheirOwnFieldOrder) {
    // The draw from the front lists PlayerNo before Chess_Idx, its siblings after Chess_End.
    TEvent_GetPa front;
    // The one value that is not zero, so its place stands out in the text; lists left unset are
    // written as null.
    front.PlayerNo = 2;
    EXPECT_EQ(front.To_Json(),
              R"({"Cmd_Id":"TTessaro_Service","Job_Id":"TEvent_GetPa","Player_ary":null,)"
              R"("Round":0,"Banker_CC":0,"PlayerNo":2,"Chess_Idx":0,"Chess_End":0,"SeaPa_ary":null})");
    TEvent_GetBackPa back;
    back.PlayerNo = 2;
    EXPECT_EQ(back.To_Json(),
              R"({"Cmd_Id":"TTessaro_Service","Job_Id":"TEvent_GetBackPa","Player_ary":null,)"
              R"("Round":0,"Banker_CC":0,"Chess_Idx":0,"Chess_End":0,"PlayerNo":2,"SeaPa_ary":null})");
}

TEST(TTessaroCmds, SeatsAndUsersDecodeFromTheirMembers) {
    // The cast gives null for any other type, so the assertion below must precede the member
    // checks.
    const auto round = std::dynamic_pointer_cast<TEvent_Start_Round>(TTessaro_Service_Decoders().Decode(
        "TEvent_Start_Round",
        R"({"User_ary":[{"Id":7,"NickName":"小明","Chip":900}],"Player_ary":[{"Id":7,"HandPa":true,)"
        R"("HandPa_ary":[1,-1,14],"PaSet0_Type":4,"PaSet0_ary":[3,3,3,3],"HuTai_Banker_ary":[1,2],"AI":true}],)"
        R"("Round":5,"Dice_ary":[0,5,2],"Unknown":1})"));
    ASSERT_TRUE(round && round->User_ary && round->Player_ary);
    EXPECT_EQ((*round->User_ary)[0].NickName, "小明");
    EXPECT_EQ((*round->User_ary)[0].Image_Url, std::nullopt);
    const TCmd_Player& seat = (*round->Player_ary)[0];
    EXPECT_TRUE(seat.HandPa);
    EXPECT_EQ(seat.HandPa_ary, (std::vector<int>{1, -1, 14}));
    EXPECT_EQ(seat.PaSet0_Type, 4);
    EXPECT_EQ(seat.PaSet1_ary, std::nullopt);
    EXPECT_TRUE(seat.AI);
    EXPECT_EQ(round->Round, 5);
    EXPECT_EQ(round->Dice_ary, (std::vector<int>{0, 5, 2}));
    EXPECT_EQ(round->SeaPa_ary, std::nullopt);
    // A number is not taken for a bool: a bad body throws, whereas an unknown name gives null.
    EXPECT_THROW(TTessaro_Service_Decoders().Decode("TEvent_Menu", R"({"Can_Hu":1})"), net::DecodeError);
}

} // namespace
