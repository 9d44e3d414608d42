#pragma once

#include "server/Certificates.h"
#include "server/Settings.h"

#include <memory>
#include <string>

namespace server {

class ClientService;
class GameServer;
class Lobby;
class Store;
class TableService;
class TitleService;
class UploadServer;

// The whole development server in one object: the store in the data folder,
// the TLS files, the upload endpoint, the game protocol and its services.
// main() runs one; the loopback tests run one in their own process.
class ServerCore {
public:
    explicit ServerCore(Settings settings);
    ~ServerCore();
    ServerCore(const ServerCore&) = delete;
    ServerCore& operator=(const ServerCore&) = delete;

    // Opens the data folder and starts listening; throws std::runtime_error
    // when something cannot be set up.
    void Start();
    void Stop();

    int Port() const { return FPort; }
    int UploadPort() const { return FUploadPort; }
    const CertificateFiles& Certificates() const { return FCerts; }
    // The one line printed when the server listens.
    std::string ListeningLine() const;

    const Settings& Config() const { return FSettings; }
    GameServer& Game() { return *FGame; }
    Store& Data() { return *FStore; }
    Lobby& Rooms() { return *FLobby; }
    ClientService& Clients() { return *FClients; }
    TitleService& Title() { return *FTitle; }
    TableService& Tables() { return *FTables; }
    UploadServer& Uploads() { return *FUploads; }

private:
    // The made-up players of --seed-users.
    void SeedStore();
    Settings FSettings;
    CertificateFiles FCerts;
    std::unique_ptr<Store> FStore;
    std::unique_ptr<Lobby> FLobby;
    std::unique_ptr<UploadServer> FUploads;
    std::unique_ptr<GameServer> FGame;
    std::unique_ptr<ClientService> FClients;
    std::unique_ptr<TitleService> FTitle;
    std::unique_ptr<TableService> FTables;
    int FPort = 0;
    int FUploadPort = 0;
};

} // namespace server
