#include "lobby/TMarquees.h"

#include "lobby/TLeaderBoard_Datas.h"

#include <gtest/gtest.h>

namespace {

TEST(TMarquees, MaxIdStartsFromZeroAndGetFindsTheFirstStandingLine) {
    TMarquees marquees;
    EXPECT_EQ(marquees.Get_Max_Id(), 0);
    TRet_Marquee ret;
    ret.Marquee_ary = std::vector<TMarquee>{{-4, "a"}, {0, "b"}};
    marquees.Decode_Data(ret);
    EXPECT_EQ(marquees.Get_Max_Id(), 0);
    ret.Marquee_ary = std::vector<TMarquee>{{5, "c"}, {2, "d"}, {5, "again"}};
    marquees.Decode_Data(ret); // no duplicate check
    EXPECT_EQ(marquees.System_Items().size(), 5u);
    EXPECT_EQ(marquees.Get_Max_Id(), 5);
    const TMarquee* five = marquees.Get(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->Text, "c");
    EXPECT_EQ(marquees.Get(9), nullptr);
    // A line found stays put while more arrive.
    for (int i = 0; i < 100; ++i) {
        marquees.Decode_Data(ret);
    }
    EXPECT_EQ(five->Text, "c");
}

TEST(TLeaderBoard_Datas, ClearKeepsTheTotalAndPlacesOutsideItMakeNoRow) {
    TLeaderBoard_Datas board;
    board.Total_CC(2);
    const auto row = board.Get_By_Idx(1);
    ASSERT_TRUE(row);
    EXPECT_EQ(board.Get_By_Idx(1), row); // cached
    EXPECT_EQ(board.Get_By_Idx(2), nullptr);
    EXPECT_EQ(board.Rows().size(), 1u);
    board.Update_Total_CC_Flag = false;
    board.Clear();
    EXPECT_TRUE(board.Rows().empty());
    EXPECT_EQ(board.Total_CC(), 2);
    EXPECT_FALSE(board.Update_Total_CC_Flag);
    EXPECT_NE(board.Get_By_Idx(1), row);
    EXPECT_EQ(board.Decode_Data(static_cast<const TRet_LeaderBoard_Data*>(nullptr)), nullptr);
}

} // namespace
