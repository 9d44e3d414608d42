#pragma once

#include <cmath>
#include <vector>

#include <lame/lame.h>

// One second of a 440 Hz tone at amplitude 12000 of 32768, mono, encoded as
// MPEG audio by LAME: the voice messages' format at 16 kHz. Empty when LAME
// refuses the settings.
inline std::vector<unsigned char> Mp3Tone(int rate) {
    std::vector<short> pcm(static_cast<std::size_t>(rate));
    for (int i = 0; i < rate; ++i)
        pcm[static_cast<std::size_t>(i)] = static_cast<short>(12000 * std::sin(2 * M_PI * 440 * i / rate));
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    std::vector<unsigned char> mp3(static_cast<std::size_t>(rate) * 2 + 7200);
    int n = -1;
    if (lame_init_params(lame) == 0)
        n = lame_encode_buffer(lame, pcm.data(), nullptr, rate, mp3.data(), static_cast<int>(mp3.size()));
    if (n >= 0)
        n += lame_encode_flush(lame, mp3.data() + n, static_cast<int>(mp3.size()) - n);
    lame_close(lame);
    mp3.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return mp3;
}
