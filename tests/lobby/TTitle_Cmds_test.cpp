/*
 * Checks how the lobby service's records are turned into JSON and back. The decoder table picks
 * the record type by name and returns a shared base pointer, which the tests cast to the expected
 * type before reading its fields.
 */
#include "lobby/TTitle_Cmds.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(TTitleCmds, DecoderKnowsTheSeventeenNamesOfTheServiceOnly) {
    const auto& table = TTitle_Service_Decoders();
    ASSERT_EQ(table.Size(), 17u);
    for (std::size_t i = 0; i < table.Size(); ++i) {
        // An empty object is enough for each record type, so missing fields must not make decoding
        // fail.
        const auto record = table.Decode(table.Name(i), "{}");
        ASSERT_TRUE(record) << table.Name(i);
        EXPECT_EQ(record->Cmd_Id, "TTitle_Service");
        EXPECT_EQ(record->Job_Id, table.Name(i));
    }
    // Names outside the table give null rather than a record of some default type.
    EXPECT_EQ(table.Decode("TRet_Login", "{}"), nullptr);
    EXPECT_EQ(table.Decode("TEvent_PutPa", "{}"), nullptr);
}

TEST(TTitleCmds, NestedRecordsAndAbsentArraysRoundTrip) {
    TRet_Room_List list;
    list.Get_User_Data = true;
    list.Chip = 5000;
    list.Room_Data_ary = std::vector<TCmd_Room_Data>{{3, std::vector<int>{7, 0, 0, 9}}, {4, std::nullopt}};
    // Compares the whole text, which pins the field order too. Unset numbers are written as 0 and
    // an absent array as null, not left out.
    EXPECT_EQ(list.To_Json(),
              R"({"Cmd_Id":"TTitle_Service","Job_Id":"TRet_Room_List","Get_User_Data":true,)"
              R"("Chip":5000,"Score":0,"Rank":0,"Room_Data_ary":[{"Room_Id":3,"User_ary":[7,0,0,9]},)"
              R"({"Room_Id":4,"User_ary":null}]})");

    const auto marquee = std::dynamic_pointer_cast<TEvent_Marquee>(
        TTitle_Service_Decoders().Decode("TEvent_Marquee", R"({"Marquee":{"Id":0,"Text":"恭喜"}})"));
    ASSERT_TRUE(marquee && marquee->Marquee);
    EXPECT_EQ(marquee->Marquee->Text, "恭喜");
    const auto none = std::dynamic_pointer_cast<TRet_Marquee>(
        TTitle_Service_Decoders().Decode("TRet_Marquee", R"({"Marquee_ary":null})"));
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->Marquee_ary);

    // A leaderboard score is 64-bit.
    const auto row = std::dynamic_pointer_cast<TRet_LeaderBoard_Data>(TTitle_Service_Decoders().Decode(
        "TRet_LeaderBoard_Data",
        R"({"Idx":2,"UId":11,"Score":8589934592,"Update_DateTime":"2026-12-01 10:00:00"})"));
    ASSERT_TRUE(row);
    // The value is 2^33, which would become 0 if cut to 32 bits.
    EXPECT_EQ(row->Score, 8589934592LL);
    // A key missing from the JSON stays distinguishable from an empty name.
    EXPECT_EQ(row->NickName, std::nullopt);
}

} // namespace
