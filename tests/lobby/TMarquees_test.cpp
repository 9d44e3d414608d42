#include "lobby/TMarquees.h"

#include "lobby/TLeaderBoard_Datas.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(TMarquees, MaxIdStartsFromZeroAndGetFindsTheFirstStandingLine) {
    TMarquees marquees;
    EXPECT_EQ(marquees.Get_Max_Id(), 0);
    TRet_Marquee ret;
    ret.Marquee_ary = std::vector<TMarquee>{{-4, "a"}, {0, "b"}};
    marquees.Decode_Data(ret);
    EXPECT_EQ(marquees.Get_Max_Id(), 0);
    ret.Marquee_ary = std::vector<TMarquee>{{5, "c"}, {2, "d"}, {5, "again"}, {0, "b again"}};
    marquees.Decode_Data(ret); // a line already held is not added twice
    EXPECT_EQ(marquees.System_Items().size(), 4u);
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
    EXPECT_EQ(marquees.System_Items().size(), 4u);
}

// A server that sends ever new lines, or pushes while no panel takes them,
// leaves only the newest lines of each list.
TEST(TMarquees, EachListKeepsItsNewestLinesPastItsCap) {
    TMarquees marquees;
    TRet_Marquee ret;
    ret.Marquee_ary = std::vector<TMarquee>();
    for (int id = 1; id <= 1000; ++id) {
        ret.Marquee_ary->push_back({id, "line " + std::to_string(id)});
    }
    marquees.Decode_Data(ret);
    ASSERT_EQ(marquees.System_Items().size(), TMarquees::kMax_System_Items);
    EXPECT_EQ(marquees.System_Items().front().Id, 901);
    EXPECT_EQ(marquees.Get_Max_Id(), 1000);

    TEvent_Marquee push;
    for (int i = 0; i < 1000; ++i) {
        push.Marquee = TMarquee{0, "win " + std::to_string(i)};
        marquees.Decode_Data(push);
    }
    ASSERT_EQ(marquees.Temp_Items().size(), TMarquees::kMax_Temp_Items);
    EXPECT_EQ(marquees.Temp_Items().back().Text, "win 999");
    // Pushed lines without an id are all kept; one with an id waits once.
    push.Marquee = TMarquee{7, "seven"};
    marquees.Decode_Data(push);
    marquees.Decode_Data(push);
    EXPECT_EQ(std::count_if(marquees.Temp_Items().begin(), marquees.Temp_Items().end(),
                            [](const TMarquee& m) { return m.Id == 7; }),
              1);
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
