#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Ads.h"
#include "engine/AudioClip.h"
#include "engine/GameObject.h"
#include "engine/MissingObjectError.h"
#include "engine/SceneManager.h"

namespace engine {
class AudioListener;
class AudioSource;
} // namespace engine

// The identity sources behind the device identifier. By default they are the
// platform's (engine::Platform); tests put their own in.
struct TDevice_Sources {
    // The telephony device id (IMEI); throws when the service cannot be asked,
    // returns none when it answers with nothing.
    std::function<std::optional<std::string>()> Telephony_Device_Id;
    // The secure Android ID setting; none when absent.
    std::function<std::optional<std::string>()> Android_Id;
    // The platform's own unique device identifier.
    std::function<std::string()> Platform_Unique_Id;
    // Where the network interfaces are listed (wlan0/address, the Ethernet
    // interfaces of a development host).
    std::filesystem::path Sysfs_Net = "/sys/class/net";
    // True for a phone's sources: the device identifier then comes from the
    // hardware chain; otherwise from the first Ethernet interface.
    bool Phone = false;

    // The sources of the platform the client runs on.
    static TDevice_Sources Platform();
};

// Shared helpers of every part of the client: the device identifier sent at
// sign-in, MD5 texts, Unix time, the chip, rank and elapsed-time texts, the
// URL test and the reply reader of the upload endpoints. Other parts of the
// client add their own groups of members below (scene-object lookups, sound
// and settings); keep each group in its own section.
class THelper {
public:
    // A local date and time, to the second.
    using TDateTime = std::chrono::local_seconds;

    // ---- Device identifier, digests, time -------------------------------------------------------------

    // The identifier sent at sign-in. On a phone: the hardware chain of
    // generateDeviceUniqueIdentifier, else the platform's own identifier. On a
    // development host: the hardware address of the first Ethernet interface.
    static std::string Get_Device_ID();
    static std::string Get_Device_ID(const TDevice_Sources& sources);
    // The development-host branch: the hardware address of the first Ethernet
    // interface (type 1, not "lo", by name) under sysfs_net, as uppercase hex
    // digits without separators; "" when there is none.
    static std::string Get_Ethernet_Address(const std::filesystem::path& sysfs_net = "/sys/class/net");

    // MD5 text of the first hardware identifier that is available: telephony
    // id, Android ID, Wi-Fi address, or 32 zeros.
    static std::string generateDeviceUniqueIdentifier(bool oldBehavior);
    static std::string generateDeviceUniqueIdentifier(bool oldBehavior, const TDevice_Sources& sources);

    // MD5 of the UTF-8 bytes as 32 lowercase hex digits; "" for "".
    static std::string getMd5Hash(std::string_view input);
    // MD5 of the ASCII bytes as 32 lowercase hex digits; every character
    // outside ASCII counts as "?".
    static std::string MD5Hash(std::string_view text);

    // Whole seconds since 1970-01-01 00:00 UTC.
    static std::int64_t UnixTimeNow();
    // The local date and time of a Unix time (the fraction of a second is dropped).
    static TDateTime UnixTimeStampToDateTime(double seconds);
    // The local date and time now.
    static TDateTime Now();

    // ---- Texts ----------------------------------------------------------------------------------------

    // Elapsed-time text ("Now", "a minute ago", "3 hours ago", ...) for a
    // local date and time given as text: "yyyy-MM-dd HH:mm:ss", the ISO 8601
    // forms (a "T" between date and time, fractions of a second, "Z" or an
    // offset, which is turned into local time) and a date alone. A text that
    // does not parse is logged and gives "".
    static std::string Print_DateTime(std::string_view text);
    static std::string Print_DateTime(std::string_view text, TDateTime now);
    // Elapsed-time text for a local date and time; logs the date first.
    static std::string Print_DateTime(TDateTime date);
    static std::string Print_DateTime(TDateTime date, TDateTime now);
    // Parses the text forms above; none when the text is not one of them.
    static std::optional<TDateTime> Parse_DateTime(std::string_view text);
    // "yyyy-MM-dd HH:mm:ss" (24-hour clock), the form of the log lines.
    static std::string Format_DateTime(TDateTime date);

    // Short chip count: 1.23M, 1.5K, 999.
    static std::string Print_KM_Number(int value);
    // One-based rank: "--", "1st", "2nd", "3rd", "4th" ... ("11th", "21th").
    static std::string Get_Rank_String(int rank);
    // Zero-based place: "---", "1st" ... "9th", then "10th" with th_flag or "#10".
    static std::string Print_Rank(int rank, bool th_flag);

    // ---- Web replies ----------------------------------------------------------------------------------

    // Whether the text contains an http or https address.
    static bool IsUrl(std::string_view strUrl);
    // The member "data" of a JSON reply of the upload endpoint, as JSON text
    // (an object stays an object, a string keeps its quotes); none when the
    // text is not a JSON object with that member.
    static std::optional<std::string> Decode_WWW_Data(std::string_view text);
    // ---- Scene-object lookups (the window framework) -------------------------------------------------
    // Only objects active in the scene are found. A miss is a MissingObjectError
    // with the texts below when the caller cannot work without the object.

    // The active object of that name in the scene; else "<name>(game object) is null !!!".
    static engine::GameObject* Get_GameObject(std::string_view name);
    // Component T of that object; none, or the error above, when absent.
    template <class T> static T* Get_Component(std::string_view name, bool throw_error) {
        engine::GameObject* obj = Find_Scene_Object(name);
        T* component = obj ? obj->GetComponent<T>() : nullptr;
        if (!component && throw_error)
            throw engine::MissingObjectError(std::string(obj ? obj->name() : name) +
                                             "(game object) is null !!!");
        return component;
    }
    // The first object of that name among parent and its active descendants,
    // depth first; else "<parent> Child <name>(game object) is null !!!".
    static engine::GameObject* GetChild_GameObject(engine::GameObject* parent, std::string_view name,
                                                   bool throw_error);
    // Component T of that descendant; else "<object> Child <name> is null !!!".
    template <class T>
    static T* GetChild_Component(engine::GameObject* parent, std::string_view name, bool throw_error) {
        engine::GameObject* obj = GetChild_GameObject(parent, name, throw_error);
        if (!obj)
            return nullptr;
        T* component = obj->GetComponent<T>();
        if (!component && throw_error)
            throw engine::MissingObjectError(obj->name() + " Child " + std::string(name) + " is null !!!");
        return component;
    }
    static bool GetActive(const engine::GameObject* obj);
    static bool GetActive(const engine::Component* component);

    // ---- Sound and music under the stored sound settings ---------------------------------------------

    // Plays an effect at Sound_Volume and pitch 1; the player used, or none.
    static engine::AudioSource* PlaySound(const engine::AudioClipPtr& clip);
    // Plays an effect at soundVolume × volume through the listener's sound
    // player; none when there is no clip, the volume is not above 0.01 or
    // there is no listener.
    static engine::AudioSource* PlaySound(const engine::AudioClipPtr& clip, float volume, float pitch);
    // Plays the named track when music is on and not paused.
    static void PlayMusic(const std::string& name, float fadeOut, float fadeIn, bool loop);
    static void StopMusic();
    // Around voice recording: the music waits and PlayMusic starts nothing.
    static void PauseMusic();
    static void UnpauseMusic();
    static bool isPlayMusic();

    // Stored settings; a missing key is written with its default and saved on
    // first read; every setter saves at once.
    static bool Music_Flag();
    static void Music_Flag(bool on);
    static float Music_Silder_Volume();
    static void Music_Silder_Volume(float volume);
    static bool Sound_Flag();
    static void Sound_Flag(bool on);
    static float Sound_Silder_Volume();
    static void Sound_Silder_Volume(float volume);
    // The global effect factor ("Sound"), read once and then kept.
    static float soundVolume();
    static void soundVolume(float factor);
    // The slider's volume while the switch is on, else 0.
    static float Music_Volume();
    static float Sound_Volume();
    // Forgets the cached listener, the pause mark and the loaded global factor
    // (tests that start over; the process keeps them otherwise).
    static void Reset_Sound_State();

    // ---- Banner strip and ads -----------------------------------------------------------------------

    // Height in canvas units of the strip that windows leave free at the top:
    // round(52 × dpi / 160 × 480 / screen width) while the banner is on, else 0.
    static int AD_Height();
    static bool Banner_Flag();
    // Starts the ad service with the unit ids; records consent for
    // personalised ads as granted when no decision has been recorded.
    static void Initialize_ADS(const engine::Ads::Ids& ids);
    // Sets the banner flag and shows the banner when the service has one.
    static void Show_Banner();
    // Clears the banner flag and hides the banner.
    static void Hide_Banner();
    static bool Is_Interstitial_Ready();
    // Shows an interstitial when one is available; closed runs when it ends.
    static bool Show_Interstitial(std::function<void()> closed);
    static bool Is_Rewarded_Video_Ready();
    // Shows a rewarded video when one is ready; done gets whether it was watched to the end.
    static bool Show_Rewarded_Video(std::function<void(engine::Ads::Result)> done);

private:
    static engine::GameObject* Find_Scene_Object(std::string_view name);
    static engine::AudioListener* Find_Listener();
};
