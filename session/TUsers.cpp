/*
 * Keeps one shared record per user id and fills it from server messages. Sign-in, voice and table
 * data find or add the record through Add_Shared and then overwrite its fields, while a profile
 * reply writes to FOwner directly and so needs a sign-in first. Views hold raw pointers to the
 * records, so a record is reused or set aside, but not freed while the directory lives.
 */
#include "session/TUsers.h"

#include "engine/Debug.h"
#include "session/TClient_Cmds.h"

#include <algorithm>

TUsers& TUsers::Instance() {
    static TUsers instance;
    return instance;
}

TUser* TUsers::Get(int id) const {
    for (const auto& u : FItems) {
        if (u->Id == id) {
            return u.get();
        }
    }
    return nullptr;
}

TUser* TUsers::Add(int id) {
    return Add_Shared(id).get();
}

namespace {

// The record as new for that id, in place.
void Reset(TUser& user, int id) {
    // Must name each field of TUser: one left out would carry the former user's value over to the
    // new id.
    user.Id = id;
    user.Error = false;
    user.eMail.reset();
    user.NickName.reset();
    user.Image_No = 0;
    user.Image_Url.reset();
    user.Chip = 0;
    user.Sex = 0;
}

} // namespace

// The returned reference points into FItems and holds only until the vector next changes, so
// callers copy or unwrap it at once.
const std::shared_ptr<TUser>& TUsers::Add_Shared(int id) {
    const auto it = std::find_if(FItems.begin(), FItems.end(), [id](const auto& u) { return u->Id == id; });
    if (it != FItems.end()) {
        return *it;
    }
    if (FItems.size() >= kMax_Users) {
        // With 20000 entries and at most one of them the owner, this search cannot come up empty,
        // so the result may be dereferenced.
        const auto oldest =
            std::find_if(FItems.begin(), FItems.end(), [this](const auto& u) { return u != FOwner; });
        // This copy keeps the record alive through the erase; it then goes to the back as the
        // newest entry.
        std::shared_ptr<TUser> reused = *oldest;
        FItems.erase(oldest);
        Reset(*reused, id);
        return FItems.emplace_back(std::move(reused));
    }
    return FItems.emplace_back(std::make_shared<TUser>(id));
}

void TUsers::Clear() {
    // FCleared takes a share in each record first; clearing FItems alone would free records that
    // views still point to.
    FCleared.insert(FCleared.end(), FItems.begin(), FItems.end());
    FItems.clear();
}

std::vector<TUser*> TUsers::Items() const {
    std::vector<TUser*> items;
    items.reserve(FItems.size());
    for (const auto& u : FItems) {
        items.push_back(u.get());
    }
    return items;
}

void TUsers::Decode_Data(const TRet_Login& ret) {
    FOwner = Add_Shared(ret.UID);
    TUser* owner = FOwner.get();
    owner->eMail = ret.eMail;
    owner->Image_No = ret.Image_No;
    owner->Image_Url = ret.Image_Url;
    owner->Chip = ret.Chip;
    owner->Sex = ret.Sex;
    owner->NickName = ret.NickName;
    VIP = ret.VIP;
}

void TUsers::Decode_Data(const TRet_Update_ProFile& ret) {
    if (!FOwner) {
        // Profile editing is reachable only after sign-in; a reply without an
        // owner (a server out of step) has nobody to update.
        engine::Debug::Log("TUsers: profile reply before sign-in ignored");
        return;
    }
    // Chip, eMail and VIP are left as they were.
    FOwner->Sex = ret.Sex;
    FOwner->Image_No = ret.Image_No;
    FOwner->NickName = ret.NickName;
    FOwner->Image_Url = ret.Image_Url;
}

TUser* TUsers::Decode_Data(const TEvent_Chat_Voice& event) {
    return Update_User(event.UId, event.Image_No, event.Image_Url, event.NickName, event.Sex, event.Chip);
}

TUser* TUsers::Update_User(int id, int image_no, const TString& image_url, const TString& nickname, int sex,
                           int chip) {
    TUser* user = Add(id);
    user->Image_No = image_no;
    user->Image_Url = image_url;
    user->NickName = nickname;
    user->Sex = sex;
    user->Chip = chip;
    return user;
}
