// Stall program for the upload endpoint of tessaro-server (not a test).
//
//   tessaro_upload_stall [--attack idle|scans|none] [--idle N] [--uploaders N] [--uploads N]
//                        [--server-cores 0,1] [--server PATH]
//
// Starts the server in a fresh data folder, then attacks its upload port
// while an honest client uploads photos one after another from 127.0.0.1:
//   idle   N connections from 127.0.0.2 that never send a byte (default 300)
//   scans  N threads at 127.0.0.3 posting, over and over, a 1 MB progressive
//          JPEG of 1024 x 1024 with about 70,000 scans (each a pass over every
//          block; default 32 threads)
// Reported: each honest upload's time from connect to reply (p50, max) and
// how many did not get a 200 within 30 s; the server's CPU time.
//
// Figures (15-core shared development machine, server on cores 0-1,
// RelWithDebInfo; 20 honest uploads each):
//   build/bench/server/tessaro_upload_stall --attack none
//   build/bench/server/tessaro_upload_stall --attack idle
//   build/bench/server/tessaro_upload_stall --attack scans
//   none   20 of 20 uploads 200; p50 1.9 ms, max 10 ms
//   idle   20 of 20 uploads 200; p50 2.0 ms, max 9.2 ms (8 of the 300 admitted)
//   scans  20 of 20 uploads 200; p50 34 ms, max 71 ms; of 3,530 bomb posts 110
//          were decoded to the 64-scan limit and refused with 400, the rest
//          refused at the connection (8 per address)
// The server before the limits (same program, --uploads 5, --server the older
// binary): idle 3 of 5 uploads not answered within 30 s, p50 30.7 s; scans 5
// of 5 not answered within 30 s, not one bomb refused in that time, 242 s of
// server CPU.

#include "MediaSamples.h"
#include "TestSupport.h"
#include "bench/server/LoadServer.h"
#include "bench/server/Percentile.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string attack = "idle";
    int idle = 300;
    int uploaders = 32;
    int uploads = 20;
    std::vector<int> server_cores{0, 1};
    std::string server = TESSARO_SERVER_BINARY;
};

std::string PhotoForm(const std::string& image, const std::string& boundary) {
    std::string body;
    auto field = [&](const std::string& name, const std::string& value, bool file) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"" +
                (file ? "; filename=\"" + name + "\"\r\nContent-Type: application/octet-stream" : "") +
                "\r\n\r\n" + value + "\r\n";
    };
    field("AppId", "TFaceImage", false);
    field("Class", "TFaceImage", false);
    field("Method", "UploadImage", false);
    field("Cmd", "{\"UId\":1}", false);
    field("ImageData", image, true);
    return body + "--" + boundary + "--\r\n";
}

int Connect(const char* from, int port) {
    int fd = server::test::ConnectFrom(from, port);
    if (fd < 0)
        return -1;
    timeval limit{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    return fd;
}

// One photo upload over TLS from the given loopback address: the reply's
// HTTP status, or -1 when the connection failed or timed out.
int Post(SSL_CTX* ctx, const char* from, int port, const std::string& image) {
    int fd = Connect(from, port);
    if (fd < 0)
        return -1;
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    int status = -1;
    if (SSL_connect(ssl) == 1) {
        const std::string boundary = "tessaro-stall";
        const std::string body = PhotoForm(image, boundary);
        const std::string request = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                    "Content-Type: multipart/form-data; boundary=" +
                                    boundary + "\r\nContent-Length: " + std::to_string(body.size()) +
                                    "\r\n\r\n" + body;
        if (SSL_write(ssl, request.data(), static_cast<int>(request.size())) ==
            static_cast<int>(request.size())) {
            char reply[512];
            int n = SSL_read(ssl, reply, sizeof reply - 1);
            if (n > 12) {
                reply[n] = '\0';
                status = std::atoi(reply + 9); // "HTTP/1.1 200"
            }
        }
    }
    SSL_free(ssl);
    close(fd);
    return status;
}

Options Parse(int argc, char** argv) {
    Options o;
    bench::LoadServer::ParseOptions(argc, argv, [&](const std::string& key, const std::string& value) {
        if (key == "--attack")
            o.attack = value;
        else if (key == "--idle")
            o.idle = std::atoi(value.c_str());
        else if (key == "--uploaders")
            o.uploaders = std::atoi(value.c_str());
        else if (key == "--uploads")
            o.uploads = std::atoi(value.c_str());
        else if (key == "--server-cores")
            o.server_cores = bench::LoadServer::ParseCores(value);
        else if (key == "--server")
            o.server = value;
        else
            return false;
        return true;
    });
    if (o.attack != "idle" && o.attack != "scans" && o.attack != "none") {
        std::fprintf(stderr, "--attack is idle, scans or none\n");
        std::exit(2);
    }
    return o;
}

} // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    std::signal(SIGPIPE, SIG_IGN); // a refused upload is a closed socket to write to
    bench::LoadServer::RaiseFileLimit();
    bench::LoadServer server;
    server.Start(o.server, o.server_cores, {});
    const int port = server.UploadPort();
    SSL_CTX* attacker_ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX* honest_ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(honest_ctx, server.CaFile().c_str(), nullptr);
    SSL_CTX_set_verify(honest_ctx, SSL_VERIFY_PEER, nullptr);

    std::atomic<bool> stop{false};
    std::vector<int> idle;
    std::vector<std::thread> uploaders;
    std::atomic<long> bomb_posts{0}, bomb_refused{0};
    const std::string bomb = o.attack == "scans" ? server::test::ScanBomb(1000000) : std::string();
    if (o.attack == "idle")
        for (int i = 0; i < o.idle; ++i)
            if (int fd = Connect("127.0.0.2", port); fd >= 0)
                idle.push_back(fd);
    if (o.attack == "scans")
        for (int i = 0; i < o.uploaders; ++i)
            uploaders.emplace_back([&] {
                while (!stop) {
                    int status = Post(attacker_ctx, "127.0.0.3", port, bomb);
                    ++bomb_posts;
                    bomb_refused += status == 400;
                }
            });
    std::this_thread::sleep_for(std::chrono::seconds(1)); // the attack takes hold

    const double cpu0 = server.CpuSeconds();
    std::vector<float> ms;
    int failed = 0;
    for (int i = 0; i < o.uploads; ++i) {
        const std::string photo = server::test::MakeJpeg(64 + i, 64);
        auto start = Clock::now();
        int status = Post(honest_ctx, "127.0.0.1", port, photo);
        ms.push_back(std::chrono::duration<float, std::milli>(Clock::now() - start).count());
        failed += status != 200;
    }
    const double cpu = server.CpuSeconds() - cpu0;
    stop = true;
    for (int fd : idle)
        close(fd);
    for (auto& t : uploaders)
        t.join();
    std::printf("attack:          %s", o.attack.c_str());
    if (o.attack == "idle")
        std::printf(" (%zu idle connections from 127.0.0.2)", idle.size());
    if (o.attack == "scans")
        std::printf(" (%d uploaders from 127.0.0.3, %zu-byte JPEG; %ld posted, %ld refused with 400)",
                    o.uploaders, bomb.size(), bomb_posts.load(), bomb_refused.load());
    std::printf("\nhonest uploads:  %zu, not 200: %d\n", ms.size(), failed);
    std::printf("upload ms:       p50 %.1f  max %.1f\n", bench::Percentile(ms, 0.5),
                ms.empty() ? 0.f : *std::max_element(ms.begin(), ms.end()));
    std::printf("server CPU:      %.2f s during the honest uploads\n", cpu);
    SSL_CTX_free(attacker_ctx);
    SSL_CTX_free(honest_ctx);
    server.Stop();
    return 0;
}
