/*
 * Connects, signs in and sends raw records for the console, and writes the session and user
 * directory as JSON. The commands go through the TClient singleton, and those that send call
 * Require_Connection first. Connect only starts the attempt: success arrives later as an event,
 * while an immediate failure is explained from the Connection_Watch that the event log owns.
 * Add_Session_Commands wires all of this up and teaches the event log to print users.
 */
#include "cli/Session_Commands.h"

#include "net/Record.h"
#include "net/TBase_Cmd.h"
#include "session/TClient.h"
#include "session/TUsers.h"

namespace cli {

namespace {

// Shared by the user list and the event parameter writer, so a user looks the same in both. Null
// is written as a value because a parameter can hold a null pointer.
void Write_User(net::JsonWriter& out, const TUser* user) {
    if (user) {
        out.Record(TUser::Record_Info(), user);
    } else {
        out.Null();
    }
}

// Builds the record through the decoder for incoming messages, so only a service and message known
// to it can be sent, and the body is checked before anything leaves.
void Send(Console&, const Command_Line& cmd) {
    if (cmd.Words.size() < 2) {
        throw Command_Error("usage: send SERVICE MESSAGE JSON");
    }
    // With no third word the body is an empty object, so "send SERVICE MESSAGE" works for messages
    // without fields. Otherwise the rest of the line is taken as one piece, since JSON may contain
    // spaces.
    const std::string body = cmd.Words.size() > 2 ? cmd.Rest_After(2) : "{}";
    std::shared_ptr<TBase_Cmd> record;
    // Decoder exceptions become a Command_Error, so a badly typed body counts as a failed command
    // and names the message concerned.
    try {
        record = TBase_Cmd::Deserialize(cmd.Words[0], cmd.Words[1], body);
    } catch (const std::exception& e) {
        throw Command_Error("the body does not fit " + cmd.Words[1] + ": " + e.what());
    }
    // A null record means the names were not found, as opposed to a body that does not fit, which
    // throws.
    if (!record) {
        throw Command_Error("no message " + cmd.Words[1] + " in service " + cmd.Words[0]);
    }
    // Tested last, so mistakes in the names or the body are reported even while offline.
    Require_Connection();
    TClient::Instance().Send_Cmd(*record);
}

// Why a connect failed at once: the transport's event comes with the next
// frame (which also delivers its Ret_Discounted); a session that the server
// signed out does not connect at all.
std::string Connect_Failure(Console& console, const Connection_Watch& watch) {
    console.Frame();
    const TClient& client = TClient::Instance();
    // The most specific reason wins: first what the watch recorded during the frame, then the
    // sign-out text kept by the client, and the bare address only when neither has anything to
    // say.
    if (!watch.Reason().empty()) {
        return watch.Reason();
    }
    if (!client.Error_Messag.empty()) {
        return "the server signed this session out (" + client.Error_Messag + "); it does not connect again";
    }
    return "cannot connect to " + client.Server_IP() + ":" + client.Server_Port();
}

} // namespace

// Tests the state at this moment only. The commands call it right before sending, with no frame in
// between.
void Require_Connection() {
    if (!TClient::Instance().IsConnected()) {
        throw Command_Error("not connected (connect, then wait-event Ret_Connected)");
    }
}

// Reads kept values only, so it also works before connect and after a failure. Connected is the
// live answer of the client; the rest stays as last set.
std::string Session_State() {
    TClient& client = TClient::Instance();
    std::string text;
    net::JsonWriter out(text);
    out.Begin_Object();
    out.Key("Connected");
    out.Bool(client.IsConnected());
    out.Key("FServerIP");
    out.String(client.Server_IP());
    out.Key("FServerPort");
    out.String(client.Server_Port());
    out.Key("JSON_Server_Url");
    out.String(client.JSON_Server_Url());
    out.Key("Binding_UID");
    out.Int(client.Binding_UID);
    out.Key("Binding_Account");
    net::detail::Write_Value(client.Binding_Account, out);
    out.Key("Binding_UserName");
    net::detail::Write_Value(client.Binding_UserName, out);
    out.Key("Binding_eMail");
    net::detail::Write_Value(client.Binding_eMail, out);
    out.Key("Binding_Picture_Url");
    net::detail::Write_Value(client.Binding_Picture_Url, out);
    out.Key("Binding_Type");
    out.String(client.Binding_Type());
    out.Key("Area_Id");
    out.Int(client.Area_Id);
    out.Key("Room_Id");
    out.Int(client.Room_Id);
    out.Key("Error_Messag");
    out.String(client.Error_Messag);
    out.Key("Language");
    out.String(TClient::Language_Name(client.Language()));
    out.Key("Rate_Time");
    out.Int(client.Rate_Time());
    out.Key("MoreGame_Time");
    out.Int(client.MoreGame_Time());
    out.Key("Save_Echo_Voice");
    out.Bool(client.Save_Echo_Voice());
    out.Key("Save_Report_Voice");
    out.Bool(client.Save_Report_Voice());
    out.End_Object();
    return text;
}

// Owner is written as an id alone, because the full record of each held user follows under Items.
// It is null while there is no owner.
std::string Users_State() {
    const TUsers& users = TUsers::Instance();
    std::string text;
    net::JsonWriter out(text);
    out.Begin_Object();
    out.Key("Owner");
    if (users.Owner()) {
        out.Int(users.Owner()->Id);
    } else {
        out.Null();
    }
    out.Key("VIP");
    out.Bool(users.VIP);
    out.Key("Items");
    out.Begin_Array();
    for (const TUser* user : users.Items()) {
        Write_User(out, user);
    }
    out.End_Array();
    out.End_Object();
    return text;
}

// The connect command keeps a reference to the watch inside events, so the event log must live as
// long as the console runs commands.
void Add_Session_Commands(Console& console, Event_Log& events) {
    Connection_Watch& watch = events.Connection();
    console.Add_Command("connect", "", "connect to the game server (then wait-event Ret_Connected)",
                        [&watch](Console& c, const Command_Line& cmd) {
                            if (!cmd.Words.empty()) {
                                throw Command_Error("usage: connect");
                            }
                            // Forgets the reason of an earlier attempt. Without this,
                            // Connect_Failure would find the old text and report it for the new
                            // failure.
                            watch.Clear();
                            // Only a negative result is a failure here. Any other result returns
                            // at once, with the connection possibly still pending, hence the
                            // advice to wait for Ret_Connected.
                            if (TClient::Instance().Connect_Srevr() < 0) {
                                throw Command_Error(Connect_Failure(c, watch));
                            }
                        });
    console.Add_Command("login", "", "sign in with this device", [](Console&, const Command_Line& cmd) {
        if (!cmd.Words.empty()) {
            throw Command_Error("usage: login");
        }
        Require_Connection();
        TClient::Instance().Req_Login();
    });
    console.Add_Command("send", "SERVICE MESSAGE JSON",
                        "send the record that the service's decoder builds from the JSON", Send);
    console.Add_State("session", Session_State);
    console.Add_State("users", Users_State);
    events.Add_Param_Writer([](const std::any& value, net::JsonWriter& out) {
        // The cast matches exactly TUser*; a parameter boxed as const TUser* would not match.
        // Returning false without writing anything leaves the value to other writers.
        if (TUser* const* user = std::any_cast<TUser*>(&value)) {
            Write_User(out, *user);
            return true;
        }
        return false;
    });
}

} // namespace cli
