#pragma once

namespace app {

// Hands the title window the windows of the profile, voice and free-chip
// parts (the lobby does not know them) and registers their templates.
class Game_Windows {
public:
    static void Register();
};

} // namespace app
