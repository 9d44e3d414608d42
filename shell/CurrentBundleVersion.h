#pragma once

// The version text the client shows ("Ver:1.0(23)") on the sign-in window and
// in the lobby.
struct CurrentBundleVersion {
    static constexpr const char* version = "1.0(23)";
};
