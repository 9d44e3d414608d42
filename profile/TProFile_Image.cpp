/*
 * Shows a player's picture inside a frame coloured by sex. Show only records what is wanted and
 * sets FUpdate_Flag; the next Update calls Redraw, so several calls in one frame cost one redraw.
 * Redraw takes a built-in sprite for a number from 0 up, and for a negative number with a URL the
 * cached picture or, failing that, a Download coroutine. FDownload and FDownload_Url identify the
 * running download, so that it can be stopped or recognised as already under way.
 */
#include "profile/TProFile_Image.h"

#include "engine/GameObject.h"
#include "engine/HttpClient.h"
#include "engine/ImageCodec.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/RetryRequest.h"
#include "profile/TImage_Urls.h"
#include "session/TUser.h"
#include "shell/THelper.h"

#include <algorithm>
#include <cmath>

using engine::GameObject;

TProFile_Image* TProFile_Image::Add(GameObject& parent, const std::string& name, engine::Vec2 position,
                                    float size) {
    GameObject* obj = GameObject::Create(name, &parent);
    obj->rectTransform()->anchoredPosition = position;
    obj->rectTransform()->sizeDelta = {size, size};
    auto* image = obj->AddComponent<engine::Image>();
    image->sprite = engine::Resources::LoadSprite(kDefault_Sprite);

    // The frame's art is 200 units around a 192-unit picture.
    GameObject* frame = GameObject::Create(kFrame_Image, obj);
    // A size of 96 gives a frame of 100.
    frame->rectTransform()->sizeDelta = {size * 200 / 192, size * 200 / 192};
    auto* frame_image = frame->AddComponent<engine::Image>();
    frame_image->sprite = engine::Resources::LoadSprite(kFrame_Sprite);
    frame_image->raycastTarget = false;
    // Added last, so that the image and the frame child already exist when Awake looks them up.
    return obj->AddComponent<TProFile_Image>();
}

void TProFile_Image::Awake() {
    Self_Image = gameObject()->GetComponent<engine::Image>();
    Frame_Image = THelper::GetChild_Component<engine::Image>(gameObject(), kFrame_Image, false);
    if (Male_Sprite_List.empty())
        Male_Sprite_List = engine::Resources::LoadSprites(kMale_Sprites);
    if (Female_Sprite_List.empty())
        Female_Sprite_List = engine::Resources::LoadSprites(kFemale_Sprites);
    if (Self_Image)
        FDefault_Sprite = Self_Image->sprite;
}

void TProFile_Image::Show(const TUser& user) {
    Show(user.Sex, user.Image_No, user.Image_Url.value_or(""));
}

void TProFile_Image::Show(int sex, int image_no, const std::string& url) {
    FSex = sex;
    FImage_No = image_no;
    FImage_Url = url;
    FUpdate_Flag = true;
}

// Stopping the download and clearing the flag keep a finished download or a pending redraw from
// replacing this sprite.
void TProFile_Image::Show_Sprite(engine::SpritePtr sprite) {
    Stop_Download();
    FUpdate_Flag = false;
    if (Self_Image)
        Self_Image->sprite = std::move(sprite);
}

void TProFile_Image::Show_Frame(int sex) {
    FSex = sex;
    if (Frame_Image)
        Frame_Image->color = Frame_Color(sex);
}

void TProFile_Image::Empty() {
    Stop_Download();
    FUpdate_Flag = false;
    if (Self_Image)
        Self_Image->sprite = FDefault_Sprite;
}

void TProFile_Image::Update() {
    if (!FUpdate_Flag)
        return;
    FUpdate_Flag = false;
    Redraw();
}

// A download belongs to the object being shown: when it is hidden the
// sequence stops, so the next redraw starts it again.
void TProFile_Image::OnDisable() {
    if (FDownload != 0)
        FUpdate_Flag = true;
    FDownload = 0;
    // If the URL stayed, Redraw would take the download for still running and not start it again.
    FDownload_Url.clear();
}

void TProFile_Image::Redraw() {
    Show_Frame(FSex);
    if (FImage_No < 0 && THelper::IsUrl(FImage_Url)) {
        if (engine::SpritePtr cached = TImage_Urls::Get_Sprite(FImage_Url)) {
            Stop_Download();
            Self_Image->sprite = cached;
            return;
        }
        // Showing the same URL again leaves its running download alone. A failed one has cleared
        // FDownload_Url, so a later Show tries again.
        if (FDownload_Url != FImage_Url) {
            Show_Built_In();
            Start_Download(FImage_Url);
        }
        return;
    }
    Stop_Download();
    Show_Built_In();
}

// Built-in picture FImage_No of the sex; a number outside the list becomes 0.
void TProFile_Image::Show_Built_In() {
    const auto& list = FSex != 0 ? Male_Sprite_List : Female_Sprite_List;
    int number = FImage_No;
    if (number < 0 || number >= static_cast<int>(list.size()))
        number = 0;
    // A negative number is kept, because Redraw and Download read it as "use the URL"; sprite 0 is
    // then just the placeholder. With 8 sprites, 12 is stored and shown as 0, while -1 shows 0 but
    // stays -1.
    if (FImage_No >= 0)
        FImage_No = number;
    if (!list.empty() && Self_Image)
        Self_Image->sprite = list[static_cast<std::size_t>(number)];
}

void TProFile_Image::Start_Download(const std::string& url) {
    Stop_Download();
    FDownload_Url = url;
    FDownload = StartCoroutine(Download(url));
}

void TProFile_Image::Stop_Download() {
    if (FDownload != 0)
        StopCoroutine(FDownload);
    FDownload = 0;
    FDownload_Url.clear();
}

// The URL is taken by value: the coroutine outlives the call, and FImage_Url may change while it
// waits.
engine::Sequence TProFile_Image::Download(std::string url) {
    engine::RetryOutcome got;
    std::function<engine::HttpRequestPtr()> make = [url] { return engine::HttpClient::GetTexture(url); };
    co_await engine::RetryRequest(make, got);
    const engine::TexturePtr texture = got.ok ? got.request->DownloadedTexture() : nullptr;
    got = {}; // the last request is released with its attempt
    // The fields are cleared only if they still describe this download, not a newer one.
    if (FDownload_Url == url) {
        FDownload = 0;
        FDownload_Url.clear();
    }
    if (!texture)
        co_return; // the picture shown so far stays
    // Cached even if no longer wanted, since the picture has been fetched anyway. If a Show is
    // pending, the coming Redraw decides and can find it in the cache.
    engine::SpritePtr sprite = TImage_Urls::Add_Sprite(url, texture, true);
    // Only while this URL is still the one wanted: a newer Show wins.
    if (sprite && FImage_No < 0 && FImage_Url == url && !FUpdate_Flag)
        Self_Image->sprite = sprite;
}

std::vector<std::uint8_t> TProFile_Image::Image_Bytes() const {
    if (!Self_Image || !Self_Image->sprite)
        return {};
    const engine::Sprite& sprite = *Self_Image->sprite;
    engine::TexturePtr texture = sprite.texture();
    if (!texture || texture->width <= 0 || texture->height <= 0)
        return {};
    const engine::Rect r = sprite.rect();
    const int w = std::max(1, static_cast<int>(r.width));
    const int h = std::max(1, static_cast<int>(r.height));
    const int x0 = static_cast<int>(r.x);
    // Pixel rows count from the top, so the rect is flipped: in a texture 256 high, a rect with y
    // 32 and height 128 starts at row 96.
    const int y0 = texture->height - static_cast<int>(r.y) - h; // the rect counts from the lower left
    if (x0 == 0 && y0 == 0 && w == texture->width && h == texture->height)
        return engine::ImageCodec::EncodeJpeg(*texture);
    engine::Texture part(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Where the rect reaches past the texture, the nearest edge pixel is repeated instead
            // of reading outside it.
            const int sx = std::clamp(x0 + x, 0, texture->width - 1);
            const int sy = std::clamp(y0 + y, 0, texture->height - 1);
            std::copy_n(texture->Pixel(sx, sy), 4, part.Pixel(x, y));
        }
    }
    return engine::ImageCodec::EncodeJpeg(part);
}
