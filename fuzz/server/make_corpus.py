#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_server into corpus/ (run from anywhere).

A seed is one byte that picks the chunk size (0: all at once) and then what a
signed-in client sends: frames of [length word][CRC-32][payload],
little-endian, the length word with bit 31 set for a zlib payload. The
payload is [S: 1][J: 1][B: int32][service id][message name][JSON body].
"""
import importlib.util
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The frame writer of the client's seeds: the same wire format both ways.
_spec = importlib.util.spec_from_file_location("receive_corpus", os.path.join(HERE, "..", "receive", "make_corpus.py"))
_receive = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_receive)
frame = _receive.frame


def title(name, body=None):
    return frame("TTitle_Service", name, body or {})


def table(name, body=None):
    return frame("TTessaro_Service", name, body or {})


def client(name, body=None):
    return frame("TClient_Service", name, body or {})


SEEDS = {
    "lobby": b"\0" + title("TReq_Title_Data") + title("TReq_Player_CC") + title("TReq_Room_List", {"Area_Id": 1})
    + title("TReq_Marquee", {"Marquee_Id": 0}) + title("TReq_Free_Chip", {"Type": 1})
    + title("TReq_LeaderBoard") + title("TReq_LeaderBoard_Data", {"Idx": 0}),
    "table_split5": b"\5" + table("TReq_Enter_Room", {"Area_Id": 1, "Room_Id": 0}) + table("TReq_Start_Game")
    + table("TReq_PutPa", {"PutPa": 3}) + table("TReq_Pon") + table("TReq_Set_AI", {"AI": True})
    + table("TReq_Leave_Room"),
    "chat": b"\0" + client("TReq_Chat_Text", {"Text": "你好"}) + client("TReq_Chat_Feeling", {"Image_No": 3})
    + client("TReq_Update_ProFile", {"NickName": "小明", "Sex": 1, "Image_No": 2})
    + client("TEvent_Ping"),
    "plain_and_bad": b"\1" + frame("TTitle_Service", "TReq_Player_CC", {}, compress=False)
    + frame("TNo_Service", "TReq_X", {}) + title("TReq_Nothing") + title("TReq_Free_Chip", {"Type": "one"}),
    "slow_header": b"\3" + struct.pack("<II", 0x80000000 | 65536, 0) + b"x" * 40,
}

if __name__ == "__main__":
    _receive.write_seeds(SEEDS, HERE)
