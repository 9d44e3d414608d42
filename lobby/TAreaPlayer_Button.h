#pragma once

#include "engine/AudioClip.h"
#include "engine/Component.h"

#include <string>

namespace engine {
class GameObject;
class Image;
class Text;
} // namespace engine

// One area's tile on the area panel: its players, its bets, the
// recommendation mark and the railing that closes it to a player without the
// chips for it. It pops in with an elastic scale when shown and writes its
// texts on the next frame.
class TAreaPlayer_Button : public engine::Component {
public:
    struct Names {
        static constexpr const char* Guest_CC_Text = "Guest_CC_Text";
        static constexpr const char* BaseBet_Text = "BaseBet_Text";
        static constexpr const char* Recommend_Image = "Recommend_Image";
        static constexpr const char* Railings_Image = "Railings_Image";
        static constexpr const char* Railings_Text = "Railings_Text";
    };

    // The tile `name` on the panel at `x`, with the area's picture.
    static TAreaPlayer_Button* Build(engine::GameObject& panel, const char* name, float x,
                                     const char* sprite);

    engine::Text* Guest_CC_Text = nullptr;
    engine::Text* BaseBet_Text = nullptr;
    engine::Image* Recommend_Image = nullptr;
    engine::Image* Railings_Image = nullptr;
    engine::Text* Railings_Text = nullptr;
    engine::AudioClipPtr Show_AudioClip;

    void Show(int guest_cc, int base_bet, bool recommend, bool railings, const std::string& railings_str);
    void Update_Player_CC(int guest_cc);
    void Hiden();
    bool Railings() const { return FRailings; }

    bool FUpdate_Flag = false;
    int FGuest_CC = 0;
    int FBase_Bet = 0;
    bool FRecommend = false;
    bool FRailings = false;
    std::string FRailings_Str;

protected:
    void Awake() override;
    void Update() override;

private:
    void Redraw();
};
