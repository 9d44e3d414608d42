#pragma once

#include "engine/BackKeyHandler.h"
#include "engine/Image.h"
#include "shell/TWindow.h"

#include <vector>

// The full-window busy spinner: a ring of dots, largest and brightest first,
// turning once every 120 steps of 1/60 s. While it shows, the back key does
// nothing to what lies under it.
class TBusy_Window : public TWindow<TBusy_Window>, public engine::BackKeyHandler {
public:
    static constexpr const char* kLookup_Name = "Busy_Window";
    static constexpr const char* kTemplate = "Windows/TBusy_Window";
    static constexpr const char* kClass_Name = "TBusy_Window";

    struct Names {
        static constexpr const char* Loading_Image = "Loading_Image";
        // Followed by 0, 1, 2, ... up to the first number that is missing.
        static constexpr const char* Busyindicator_Image = "Busyindicator_Image";
    };

    engine::Image* Loading_Image = nullptr;

    static void Build_Template(engine::GameObject& root);

    void Show();

    const std::vector<engine::Image*>& Busyindicator_Image_List() const { return FBusyindicator_Image_List; }
    float Busyindicator_R() const { return FBusyindicator_R; }
    int Frame() const { return FFrame; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Place_Dots();

    std::vector<engine::Image*> FBusyindicator_Image_List;
    float FBusyindicator_R = 0;
    float FDelay = 1.0f / 60;
    int FFrame = 0;
};
