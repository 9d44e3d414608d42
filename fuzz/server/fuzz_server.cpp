// The server's request path on arbitrary bytes, in this process and with no
// socket: a connection that has signed in gets the bytes in chunks, as its
// socket would give them (reassembly in the connection's growing buffer under
// the frame budget, inflate with its bound, payload split, decoding by
// service id, the limits on bad frames and on the log), and the game thread's
// handlers of the three services take every request decoded, against a real
// store in a temporary folder. The table's time limits are a millisecond, so
// the computer players and the time-outs play along between chunks. The CRC
// is not checked in fuzzing builds, so forged frames reach the decoders.
//
// Input: the first byte picks the chunk size (0: all at once, else 1..255
// bytes a chunk); the rest is what the client sends after its sign-in. Each
// input is a new connection, closed at the end.

#include "engine/Debug.h"
#include "net/FrameEncoder.h"
#include "server/ClientService.h"
#include "server/GameServer.h"
#include "server/Lobby.h"
#include "server/Settings.h"
#include "server/Store.h"
#include "server/TitleService.h"
#include "server/UploadServer.h"
#include "server/table/TableService.h"
#include "session/TClient_Cmds.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

struct Server {
    server::Settings settings;
    server::UploadUrls urls{"https://127.0.0.1:19501"};
    std::unique_ptr<server::Store> store;
    std::unique_ptr<server::Lobby> lobby;
    std::unique_ptr<server::GameServer> game;
    std::unique_ptr<server::ClientService> clients;
    std::unique_ptr<server::TitleService> title;
    std::unique_ptr<server::TableService> tables;
    std::string login; // the frame of the sign-in

    Server() {
        std::string dir = (std::filesystem::temp_directory_path() / "fuzz_server.XXXXXX").string();
        if (!mkdtemp(dir.data()))
            std::abort();
        settings.data_dir = dir;
        settings.turn_time = settings.claim_time = settings.join_wait_time = std::chrono::milliseconds(1);
        store = std::make_unique<server::Store>(settings.data_dir / "tessaro.db");
        lobby = std::make_unique<server::Lobby>(settings.rooms_per_area);
        game = std::make_unique<server::GameServer>(settings);
        clients = std::make_unique<server::ClientService>(*game, *store, settings, urls);
        title = std::make_unique<server::TitleService>(*game, *store, *lobby, settings);
        tables = std::make_unique<server::TableService>(*game, *store, *lobby, settings, *title);
        game->AddService(*clients);
        game->AddService(*title);
        game->AddService(*tables);
        TReq_Login req;
        req.Device_ID = "fuzz";
        req.Language = "zh_TW";
        net::FrameEncoder encoder;
        auto frame = encoder.Encode(req);
        login.assign(reinterpret_cast<const char*>(frame.data()), frame.size());
    }

    // The bytes to the connection, if it is still open; then everything they set off.
    void Receive(int id, std::string bytes) {
        if (auto* s = game->FindSession(id))
            game->Receive(*s, std::move(bytes));
        game->RunQueued();
    }
};

Server* g_server = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetSink([](std::string_view) {});
    g_server = new Server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::size_t chunk = data[0] == 0 ? size : data[0];
    ++data;
    --size;
    auto& server = *g_server;
    int id = server.game->AddLocal().id;
    server.Receive(id, server.login);
    while (size > 0) {
        std::size_t n = std::min(chunk, size);
        server.Receive(id, std::string(reinterpret_cast<const char*>(data), n));
        data += n;
        size -= n;
    }
    if (auto* s = server.game->FindSession(id))
        server.game->Close(*s, false);
    server.game->RunQueued();
    return 0;
}
