/*
 * Maps job ids to functions that make a record from a message body. Add fills the table, Decode
 * searches it in order and calls the match, and As_Decoder packs it into a single function.
 */
#include "net/DecoderTable.h"

namespace net {

void DecoderTable::Add(std::string name, Make make) {
    // The first entry under a name stays; a later one is ignored.
    if (Index_Of(name) >= 0)
        return;
    entries_.push_back({std::move(name), make});
}

int DecoderTable::Index_Of(std::string_view job_id) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].Name == job_id)
            return static_cast<int>(i);
    }
    return -1;
}

std::shared_ptr<TBase_Cmd> DecoderTable::Decode(std::string_view job_id, std::string_view body) const {
    int index = Index_Of(job_id);
    if (index < 0)
        return nullptr;
    return entries_[static_cast<std::size_t>(index)].Make_Record(body);
}

TBase_Cmd::TDecoder DecoderTable::As_Decoder() const {
    // The returned function shares ownership of a copy, so it can outlive this table but does not
    // see entries added later.
    auto table = std::make_shared<const DecoderTable>(*this);
    return [table](std::string_view job_id, std::string_view body) { return table->Decode(job_id, body); };
}

} // namespace net
