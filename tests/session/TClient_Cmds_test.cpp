/*
 * Pins the JSON form of the session records in both directions. The first test compares encoded
 * bodies as exact strings, so member order and null handling are fixed. The second looks decoders
 * up by record name and inspects the typed record that comes back, with its defaults and its
 * failures.
 */
#include "session/TClient_Cmds.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(TClientCmds, BodiesNameEveryFieldInOrderWithAbsentStringsAsNull) {
    TReq_Login login;
    login.Device_ID = "001A2B3C4D5E";
    login.Language = "zh_TW";
    // Empty and unset must stay distinct: this one is expected as "", while Binding_Account, left
    // unset, is expected as null.
    login.Binding_Type = "";
    EXPECT_EQ(login.To_Json(),
              R"({"Cmd_Id":"TClient_Service","Job_Id":"TReq_Login","Device_ID":"001A2B3C4D5E",)"
              R"("Language":"zh_TW","Binding_Account":null,"Binding_Type":"",)"
              R"("Binding_UserName":null,"Binding_eMail":null,"Binding_Picture_Url":null})");
    EXPECT_EQ(TEvent_Ping().To_Json(), R"({"Cmd_Id":"TClient_Service","Job_Id":"TEvent_Ping"})");
    TEvent_Chat_ToFeeling to;
    to.From_UId = 7;
    to.To_UId = 9;
    to.Image_No = 3;
    EXPECT_EQ(
        to.To_Json(),
        R"({"Cmd_Id":"TClient_Service","Job_Id":"TEvent_Chat_ToFeeling","From_UId":7,"To_UId":9,"Image_No":3})");
}

TEST(TClientCmds, DecoderKnowsTheFourteenNamesAndKeepsDefaultsOfMissingMembers) {
    const auto& table = TClient_Service_Decoders();
    ASSERT_EQ(table.Size(), 14u);
    // Decoding an empty object under each registered name shows that no member is required and
    // that Job_Id is filled in although the JSON carries none.
    for (std::size_t i = 0; i < table.Size(); ++i) {
        const auto record = table.Decode(table.Name(i), "{}");
        ASSERT_TRUE(record) << table.Name(i);
        EXPECT_EQ(record->Cmd_Id, "TClient_Service");
        EXPECT_EQ(record->Job_Id, table.Name(i));
    }
    // An unregistered name yields null, whereas a registered one with a wrongly typed member
    // throws, as the last check does with UID sent as a string.
    EXPECT_EQ(table.Decode("TRet_Title_Data", "{}"), nullptr);

    const auto login = std::dynamic_pointer_cast<TRet_Login>(
        table.Decode("TRet_Login", R"({"UID":12,"NickName":"阿明","VIP":true,"Extra":[1]})"));
    ASSERT_TRUE(login);
    EXPECT_EQ(login->UID, 12);
    EXPECT_EQ(login->NickName, "阿明");
    EXPECT_TRUE(login->VIP);
    EXPECT_FALSE(login->Error);
    EXPECT_EQ(login->Error_Message, ""); // the default, not absent
    EXPECT_EQ(login->eMail, std::nullopt);

    const auto voice =
        std::dynamic_pointer_cast<TEvent_Chat_Voice>(table.Decode("TEvent_Chat_Voice", R"({"UId":5})"));
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->Voice_Url, "");
    EXPECT_EQ(voice->NickName, "");
    EXPECT_THROW(table.Decode("TRet_Login", R"({"UID":"12"})"), net::DecodeError);
}

} // namespace
