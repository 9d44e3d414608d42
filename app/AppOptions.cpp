#include "app/AppOptions.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace app {

namespace {

int To_Int(const std::string& text, const std::string& what) {
    int value = 0;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) {
        throw std::invalid_argument(what + " needs a number, not \"" + text + "\"");
    }
    return value;
}

bool Given(const std::vector<std::string>& args, const std::string& flag) {
    return std::find(args.begin(), args.end(), flag) != args.end();
}

const std::string& Renderer_Name(const std::string& name, const std::string& what) {
    if (name != "auto" && name != "gpu" && name != "software") {
        throw std::invalid_argument(what + " needs auto, gpu or software, not \"" + name + "\"");
    }
    return name;
}

} // namespace

bool Parse_Size(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    int w = 0, h = 0;
    const std::string a = text.substr(0, x), b = text.substr(x + 1);
    auto [p1, e1] = std::from_chars(a.data(), a.data() + a.size(), w);
    auto [p2, e2] = std::from_chars(b.data(), b.data() + b.size(), h);
    if (a.empty() || b.empty() || e1 != std::errc() || e2 != std::errc() || p1 != a.data() + a.size() ||
        p2 != b.data() + b.size() || w < 64 || h < 64 || w > 8192 || h > 8192) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

const char* AppOptions::Usage() {
    return "usage: tessaro [--host H] [--port P] [--upload-port P] [--data-dir DIR] [--assets DIR] [--size "
           "WxH] "
           "[--fullscreen]\n"
           "               [--headless] [--screenshot FILE.png] [--screenshot-dir DIR] [--frames N]\n"
           "               [--autoplay] [--ca-file FILE] [--font FILE] [--scene NAME] [--gallery FILE]\n"
           "               [--renderer auto|gpu|software] [--script FILE|- [--fast]]\n"
           "  --headless        no window and no sound: the frames are drawn offscreen (no display needed)\n"
           "  --screenshot F    writes the last frame drawn to F (PNG)\n"
           "  --screenshot-dir  writes one frame a second into the folder (frame-0060.png, ...)\n"
           "  --frames N        ends after N frames (headless default: 60)\n"
           "  --autoplay        the game plays by itself (the shell preview opens its windows in turn)\n"
           "  --assets DIR      the art, sounds and texts (else TESSARO_ASSETS, an installed copy's\n"
           "                    ../share/tessaro, or the source tree the program was built from)\n"
           "  --ca-file F       trusts the development server's certificate for uploads and downloads\n"
           "  --gallery F       the picture F answers every pick of a photo from the gallery\n"
           "  --renderer R      how a window draws: auto (the graphics card when there is one), gpu, "
           "software\n"
           "  --script F        runs the commands of F (- for standard input) until quit or its end:\n"
           "                    wait, wait-scene, wait-active, wait-gone, wait-log, wait-text, tap, key "
           "back,\n"
           "                    type, dump, screenshot, quit; frames at 60 a second of real time\n"
           "  --fast            with --script: frames as fast as they go, on the game's clock of 1/60 s\n"
           "Config file: tessaro.conf in the config folder (the data folder with --data-dir), keys\n"
           "host, port, window = WxH, fullscreen = 1, ca_file, font, font_index, assets, renderer.\n";
}

AppOptions AppOptions::Parse(const std::vector<std::string>& args) {
    AppOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) {
                throw std::invalid_argument(flag + " needs a value");
            }
            return args[++i];
        };
        if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--headless") {
            o.headless = true;
        } else if (flag == "--fullscreen") {
            o.fullscreen = true;
        } else if (flag == "--autoplay") {
            o.autoplay = true;
        } else if (flag == "--host") {
            o.client.Host = value();
        } else if (flag == "--port") {
            o.client.Port = value();
        } else if (flag == "--upload-port") {
            o.client.Upload_Port = value();
        } else if (flag == "--data-dir") {
            o.client.Data_Dir = value();
        } else if (flag == "--assets") {
            o.assets = value();
        } else if (flag == "--size") {
            const std::string& size = value();
            if (!Parse_Size(size, o.width, o.height)) {
                throw std::invalid_argument("--size needs WIDTHxHEIGHT (64 to 8192), not \"" + size + "\"");
            }
        } else if (flag == "--screenshot") {
            o.screenshot = value();
        } else if (flag == "--screenshot-dir") {
            o.screenshot_dir = value();
        } else if (flag == "--frames") {
            o.frames = To_Int(value(), "--frames");
            if (o.frames < 1) {
                throw std::invalid_argument("--frames needs at least 1");
            }
        } else if (flag == "--ca-file") {
            o.ca_file = value();
        } else if (flag == "--gallery") {
            o.gallery = value();
        } else if (flag == "--font") {
            o.font = value();
        } else if (flag == "--scene") {
            o.scene = value();
        } else if (flag == "--renderer") {
            o.renderer = Renderer_Name(value(), "--renderer");
        } else if (flag == "--script") {
            o.script = value();
        } else if (flag == "--fast") {
            o.fast = true;
        } else {
            throw std::invalid_argument("unknown argument " + flag);
        }
    }
    if (o.fast && !o.script) {
        throw std::invalid_argument("--fast needs --script");
    }
    if (o.script && o.frames >= 0) {
        throw std::invalid_argument("--frames and --script do not go together: a script runs until its end");
    }
    return o;
}

void AppOptions::Apply_File_Settings(const std::map<std::string, std::string>& settings,
                                     const std::vector<std::string>& args) {
    auto get = [&](const char* key) -> const std::string* {
        auto it = settings.find(key);
        return it == settings.end() ? nullptr : &it->second;
    };
    if (auto* v = get("window"); v && !Given(args, "--size")) {
        if (!Parse_Size(*v, width, height)) {
            throw std::invalid_argument("config: window needs WIDTHxHEIGHT, not \"" + *v + "\"");
        }
    }
    if (auto* v = get("fullscreen"); v && !Given(args, "--fullscreen")) {
        fullscreen = *v == "1" || *v == "true" || *v == "yes";
    }
    if (auto* v = get("ca_file"); v && !ca_file) {
        ca_file = *v;
    }
    if (auto* v = get("font"); v && !font) {
        font = *v;
    }
    if (auto* v = get("font_index")) {
        font_index = To_Int(*v, "config: font_index");
    }
    if (auto* v = get("assets"); v && !assets) {
        assets = *v;
    }
    if (auto* v = get("renderer"); v && !Given(args, "--renderer")) {
        renderer = Renderer_Name(*v, "config: renderer");
    }
}

} // namespace app
