#pragma once

#include "engine/Ads.h"
#include "engine/AudioClip.h"
#include "engine/GameObject.h"
#include "engine/MissingObjectError.h"
#include "engine/SceneManager.h"
#include "session/THelper_Base.h"

#include <functional>
#include <string>
#include <string_view>

namespace engine {
class AudioListener;
class AudioSource;
} // namespace engine

// The shared helpers of the client: those of the session layer (device
// identifier, digests, time, texts, web replies; THelper_Base) and the
// shell's own groups below: scene-object lookups, sound and settings, the
// banner strip and the ads. Keep each group in its own section.
class THelper : public THelper_Base {
public:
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
