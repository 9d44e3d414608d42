/*
 * Covers the screen with one image and drives its alpha from a coroutine. FaderIn and FaderOut
 * both cover first and then start Fade, which sets the alpha frame by frame and runs the callback
 * at the end; Mask_On covers without a fade. Whether the object is active tells FaderIn that the
 * screen is already taken.
 */
#include "shell/TFader_Image.h"

#include "engine/Debug.h"
#include "engine/Time.h"
#include "shell/UiKit.h"

#include <algorithm>
#include <cstdio>

namespace {

// Takes the name by value and moves it into the action, which may run long after the caller's
// string is gone.
std::function<void()> Load_Scene(std::string scene_name) {
    return [scene_name = std::move(scene_name)] {
        if (!scene_name.empty())
            engine::SceneManager::LoadScene(scene_name);
    };
}

} // namespace

void TFader_Image::Build_Template(engine::GameObject& root) {
    UiKit::Stretch(root);
    // The fader keeps this colour and changes only its alpha.
    UiKit::Backdrop(root, "UI/Fader", engine::Color::Black());
    root.AddComponent<TFader_Image>();
}

void TFader_Image::Awake() {
    TWindow::Awake();
    FSelf_Image = GetComponent<engine::Image>();
    if (!FSelf_Image)
        throw engine::MissingObjectError(gameObject()->name() + " Child " + gameObject()->name() +
                                         " is null !!!");
    FDefault_Color = FSelf_Image->color;
}

void TFader_Image::OnDisable() {
    FBuys_Flag = false;
}

void TFader_Image::FaderIn(float time, const std::string& scene_name) {
    FaderIn(time, Load_Scene(scene_name));
}

void TFader_Image::FaderIn(float time, std::function<void()> callback) {
    // The object also stays active after a finished FaderIn or a Mask_On, so those cases come here
    // too. A fade that is still running is not stopped and runs its own callback at its end.
    if (gameObject()->activeInHierarchy()) {
        // A fade or a cover is on: no second fade, the change happens at once.
        if (callback)
            callback();
        return;
    }
    Cover_Everything();
    StartCoroutine(Fade(time, true, std::move(callback)));
}

void TFader_Image::FaderOut(float time, std::function<void()> callback) {
    Cover_Everything();
    StartCoroutine(Fade(time, false, std::move(callback)));
}

void TFader_Image::Mask_On() {
    Cover_Everything();
    Set_Opacity(1);
}

void TFader_Image::Cover_Everything() {
    // Over the banner strip too.
    Stretch(0);
    Bring_To_Front();
    gameObject()->SetActive(true);
}

void TFader_Image::Set_Opacity(float alpha) {
    engine::Color c = FDefault_Color;
    c.a = alpha;
    FSelf_Image->color = c;
}

engine::Sequence TFader_Image::Fade(float time, bool in, std::function<void()> done) {
    FBuys_Flag = true;
    const double start = engine::Time::realtimeSinceStartup();
    Set_Opacity(in ? 0.0f : 1.0f);
    for (;;) {
        co_await engine::EndOfFrame();
        // The clamp makes the last step land exactly on the end: with time 0.5 and 0.52 s passed,
        // t is 0.5, progress is 1 and the loop stops.
        const double t = std::min(engine::Time::realtimeSinceStartup() - start, static_cast<double>(time));
        char line[32];
        std::snprintf(line, sizeof line, "%g", t);
        engine::Debug::Log(line);
        // A time of zero would divide by zero; it counts as finished on the first pass instead.
        const float progress = time > 0 ? static_cast<float>(t / time) : 1.0f;
        Set_Opacity(in ? progress : 1.0f - progress);
        if (t >= time)
            break;
    }
    if (!in)
        gameObject()->SetActive(false);
    // Cleared before the callback, which may start another fade; clearing it afterwards could wipe
    // that fade's busy mark.
    FBuys_Flag = false;
    if (done)
        done();
}
