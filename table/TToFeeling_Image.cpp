/*
 * Flies thrown emotes from one point to another, one at a time, on a single layer that is hidden
 * while idle. Show queues a throw and tries to start it, and Update tries again when the current
 * emote's frames are done, hiding the layer if nothing waits. Start_Next alone takes from the
 * queue; it refuses while FPlay_Anime_Flag marks a flight or FDisplay_Time is still running.
 */
#include "table/TToFeeling_Image.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/Weak.h"
#include "shell/UiKit.h"

#include <cstdio>

TToFeeling_Image* TToFeeling_Image::Add(engine::GameObject& parent) {
    engine::Image* image =
        UiKit::Picture(parent, kName, {0, 0}, {150, 150}, "ToFeeling/00/s00", engine::Color::Clear());
    image->raycastTarget = false;
    auto* layer = image->gameObject()->AddComponent<TToFeeling_Image>();
    layer->Show_AudioClip = engine::Resources::LoadAudioClip("Sound/Feeling");
    image->gameObject()->SetActive(false);
    return layer;
}

// Numbers are padded to two digits: 3 gives "ToFeeling/03".
std::string TToFeeling_Image::Folder(int image_no) {
    char folder[32];
    std::snprintf(folder, sizeof folder, "ToFeeling/%02d", image_no);
    return folder;
}

void TToFeeling_Image::Awake() {
    TFeeling_Image::Awake();
    FInstance = this;
}

// The shared instance is cleared only if it is still this layer, so a newer one that has taken its
// place stays registered.
void TToFeeling_Image::OnDestroy() {
    if (FInstance.get() == this)
        FInstance.reset();
}

void TToFeeling_Image::Show(engine::Vec3 from, engine::Vec3 to, int image_no) {
    if (image_no < 0 || image_no >= kThrown_Count) {
        engine::Debug::Log("ToFeeling: no emote " + std::to_string(image_no));
        return;
    }
    engine::Resources::UnloadUnusedAssets();
    FToFeeling_Data_Queue.push_back({from, to, image_no});
    if (FToFeeling_Data_Queue.size() > kMax_Queue) {
        engine::Debug::Log("ToFeeling: queue full, dropped the oldest");
        FToFeeling_Data_Queue.pop_front();
    }
    const bool idle = !gameObject()->activeSelf();
    if (idle)
        FDisplay_Time = 0; // nothing showing: the throw may start at once
    // If an emote is still busy this does nothing, and the throw waits in the queue for Update.
    Start_Next();
    gameObject()->SetActive(true);
}

TToFeeling_Image::Next_Throw TToFeeling_Image::Start_Next() {
    if (FToFeeling_Data_Queue.empty())
        return Next_Throw::None_Waiting;
    if (FPlay_Anime_Flag || FDisplay_Time > 0)
        return Next_Throw::Waiting;
    // Copied, not referenced, because the entry is removed on the next line.
    const TToFeeling_Data data = FToFeeling_Data_Queue.front();
    FToFeeling_Data_Queue.pop_front();
    Start_Emote(Folder(data.Image_No));
    engine::RectTransform* rect = rectTransform();
    rect->SetPosition(data.From_vec);
    FPlay_Anime_Flag = true;
    // The tween's callback may run after the layer is gone, so it goes through a weak reference.
    engine::Weak<TToFeeling_Image> self(this);
    engine::Tween::CancelAll(gameObject());
    engine::Tween::Position(rect, {data.To_vec.x, data.To_vec.y}, kFlight_Seconds,
                            engine::Tween::Space::World)
        .SetEase(engine::Ease::ExponentialOut)
        .OnComplete([self] {
            if (auto* layer = self.get())
                layer->FPlay_Anime_Flag = false;
        });
    return Next_Throw::Started;
}

void TToFeeling_Image::Update() {
    if (FPlay_Anime_Flag)
        return; // in flight: frame 0 stands and the showing time waits for the landing
    if (!Step_Frames(engine::Time::deltaTime()))
        return;
    if (Start_Next() == Next_Throw::None_Waiting)
        Hiden();
}
