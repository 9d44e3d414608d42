/*
 * Builds the server's parts in the order they need each other, starts them and stops them. The
 * store, the lobby and the certificates come first, then the upload server, whose base URL goes
 * into the store's photo links, and last the game server with its services. Start throws when the
 * data folder cannot be made, and Stop copes with parts that were not built yet.
 */
#include "server/ServerCore.h"

#include "engine/Debug.h"
#include "server/ClientService.h"
#include "server/GameServer.h"
#include "server/Lobby.h"
#include "server/Store.h"
#include "server/TitleService.h"
#include "server/UploadServer.h"
#include "server/table/TableService.h"

#include <chrono>
#include <stdexcept>

namespace server {

ServerCore::ServerCore(Settings settings) : FSettings(std::move(settings)) {}

ServerCore::~ServerCore() {
    Stop();
}

void ServerCore::Start() {
    // With an error code the call does not throw, so the exception below can name the folder. A
    // folder that already exists is no error.
    std::error_code ec;
    std::filesystem::create_directories(FSettings.data_dir, ec);
    if (ec)
        throw std::runtime_error("cannot make the data folder " + FSettings.data_dir.string() + ": " +
                                 ec.message());
    FStore = std::make_unique<Store>(FSettings.data_dir / "tessaro.db");
    FLobby = std::make_unique<Lobby>(FSettings.rooms_per_area);
    FCerts = EnsureCertificates(FSettings.data_dir / "tls", {FSettings.UrlHost()});
    FUploads = std::make_unique<UploadServer>(FSettings, *FStore, FCerts);
    // Started before its Urls() are read, for the photo links and for the client service.
    FUploadPort = FUploads->Start();
    FStore->RebasePhotoUrls(FUploads->Urls().base);
    // Done before the game server exists, so the first game client already finds the made-up
    // players.
    SeedStore();
    FGame = std::make_unique<GameServer>(FSettings);
    FClients = std::make_unique<ClientService>(*FGame, *FStore, FSettings, FUploads->Urls());
    FTitle = std::make_unique<TitleService>(*FGame, *FStore, *FLobby, FSettings);
    FGame->AddService(*FClients);
    FGame->AddService(*FTitle);
    FTables = std::make_unique<TableService>(*FGame, *FStore, *FLobby, FSettings, *FTitle);
    FGame->AddService(*FTables);
    // Comes after all three services are added, so that no request arrives ahead of the service it
    // names.
    FPort = FGame->Start();
    FClients->StartKeepAlive();
    if (FSettings.seed)
        engine::Debug::Log("server: seed " + std::to_string(*FSettings.seed));
}

void ServerCore::SeedStore() {
    if (FSettings.seed_users <= 0)
        return;
    auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // The same players under the same --seed (seed 1 without one); players
    // already in the store from an earlier start stay as they are.
    int added = FStore->AddSeedUsers(MakeSeedUsers(FSettings.seed_users, FSettings.seed.value_or(1)), now);
    engine::Debug::Log("server: seeded " + std::to_string(added) + " of " +
                       std::to_string(FSettings.seed_users) + " made-up players");
}

// The pointers are null when Start never ran or threw early. The destructor calls this too, so it
// runs a second time after an explicit Stop.
void ServerCore::Stop() {
    if (FGame)
        FGame->Stop();
    if (FUploads)
        FUploads->Stop();
}

// The ports are the ones the two servers' Start calls returned, so the line is right only after
// Start.
std::string ServerCore::ListeningLine() const {
    return "tessaro-server listening on " + FSettings.bind + ":" + std::to_string(FPort) + " (game) and " +
           FSettings.bind + ":" + std::to_string(FUploadPort) +
           " (uploads, HTTPS); CA file: " + FCerts.ca_cert.string();
}

} // namespace server
