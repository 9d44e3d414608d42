#pragma once

#include "engine/Component.h"

#include <cstdint>
#include <string>
#include <vector>

// What the profile editor hands over at OK.
struct TProFile_Inputs {
    int Sex = 0;
    int Image_No = 0;
    std::string NickName;
    // A picked photo to upload first (JPEG), empty when none was picked.
    bool Upload_Image = false;
    std::vector<std::uint8_t> Image_Bytes;
};

// The profile editor's save: a picked photo is uploaded (up to 11 attempts),
// its "Crc32" taken, then Req_Update_ProFile is sent. It runs on an object of
// its own that outlives the editor and the scene, so closing the editor (it
// closes at once on OK) or leaving the lobby does not lose the save.
class TProFile_Save : public engine::Component {
public:
    static constexpr const char* kObject_Name = "TProFile_Save";

    // Starts a save; an earlier one still uploading goes on as well.
    static void Save(TProFile_Inputs inputs);
    // Saves still running.
    static std::size_t Running();

    // The upload form of a photo: "Cmd" is {"UId": uid}, the file part "ImageData".
    static std::string Cmd(int uid);

private:
    engine::Sequence Run(TProFile_Inputs inputs);
};
