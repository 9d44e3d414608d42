/*
 * Checks how records turn into JSON and back. The round-trip tests fill a record, write it with
 * To_Json, read the text into a second record with From_Json and compare the two. Other tests hand
 * literal bodies to From_Json to pin down defaults, nulls, rejected types and the error text. The
 * last test goes one level up, where a DecoderTable picks the record type by name. Each test
 * builds its own records, so their order does not matter.
 */
#include "net/DecoderTable.h"
#include "net/TBase_Cmd.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <limits>

namespace {

struct TCmd_Seat {
    int Id = 0;
    TArray<int> HandPa_ary;
    TString NickName;
    TESSARO_RECORD(TCmd_Seat, Id, HandPa_ary, NickName)
};

struct TRet_Sample : TBase_Cmd {
    // The default is not zero, so a test can tell a kept default from a value that was merely
    // zeroed.
    int UID = 7;
    std::int64_t Score = 0;
    float TimeOut = 0;
    double Ratio = 0;
    bool VIP = false;
    TString NickName;
    // Starts as a present, empty string, while NickName starts absent. The two states are written
    // differently, as "" and null.
    TString Error_Message = "";
    TArray<int> Dice_ary;
    TArray<TCmd_Seat> Player_ary;
    std::optional<TCmd_Seat> User;
    TRet_Sample() : TBase_Cmd("TSample_Service", "TRet_Sample") {}
    // The order of this list is the member order that the first test expects in the JSON.
    TESSARO_RECORD(TRet_Sample, UID, Score, TimeOut, Ratio, VIP, NickName, Error_Message, Dice_ary,
                   Player_ary, User)
};

struct TEvent_Empty : TBase_Cmd {
    TEvent_Empty() : TBase_Cmd("TSample_Service", "TEvent_Empty") {}
    TESSARO_RECORD(TEvent_Empty)
};

TEST(Record, WritesEveryFieldInOrderWithNullForAbsent) {
    TRet_Sample r;
    EXPECT_EQ(r.To_Json(),
              R"({"Cmd_Id":"TSample_Service","Job_Id":"TRet_Sample","UID":7,"Score":0,"TimeOut":0,)"
              R"("Ratio":0,"VIP":false,"NickName":null,"Error_Message":"","Dice_ary":null,)"
              R"("Player_ary":null,"User":null})");
    // A record without fields of its own still writes the two address members that come from its
    // base.
    EXPECT_EQ(TEvent_Empty().To_Json(), R"({"Cmd_Id":"TSample_Service","Job_Id":"TEvent_Empty"})");
}

TEST(Record, RoundTripsEveryFieldType) {
    TRet_Sample r;
    r.UID = std::numeric_limits<int>::min();
    // The largest int64, 9223372036854775807, needs 63 bits. A path through double, which keeps
    // 53, would change it and fail the comparison below.
    r.Score = std::numeric_limits<std::int64_t>::max();
    r.TimeOut = 0.1f;
    r.Ratio = 1.0 / 3.0;
    r.VIP = true;
    // The space after \x01 is needed: 'e' is a hex digit, so without the space the compiler would
    // read the escape as \x01e.
    r.NickName = "帥 \"quoted\" back\\slash \n\t\x01 end";
    r.Error_Message = std::nullopt;
    // Present but empty. It must come back as an empty list and not as an absent one, which is why
    // both states are checked below.
    r.Dice_ary = std::vector<int>{};
    r.Player_ary =
        std::vector<TCmd_Seat>{{1, std::vector<int>{1, -1, 14}, "a"}, {2, std::nullopt, std::nullopt}};
    r.User = TCmd_Seat{3, std::vector<int>{}, ""};

    TRet_Sample back;
    net::From_Json(back, r.To_Json());
    EXPECT_EQ(back.UID, r.UID);
    EXPECT_EQ(back.Score, r.Score);
    EXPECT_EQ(back.TimeOut, r.TimeOut);
    EXPECT_EQ(back.Ratio, r.Ratio);
    EXPECT_TRUE(back.VIP);
    EXPECT_EQ(back.NickName, r.NickName);
    EXPECT_FALSE(back.Error_Message.has_value());
    // ASSERT rather than EXPECT, because the next line dereferences the optional and must not run
    // if it is empty.
    ASSERT_TRUE(back.Dice_ary.has_value());
    EXPECT_TRUE(back.Dice_ary->empty());
    ASSERT_TRUE(back.Player_ary.has_value());
    ASSERT_EQ(back.Player_ary->size(), 2u);
    EXPECT_EQ((*back.Player_ary)[0].HandPa_ary, (std::vector<int>{1, -1, 14}));
    EXPECT_EQ((*back.Player_ary)[0].NickName, "a");
    EXPECT_FALSE((*back.Player_ary)[1].HandPa_ary.has_value());
    EXPECT_FALSE((*back.Player_ary)[1].NickName.has_value());
    ASSERT_TRUE(back.User.has_value());
    EXPECT_EQ(back.User->Id, 3);
    EXPECT_EQ(back.User->NickName, "");
}

TEST(Record, FloatsRoundTripExactly) {
    // Covers the extremes: 1e-45f becomes the smallest positive float, below the normal range that
    // starts at FLT_MIN. The comparison is exact, so the writer must give enough digits to find
    // the same float again.
    for (float f : {0.1f, 1e-45f, FLT_MIN, FLT_MAX, -2.5f, 123456.789f, 3.0f}) {
        TRet_Sample r;
        r.TimeOut = f;
        r.Ratio = static_cast<double>(f) / 7.0;
        TRet_Sample back;
        net::From_Json(back, r.To_Json());
        EXPECT_EQ(back.TimeOut, f);
        EXPECT_EQ(back.Ratio, r.Ratio);
    }
}

TEST(Record, MissingMembersKeepDefaultsAndExtrasAreIgnored) {
    TRet_Sample r;
    // The unknown member is nested on purpose: the decoder has to skip a whole subtree, including
    // the null inside it, and still take Score.
    net::From_Json(r, R"({"Score":5,"Unknown":{"deep":[1,2,{"x":null}]},"Extra":"x"})");
    EXPECT_EQ(r.Score, 5);
    EXPECT_EQ(r.UID, 7);
    EXPECT_EQ(r.Error_Message, "");
    EXPECT_FALSE(r.NickName.has_value());
}

TEST(Record, NullMakesNullableFieldsAbsent) {
    TRet_Sample r;
    // Set first, so that a decoder which merely skipped null would leave the old text and fail.
    r.Error_Message = "was set";
    net::From_Json(r,
                   R"({"Error_Message":null,"Dice_ary":null,"User":null,"Player_ary":[{"NickName":null}]})");
    EXPECT_FALSE(r.Error_Message.has_value());
    EXPECT_FALSE(r.Dice_ary.has_value());
    EXPECT_FALSE(r.User.has_value());
    ASSERT_EQ(r.Player_ary->size(), 1u);
    EXPECT_EQ((*r.Player_ary)[0].Id, 0); // a nested record starts from its own defaults
}

TEST(Record, BodyCannotReaddressTheRecord) {
    TRet_Sample r;
    // Both address members have the right type, so the decode succeeds, but the names set by the
    // constructor stay. UID shows that the rest of the body was still taken.
    net::From_Json(r, R"({"Cmd_Id":"TOther_Service","Job_Id":"TReq_Other","UID":1})");
    EXPECT_EQ(r.Cmd_Id, "TSample_Service");
    EXPECT_EQ(r.Job_Id, "TRet_Sample");
    EXPECT_EQ(r.UID, 1);
}

TEST(Record, WrongTypesFailTheDecode) {
    // The numeric cases sit just past a limit: 2147483648 is 2^31, one more than an int32 holds,
    // and 1e39 is above the float maximum of about 3.4e38. Each body is decoded into a fresh
    // record.
    const char* bodies[] = {
        R"({"UID":"1"})",                    // string for int
        R"({"UID":1.5})",                    // fraction for int
        R"({"UID":2147483648})",             // past int32
        R"({"Score":18446744073709551615})", // past int64
        R"({"UID":null})",                   // null for a plain int
        R"({"TimeOut":1e39})",               // past float
        R"({"VIP":1})",                      // number for bool
        R"({"NickName":5})",                 // number for string
        R"({"Dice_ary":{}})",                // object for array
        R"({"Dice_ary":[1,"2"]})",           // bad element
        R"({"User":[]})",                    // array for record
        R"({"Player_ary":[{"Id":true}]})",   // bad member of a nested record
        R"({"Player_ary":[null]})",          // null element of a record array
        R"({"Cmd_Id":3})",                   // address of the wrong type
        R"([1,2])",                          // not an object
        R"({"UID":1)",                       // not JSON
        "",                                  // empty
        "{\"NickName\":\"\xff\"}",           // not UTF-8
    };
    for (const char* body : bodies) {
        TRet_Sample r;
        EXPECT_THROW(net::From_Json(r, body), net::DecodeError) << body;
    }
}

TEST(Record, DecodeErrorNamesTheField) {
    TRet_Sample r;
    try {
        // The fault is the second element of the second seat's list. The message names the
        // innermost record type and its field, with no outer path or element index.
        net::From_Json(r, R"({"Player_ary":[{"Id":1},{"HandPa_ary":[1,false]}]})");
        FAIL();
    } catch (const net::DecodeError& e) {
        EXPECT_STREQ(e.what(), "TCmd_Seat.HandPa_ary: wrong JSON type");
    }
}

TEST(Record, WriterEscapesAndKeepsOutputValidJson) {
    struct TCmd_Text {
        TString Text;
        TESSARO_RECORD(TCmd_Text, Text)
    };
    // Takes a std::string so that a test can pass bytes such as an embedded zero.
    auto json = [](std::string s) { return net::To_Json(TCmd_Text{std::move(s)}); };
    EXPECT_EQ(json("a\"b\\c"), R"({"Text":"a\"b\\c"})");
    EXPECT_EQ(json(std::string("\x00\x1f\n", 3)), R"({"Text":"\u0000\u001f\u000a"})");
    EXPECT_EQ(json("連線失敗!!! 🀄"), "{\"Text\":\"連線失敗!!! 🀄\"}");
    // Bytes that are not UTF-8 (a lone continuation, a truncated sequence, an
    // overlong form, a surrogate) become U+FFFD, one per byte.
    EXPECT_EQ(json("a\x80z"), "{\"Text\":\"a\xEF\xBF\xBDz\"}");
    // EF BF BD is U+FFFD in UTF-8. Two bytes of an unfinished three-byte character go in, so two
    // replacements come out.
    EXPECT_EQ(json("\xE5\xB8"), "{\"Text\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}");
    EXPECT_EQ(json("\xC0\xAF"), "{\"Text\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}");
    EXPECT_EQ(json("\xED\xA0\x80"), "{\"Text\":\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"}");
    TCmd_Text back;
    // The writer has already replaced 0xff, so the original byte is lost, while the control byte
    // 0x01 survives through its escape.
    net::From_Json(back, json("x\xff\x01y"));
    EXPECT_EQ(back.Text, "x\xEF\xBF\xBD\x01y");
}

TEST(DecoderTable, MakesTheRecordOfAKnownName) {
    auto table = net::DecoderTable::Of<TRet_Sample, TEvent_Empty>();
    // The index is the type's place in the Of list, counted from 0. An unknown name gives -1.
    EXPECT_EQ(table.Index_Of("TEvent_Empty"), 1);
    EXPECT_EQ(table.Index_Of("TReq_None"), -1);
    auto cmd = table.Decode("TRet_Sample", R"({"UID":42})");
    auto* sample = dynamic_cast<TRet_Sample*>(cmd.get());
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->UID, 42);
    // An unknown name yields a null pointer, while a known name with a broken body throws. Callers
    // have to handle both.
    EXPECT_EQ(table.Decode("TReq_None", "{}"), nullptr);
    EXPECT_THROW(table.Decode("TRet_Sample", "{"), net::DecodeError);
}

} // namespace
