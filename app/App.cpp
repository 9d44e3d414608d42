#include "app/App.h"

#include "app/Autoplay.h"
#include "app/FrameTimes.h"
#include "app/Game_Windows.h"
#include "app/HeadlessVoice.h"
#include "app/LogFile.h"
#include "app/MemoryFigures.h"
#include "app/ScriptDriver.h"
#include "app/ScriptReader.h"
#include "app/ShellPreview.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/FrameNotes.h"
#include "engine/HttpClient.h"
#include "engine/ImageCodec.h"
#include "engine/Loop.h"
#include "engine/Platform.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/WindowSettings.h"
#include "engine/sdl/SdlInput.h"
#include "engine/sdl/SdlMixer.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlWindowState.h"
#include "lobby/TTitle_Scene.h"
#include "program/ProgramOptions.h"
#include "program/StopSignals.h"
#include "shell/TExitGame_Manger.h"
#include "table/TService_Clients.h"
#include "table/TTessaro_Scene.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <random>
#include <stdexcept>

namespace app {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// A frame that takes longer is logged with what it did.
constexpr double kSlow_Frame_Ms = 8.0;
// The window's icon, made by the asset generator.
constexpr const char* kIcon = "UI/AppIcon";

double Milliseconds(App::Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The CPU time the calling thread has used, in ms: a frame that took much
// longer than this waited (for the machine's other work, a disk, a pipe).
double Thread_Cpu_Ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::optional<engine::SdlFonts::Face> Font_Of(const AppOptions& options) {
    if (options.font) {
        return engine::SdlFonts::Face{*options.font, options.font_index};
    }
    return engine::SdlFonts::FindDefault();
}

class Run {
public:
    Run(AppOptions options, App::Clock::time_point started)
        : options_(std::move(options)), started_(started) {}

    int Go() {
        if (options_.script && !Open_Script(*options_.script)) {
            return 2;
        }
        if (options_.autoplay && options_.scene != ShellPreview::kScene) {
            Open_Autoplay();
        }
        const auto face = Font_Of(options_);
        if (!face) {
            engine::Debug::Log("Font: no Noto Sans CJK TC (package fonts-noto-cjk); texts are not drawn");
        } else {
            engine::Debug::Log("Font: " + face->file.string() + ", face " + std::to_string(face->index));
        }
        if (!Open_Output(face.value_or(engine::SdlFonts::Face{}))) {
            return 1;
        }
        if (autoplay_ && options_.headless && !options_.audio) {
            voice_ = std::make_unique<HeadlessVoice>();
        }
        if (!engine::SceneManager::LoadScene(options_.scene)) {
            return 2;
        }
        engine::Loop::SetRenderer([this] { Render(); });
        Frames();
        if (window_state_) {
            window_state_->Settings().Save(); // the store is saved as the app ends
        }
        engine::Loop::SetRenderer({});
        Report();
        if (script_ && script_->exit_code() != 0) {
            return script_->exit_code();
        }
        return failed_ ? 1 : 0;
    }

    ~Run() {
        if (script_) {
            engine::Debug::SetSink(std::move(sink_before_script_));
            script_.reset();
        }
        engine::SceneManager::Reset();
        engine::SdlMixer::Close();
        input_.reset();
        window_state_.reset();
        renderer_.reset();
        if (TTF_WasInit()) {
            TTF_Quit();
        }
        SDL_Quit();
    }

private:
    // The driver takes the debug log, so that its waits see every line.
    bool Open_Script(const std::filesystem::path& file) {
        auto reader = ScriptReader::Open(file);
        if (!reader) {
            std::cerr << "tessaro: cannot read the script " << file.string() << "\n";
            return false;
        }
        Drive(std::move(reader));
        return true;
    }

    // The app's own player gives the driver its commands, so its taps take a person's path.
    void Open_Autoplay() {
        Autoplay::Settings settings;
        settings.seed = options_.seed ? *options_.seed : std::random_device{}();
        settings.games = options_.games;
        settings.room = options_.room;
        auto player = std::make_unique<Autoplay>(settings);
        autoplay_ = player.get();
        Drive(std::move(player));
    }

    void Drive(std::unique_ptr<ScriptSource> source) {
        script_ = std::make_unique<ScriptDriver>(std::move(source), std::cout, options_.fast);
        sink_before_script_ = engine::Debug::SetSink([driver = script_.get()](std::string_view line) {
            engine::FrameNotes::Add("log line");
            driver->Log(line);
        });
    }

    bool Open_Output(const engine::SdlFonts::Face& face) {
        if (!options_.headless && Open_Display()) {
            const engine::WindowSettings placed = Window_Placement();
            engine::SdlRenderer::WindowOptions w;
            w.width = placed.width;
            w.height = placed.height;
            w.fullscreen = placed.fullscreen;
            using Drawing = engine::SdlRenderer::Drawing;
            w.drawing = options_.renderer == "gpu"        ? Drawing::Accelerated
                        : options_.renderer == "software" ? Drawing::Software
                                                          : Drawing::Auto;
            renderer_ = engine::SdlRenderer::CreateWindow(w, face);
            if (renderer_) {
                SDL_RendererInfo info{};
                SDL_GetRendererInfo(renderer_->renderer(), &info);
                engine::Debug::Log(std::string("Video: ") + SDL_GetCurrentVideoDriver() + ", renderer " +
                                   info.name + ", " + std::to_string(renderer_->width()) + "x" +
                                   std::to_string(renderer_->height()) + " (open after " +
                                   std::to_string(Milliseconds(App::Clock::now() - started_)) + " ms)");
                window_state_ =
                    std::make_unique<engine::SdlWindowState>(renderer_->window(), placed.maximized);
                Set_Icon();
                input_ = std::make_unique<engine::SdlInput>(*renderer_, window_state_.get());
                engine::SdlMixer::Open();
            }
        }
        if (!renderer_) {
            options_.headless = true; // no window: the run goes on offscreen
        }
        if (!renderer_) {
            renderer_ = engine::SdlRenderer::CreateOffscreen(options_.width, options_.height, face);
            if (renderer_) {
                engine::Debug::Log("Video: offscreen, software renderer, " + std::to_string(options_.width) +
                                   "x" + std::to_string(options_.height));
            }
        }
        if (!renderer_) {
            std::cerr << "tessaro: nothing to draw on\n";
            return false;
        }
        if (options_.headless && options_.audio) {
            engine::SdlMixer::Open();
        }
        renderer_->UpdateScreen();
        // In real time a frame does not wait for a picture's copy at its size;
        // on the fixed clock every run draws the same frames.
        renderer_->pictures().SetCopiesInBackground(!Fixed_Clock());
        if (options_.screenshot_dir) {
            std::error_code ec;
            std::filesystem::create_directories(*options_.screenshot_dir, ec);
        }
        return true;
    }

    // The window as the player left it (fitted to the display), unless
    // --size or the config file's window sets the size; full screen when
    // it was left so or --fullscreen asks.
    engine::WindowSettings Window_Placement() const {
        engine::WindowSettings placed;
        placed.width = options_.width;
        placed.height = options_.height;
        if (const auto stored = engine::WindowSettings::Load()) {
            if (!options_.size_given) {
                const engine::WindowSettings fitted = engine::SdlWindowState::FitToDisplay(*stored);
                placed.width = fitted.width;
                placed.height = fitted.height;
                placed.maximized = stored->maximized;
            }
            placed.fullscreen = stored->fullscreen;
        }
        placed.fullscreen = placed.fullscreen || options_.fullscreen;
        return placed;
    }

    void Set_Icon() {
        const engine::SpritePtr icon = engine::Resources::LoadSprite(kIcon);
        const auto pixels = icon && !icon->file().empty() ? engine::ImageCodec::DecodeFile(icon->file())
                                                          : std::optional<engine::Texture>();
        if (!pixels) {
            engine::Debug::Log(std::string("Window: no icon (") + kIcon + ")");
            return;
        }
        window_state_->SetIcon(*pixels);
    }

    // SDL's video with a real display. Its stand-ins for none ("offscreen"
    // through EGL, "dummy") cost more than drawing offscreen ourselves and
    // show nothing to anyone, so a run with only those goes offscreen.
    bool Open_Display() {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            engine::Debug::Log(std::string("Video: no display (") + SDL_GetError() + "), drawing offscreen");
            return false;
        }
        const std::string driver = SDL_GetCurrentVideoDriver();
        if (driver == "offscreen" || driver == "dummy") {
            engine::Debug::Log("Video: no display (driver " + driver + "), drawing offscreen");
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        return true;
    }

    void Frames() {
        const int limit = options_.Frame_Limit();
        auto last = App::Clock::now();
        while (!engine::Application::QuitRequested() && (limit < 0 || frames_ < limit)) {
            if (program::StopSignals::Requested()) {
                // Ends like a closed window: the last frame is the screenshot.
                engine::Debug::Log("Stopping on signal " + std::to_string(program::StopSignals::Signal()));
                break;
            }
            if (script_ && !script_->Before_Frame()) {
                break;
            }
            last_frame_ = limit > 0 && frames_ + 1 == limit;
            if (input_) {
                input_->Poll();
            }
            presented_ = false;
            engine::FrameNotes::Take(); // what came between frames is no frame's
            const auto frame_start = App::Clock::now();
            const double cpu_start = Thread_Cpu_Ms();
            frame_draw_ = {};
            frame_drew_ = false;
            if (Fixed_Clock()) {
                // Offscreen runs keep the game's clock: every frame is 1/60 s.
                engine::Loop::RunFrame(kFrame, kFrame);
                Frame_Done(frame_start, cpu_start);
            } else {
                const double dt = std::min(0.1, std::chrono::duration<double>(frame_start - last).count());
                last = frame_start;
                engine::Loop::RunFrame(static_cast<float>(dt), dt);
                if (voice_) {
                    voice_->Frame(static_cast<float>(dt));
                }
                Frame_Done(frame_start, cpu_start);
                Pace(frame_start);
            }
            if (script_) {
                script_->After_Frame();
            }
            if (autoplay_) {
                Watch_Autoplay();
            }
            ++frames_;
        }
        if (script_ && engine::Application::QuitRequested()) {
            script_->App_Quit();
        }
    }

    // Counts the frame's time; a slow frame is logged with what it did.
    void Frame_Done(App::Clock::time_point frame_start, double cpu_start) {
        const double ms = Milliseconds(App::Clock::now() - frame_start);
        frame_times_.Add(ms);
        if (ms <= kSlow_Frame_Ms) {
            return;
        }
        const std::string notes = engine::FrameNotes::Take();
        char text[128];
        std::snprintf(text, sizeof text, "Slow frame %d: %.2f ms (drawing %.2f ms, main thread CPU %.2f ms)",
                      frames_, ms, Milliseconds(frame_draw_), Thread_Cpu_Ms() - cpu_start);
        const std::string drew = frame_drew_ ? "; drawn " + renderer_->drawStats().Text() : "";
        engine::Debug::Log(std::string(text) + (notes.empty() ? "" : ": " + notes) + drew);
    }

    // After each game the autoplay counts, what the client holds in memory.
    void Watch_Autoplay() {
        autoplay_->Watch();
        if (autoplay_->games_played() != games_reported_) {
            games_reported_ = autoplay_->games_played();
            engine::Debug::Log("Memory: after game " + std::to_string(games_reported_) + ": " +
                               MemoryFigures::Take(renderer_.get()).Summary());
        }
    }

    // A script runs in real time (a server's time limits do) unless --fast.
    bool Fixed_Clock() const { return script_ ? options_.fast : options_.headless; }

    // The loop waits out the rest of 1/60 s, unless the frame was shown
    // with vsync (which waited for the display). A window waits for its
    // events meanwhile: one that comes starts the next frame at once, but
    // not before half the frame's time, so that a stream of mouse motion
    // does not run the game faster than it is shown.
    void Pace(App::Clock::time_point frame_start) {
        if (presented_ && !renderer_->softwareRenderer()) {
            return;
        }
        const auto frame =
            std::chrono::duration_cast<App::Clock::duration>(std::chrono::duration<double>(kFrame));
        const auto due = frame_start + frame, soonest = frame_start + frame / 2;
        const auto ms = [](App::Clock::duration d) { return static_cast<int>(std::ceil(Milliseconds(d))); };
        for (auto now = App::Clock::now(); now < due; now = App::Clock::now()) {
            if (!input_) {
                SDL_Delay(static_cast<Uint32>(ms(due - now))); // no window: no events to wait for
                return;
            }
            if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
                if (now < soonest) {
                    SDL_Delay(static_cast<Uint32>(ms(soonest - now)));
                }
                return;
            }
            SDL_WaitEventTimeout(nullptr, ms(due - now));
        }
    }

    // Screenshots and a script's screenshot get their frames drawn whole; a
    // window or an offscreen run draws a frame only when it shows something
    // new, and only the part of it that changed.
    bool Draw_Frame() {
        if (options_.screenshot_dir || (options_.screenshot && last_frame_) ||
            (script_ && script_->Wants_Frame())) {
            renderer_->Draw();
            return true;
        }
        return renderer_->DrawChanged();
    }

    void Render() {
        const auto begin = App::Clock::now();
        if (!Draw_Frame()) {
            return; // the window shows this frame already
        }
        const auto drawn = App::Clock::now();
        frame_drew_ = true;
        draw_time_ += drawn - begin;
        frame_draw_ += drawn - begin;
        ++drawn_;
        const int frame = engine::Time::frameCount();
        if (options_.screenshot_dir && frame % 60 == 0) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%04d.png", frame);
            Save(*options_.screenshot_dir / name);
        }
        if (options_.screenshot && last_frame_) {
            Save(*options_.screenshot);
        }
        if (script_) {
            script_->Frame_Drawn([this](const std::filesystem::path& file) { return Save(file); });
        }
        const auto shown = App::Clock::now();
        renderer_->Present();
        presented_ = true;
        // SDL may queue the drawing and run it in Present: both count.
        draw_time_ += App::Clock::now() - shown;
        frame_draw_ += App::Clock::now() - shown;
        if (drawn_ == 1) {
            // From the process's start to the frame on the screen (or in the surface).
            engine::Debug::Log(
                "First frame drawn after " + std::to_string(Milliseconds(App::Clock::now() - started_)) +
                " ms (drawing it took " + std::to_string(Milliseconds(drawn - begin)) + " ms)");
        }
    }

    bool Save(const std::filesystem::path& file) {
        const engine::FrameNotes::Timed noted("screenshot");
        if (renderer_->SavePng(file)) {
            engine::Debug::Log("Screenshot: " + file.string());
            return true;
        }
        engine::Debug::Log("Screenshot: cannot write " + file.string());
        failed_ = true;
        return false;
    }

    void Report() {
        if (options_.screenshot && !last_frame_) {
            // Quit before the frame limit: the last frame drawn is the picture.
            Save(*options_.screenshot);
        }
        if (drawn_ > 0) {
            engine::Debug::Log("Frames: " + std::to_string(frames_) + " (" + std::to_string(drawn_) +
                               " drawn), drawing " + std::to_string(Milliseconds(draw_time_) / drawn_) +
                               " ms a frame (drawn and shown)");
            engine::Debug::Log("Frame time: " + frame_times_.Summary());
        }
    }

    AppOptions options_;
    App::Clock::time_point started_;
    std::unique_ptr<engine::SdlRenderer> renderer_;
    std::unique_ptr<engine::SdlWindowState> window_state_;
    std::unique_ptr<engine::SdlInput> input_;
    std::unique_ptr<ScriptDriver> script_;
    Autoplay* autoplay_ = nullptr; // the script's source when the app plays by itself
    FrameTimes frame_times_;
    std::unique_ptr<HeadlessVoice> voice_; // the microphone the app's own player talks into
    engine::Debug::Sink sink_before_script_;
    int frames_ = 0;
    int games_reported_ = 0;
    int drawn_ = 0;
    bool last_frame_ = false;
    bool presented_ = false; // the frame being run was shown
    bool failed_ = false;
    App::Clock::duration draw_time_{};
    App::Clock::duration frame_draw_{}; // of the frame being run
    bool frame_drew_ = false;           // ... and whether it drew
};

} // namespace

namespace {

// The console shows each log line up to this many bytes; the log file has all of it.
constexpr std::size_t kConsoleLine = 240;

// The line cut to kConsoleLine bytes at a character boundary.
std::string Console_Line(std::string_view line) {
    if (line.size() <= kConsoleLine) {
        return std::string(line);
    }
    std::size_t cut = kConsoleLine;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) {
        --cut; // inside a UTF-8 sequence
    }
    return std::string(line.substr(0, cut)) + " ... (" + std::to_string(line.size() - cut) +
           " bytes more in the log file)";
}

std::string Help_Footer() {
    std::string keys;
    for (const auto& [key, option] : AppOptions::Config_Keys()) {
        keys += (keys.empty() ? "" : ", ") + key;
    }
    return "Config file: " + TClient_Config::Current().Config_File().string() +
           " (DIR/tessaro.conf with --data-dir DIR), \"key = value\" lines: host, port, device_id, " + keys +
           " (each as the option of that name, window = WxH as --size); an option given here wins.\n"
           "Log file: tessaro.log in " +
           TClient_Config::Current().State_Dir.string() + " (the --data-dir folder when given).";
}

// Parses the command line, then the config file for what it left open.
// The exit code when the program ends here (help, version, a bad setting).
std::optional<int> Read_Settings(const std::vector<std::string>& args, AppOptions& options,
                                 TClient_Config& config) {
    program::ProgramOptions parser("tessaro", "Tessaro, the game client: a window on a desktop, or "
                                              "--headless with no display.");
    options.Declare(parser);
    parser.Set_Footer(Help_Footer());
    if (auto code = parser.Parse(args, std::cout, std::cerr)) {
        return code;
    }
    try {
        config = TClient_Config::Load(options.client);
        for (const auto& warning :
             parser.Apply_Config(config.File, AppOptions::Config_Keys(), TClient_Config::Config_Keys())) {
            std::cerr << "tessaro: warning: " << warning << "\n";
        }
    } catch (const std::invalid_argument& e) {
        std::cerr << "tessaro: " << e.what() << "\n";
        return 2;
    }
    return std::nullopt;
}

void List_Scenes(std::ostream& out) {
    for (const auto& name : engine::SceneManager::Names()) {
        out << name << "\n";
    }
}

} // namespace

int App::Main(const std::vector<std::string>& args, Clock::time_point started) {
    AppOptions options;
    TClient_Config config;
    if (auto code = Read_Settings(args, options, config)) {
        return *code;
    }
    TService_Clients::Register();
    ShellPreview::Register(options.autoplay);
    TTitle_Scene::Register();
    Game_Windows::Register();
    TTessaro_Scene::Register();
    TExitGame_Manger::Register();
    if (options.list_scenes) {
        List_Scenes(std::cout);
        return 0;
    }
    if (!engine::SceneManager::IsRegistered(options.scene)) {
        std::cerr << "tessaro: --scene: no scene \"" << options.scene << "\"; the scenes are:\n";
        List_Scenes(std::cerr);
        std::cerr << "Run tessaro --help for the options.\n";
        return 2;
    }
    LogFile log;
    const bool logging = log.Open(config.State_Dir);
    engine::Debug::SetSink([&log](std::string_view line) {
        engine::FrameNotes::Add("log line");
        log.Write(line);
        std::cout << "log: " << Console_Line(line) << std::endl;
    });
    engine::Debug::Log(logging ? "Log file: " + log.Path().string()
                               : "Log file: cannot write " + log.Path().string());
    program::StopSignals::Install();
    TClient_Config::Set_Current(config);
    engine::Application::SetPersistentDataPath(config.Data_Dir);
    engine::PlayerPrefs::Open(config.Prefs_File());
    if (options.assets) {
        engine::Resources::SetAssetsFolder(*options.assets);
    }
    if (!engine::Resources::AssetsFound()) {
        // The log line names the folders tried; a run without art says so where it is seen.
        std::cerr << "tessaro: no assets folder found; run with --assets DIR or set TESSARO_ASSETS\n";
    }
    if (options.ca_file) {
        engine::HttpClient::SetExtraCaFile(*options.ca_file);
    }
    if (options.gallery) {
        engine::Platform::SetGalleryAnswer(options.gallery->string());
    }
    int code = 0;
    {
        Run run(options, started);
        code = run.Go();
    }
    engine::PlayerPrefs::Save();
    engine::Debug::SetSink({});
    return code;
}

} // namespace app
