/*
 * Keeps the rooms of the areas and who sits in them, and answers lookups by area and room id. Ids
 * start at 1 and vector indexes at 0. FindArea is the range check that the other area lookups go
 * through, so an unknown area gives null, false or a count of 0. The constructor makes the rooms
 * once; FindRoom and PickRoom hand out pointers into them.
 */
#include "server/Lobby.h"

namespace server {

namespace {

// The areas' base bets and entry rules: more than 100 chips for the new
// players, 10 and 100 times the base bet for the professional and rich areas.
constexpr Lobby::Area kAreaTable[Lobby::kAreas] = {
    {1, "新手場", 100, 101},
    {2, "專業場", 1000, 10000},
    {3, "富豪場", 10000, 100000},
};

} // namespace

int Lobby::Room::Seated() const {
    int n = 0;
    for (int uid : seats)
        n += uid != 0;
    return n;
}

int Lobby::Room::FreeSeat() const {
    for (int s = 0; s < kSeats; ++s)
        if (seats[s] == 0)
            return s;
    return -1;
}

Lobby::Lobby(int rooms_per_area) : FRoomsPerArea(rooms_per_area) {
    for (int a = 0; a < kAreas; ++a) {
        FRooms[a].resize(static_cast<std::size_t>(rooms_per_area));
        for (int r = 0; r < rooms_per_area; ++r) {
            // FindRoom relies on ids being one above the indexes: area 2, room 5 is FRooms[1][4].
            FRooms[a][r].area_id = a + 1;
            FRooms[a][r].room_id = r + 1;
        }
    }
}

const Lobby::Area* Lobby::FindArea(int area_id) {
    if (area_id < 1 || area_id > kAreas)
        return nullptr;
    return &kAreaTable[area_id - 1];
}

bool Lobby::Admits(int area_id, int chips) {
    const auto* area = FindArea(area_id);
    return area && chips >= area->min_chips;
}

Lobby::Room* Lobby::FindRoom(int area_id, int room_id) {
    if (!FindArea(area_id) || room_id < 1 || room_id > FRoomsPerArea)
        return nullptr;
    return &FRooms[area_id - 1][room_id - 1];
}

const std::vector<Lobby::Room>* Lobby::Rooms(int area_id) const {
    if (!FindArea(area_id))
        return nullptr;
    return &FRooms[area_id - 1];
}

// Only a strictly fuller room replaces the best so far, so a tie goes to the lower room id. With
// 2, 4, 3 and 3 seated, the full second room is passed over and the third wins.
Lobby::Room* Lobby::PickRoom(int area_id) {
    if (!FindArea(area_id))
        return nullptr;
    Room* best = nullptr;
    for (auto& room : FRooms[area_id - 1])
        if (room.FreeSeat() >= 0 && (!best || room.Seated() > best->Seated()))
            best = &room;
    return best;
}

int Lobby::PlayersIn(int area_id) const {
    const auto* rooms = Rooms(area_id);
    int n = 0;
    if (rooms)
        for (const auto& room : *rooms)
            n += room.Seated();
    return n;
}

} // namespace server
