// What the console says about a failed or ended connection, from the
// transport's socket events: the texts the transport and the resolver give.

#include "cli/Connection_Watch.h"

#include <asio/error.hpp>
#include <gtest/gtest.h>

#include <string>
#include <system_error>

namespace {

std::string Text_Of(asio::error::netdb_errors error) {
    return std::error_code(asio::error::make_error_code(error)).message();
}

TEST(ConnectionWatchTest, SaysWhetherTheConnectionWasRefusedTheHostNotFoundOrTheConnectionEnded) {
    const struct {
        EventID id;
        std::string message;
        std::string reason;
    } cases[] = {
        {EventID::OnConnect_Err, "ConnectionRefused",
         "connection refused by game.test:9500 (nothing listens there, or a firewall refuses it)"},
        // The resolver's answers for a name without an address (the name does not exist, no
        // answer yet, no address record), and the transport's own for an empty answer.
        {EventID::OnConnect_Err, Text_Of(asio::error::host_not_found),
         "host not found: game.test (" + Text_Of(asio::error::host_not_found) + ")"},
        {EventID::OnConnect_Err, Text_Of(asio::error::host_not_found_try_again),
         "host not found: game.test (" + Text_Of(asio::error::host_not_found_try_again) + ")"},
        {EventID::OnConnect_Err, Text_Of(asio::error::no_data),
         "host not found: game.test (" + Text_Of(asio::error::no_data) + ")"},
        {EventID::OnConnect_Err, "no address for game.test",
         "host not found: game.test (no address for game.test)"},
        {EventID::OnConnect_Err, "port 70000 is out of range",
         "cannot connect to game.test:9500: port 70000 is out of range"},
        {EventID::OnConnect_Lost, "ReceiveData連線失敗!!!",
         "the connection to game.test:9500 ended (ReceiveData連線失敗!!!)"},
        {EventID::OnDisconnected, "", "the connection to game.test:9500 ended"},
        {EventID::OnConnected, "", ""},
    };
    for (const auto& c : cases) {
        const TSocketEventArgs e =
            c.message.empty() ? TSocketEventArgs(c.id) : TSocketEventArgs(c.id, c.message);
        EXPECT_EQ(cli::Connection_Watch::Describe(e, "game.test", "9500"), c.reason) << c.message;
    }
}

} // namespace
