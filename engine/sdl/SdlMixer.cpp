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
bool g_audio = false; // SDL's audio is on (capture needs no output)
bool g_mic = false;   // the SDL microphone is installed
bool g_open = false;  // the mixer plays
} // namespace

bool SdlMixer::Open() {
    if (g_open) {
        return true;
    }
    if (!g_audio) {
        g_audio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!g_audio) {
            Debug::Log(std::string("Sound: no audio: ") + SDL_GetError());
        }
    }
    if (!g_mic) {
        // A machine without speakers may still have a microphone; without
        // audio at all it lists no device ("No Record Device!").
        Audio::SetMic(std::make_unique<SdlMicrophone>());
        g_mic = true;
    }
    if (!g_audio) {
        return false;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kChannels, 1024) != 0) {
        Debug::Log(std::string("Sound: no audio device, running silent: ") + Mix_GetError());
        Mix_Quit();
        return false;
    }
    Mix_AllocateChannels(kEffectChannels);
    g_open = true;
    Audio::SetEffects(std::make_unique<SdlAudioDevice>());
    Audio::SetMusic(std::make_unique<SdlMusicPlayer>());
    Debug::Log(std::string("Sound: ") + SDL_GetCurrentAudioDriver());
    return true;
}

void SdlMixer::Close() {
    if (g_open) {
        // The backends free their chunks and music while the device is still open.
        Audio::SetMusic(nullptr);
        Audio::SetEffects(nullptr);
        Mix_CloseAudio();
        Mix_Quit();
        g_open = false;
    }
    if (g_mic) {
        Audio::SetMic(nullptr);
        g_mic = false;
    }
    if (g_audio) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_audio = false;
    }
}

bool SdlMixer::IsOpen() {
    return g_open;
}

} // namespace engine
