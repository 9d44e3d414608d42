#pragma once

#include "engine/ImageCodec.h"
#include "engine/Texture.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// A loopback HTTP server of pictures on an ephemeral port: GET "/pic/NAME"
// answers a PNG of a size given by Add, after the delay set for it; every
// request is counted by path.
class PictureServer {
public:
    PictureServer() {
        server_.set_keep_alive_max_count(1); // else stop() waits for the client's idle connection
        server_.Get(R"(/pic/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::string body;
            std::chrono::milliseconds delay{0};
            {
                std::lock_guard lock(mutex_);
                ++calls_[req.path];
                auto it = pictures_.find(req.path);
                if (it == pictures_.end() || failures_[req.path] > 0) {
                    if (it != pictures_.end())
                        --failures_[req.path];
                    res.status = it == pictures_.end() ? 404 : 500;
                    return;
                }
                body = it->second.body;
                delay = it->second.delay;
            }
            std::this_thread::sleep_for(delay);
            res.set_content(body, "image/png");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PictureServer() {
        server_.stop();
        thread_.join();
    }

    // A w × h picture of one colour (its red value) under "/pic/NAME"; its URL.
    std::string Add(const std::string& name, int w, int h, std::uint8_t red,
                    std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
        engine::Texture t(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                t.Pixel(x, y)[0] = red;
                t.Pixel(x, y)[3] = 255;
            }
        const auto png = engine::ImageCodec::EncodePng(t);
        std::lock_guard lock(mutex_);
        pictures_["/pic/" + name] = {std::string(png.begin(), png.end()), delay};
        return Url(name);
    }
    // The next `n` requests of the picture fail with status 500.
    void Fail(const std::string& name, int n) {
        std::lock_guard lock(mutex_);
        failures_["/pic/" + name] = n;
    }
    std::string Url(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/pic/" + name;
    }
    int Calls(const std::string& name) {
        std::lock_guard lock(mutex_);
        return calls_["/pic/" + name];
    }
    int Port() const { return port_; }

private:
    struct Picture {
        std::string body;
        std::chrono::milliseconds delay;
    };
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, Picture> pictures_;
    std::map<std::string, int> failures_;
    std::map<std::string, int> calls_;
};
