#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// A signed-in game-services account.
struct GameAccount {
    std::string id;
    std::string user_name;
    std::string picture_url;
};

// The phone's services by role. This build is the desktop stand-in: no
// telephony or Android id, a game-services account only when the settings
// name one, a gallery that answers with the path the app set or, on a desktop
// window, with the picture the player drops on it, and links that are
// recorded (and handed to a handler that may open a browser).
// Answers that a phone delivers later (sign-in, picker) arrive in Update, on
// the main thread, never inside the call that asked.
class Platform {
public:
    // Device identity. A failed telephony call is none; an absent id is "".
    static bool IsPhone() { return false; }
    static std::optional<std::string> TelephonyDeviceId();
    static std::string AndroidId();
    static std::string UniqueDeviceId();

    // Game services: the account the desktop signs in with, or none.
    static void SetGameAccount(std::optional<GameAccount> account);
    static bool GameServicesAvailable();
    static void SignIn(std::function<void(bool ok)> done);
    static void SignOut();
    static bool IsSignedIn();
    static std::optional<GameAccount> SignedInAccount();

    // The gallery picker. A preset path (tests, a flag) answers every pick on
    // the next Update; none clears it. With no preset and picks waiting for
    // the player (a desktop window that takes dropped files), a pick waits
    // until AnswerPick; a second pick while one waits takes its place and the
    // first gets none. Without either, a pick is cancelled on the next Update.
    static void SetGalleryAnswer(std::optional<std::string> path);
    static void PickImage(const std::string& title, const std::string& mime_type,
                          std::function<void(std::optional<std::string> path)> done);
    // Turning waiting off cancels a pick that waits (nobody can answer it).
    static void SetPicksWaitForPlayer(bool wait);
    static bool PickWaiting();
    // The player's answer to the waiting pick (a dropped picture, or none when
    // cancelled), delivered on the next Update; false when no pick waits.
    static bool AnswerPick(std::optional<std::string> path);
    // The picker's permission answer, as a phone reports it ("Granted").
    static std::string GalleryPermission() { return "Granted"; }

    // Opens a page in the browser or store. Recorded for tests.
    static void OpenURL(const std::string& url);
    static const std::vector<std::string>& OpenedUrls();
    static void SetOpenUrlHandler(std::function<void(const std::string&)> handler);

    // Delivers pending answers; the frame loop calls it once per frame.
    static void Update(float delta_seconds);
    // Back to the start state (tests); the open-URL handler and whether picks
    // wait, both set by the backend, stay.
    static void Reset();
};

} // namespace engine
