#pragma once

#include "app/ScriptCommand.h"
#include "app/ScriptSource.h"
#include "engine/Math.h"
#include "engine/Weak.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace engine {
class GameObject;
}

namespace app {

// The app driven by a script, as a player would drive it: commands (see
// ScriptCommand) are taken one at a time as they arrive; taps, the back key
// and typed text go in through the engine's input, like a mouse's, so that
// the hit test decides what a press reaches; the waits look at the scene
// tree and the debug log between frames. It prints, each line flushed:
// "log: ..." for every debug-log line, "scene: NAME" when a scene has been
// built, "dump: {json}" and "script: ..." (what went wrong, or why a tap
// reached nothing).
//
// The owner of the frame loop calls, for each frame:
//   while (driver.Before_Frame()) { RunFrame(...); driver.After_Frame(); }
// and Frame_Drawn while the frame is drawn, before it is shown. The run's
// exit code: 0 after `quit` or the script's end, 1 when a wait timed out or
// a command failed, 2 for a line that is not a command.
class ScriptDriver {
public:
    // One frame of the game's fixed clock (--fast).
    static constexpr double kFrame = 1.0 / 60.0;
    // Log lines kept for wait-log; older ones go.
    static constexpr std::size_t kLog_Lines = 10000;

    // Saves the frame being drawn as PNG; false when it cannot.
    using Save_Frame = std::function<bool(const std::filesystem::path&)>;

    // fast: time is counted in frames of 1/60 s, and while no command has
    // arrived the driver waits for one instead of running frames. Otherwise
    // time is the wall clock and frames go on between commands.
    ScriptDriver(std::unique_ptr<ScriptSource> reader, std::ostream& out, bool fast);
    ~ScriptDriver();
    ScriptDriver(const ScriptDriver&) = delete;
    ScriptDriver& operator=(const ScriptDriver&) = delete;

    // A debug-log line (any thread): printed and kept for wait-log.
    void Log(std::string_view line);

    // Takes the commands that need no frame and gives the frame the input of
    // the running one; false when the run is over.
    bool Before_Frame();
    // Counts the frame for the running command and checks what it waits for.
    void After_Frame();
    // Saves a screenshot that a command asked for.
    void Frame_Drawn(const Save_Frame& save);
    // A command waits for the frame to be drawn (a screenshot).
    bool Wants_Frame() const;
    // The app ended by itself: a command still running did not get its way.
    void App_Quit();

    // Why a tap at the object's centre would not reach it: what it lands on
    // instead, or that the control is not interactable; "" when it would.
    static std::string Tap_Unreached(engine::GameObject& object);

    bool finished() const { return finished_; }
    int exit_code() const { return exit_code_; }

private:
    using Clock = std::chrono::steady_clock;
    using Verb = ScriptCommand::Verb;

    struct Running {
        ScriptCommand command;
        Clock::time_point started;
        int frames = 0;
        engine::Weak<engine::GameObject> object;
        engine::Vec2 point;
        bool shot_saved = false;
        bool released = false;       // a hold's or a drag's release has gone in
        std::size_t log_checked = 0; // the number (from the first line ever) of the next line to look at
    };

    // What a wait looks at, and how it looked when last checked.
    struct Check {
        bool done = false;
        std::string seen;
    };

    void Start(ScriptCommand command);
    bool Start_Press(Running& run, bool needs_field);
    void Inject_Drag(Running& run);
    double Drag_Fraction(const Running& run) const;
    Check Checked(const ScriptCommand& c);
    Check Log_Seen(const std::string& text);
    double Elapsed(const Running& run) const;
    void Inject_Input(Running& run);
    bool Input_Done(const Running& run) const;
    void Complete();
    void Time_Out(const std::string& seen);
    void Fail(int code, const std::string& message);
    void Finish(int code);
    void Note(const std::string& message);
    void Print(std::string_view prefix, std::string_view text);

    std::unique_ptr<ScriptSource> reader_;
    std::ostream& out_;
    bool fast_;
    int scene_listener_ = 0;
    std::optional<Running> running_;
    bool finished_ = false;
    int exit_code_ = 0;

    // Shared with the threads that log.
    std::mutex mutex_;
    // The lines since the previous command began (a line that the previous
    // command's own frames brought counts), and where the running one's begin.
    std::deque<std::string> log_;
    std::size_t running_from_ = 0;
    std::size_t log_dropped_ = 0; // lines taken from the front so far
};

} // namespace app
