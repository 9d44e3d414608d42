#pragma once

#include "engine/Math.h"
#include "table/TFeeling_Image.h"

#include <cstddef>
#include <deque>
#include <string>

// The table's one layer of thrown emotes: each flies in 1 s from the
// thrower's picture to the target's, then plays there for at least 5 s in
// whole loops; further throws wait their turn, at most kMax_Queue of them
// (the oldest goes).
class TToFeeling_Image : public TFeeling_Image {
public:
    static constexpr const char* kName = "ToFeeling_Image";
    static constexpr int kThrown_Count = 5;
    static constexpr std::size_t kMax_Queue = 8;
    static constexpr float kFlight_Seconds = 1;

    struct TToFeeling_Data {
        engine::Vec3 From_vec;
        engine::Vec3 To_vec;
        int Image_No = 0;
    };

    // The layer under `parent`, hidden.
    static TToFeeling_Image* Add(engine::GameObject& parent);
    static TToFeeling_Image* Instance() { return FInstance.get(); }
    // The folder of thrown emote n: "ToFeeling/NN".
    static std::string Folder(int image_no);

    // Queues a throw between two world positions; numbers outside 0..4 are
    // dropped with a log line.
    void Show(engine::Vec3 from, engine::Vec3 to, int image_no);

    bool Play_Anime_Flag() const { return FPlay_Anime_Flag; }
    std::size_t Queued() const { return FToFeeling_Data_Queue.size(); }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    enum class Next_Throw { None_Waiting, Waiting, Started };
    Next_Throw Start_Next();

    static inline engine::Weak<TToFeeling_Image> FInstance;
    std::deque<TToFeeling_Data> FToFeeling_Data_Queue;
    bool FPlay_Anime_Flag = false;
};
