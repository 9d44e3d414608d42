#pragma once

#include <httplib.h>
#include <string>

namespace server::test {

// The form the client posts to upload a voice message: its token, the
// zipped mu-law samples and their rate.
inline httplib::MultipartFormDataItems VoiceForm(const std::string& token, const std::string& wave,
                                                 int rate) {
    return {
        {"AppId", "TVoiceTalk", "", ""},
        {"Class", "TVoiceTalk", "", ""},
        {"Method", "UploadVoice", "", ""},
        {"Cmd",
         "{\"Token\":\"" + token + "\",\"Frequency\":" + std::to_string(rate) +
             ",\"Channels\":1,\"Bytes_Per_Sample\":2}",
         "", ""},
        {"WaveData", wave, "WaveData", "application/octet-stream"},
    };
}

// The form the client posts to upload a photo: the JPEG and its "Cmd" JSON.
inline httplib::MultipartFormDataItems PhotoForm(const std::string& image, const std::string& cmd) {
    return {
        {"AppId", "TFaceImage", "", ""},
        {"Class", "TFaceImage", "", ""},
        {"Method", "UploadImage", "", ""},
        {"Cmd", cmd, "", ""},
        {"ImageData", image, "ImageData", "application/octet-stream"},
    };
}

} // namespace server::test
