#include "engine/sdl/SdlMixer.h"

#include "engine/Audio.h"
#include "engine/Debug.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "engine/sdl/SdlMicrophone.h"
#include "engine/sdl/SdlMusicPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace engine {

namespace {
bool g_open = false;
}

bool SdlMixer::Open() {
    if (g_open) {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Debug::Log(std::string("Sound: no audio: ") + SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kChannels, 1024) != 0) {
        Debug::Log(std::string("Sound: no audio device, running silent: ") + Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kEffectChannels);
    g_open = true;
    Audio::SetEffects(std::make_unique<SdlAudioDevice>());
    Audio::SetMusic(std::make_unique<SdlMusicPlayer>());
    Audio::SetMic(std::make_unique<SdlMicrophone>());
    Debug::Log(std::string("Sound: ") + SDL_GetCurrentAudioDriver());
    return true;
}

void SdlMixer::Close() {
    if (!g_open) {
        return;
    }
    // The backends free their chunks and music while the device is still open.
    Audio::SetMic(nullptr);
    Audio::SetMusic(nullptr);
    Audio::SetEffects(nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
}

bool SdlMixer::IsOpen() {
    return g_open;
}

} // namespace engine
