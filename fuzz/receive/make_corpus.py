#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_receive into corpus/ (run from anywhere).

A seed is one byte that picks the receive size (0: as much as fits) and then
the byte stream a server sends: frames of [length word][CRC-32][payload],
little-endian, the length word with bit 31 set for a zlib payload. The
payload is [S: 1][J: 1][B: int32][service id][message name][JSON body].
"""
import json
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def frame(service, name, body, compress=True):
    text = json.dumps(body, ensure_ascii=False, separators=(",", ":")).encode()
    s, j = service.encode(), name.encode()
    payload = struct.pack("<BBI", len(s), len(j), len(text)) + s + j + text
    data = zlib.compress(payload) if compress else payload
    word = len(data) | (0x80000000 if compress else 0)
    return struct.pack("<II", word, zlib.crc32(data)) + data


def player(i, hand):
    return {"Id": 100230 + i, "Score": 1200 - 800 * (i % 2), "Chip": 150000 + i * 999, "HandPa": i == 0,
            "HandPa_ary": hand, "PaSet0_Type": 2, "PaSet0_ary": [3, 3, 3], "PaSet1_Type": 4,
            "PaSet1_ary": [9, 9, 9, 9], "TenPa": i == 2, "HuTai_ary": [0] * 19 + [2],
            "HuTai_Banker_ary": [1, 2], "AvatarNo": i + 1, "Winner": i == 1, "Loster": i == 3, "AI": i == 2}


def table(**extra):
    body = {"Player_ary": [player(0, [1, 2, 3, 5, 8, 9, 14, 7])] + [player(i, [-1] * 7) for i in (1, 2, 3)],
            "Round": 5, "Banker_CC": 1, "Chess_Idx": 37, "Chess_End": 52, "PlayerNo": 2,
            "SeaPa_ary": [1 + k % 14 for k in range(28)]}
    body.update(extra)
    return body


SEEDS = {
    "login_two": b"\0" + frame("TClient_Service", "TRet_Login",
                               {"UID": 7, "NickName": "小明", "Image_No": 2, "Chip": 5000, "Sex": 1, "VIP": False,
                                "Error": False, "Error_Message": ""})
    + frame("TClient_Service", "TEvent_Ping", {}),
    "table": b"\0" + frame("TTessaro_Service", "TEvent_PutPa", table(PutPa=9, TenPa=False)),
    "table_split7": b"\7" + frame("TTessaro_Service", "TEvent_RoundOver", table())
    + frame("TTessaro_Service", "TEvent_Menu", {"TimeOut": 8, "Can_Pon": True, "Can_Hu": True}),
    "lobby": b"\0" + frame("TTitle_Service", "TRet_Room_List",
                           {"Get_User_Data": True, "Chip": 5000, "Score": 12, "Rank": 3,
                            "Room_Data_ary": [{"Room_Id": r, "User_ary": [1, 2, 0, 0]} for r in range(1, 31)]})
    + frame("TTitle_Service", "TRet_LeaderBoard_Data",
            {"Idx": 1, "UId": 7, "Sex": 0, "Image_Url": None, "Image_No": 3, "NickName": "阿花", "Chip": 900,
             "Score": 2 ** 33, "Update_DateTime": "2026/12/22 21:05:00"}),
    "unknown_then_ping": b"\0" + frame("TClient_Service", "TRet_Nobody_Knows", {"x": 1}, compress=False)
    + frame("TFuzz_Service", "TEvent_Fuzz_Ping", {}),
    "fuzz_records": b"\3" + frame("TFuzz_Service", "TRet_Fuzz_Login",
                                  {"UID": 1, "NickName": None, "VIP": True, "User": {"Id": 2, "Score": 2 ** 40,
                                                                                     "Ratio": 0.5},
                                   "User_ary": [{"Id": 3, "NickName": "x"}]}),
}

def write_seeds(seeds, folder):
    out = os.path.join(folder, "corpus")
    os.makedirs(out, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    write_seeds(SEEDS, HERE)
