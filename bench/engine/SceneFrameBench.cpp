// Per-frame cost of a headless scene the size of the table scene, and the
// cost of finding a named child in it.
//
//   build/main/bench/engine/bench_engine
//
// The scene: the desk (56 wall views, 28 sea views, 4 discard views with
// their images, the hand and meld views of four seats: 4 x 16), 4 seat panels
// with 12 children each, the action menu with 8 labelled buttons, 7 dialogs
// with their frames, texts and buttons, turn arrows and claim banners; about
// 300 objects; every piece view carries a component that redraws its piece
// when the code changes. 20 timed sequences and 20 tweens run all the time.

#include "engine/Button.h"
#include "engine/DrawList.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Loop.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Sequence.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/headless/Headless.h"
#include "shell/UiKit.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace engine;

namespace {

// A claim banner's per-frame fade, as the table's banners do it.
class Banner : public Component {
public:
    Image* image = nullptr;
    float time_left = 0;

protected:
    void Awake() override { image = gameObject()->GetComponent<Image>(); }
    void Update() override {
        if (time_left > 0) {
            time_left -= Time::deltaTime();
            float t = time_left < 0.5f ? 2 * time_left : 1;
            image->color = {t, t, t, t};
        } else {
            time_left = 1.5f;
        }
    }
};

// A seat panel's per-frame work: a blinking mark and a timer text.
class Seat : public Component {
public:
    Image* mark = nullptr;
    Text* timer = nullptr;

protected:
    void Awake() override {
        mark = gameObject()->Find("Voice_Image")->GetComponent<Image>();
        timer = gameObject()->Find("Chip_Text")->GetComponent<Text>();
    }
    void Update() override {
        int a = static_cast<int>(Time::time() * 100) % 100;
        mark->color = Color::White().WithAlpha(a < 80 ? 1.0f : (100 - a) / 20.0f);
        timer->fontSize = 20 + a % 2;
    }
};

// A piece view: shows its piece code again when it changed.
class Piece : public Component {
public:
    int code = 0;
    int shown = -2;
    Image* image = nullptr;

protected:
    void Awake() override { image = gameObject()->GetComponent<Image>(); }
    void Update() override {
        if (shown != code) {
            shown = code;
            image->color = code < 0 ? Color::Gray() : Color::White();
        }
    }
};

// Drives timed sequences the way the table's event sequences do.
class Controller : public Component {
public:
    int steps = 0;

    Sequence Ticker(float every) {
        for (;;) {
            co_await Wait(every);
            ++steps;
            co_await NextFrame();
        }
    }
};

GameObject* Add(const std::string& name, GameObject* parent, bool image = true) {
    GameObject* o = UiKit::Node(*parent, name, {0, 0}, {40, 60});
    if (image) {
        o->AddComponent<Image>();
    }
    return o;
}

GameObject* AddPiece(const std::string& name, GameObject* parent) {
    GameObject* o = Add(name, parent);
    o->AddComponent<Piece>();
    return o;
}

void AddButton(const std::string& name, GameObject* parent) {
    UiKit::Push_Button(*parent, name, {0, 0}, {40, 60}, UiKit::kBlue, name + "_Text", name);
}

int BuildTable(GameObject& canvas) {
    GameObject* desk = Add("TDesk_Plane", &canvas);
    Add("Content", desk, false);
    for (int i = 0; i < 56; ++i) {
        AddPiece("BankPa (" + std::to_string(i) + ")", desk);
    }
    for (int i = 0; i < 28; ++i) {
        AddPiece("SeaPa (" + std::to_string(i) + ")", desk);
    }
    for (int i = 0; i < 4; ++i) {
        Add("Pa_Image", Add("PutPa (" + std::to_string(i) + ")", desk, false));
    }
    for (int seat = 0; seat < 4; ++seat) {
        GameObject* hand = Add("HandPa_Player" + std::to_string(seat), seat == 0 ? &canvas : desk, false);
        for (int k = 0; k < 8; ++k) {
            AddPiece("Pa (" + std::to_string(k) + ")", hand)->AddComponent<Button>();
        }
        for (int k = 0; k < 4; ++k) {
            AddPiece("PaSet0 (" + std::to_string(k) + ")", hand);
            AddPiece("PaSet1 (" + std::to_string(k) + ")", hand);
        }
    }
    for (int seat = 0; seat < 4; ++seat) {
        GameObject* p = Add("Tessaro_Player" + std::to_string(seat), &canvas);
        for (const char* n : {"ProFile_Image", "Select_Image", "Banker_Image", "Voice_Image", "Chat_Image",
                              "Ready_Image", "Timer_Image"}) {
            Add(n, p);
        }
        for (const char* n : {"NickName_Text", "Chip_Text", "Score_Text", "Chat_Text", "Add_Score_Text"}) {
            Add(n, p, false)->AddComponent<Text>();
        }
        p->AddComponent<Seat>();
        Add("Arrow" + std::to_string(seat), &canvas);
        Add("Pa_Info" + std::to_string(seat), &canvas)->AddComponent<Banner>();
    }
    GameObject* menu = Add("Pa_Menu", &canvas);
    for (const char* n : {"Eat_Button", "Pon_Button", "Gun_Button", "AGun_Button", "GMo_Button", "Hu_Button",
                          "TenPa_Button", "Cancel_Button"}) {
        AddButton(n, menu);
    }
    for (const char* w : {"Message_Window", "TNoService_Window", "Busy_Window", "TWaiting_Info_Window",
                          "TOptions_Window", "TDiscount_Window", "TPlay_Game_Window"}) {
        GameObject* win = Add(w, &canvas);
        GameObject* border = Add("Border_Object", win);
        Add("Message_Text", border, false)->AddComponent<Text>();
        GameObject* group = Add("Button_Group", border, false);
        AddButton("OK_Button", group);
        AddButton("Cancel_Button", group);
        win->SetActive(false);
    }
    canvas.AddComponent<Controller>();
    int count = 0;
    canvas.Visit([&](GameObject&) { ++count; });
    return count;
}

int SetUpScene() {
    headless::Headless::Reset();
    int objects = 0;
    SceneManager::Register("Bench/Table", [&](GameObject& canvas) { objects = BuildTable(canvas); });
    SceneManager::LoadScene("Bench/Table");
    GameObject* canvas = SceneManager::Active().Canvas();
    auto* controller = canvas->GetComponent<Controller>();
    for (int i = 0; i < 20; ++i) {
        controller->StartCoroutine(controller->Ticker(0.05f * static_cast<float>(i % 5 + 1)));
    }
    return objects;
}

// Restarts itself, so that 20 tweens are always running.
void Loop20Tweens() {
    GameObject* canvas = SceneManager::Active().Canvas();
    for (int i = 0; i < 20; ++i) {
        GameObject* target = canvas->Find("BankPa (" + std::to_string(i) + ")");
        struct Again {
            static void Start(GameObject* t, int i) {
                if (i % 2 == 0) {
                    Tween::Scale(t->rectTransform(), {1.2f, 1.2f, 1}, 0.5f)
                        .SetEase(Ease::ElasticOut)
                        .OnComplete([t, i] {
                            t->rectTransform()->localScale = {1, 1, 1};
                            Start(t, i);
                        });
                } else {
                    Tween::Value(t, 0, 1, 0.75f)
                        .SetEase(Ease::ExponentialOut)
                        .OnUpdate([t](float v) { t->GetComponent<Image>()->color.a = v; })
                        .OnComplete([t, i] { Start(t, i); });
                }
            }
        };
        Again::Start(target, i);
    }
}

void BM_TableSceneFrame(benchmark::State& state) {
    int objects = SetUpScene();
    Loop20Tweens();
    for (auto _ : state) {
        Loop::RunFrame(1.0f / 60, 1.0 / 60);
    }
    state.counters["objects"] = objects;
    state.counters["sequences"] = static_cast<double>(SequenceRunner::Count());
    state.counters["tweens"] = static_cast<double>(Tween::Count());
    headless::Headless::Reset();
}
BENCHMARK(BM_TableSceneFrame)->Unit(benchmark::kMicrosecond);

// The same frame plus the draw list a renderer builds from the tree.
void BM_TableSceneFrameAndDrawList(benchmark::State& state) {
    SetUpScene();
    Loop20Tweens();
    std::size_t items = 0;
    for (auto _ : state) {
        Loop::RunFrame(1.0f / 60, 1.0 / 60);
        auto list = DrawList::Build();
        items = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["draw_items"] = static_cast<double>(items);
    headless::Headless::Reset();
}
BENCHMARK(BM_TableSceneFrameAndDrawList)->Unit(benchmark::kMicrosecond);

void BM_FindNamedChild(benchmark::State& state) {
    SetUpScene();
    GameObject* canvas = SceneManager::Active().Canvas();
    // The last active object of the tree in depth-first order, so the search
    // walks all of it; a miss walks it all too.
    const std::string name = state.range(0) == 0 ? "Cancel_Button_Text" : "No_Such_Child";
    for (auto _ : state) {
        benchmark::DoNotOptimize(canvas->Find(name));
    }
    headless::Headless::Reset();
}
BENCHMARK(BM_FindNamedChild)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
