#pragma once

#include "net/Record.h"

#include <cstdint>
#include <map>
#include <memory>

struct TUser;
struct TRet_LeaderBoard;
struct TRet_LeaderBoard_Data;

// One leaderboard row at its 0-based place. The user belongs to the user
// directory, which keeps it up to date from every message about that user.
struct TLeaderBoard_Data {
    // Flag values: the list page asks for a row once, when a cell first shows it.
    static constexpr int Not_Requested = 0;
    static constexpr int Requested = -1;
    static constexpr int Filled = 1;

    int Idx = 0;
    TUser* User_Data = nullptr;
    std::int64_t Score = 0;
    TString Update_DateTime;
    int Flag = Not_Requested;
};

// The cache of leaderboard rows, filled lazily row by row: the total comes
// with the player's own row, and every other row is asked for on its own
// when a list cell first needs it. A new total discards every cached row.
// Rows are shared, so a cell or the player's row that outlives a new total
// still points at a live (stale) row. A process-wide singleton fed by the
// lobby client. Main thread only.
class TLeaderBoard_Datas {
public:
    using Row = std::shared_ptr<TLeaderBoard_Data>;

    static TLeaderBoard_Datas& Instance();
    TLeaderBoard_Datas() = default;
    TLeaderBoard_Datas(const TLeaderBoard_Datas&) = delete;
    TLeaderBoard_Datas& operator=(const TLeaderBoard_Datas&) = delete;

    // The player's own row; null when the player has none.
    Row Owner_LeaderBoard_User_Data;
    // Set whenever the total is written; the list page clears it when it rebuilds.
    bool Update_Total_CC_Flag = false;

    int Total_CC() const { return FTotal_CC; }
    // Stores the total, sets Update_Total_CC_Flag and empties the row cache.
    void Total_CC(int total);
    // Empties the row cache only.
    void Clear();
    // The row at place idx, made (not requested yet) when new; null for a
    // place outside 0..total-1.
    Row Get_By_Idx(int idx);
    // Fills the row at the record's place from it; null (and nothing
    // changed) when the place is outside 0..total-1.
    Row Decode_Data(const TRet_LeaderBoard* ret);
    Row Decode_Data(const TRet_LeaderBoard_Data* ret);

    // The cached rows by place.
    const std::map<int, Row>& Rows() const { return FDict; }

private:
    template <class R> Row Fill_Row(const R* record);

    std::map<int, Row> FDict;
    int FTotal_CC = 0;
};
