#pragma once

#include "engine/Component.h"

#include <string>

namespace app {

// The scene "Shell": the shell's windows on a table background, with a row
// of buttons that opens each of them (sign-in choice, message window,
// notice, busy spinner, connection-lost dialog, options, and the profile
// editor, the recording window, the lobby's voice card and the free-chip
// congratulation), so that their
// look can be judged. With autoplay it opens them one after another by
// itself. It stands in for the title scene until the lobby exists.
class ShellPreview : public engine::Component {
public:
    static constexpr const char* kScene = "Shell";
    // The windows in the order of the buttons and of autoplay.
    static constexpr int kWindows = 10;

    // Registers the scene (and "ExitGame", which quits, when nothing else did).
    static void Register(bool autoplay);

    // Opens window `index` (0 .. kWindows - 1) and closes the others.
    void Open(int index);

protected:
    void Start() override;

private:
    static void Build(engine::GameObject& canvas, bool autoplay);
    void Close_All();
    engine::Sequence Tour();

    bool autoplay_ = false;
    engine::GameObject* login_ = nullptr;
};

} // namespace app
