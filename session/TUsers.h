#pragma once

#include "session/TUser.h"

#include <concepts>
#include <memory>
#include <vector>

struct TRet_Login;
struct TRet_Update_ProFile;
struct TEvent_Chat_Voice;

// The five fields that every record about a user carries.
template <class R>
concept User_Fields = requires(const R& r) {
    { r.Image_No } -> std::convertible_to<int>;
    { r.Image_Url } -> std::convertible_to<TString>;
    { r.NickName } -> std::convertible_to<TString>;
    { r.Sex } -> std::convertible_to<int>;
    { r.Chip } -> std::convertible_to<int>;
};
// A leaderboard row: a user by UId at a place, with its score and time.
template <class R>
concept Leaderboard_Row = User_Fields<R> && requires(const R& r) {
    { r.UId } -> std::convertible_to<int>;
    { r.Idx } -> std::convertible_to<int>;
    r.Score;
    r.Update_DateTime;
};
// A user as the table sends it, keyed by Id (TUser itself is not one).
template <class R>
concept Table_User = User_Fields<R> && !std::same_as<R, TUser> && requires(const R& r) {
    { r.Id } -> std::convertible_to<int>;
};

// The directory of every user met so far, in the order first met, one entry
// per id, with the signed-in player as the owner. Main thread only: it is fed
// by the service clients' handlers. It holds at most kMax_Users entries: a
// new id past that takes over the record of the user met longest ago (never
// the owner), so that a server sending endless new ids cannot grow the
// client; no record is freed, since views hold them.
class TUsers {
public:
    static constexpr std::size_t kMax_Users = 20000;

    // The process-wide directory. (Tests make their own.)
    static TUsers& Instance();
    TUsers() = default;
    TUsers(const TUsers&) = delete;
    TUsers& operator=(const TUsers&) = delete;

    // The signed-in player; null before the first successful sign-in.
    TUser* Owner() const { return FOwner.get(); }
    // The server's VIP mark of the owner (kept, not used by the client).
    bool VIP = false;

    // The entry with that id, or null.
    TUser* Get(int id) const;
    // The entry with that id, made (with every other field zero or absent) when
    // new; past the cap the record met longest ago becomes it.
    TUser* Add(int id);
    // Forgets every entry; the owner stays the owner. The objects stay alive,
    // since views may still hold them.
    void Clear();
    // Every entry in the order first met.
    std::vector<TUser*> Items() const;

    // ---- Session service -------------------------------------------------------------------------------
    // A successful sign-in: the reply's user becomes the owner.
    void Decode_Data(const TRet_Login& ret);
    // A profile reply, refused or not: the owner's sex, picture and nickname.
    void Decode_Data(const TRet_Update_ProFile& ret);
    // A voice message's sender.
    TUser* Decode_Data(const TEvent_Chat_Voice& event);

    // Finds or adds the user and overwrites the five fields that every
    // message about a user carries, empty and zero values included.
    TUser* Update_User(int id, int image_no, const TString& image_url, const TString& nickname, int sex,
                       int chip);

    // ---- Lobby and table services (added with their clients) -------------------------------------------
    // Their records live beside the lobby and table clients, above this
    // layer, so these overloads take any record of the right shape instead
    // of naming the types.

    // A leaderboard row of the lobby (TRet_LeaderBoard, TRet_LeaderBoard_Data):
    // the row's user, found or added by UId.
    TUser* Decode_Data(const Leaderboard_Row auto& row) {
        return Update_User(row.UId, row.Image_No, row.Image_Url, row.NickName, row.Sex, row.Chip);
    }
    // A user record of the table (TCmd_User): found or added by Id.
    TUser* Decode_Data(const Table_User auto& user) {
        return Update_User(user.Id, user.Image_No, user.Image_Url, user.NickName, user.Sex, user.Chip);
    }

private:
    const std::shared_ptr<TUser>& Add_Shared(int id);

    std::vector<std::shared_ptr<TUser>> FItems;
    std::shared_ptr<TUser> FOwner;
    std::vector<std::shared_ptr<TUser>> FCleared; // forgotten by Clear, still pointed to
};
