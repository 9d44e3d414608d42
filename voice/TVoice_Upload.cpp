/*
 * Turns a recorded clip into a form, posts it and passes the answered address on to the game
 * server. Upload_Wave runs these steps in order and returns at the first one that yields nothing,
 * so an unset Voice_Url in the result means no address was sent. Form and Cmd take the token and
 * the clip's figures as arguments; Upload_Wave supplies them from the session and the trimmed
 * clip.
 */
#include "voice/TVoice_Upload.h"

#include "engine/Debug.h"
#include "net/Record.h"
#include "session/TClient.h"
#include "session/TClient_Config.h"
#include "session/TWeb_Upload.h"
#include "voice/TSaveWave.h"
#include "voice/TZip.h"

namespace {

struct TVoice_Cmd {
    std::string Token;
    int Frequency = 0;
    int Channels = 0;
    int Bytes_Per_Sample = TVoice_Upload::kBytes_Per_Sample;
    TESSARO_RECORD(TVoice_Cmd, Token, Frequency, Channels, Bytes_Per_Sample)
};

std::string Describe(const engine::AudioClipPtr& clip) {
    // Upload_Wave logs the trimmed clip before testing it for null, so null needs a text here.
    if (!clip)
        return "Null";
    return clip->Name() + " (" + std::to_string(clip->Frames()) + " samples at " +
           std::to_string(clip->Frequency()) + " Hz)";
}

} // namespace

std::string TVoice_Upload::Cmd(const std::string& token, int frequency, int channels) {
    TVoice_Cmd cmd;
    cmd.Token = token;
    cmd.Frequency = frequency;
    cmd.Channels = channels;
    return net::To_Json(cmd);
}

engine::HttpForm TVoice_Upload::Form(std::span<const std::uint8_t> mulaw, int frequency, int channels,
                                     const std::string& token) {
    return TWeb_Upload::Form("TVoiceTalk", "UploadVoice", Cmd(token, frequency, channels), "WaveData",
                             TZip::zip(mulaw));
}

engine::Sequence TVoice_Upload::Upload_Wave(engine::AudioClipPtr clip, TResult& out) {
    // Cleared first, so that an early return leaves no address from a previous call.
    out = TResult{};
    const engine::AudioClipPtr trimmed = TSaveWave::TrimSilence(clip, kSilence_Threshold);
    engine::Debug::Log("Upload_Wave: " + Describe(trimmed));
    if (!trimmed)
        co_return;
    const int frequency = trimmed->Frequency();
    const int channels = trimmed->Channels();
    const std::vector<std::uint8_t> mulaw = TSaveWave::Get_muLaw_Bytes(trimmed);
    if (mulaw.empty())
        co_return;
    // Compressed once; every attempt posts a new form with the same bytes.
    const engine::HttpForm form = Form(mulaw, frequency, channels, TClient_Config::Current().Upload_Token);
    // Holds form by reference: form lives in this coroutine's frame, which outlasts the awaited
    // Post.
    std::function<engine::HttpForm()> make_form = [&form] { return form; };
    std::optional<std::string> url;
    co_await TWeb_Upload::Post(TClient::Instance().JSON_Server_Url(), make_form, "Voice_Url", url);
    if (!url || url->empty())
        co_return;
    engine::Debug::Log("Voice_Url: " + *url);
    TClient::Instance().Req_Chat_Voice(*url);
    out.Voice_Url = *url;
}
