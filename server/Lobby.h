#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace server {

// The three lobby areas and their rooms: who sits where. The table module
// plays the game in these rooms; the lobby only needs the seats to list the
// rooms and count the players.
class Lobby {
public:
    static constexpr int kAreas = 3;
    // A room list names at most this many rooms, the first of the area: the
    // client's room panel has 30 tiles, numbered 01 to 30.
    static constexpr int kRoomsListed = 30;
    static constexpr int kSeats = 4;

    struct Area {
        int id;
        const char* name;
        int base_bet;
        int min_chips; // admitted with at least this many chips
    };

    struct Room {
        int area_id = 0;
        int room_id = 0;                 // 1..RoomsPerArea() within the area
        std::array<int, kSeats> seats{}; // user id per seat, 0 for an empty seat
        int Seated() const;
        int FreeSeat() const; // -1 when full
    };

    explicit Lobby(int rooms_per_area);

    static const Area* FindArea(int area_id);
    static bool Admits(int area_id, int chips);

    Room* FindRoom(int area_id, int room_id);
    int RoomsPerArea() const { return FRoomsPerArea; }
    // Every room of the area in id order; null for an unknown area. The
    // rooms never move, so a room's address holds for the lobby's life.
    const std::vector<Room>* Rooms(int area_id) const;
    // The room that asking for room 0 gives: the fullest room with a free
    // seat, so players meet; null when every room is full.
    Room* PickRoom(int area_id);
    int PlayersIn(int area_id) const;

private:
    int FRoomsPerArea;
    std::array<std::vector<Room>, kAreas> FRooms;
};

} // namespace server
