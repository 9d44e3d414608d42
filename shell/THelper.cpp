/*
 * Finds scene objects, plays effects and music under settings kept in PlayerPrefs, and keeps the
 * flag behind the banner strip's height. An effect's loudness is the global factor times the
 * caller's volume, and it sounds through a source on the listener's object, which is found or
 * added on demand. Music goes to the engine's music player and takes its volume from the music
 * switch and slider. The cached listener, the pause mark and the loaded factor share one
 * process-wide state, and the banner flag has its own.
 */
#include "shell/THelper.h"

#include "engine/Audio.h"
#include "engine/AudioListener.h"
#include "engine/AudioSource.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/Screen.h"

#include <cmath>
#include <optional>

// ---- Scene-object lookups (the window framework) ----------------------------------------------------

engine::GameObject* THelper::Find_Scene_Object(std::string_view name) {
    // An object in the active scene hides one of the same name in the persistent scene, which is
    // searched second.
    if (auto* obj = engine::SceneManager::Active().Find(name)) {
        return obj;
    }
    return engine::SceneManager::Persistent().Find(name);
}

engine::GameObject* THelper::Get_GameObject(std::string_view name) {
    if (auto* obj = Find_Scene_Object(name)) {
        return obj;
    }
    throw engine::MissingObjectError(std::string(name) + "(game object) is null !!!");
}

engine::GameObject* THelper::GetChild_GameObject(engine::GameObject* parent, std::string_view name,
                                                 bool throw_error) {
    // A null parent counts as a miss: the caller gets null, or with throw_error an error whose
    // text starts with "null Child".
    engine::GameObject* obj = parent ? parent->Find(name) : nullptr;
    if (!obj && throw_error) {
        const std::string parent_name = parent ? parent->name() : std::string("null");
        throw engine::MissingObjectError(parent_name + " Child " + std::string(name) +
                                         "(game object) is null !!!");
    }
    return obj;
}

bool THelper::GetActive(const engine::GameObject* obj) {
    // The order matters: null first, then destroyed, so the active state is asked only of a live
    // object.
    return obj && !obj->destroyed() && obj->activeInHierarchy();
}

bool THelper::GetActive(const engine::Component* component) {
    return component && !component->destroyed() && component->isActiveAndEnabled();
}

// ---- Sound and music under the stored sound settings ------------------------------------------------

namespace {

constexpr const char* kMusicFlagKey = "Music_Flag";
constexpr const char* kMusicVolumeKey = "Music_Volume";
constexpr const char* kSoundFlagKey = "Sound_Flag";
constexpr const char* kSoundVolumeKey = "Sound_Volume";
constexpr const char* kSoundFactorKey = "Sound";

struct TSound_State {
    // Held weakly because the listener belongs to a scene object; Find_Listener tests it again
    // before reusing it.
    engine::Weak<engine::AudioListener> listener;
    bool pause_music = false;
    // Empty means not loaded yet, which keeps it apart from a loaded factor of 0.
    std::optional<float> sound_factor;
};

TSound_State& Sound_State() {
    static TSound_State state;
    return state;
}

// Because the default is written on the first read, changing default_value later has no effect
// where the key already exists.
int Stored_Int(const char* key, int default_value) {
    if (!engine::PlayerPrefs::HasKey(key)) {
        engine::PlayerPrefs::SetInt(key, default_value);
        engine::PlayerPrefs::Save();
    }
    return engine::PlayerPrefs::GetInt(key, default_value);
}

float Stored_Float(const char* key, float default_value) {
    if (!engine::PlayerPrefs::HasKey(key)) {
        engine::PlayerPrefs::SetFloat(key, default_value);
        engine::PlayerPrefs::Save();
    }
    return engine::PlayerPrefs::GetFloat(key, default_value);
}

void Store_Int(const char* key, int value) {
    engine::PlayerPrefs::SetInt(key, value);
    engine::PlayerPrefs::Save();
}

void Store_Float(const char* key, float value) {
    engine::PlayerPrefs::SetFloat(key, value);
    engine::PlayerPrefs::Save();
}

} // namespace

bool THelper::Music_Flag() {
    // Only a stored 1 reads as on; any other number reads as off.
    return Stored_Int(kMusicFlagKey, 1) == 1;
}
void THelper::Music_Flag(bool on) {
    Store_Int(kMusicFlagKey, on ? 1 : 0);
}
float THelper::Music_Silder_Volume() {
    return Stored_Float(kMusicVolumeKey, 1.0f);
}
void THelper::Music_Silder_Volume(float volume) {
    Store_Float(kMusicVolumeKey, volume);
}
bool THelper::Sound_Flag() {
    return Stored_Int(kSoundFlagKey, 1) == 1;
}
void THelper::Sound_Flag(bool on) {
    Store_Int(kSoundFlagKey, on ? 1 : 0);
}
float THelper::Sound_Silder_Volume() {
    return Stored_Float(kSoundVolumeKey, 1.0f);
}
void THelper::Sound_Silder_Volume(float volume) {
    Store_Float(kSoundVolumeKey, volume);
}

float THelper::soundVolume() {
    auto& factor = Sound_State().sound_factor;
    // Unlike the settings above, a missing key is not written here. Once loaded, the factor no
    // longer follows changes made to the key directly; it changes through the setter or a reset.
    if (!factor) {
        factor = engine::PlayerPrefs::GetFloat(kSoundFactorKey, 1.0f);
    }
    return *factor;
}

void THelper::soundVolume(float factor) {
    Sound_State().sound_factor = factor;
    Store_Float(kSoundFactorKey, factor);
}

float THelper::Music_Volume() {
    // Switching off leaves the slider's stored volume alone, so switching on again brings back the
    // earlier level.
    return Music_Flag() ? Music_Silder_Volume() : 0.0f;
}
float THelper::Sound_Volume() {
    return Sound_Flag() ? Sound_Silder_Volume() : 0.0f;
}

void THelper::Reset_Sound_State() {
    // Only the in-memory state is replaced; the stored settings stay, and the factor is read again
    // on next use.
    Sound_State() = TSound_State{};
}

// Reuses the cached listener while it is alive, active and enabled, otherwise searches the active
// scene and at last adds one to a host object. Returns null when there is no active host.
engine::AudioListener* THelper::Find_Listener() {
    auto& cached = Sound_State().listener;
    if (GetActive(cached.get())) {
        return cached.get();
    }
    cached.reset();
    engine::Scene& scene = engine::SceneManager::Active();
    // The test of cached ends the outer loop after the inner break, so the first enabled listener
    // in root order wins.
    for (std::size_t i = 0; i < scene.rootCount() && !cached; ++i) {
        for (auto* listener : scene.GetRoot(i)->GetComponentsInChildren<engine::AudioListener>()) {
            if (listener->enabled()) {
                cached = listener;
                break;
            }
        }
    }
    if (!cached) {
        // No listener in the scene: the camera hears, or the canvas when the
        // scene has no camera object.
        engine::GameObject* host = scene.Find("Main Camera");
        if (!host) {
            host = scene.Canvas();
        }
        // A listener on an inactive host would fail the GetActive test on the next call, so none
        // is added there.
        if (host && host->activeInHierarchy()) {
            cached = host->AddComponent<engine::AudioListener>();
        }
    }
    return cached.get();
}

engine::AudioSource* THelper::PlaySound(const engine::AudioClipPtr& clip) {
    // With the sound switch off Sound_Volume is 0, and the threshold in the other overload then
    // drops the effect.
    return PlaySound(clip, Sound_Volume(), 1.0f);
}

engine::AudioSource* THelper::PlaySound(const engine::AudioClipPtr& clip, float volume, float pitch) {
    const float factor = soundVolume();
    // The test is on the product: factor 0.5 with volume 0.01 gives 0.005 and is dropped, while
    // 0.5 with 0.8 plays at 0.4. Negating the comparison also drops a NaN product.
    if (!clip || !(factor * volume > 0.01f)) {
        return nullptr;
    }
    engine::AudioListener* listener = Find_Listener();
    if (!listener) {
        return nullptr;
    }
    // Effects share one source on the listener's object. Pitch is set on that source and stays
    // until the next call, while volume is passed with each shot.
    auto* player = listener->GetComponent<engine::AudioSource>();
    if (!player) {
        player = listener->gameObject()->AddComponent<engine::AudioSource>();
    }
    player->pitch = pitch;
    player->PlayOneShot(clip, factor * volume);
    return player;
}

void THelper::PlayMusic(const std::string& name, float fadeOut, float fadeIn, bool loop) {
    // A refused request is not remembered: switching music on or unpausing later does not start
    // this track.
    if (!Music_Flag() || Sound_State().pause_music) {
        return;
    }
    auto& music = engine::Audio::Music();
    music.Play(name, fadeOut, fadeIn);
    music.SetVolume(Music_Volume());
    music.SetLoop(loop);
}

void THelper::StopMusic() {
    engine::Audio::Music().Stop();
}

void THelper::PauseMusic() {
    if (!Music_Flag()) {
        return;
    }
    Sound_State().pause_music = true;
    engine::Audio::Music().Pause();
}

void THelper::UnpauseMusic() {
    if (!Music_Flag()) {
        return;
    }
    engine::Audio::Music().Resume();
    Sound_State().pause_music = false;
}

bool THelper::isPlayMusic() {
    return engine::Audio::Music().IsPlaying();
}

// ---- Banner strip and ads ---------------------------------------------------------------------------

namespace {

bool& Banner_Flag_Slot() {
    static bool flag = false;
    return flag;
}

} // namespace

bool THelper::Banner_Flag() {
    return Banner_Flag_Slot();
}

int THelper::AD_Height() {
    // The width test also keeps the division below from meeting zero before the screen has a size.
    if (!Banner_Flag_Slot() || engine::Screen::width() <= 0) {
        return 0;
    }
    // At 320 dpi and a width of 1080 this is 52 × 2 × 480 / 1080 = 46.2, so 46 units.
    return static_cast<int>(std::lround(52.0 * (engine::Screen::dpi() / 160.0) * 480.0 /
                                        static_cast<double>(engine::Screen::width())));
}

void THelper::Initialize_ADS(const engine::Ads::Ids& ids) {
    if (!engine::Ads::HasConsentDecision()) {
        engine::Ads::SetConsent(true);
    }
    engine::Ads::Initialize(ids);
}

void THelper::Show_Banner() {
    // Set before the service is asked, so AD_Height reserves the strip even while the service is
    // not initialized.
    Banner_Flag_Slot() = true;
    if (engine::Ads::Initialized()) {
        engine::Ads::ShowBanner();
    }
}

void THelper::Hide_Banner() {
    Banner_Flag_Slot() = false;
    engine::Ads::HideBanner();
}

bool THelper::Is_Interstitial_Ready() {
    return engine::Ads::IsInterstitialReady();
}

bool THelper::Show_Interstitial(std::function<void()> closed) {
    return engine::Ads::ShowInterstitial(std::move(closed));
}

bool THelper::Is_Rewarded_Video_Ready() {
    return engine::Ads::IsRewardedReady();
}

bool THelper::Show_Rewarded_Video(std::function<void(engine::Ads::Result)> done) {
    return engine::Ads::ShowRewarded(std::move(done));
}
