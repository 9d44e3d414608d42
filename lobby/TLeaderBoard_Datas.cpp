/*
 * Hands out shared rows by place, making each on first demand, and fills them from the server's
 * records. Both Decode_Data overloads go through Fill_Row, which writes into the row Get_By_Idx
 * returns, so whoever already holds that row sees the data arrive. The total has to be set first:
 * it starts at 0, which puts every place out of range.
 */
#include "lobby/TLeaderBoard_Datas.h"

#include "engine/Debug.h"
#include "lobby/TTitle_Cmds.h"
#include "session/TUsers.h"

TLeaderBoard_Datas& TLeaderBoard_Datas::Instance() {
    static TLeaderBoard_Datas instance;
    return instance;
}

void TLeaderBoard_Datas::Total_CC(int total) {
    Update_Total_CC_Flag = true;
    FTotal_CC = total;
    FDict.clear();
}

void TLeaderBoard_Datas::Clear() {
    FDict.clear();
}

TLeaderBoard_Datas::Row TLeaderBoard_Datas::Get_By_Idx(int idx) {
    if (idx < 0 || idx >= FTotal_CC) {
        return nullptr;
    }
    // A reference into the map: a missing place is inserted as null, and the assignment below
    // stores the new row there. The range check comes first so that outside places leave no entry.
    Row& row = FDict[idx];
    if (!row) {
        row = std::make_shared<TLeaderBoard_Data>();
        row->Idx = idx;
    }
    return row;
}

TLeaderBoard_Datas::Row TLeaderBoard_Datas::Decode_Data(const TRet_LeaderBoard* ret) {
    return Fill_Row(ret);
}

TLeaderBoard_Datas::Row TLeaderBoard_Datas::Decode_Data(const TRet_LeaderBoard_Data* ret) {
    return Fill_Row(ret);
}

template <class R> TLeaderBoard_Datas::Row TLeaderBoard_Datas::Fill_Row(const R* record) {
    if (!record) {
        return nullptr;
    }
    Row row = Get_By_Idx(record->Idx);
    if (!row) {
        engine::Debug::Log(record->Job_Id + ": place " + std::to_string(record->Idx) + " is outside the " +
                           std::to_string(FTotal_CC) + " rows");
        return nullptr;
    }
    row->Flag = TLeaderBoard_Data::Filled;
    row->User_Data = TUsers::Instance().Decode_Data(*record);
    row->Score = record->Score;
    row->Update_DateTime = record->Update_DateTime;
    return row;
}
