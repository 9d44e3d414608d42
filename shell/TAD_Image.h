#pragma once

#include "shell/TWindow.h"

// The strip that keeps the top banner's band free. It exists only in the
// scenes that place it (no template).
class TAD_Image : public TWindow<TAD_Image> {
public:
    static constexpr const char* kLookup_Name = "TAD_Image";
    static constexpr const char* kTemplate = nullptr;
    static constexpr const char* kClass_Name = "TAD_Image";

    // The strip that covers the banner's band, under the canvas of a scene that places it.
    static engine::GameObject* Build(engine::GameObject& canvas);

    // Shows the banner (which sets the banner flag) and lays the strip over its band.
    void Show();
    // With the banner on, the strip stays in place while the banner goes;
    // with it off, the strip goes too. Either way the banner flag is cleared.
    void Hide(bool tween = false) override;

private:
    void Lay_Along_Top();
};
