#include "app/ScriptDriver.h"

#include "app/SceneDump.h"
#include "app/ScenePath.h"
#include "engine/EventSystem.h"
#include "engine/Fault.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Selectable.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace app {

namespace {

using engine::GameObject;

void Inject(engine::InputEvent::Type type, engine::Vec2 at, std::string text = {}) {
    engine::InputEvent e;
    e.type = type;
    e.position = at;
    e.text = std::move(text);
    engine::Input::Inject(std::move(e));
}

std::string Seconds_Text(double seconds) {
    std::ostringstream s;
    s << seconds;
    return s.str();
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Why a press at the object's centre does not reach it (as a click, or as
// the start of a drag), or "" when it does.
std::string Unreached(GameObject& object, engine::Vec2 point, engine::PointerKind kind) {
    GameObject* hit = engine::EventSystem::Raycast(point);
    if (!hit) {
        return "the press lands on nothing";
    }
    const bool reached = hit->IsChildOf(&object) || engine::EventSystem::HandlerOf(kind, hit) == &object;
    if (!reached) {
        return "the press lands on " + engine::Fault::PathOf(hit);
    }
    const auto* control = object.GetComponent<engine::Selectable>();
    if (control && !control->IsInteractable()) {
        return engine::Fault::PathOf(&object) + " is not interactable";
    }
    return {};
}

// Input frames of a command: tap = press and release; type = press and
// release, then the text; key = the key. The press and the release share a
// frame, so that a window still moving into place cannot slide the button
// away between them. A hold or a drag lasts its time instead (its release
// ends it).
int Input_Frames(ScriptCommand::Verb verb) {
    switch (verb) {
    case ScriptCommand::Verb::Type:
        return 2;
    case ScriptCommand::Verb::Tap:
    case ScriptCommand::Verb::Key:
    case ScriptCommand::Verb::Screenshot:
        return 1;
    default:
        return 0;
    }
}

} // namespace

std::string ScriptDriver::Tap_Unreached(GameObject& object) {
    return app::Unreached(object, object.rectTransform()->CanvasRect().center(), engine::PointerKind::Click);
}

ScriptDriver::ScriptDriver(std::unique_ptr<ScriptSource> reader, std::ostream& out, bool fast)
    : reader_(std::move(reader)), out_(out), fast_(fast) {
    scene_listener_ = engine::SceneManager::sceneLoaded().AddListener(
        [this](const std::string& name) { Print("scene: ", name); });
}

ScriptDriver::~ScriptDriver() {
    engine::SceneManager::sceneLoaded().RemoveListener(scene_listener_);
}

void ScriptDriver::Log(std::string_view line) {
    std::lock_guard lock(mutex_);
    out_ << "log: " << line << std::endl;
    log_.emplace_back(line);
    if (log_.size() > kLog_Lines) {
        log_.pop_front();
        ++log_dropped_;
        running_from_ -= running_from_ > 0 ? 1 : 0;
    }
}

void ScriptDriver::Print(std::string_view prefix, std::string_view text) {
    std::lock_guard lock(mutex_);
    out_ << prefix << text << std::endl;
}

void ScriptDriver::Note(const std::string& message) {
    Print("script: ",
          "line " + std::to_string(running_ ? running_->command.number : reader_->line()) + ": " + message);
}

bool ScriptDriver::Before_Frame() {
    while (!finished_ && !running_) {
        // With the fixed clock nothing happens between commands, so the
        // driver waits for the next; in real time the frames go on.
        const auto line = reader_->Next(fast_ ? -1 : 0);
        if (!line) {
            if (reader_->ended() && !reader_->error().empty()) {
                Print("script: ", "cannot read the script: " + reader_->error());
                Finish(2);
            } else if (reader_->ended()) {
                Finish(0);
            }
            break;
        }
        auto parsed = ScriptCommand::Parse(*line, reader_->line());
        if (!parsed.error.empty()) {
            Note(parsed.error);
            Finish(2);
        } else if (parsed.command) {
            Start(std::move(*parsed.command));
        }
    }
    if (finished_) {
        return false;
    }
    if (running_) {
        Inject_Input(*running_);
    }
    return true;
}

void ScriptDriver::After_Frame() {
    if (finished_ || !running_) {
        return;
    }
    Running& run = *running_;
    ++run.frames;
    if (run.command.verb == Verb::Wait) {
        if (Elapsed(run) >= run.command.seconds) {
            Complete();
        }
        return;
    }
    if (run.command.Is_Wait()) {
        const Check check = Checked(run.command);
        if (check.done) {
            Complete();
        } else if (Elapsed(run) >= run.command.seconds) {
            Time_Out(check.seen);
        }
        return;
    }
    if (run.command.verb == Verb::Hold || run.command.verb == Verb::Drag) {
        if (run.released) {
            Complete();
        }
        return;
    }
    if (run.command.verb == Verb::Screenshot && !run.shot_saved) {
        Fail(1, run.command.written + ": cannot write " + run.command.target);
    } else if (run.frames >= Input_Frames(run.command.verb)) {
        Complete();
    }
}

void ScriptDriver::Frame_Drawn(const Save_Frame& save) {
    if (Wants_Frame()) {
        running_->shot_saved = save(running_->command.target);
    }
}

bool ScriptDriver::Wants_Frame() const {
    return running_ && running_->command.verb == Verb::Screenshot && running_->frames == 0;
}

void ScriptDriver::App_Quit() {
    if (finished_) {
        return;
    }
    if (running_) {
        Fail(1, running_->command.written + ": the app quit before it was done");
    } else {
        Finish(0);
    }
}

void ScriptDriver::Start(ScriptCommand command) {
    {
        std::lock_guard lock(mutex_);
        log_.erase(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(running_from_));
        log_dropped_ += running_from_;
        running_from_ = log_.size();
    }
    running_.emplace();
    running_->command = std::move(command);
    running_->started = Clock::now();
    Running& run = *running_;
    const ScriptCommand& c = run.command;
    switch (c.verb) {
    case Verb::Quit:
        Finish(0);
        return;
    case Verb::Dump: {
        const ScenePath::Found found = c.target.empty() ? ScenePath::Found{} : ScenePath::Find(c.target);
        if (!c.target.empty() && !found.object) {
            Fail(1, c.written + ": " + found.Why());
            return;
        }
        Print("dump: ", found.object ? SceneDump::Of(*found.object) : SceneDump::Of_Scene());
        Complete();
        return;
    }
    case Verb::Tap:
    case Verb::Hold:
    case Verb::Type:
    case Verb::Drag:
        if (!Start_Press(run, c.verb == Verb::Type)) {
            return;
        }
        break;
    default:
        break;
    }
    // A wait whose condition already holds needs no frame.
    if (c.verb == Verb::Wait ? c.seconds <= 0 : c.Is_Wait() && Checked(c).done) {
        Complete();
    }
}

// Finds the object a tap or a type presses and the point at its centre;
// false when the command is over already (failed, or nothing to press).
bool ScriptDriver::Start_Press(Running& run, bool needs_field) {
    const ScriptCommand& c = run.command;
    const ScenePath::Found found = ScenePath::Find(c.target);
    if (!found.object) {
        Fail(1, c.written + ": " + found.Why());
        return false;
    }
    if (needs_field && !found.object->GetComponent<engine::InputField>()) {
        Fail(1, c.written + ": " + engine::Fault::PathOf(found.object) + " is not a text field");
        return false;
    }
    if (!found.object->activeInHierarchy()) {
        // Nothing of it is on the screen for a player to aim at.
        Note(c.written + ": nothing pressed, " + engine::Fault::PathOf(found.object) + " is not active");
        Complete();
        return false;
    }
    run.object = found.object;
    run.point = found.object->rectTransform()->CanvasRect().center();
    const auto kind = c.verb == Verb::Drag ? engine::PointerKind::Drag : engine::PointerKind::Click;
    if (const std::string why = Unreached(*found.object, run.point, kind); !why.empty()) {
        Note(c.written + ": " + why);
    }
    return true;
}

void ScriptDriver::Inject_Input(Running& run) {
    using Type = engine::InputEvent::Type;
    switch (run.command.verb) {
    case Verb::Tap:
    case Verb::Type:
        if (run.frames == 0) {
            Inject(Type::PointerDown, run.point);
            Inject(Type::PointerUp, run.point);
        } else if (run.frames == 1) {
            auto* field = run.object ? run.object->GetComponent<engine::InputField>() : nullptr;
            if (!field || !field->isFocused()) {
                Note(run.command.written + ": the field did not take the focus");
            }
            Inject(Type::Text, run.point, run.command.text);
        }
        break;
    case Verb::Hold:
        // Pressed on the first frame, let go at the same point once the time
        // is up (whatever has moved under it since, as with a finger).
        if (run.frames == 0) {
            Inject(Type::PointerDown, run.point);
        } else if (Elapsed(run) >= run.command.seconds) {
            Inject(Type::PointerUp, run.point);
            run.released = true;
        }
        break;
    case Verb::Drag:
        Inject_Drag(run);
        break;
    case Verb::Key:
        if (run.frames == 0) {
            engine::InputEvent e;
            e.type = Type::KeyDown;
            e.key = engine::Key::Back;
            engine::Input::Inject(std::move(e));
        }
        break;
    default:
        break;
    }
}

// A finger's drag: the press in the first frame, then in each frame a move
// to where the pointer is by then on its straight way, the release in the
// frame that reaches the end.
void ScriptDriver::Inject_Drag(Running& run) {
    using Type = engine::InputEvent::Type;
    if (run.frames == 0) {
        Inject(Type::PointerDown, run.point);
        return;
    }
    const double f = Drag_Fraction(run);
    const engine::Vec2 offset{static_cast<float>(run.command.dx * f), static_cast<float>(run.command.dy * f)};
    Inject(Type::PointerMove, run.point + offset);
    if (f >= 1) {
        Inject(Type::PointerUp, run.point + offset);
        run.released = true;
    }
}

// How far along its way a drag's pointer is in the frame about to run: with
// the fixed clock one frame's share a frame (at least one frame of moving),
// in real time the share of its time that has passed.
double ScriptDriver::Drag_Fraction(const Running& run) const {
    const double seconds = run.command.seconds;
    if (fast_) {
        const double frames = std::max(1.0, std::round(seconds / kFrame));
        return std::min(1.0, run.frames / frames);
    }
    return seconds <= 0 ? 1.0 : std::min(1.0, Elapsed(run) / seconds);
}

ScriptDriver::Check ScriptDriver::Checked(const ScriptCommand& c) {
    if (c.verb == Verb::Wait_Scene) {
        const std::string& scene = engine::SceneManager::Active().name();
        return {scene == c.target, "scene " + Quoted(scene)};
    }
    if (c.verb == Verb::Wait_Log) {
        return Log_Seen(c.text);
    }
    if (c.verb == Verb::Wait_Text) {
        // Any object on the screen that the path fits may show it (a list's
        // cells are interchangeable: which one shows a row is not known).
        for (GameObject* o : ScenePath::Find_Active(c.target)) {
            if (const auto text = SceneDump::Text_Of(*o); text && text->find(c.text) != std::string::npos) {
                return {true, {}};
            }
        }
    }
    const ScenePath::Found found = ScenePath::Find(c.target);
    if (!found.object) {
        return {c.verb == Verb::Wait_Gone, found.Why()};
    }
    const std::string path = engine::Fault::PathOf(found.object);
    const bool active = found.object->activeInHierarchy();
    if (c.verb == Verb::Wait_Sprite) {
        const auto sprite = SceneDump::Sprite_Of(*found.object);
        return {active && sprite && sprite->find(c.text) != std::string::npos,
                sprite ? path + (active ? "" : " (not active)") + " shows the picture " + Quoted(*sprite)
                       : path + " shows no picture"};
    }
    if (c.verb == Verb::Wait_Text) {
        const auto text = SceneDump::Text_Of(*found.object);
        return {active && text && text->find(c.text) != std::string::npos,
                text ? path + (active ? "" : " (not active)") + " shows " + Quoted(*text)
                     : path + " has no text"};
    }
    return {active == (c.verb == Verb::Wait_Active), path + (active ? " is active" : " is not active")};
}

ScriptDriver::Check ScriptDriver::Log_Seen(const std::string& text) {
    std::lock_guard lock(mutex_);
    // Each line is looked at once, however long the wait.
    std::size_t& checked = running_->log_checked;
    for (std::size_t i = std::max(checked, log_dropped_) - log_dropped_; i < log_.size(); ++i) {
        if (log_[i].find(text) != std::string::npos) {
            return {true, log_[i]};
        }
    }
    checked = log_dropped_ + log_.size();
    return {false, log_.empty() ? "no log line since the previous command began"
                                : "the last log line " + Quoted(log_.back())};
}

double ScriptDriver::Elapsed(const Running& run) const {
    if (fast_) {
        return run.frames * kFrame;
    }
    return std::chrono::duration<double>(Clock::now() - run.started).count();
}

void ScriptDriver::Complete() {
    running_.reset();
}

void ScriptDriver::Time_Out(const std::string& seen) {
    const ScriptCommand& c = running_->command;
    Note(c.written + " timed out after " + Seconds_Text(c.seconds) + " s");
    Note("last seen: " + seen);
    Finish(1);
}

void ScriptDriver::Fail(int code, const std::string& message) {
    Note(message);
    Finish(code);
}

void ScriptDriver::Finish(int code) {
    finished_ = true;
    exit_code_ = code;
    running_.reset();
}

} // namespace app
