#pragma once

#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Sprite.h"

#include <cstdint>
#include <string>
#include <vector>

struct TUser;

// The one picture of a player, wherever a player is shown: a built-in picture
// by sex and number, or the picture behind the user's URL through the cache
// (TImage_Urls). Callers hand it a sex, a number and a URL; it redraws on its
// next frame. While a download runs the built-in picture of the sex shows,
// and a download whose URL is no longer the one wanted is dropped, so a
// slow picture of a previous user never replaces the current one.
class TProFile_Image : public engine::Component {
public:
    static constexpr const char* kFrame_Image = "Frame_Image";
    // The built-in pictures and the frame in the assets.
    static constexpr const char* kMale_Sprites = "Avatar/Male";
    static constexpr const char* kFemale_Sprites = "Avatar/Female";
    static constexpr const char* kFrame_Sprite = "Avatar/Frame";
    static constexpr const char* kDefault_Sprite = "Avatar/Placeholder";

    // A picture `size` units square named `name` under parent, its frame
    // "Frame_Image" drawn over it, showing the placeholder until told more.
    static TProFile_Image* Add(engine::GameObject& parent, const std::string& name, engine::Vec2 position,
                               float size);

    engine::Image* Self_Image = nullptr;
    engine::Image* Frame_Image = nullptr;
    std::vector<engine::SpritePtr> Male_Sprite_List;
    std::vector<engine::SpritePtr> Female_Sprite_List;

    void Show(const TUser& user);
    void Show(int sex, int image_no, const std::string& url);
    // A picture made here (a gallery photo): shown at once; downloads stop.
    void Show_Sprite(engine::SpritePtr sprite);
    // Only the frame follows the sex; the picture stays (an unsaved photo).
    void Show_Frame(int sex);
    // Puts back the picture the image had when the component was made.
    void Empty();

    // The picture shown now, as JPEG at the encoder's default quality; empty
    // when nothing with pixels is shown.
    std::vector<std::uint8_t> Image_Bytes() const;

    int Sex() const { return FSex; }
    int Image_No() const { return FImage_No; }
    const std::string& Image_Url() const { return FImage_Url; }
    // The URL a running download fetches; empty when none runs.
    const std::string& Download_Url() const { return FDownload_Url; }

    static engine::Color Frame_Color(int sex) {
        return sex != 0 ? engine::Color::Blue() : engine::Color::Red();
    }

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void Redraw();
    void Show_Built_In();
    void Start_Download(const std::string& url);
    void Stop_Download();
    engine::Sequence Download(std::string url);

    engine::SpritePtr FDefault_Sprite;
    bool FUpdate_Flag = false;
    int FSex = 0;
    int FImage_No = 0;
    std::string FImage_Url;
    std::string FDownload_Url;
    engine::SequenceId FDownload = 0;
};
