#pragma once

#include "engine/Event.h"
#include "net/Record.h"

#include <any>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

// The one channel from the protocol side to the user interface. A service
// client turns a reply or a pushed message into an event with a few named
// parameters and appends it to EventQueue(); Update, once per frame on the
// main thread, hands every queued event to every subscriber in subscription
// order. Only the main thread touches the queue.
//
// Parameters are boxed: bool and int as values, strings as TString (absent
// when the message's field was null), objects as pointers. The session
// layer stores a user as a pointer to the directory's own record, and reads
// it back with the same type:
//
//   e.Add("User", user);                        // TUser* (or std::shared_ptr<TUser>)
//   TUser* user = e.Get<TUser>("User");         // null when the key is missing
//   int uid = e.Get<int>("UId");                // throws when missing or not an int
//   TString text = e.Get<std::string>("Text");  // none when missing
class TEventArgs {
public:
    enum class IDs : std::int32_t {
        Ret_Connected = 0,
        Ret_Discounted = 1,
        Event_Logout = 2,
        Event_Ping = 3,
        Ret_Login = 4,
        Ret_Title_Data = 5,
        Ret_Player_CC = 6,
        Ret_Free_Chip = 7,
        Ret_Add_Chip = 8,
        Ret_Update_ProFile = 9,
        Event_Chat_Voice = 10,
        Event_Chat_Text = 11,
        Event_Chat_Feeling = 12,
        Event_Chat_ToFeeling = 13,
        Ret_Enter_Room = 14,
        Event_Enter_Room = 15,
        Event_Leave_Room = 16,
        Event_Wait_Join = 17,
        Ret_Start_Game = 18,
        Ret_Set_AI = 19,
        Event_Start_Game = 20,
        Event_Start_Round = 21,
        Ret_Marquee = 22,
        Event_Marquee = 23,
        Ret_Room_List = 24,
        Ret_LeaderBoard = 25,
        Ret_LeaderBoard_Data = 26,
        Ret_Update_LeaderBoard = 27,
        Event_GetPa = 28,
        Event_GetBackPa = 29,
        Event_Want_PutPa = 30,
        Event_PutPa = 31,
        Event_AGun = 32,
        Event_Gun = 33,
        Event_Pon = 34,
        Event_Eat = 35,
        Event_Hu = 36,
        Event_GMo = 37,
        Event_Menu = 38,
        Event_RoundOver = 39,
        Ret_Test = 40,
    };

    IDs ID;
    std::map<std::string, std::any, std::less<>> FParams;

    explicit TEventArgs(IDs id) : ID(id) {}

    // Adding a key twice is an error (std::logic_error).
    void Add(std::string_view key, bool value) { Put(key, value); }
    void Add(std::string_view key, int value) { Put(key, value); }
    void Add(std::string_view key, const char* value) { Put(key, TString(value)); }
    void Add(std::string_view key, std::string value) { Put(key, TString(std::move(value))); }
    void Add(std::string_view key, TString value) { Put(key, std::move(value)); }
    template <class T> void Add(std::string_view key, T* value) { Put(key, value); }
    template <class T> void Add(std::string_view key, std::shared_ptr<T> value) {
        Put(key, std::move(value));
    }

    // The stored value; null when the key is missing.
    const std::any* Get(std::string_view key) const;

    // The typed read: T is bool, int, std::string (gives TString) or an
    // object type (gives T*). bool and int fail (std::out_of_range) on a
    // missing key; strings and objects give none. A value of another type
    // fails (std::invalid_argument).
    template <class T> auto Get(std::string_view key) const {
        const std::any* v = Get(key);
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int>) {
            if (!v)
                throw std::out_of_range(Missing(key));
            if (const T* x = std::any_cast<T>(v))
                return *x;
            throw std::invalid_argument(Wrong_Type(key));
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!v)
                return TString();
            if (const TString* x = std::any_cast<TString>(v))
                return *x;
            throw std::invalid_argument(Wrong_Type(key));
        } else {
            if (!v)
                return static_cast<T*>(nullptr);
            if (T* const* x = std::any_cast<T*>(v))
                return *x;
            if (const std::shared_ptr<T>* x = std::any_cast<std::shared_ptr<T>>(v))
                return x->get();
            throw std::invalid_argument(Wrong_Type(key));
        }
    }

    // Events waiting for delivery; lives for the whole process.
    static std::deque<TEventArgs>& EventQueue();
    // The subscribers; add and remove are safe from any thread, also during a drain.
    static engine::Event<const TEventArgs&>& OnEventArgs();
    // Delivers every queued event, also those queued while delivering. A
    // subscriber that throws ends the drain; the events behind the one it
    // failed on stay queued for the next call.
    static void Update();

    static std::string_view Name(IDs id);

private:
    void Put(std::string_view key, std::any value);
    static std::string Missing(std::string_view key);
    static std::string Wrong_Type(std::string_view key);
};
