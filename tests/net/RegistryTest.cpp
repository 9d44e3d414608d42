/*
 * Checks the tables that route a decoded message and the event queue behind them. A decoder
 * registered for a service turns a name and a body into a record, a HandlerTable passes that
 * record to a client method, and the event this method returns goes into the TEventArgs queue.
 * Nothing in the queue reaches a subscriber until Update drains it. Queue and subscriber list are
 * static and shared by the whole process, so the EventBus fixture cleans both after each test.
 */
#include "net/DecoderTable.h"
#include "net/HandlerTable.h"
#include "net/TBase_Cmd.h"
#include "net/TEventArgs.h"

#include <gtest/gtest.h>

namespace {

struct TRet_First : TBase_Cmd {
    int Value = 0;
    TRet_First() : TBase_Cmd("TRegistryTest_Service", "TRet_First") {}
    TESSARO_RECORD(TRet_First, Value)
};

TEST(Registry, FirstDecoderOfAServiceWins) {
    // Registration is static and outlasts the test, so this service name should stay unique to it:
    // an earlier decoder under the same name would win.
    TBase_Cmd::Add_Deserialize("TRegistryTest_Service", net::DecoderTable::Of<TRet_First>().As_Decoder());
    // Reports a failure if it is ever called, so the test catches a replaced decoder as well as
    // one that runs in addition.
    TBase_Cmd::Add_Deserialize("TRegistryTest_Service", [](std::string_view, std::string_view) {
        ADD_FAILURE() << "the second decoder ran";
        return std::shared_ptr<TBase_Cmd>();
    });
    auto cmd = TBase_Cmd::Deserialize("TRegistryTest_Service", "TRet_First", R"({"Value":3})");
    ASSERT_NE(cmd, nullptr);
    // The static_cast relies on the table holding TRet_First as its one type. The null check above
    // has to come first.
    EXPECT_EQ(static_cast<TRet_First&>(*cmd).Value, 3);
    EXPECT_EQ(cmd->Cmd_Id, "TRegistryTest_Service");
    // A known service with an unknown name and an unknown service both give null, not an
    // exception.
    EXPECT_EQ(TBase_Cmd::Deserialize("TRegistryTest_Service", "TRet_None", "{}"), nullptr);
    EXPECT_EQ(TBase_Cmd::Deserialize("TUnregistered_Service", "TRet_First", "{}"), nullptr);
}

struct TUser {
    int Id = 0;
};

class EventBus : public ::testing::Test {
protected:
    // The subscribed lambdas refer to this fixture object. If they stayed registered, an Update in
    // a later test would call them after the object is gone. An id may already have been removed
    // by the test itself, so RemoveListener must accept it a second time.
    void TearDown() override {
        for (int id : subscriptions)
            TEventArgs::OnEventArgs().RemoveListener(id);
        TEventArgs::EventQueue().clear();
    }
    int Subscribe(std::function<void(const TEventArgs&)> fn) {
        int id = TEventArgs::OnEventArgs().AddListener(std::move(fn));
        subscriptions.push_back(id);
        return id;
    }
    // Appends to the queue and calls no subscriber. Tests can therefore line up several events
    // before one Update.
    static void Raise(TEventArgs::IDs id) { TEventArgs::EventQueue().emplace_back(id); }
    std::vector<int> subscriptions;
    std::vector<std::string> seen;
};

TEST_F(EventBus, EveryEventReachesEverySubscriberInOrder) {
    Subscribe([&](const TEventArgs& e) { seen.push_back("a:" + std::string(TEventArgs::Name(e.ID))); });
    Subscribe([&](const TEventArgs& e) { seen.push_back("b:" + std::string(TEventArgs::Name(e.ID))); });
    Raise(TEventArgs::IDs::Event_PutPa);
    Raise(TEventArgs::IDs::Ret_Test);
    TEventArgs::Update();
    // The first event goes to both subscribers before the second event starts.
    EXPECT_EQ(seen, (std::vector<std::string>{"a:Event_PutPa", "b:Event_PutPa", "a:Ret_Test", "b:Ret_Test"}));
    EXPECT_TRUE(TEventArgs::EventQueue().empty());
}

TEST_F(EventBus, EventsAndSubscribersAddedDuringADrainTakePart) {
    // The queue holds Ret_Connected and Event_Ping. While handling the first, this subscriber
    // appends Ret_Login behind Event_Ping and adds c. The running event does not reach c, but the
    // two after it do, and the same Update also drains Ret_Login.
    Subscribe([&](const TEventArgs& e) {
        seen.push_back("a:" + std::string(TEventArgs::Name(e.ID)));
        if (e.ID == TEventArgs::IDs::Ret_Connected) {
            Raise(TEventArgs::IDs::Ret_Login); // a subscriber's action raises another event
            Subscribe([&](const TEventArgs& later) {
                seen.push_back("c:" + std::string(TEventArgs::Name(later.ID)));
            });
        }
    });
    Raise(TEventArgs::IDs::Ret_Connected);
    Raise(TEventArgs::IDs::Event_Ping);
    TEventArgs::Update();
    EXPECT_EQ(seen, (std::vector<std::string>{"a:Ret_Connected", "a:Event_Ping", "c:Event_Ping",
                                              "a:Ret_Login", "c:Ret_Login"}));
}

TEST_F(EventBus, UnsubscribedHandlerHearsNothingAndNoSubscriberEmptiesTheQueue) {
    int id = Subscribe([&](const TEventArgs&) { seen.push_back("x"); });
    TEventArgs::OnEventArgs().RemoveListener(id);
    Raise(TEventArgs::IDs::Event_Ping);
    Raise(TEventArgs::IDs::Event_Menu);
    // The queue must empty even when nobody listens, or events would pile up and reach a later
    // subscriber.
    TEventArgs::Update();
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(TEventArgs::EventQueue().empty());
}

TEST_F(EventBus, ThrowingSubscriberLeavesTheRestQueued) {
    // Notes the event before the read that may throw, so seen also shows the delivery that failed.
    Subscribe([&](const TEventArgs& e) {
        seen.push_back(std::string(TEventArgs::Name(e.ID)));
        (void)e.Get<int>("UId"); // the first event lacks it
    });
    Raise(TEventArgs::IDs::Event_Chat_Text);
    TEventArgs e(TEventArgs::IDs::Event_Chat_Feeling);
    e.Add("UId", 5);
    TEventArgs::EventQueue().push_back(e);
    EXPECT_THROW(TEventArgs::Update(), std::out_of_range);
    // The event that threw has already left the queue and is not retried. The remaining one waits
    // for the next Update.
    EXPECT_EQ(TEventArgs::EventQueue().size(), 1u);
    TEventArgs::Update();
    EXPECT_EQ(seen, (std::vector<std::string>{"Event_Chat_Text", "Event_Chat_Feeling"}));
}

// A service client with one handler that makes an event and one that makes none.
struct Handler_Client {
    // Shows that a handler ran even when it leaves no event in the queue.
    int Calls = 0;
    std::optional<TEventArgs> OnRet_First(const TRet_First& ret) {
        ++Calls;
        TEventArgs e(TEventArgs::IDs::Ret_Test);
        e.Add("Value", ret.Value);
        return e;
    }
    std::optional<TEventArgs> OnRet_Quiet(const TRet_First&) {
        ++Calls;
        return std::nullopt;
    }
};

// A record of another type that claims the first one's name.
struct TRet_Impostor : TBase_Cmd {
    TRet_Impostor() : TBase_Cmd("TRegistryTest_Service", "TRet_First") {}
    TESSARO_RECORD(TRet_Impostor)
};

TEST_F(EventBus, HandlerTableQueuesTheEventOfTheNamedHandlerForItsOwnRecordType) {
    using Handlers = net::HandlerTable<Handler_Client>;
    // The key is compared with the record's Job_Id. Both entries take TRet_First, so the name
    // alone decides which method runs.
    const Handlers handlers = {
        {"TRet_First", Handlers::For<TRet_First, &Handler_Client::OnRet_First>()},
        {"TRet_Quiet", Handlers::For<TRet_First, &Handler_Client::OnRet_Quiet>()},
    };
    Handler_Client client;
    auto first = std::make_shared<TRet_First>();
    first->Value = 7;
    handlers.Run(client, first);
    ASSERT_EQ(TEventArgs::EventQueue().size(), 1u);
    EXPECT_EQ(TEventArgs::EventQueue().front().ID, TEventArgs::IDs::Ret_Test);
    EXPECT_EQ(TEventArgs::EventQueue().front().Get<int>("Value"), 7);

    auto quiet = std::make_shared<TRet_First>();
    // Changes the name on an ordinary TRet_First, which sends the same record type to the other
    // handler.
    quiet->Job_Id = "TRet_Quiet";
    auto unknown = std::make_shared<TRet_First>();
    unknown->Job_Id = "TRet_None";
    handlers.Run(client, quiet);
    handlers.Run(client, unknown);
    // The lookup finds the TRet_First entry by name, but the record has another type, so the
    // method is not called. Calls stays at 2, one for first and one for quiet.
    handlers.Run(client, std::make_shared<TRet_Impostor>());
    EXPECT_EQ(client.Calls, 2);
    EXPECT_EQ(TEventArgs::EventQueue().size(), 1u);
}

TEST(EventArgs, TypedReads) {
    TUser user{12};
    TEventArgs e(TEventArgs::IDs::Event_Chat_Voice);
    // The event keeps the address and not a copy, as the first check below shows, so user has to
    // outlive it.
    e.Add("User", &user);
    e.Add("Voice_Url", TString());
    e.Add("Text", "hi");
    e.Add("Error", true);
    e.Add("Idx", 3);

    EXPECT_EQ(e.Get<TUser>("User"), &user);
    // Pointers and strings can express a missing key as null or an empty optional. Plain int and
    // bool cannot, so those reads throw out_of_range further down.
    EXPECT_EQ(e.Get<TUser>("Missing"), nullptr);
    EXPECT_FALSE(e.Get<std::string>("Voice_Url").has_value()); // present but null
    EXPECT_FALSE(e.Get<std::string>("Missing").has_value());
    EXPECT_EQ(e.Get<std::string>("Text"), "hi");
    EXPECT_TRUE(e.Get<bool>("Error"));
    EXPECT_EQ(e.Get<int>("Idx"), 3);
    EXPECT_NE(e.Get("Idx"), nullptr);
    EXPECT_EQ(e.Get("Missing"), nullptr);

    EXPECT_THROW(e.Get<int>("Missing"), std::out_of_range);
    EXPECT_THROW(e.Get<bool>("Missing"), std::out_of_range);
    // A bool is not read as an int, nor an int as a bool: a wrong type throws invalid_argument,
    // distinct from a missing key.
    EXPECT_THROW(e.Get<int>("Error"), std::invalid_argument);
    EXPECT_THROW(e.Get<bool>("Idx"), std::invalid_argument);
    EXPECT_THROW(e.Get<std::string>("Idx"), std::invalid_argument);
    EXPECT_THROW(e.Get<TUser>("Text"), std::invalid_argument);
    // A key can be added once. A second Add throws instead of overwriting.
    EXPECT_THROW(e.Add("Idx", 4), std::logic_error);

    auto shared = std::make_shared<TUser>(TUser{4});
    TEventArgs s(TEventArgs::IDs::Event_Chat_Voice);
    // Stored as a shared_ptr but read through the same Get, which returns the raw pointer.
    s.Add("User", shared);
    EXPECT_EQ(s.Get<TUser>("User"), shared.get());
}

TEST(EventArgs, IdsKeepTheirValues) {
    // Pins the numeric values at several points, so an enumerator inserted or removed before one
    // of them makes the test fail.
    EXPECT_EQ(static_cast<int>(TEventArgs::IDs::Ret_Discounted), 1);
    EXPECT_EQ(static_cast<int>(TEventArgs::IDs::Ret_LeaderBoard_Data), 26);
    EXPECT_EQ(static_cast<int>(TEventArgs::IDs::Ret_Test), 40);
    EXPECT_EQ(TEventArgs::Name(TEventArgs::IDs::Event_RoundOver), "Event_RoundOver");
    EXPECT_EQ(TEventArgs::Name(TEventArgs::IDs::Ret_Update_LeaderBoard), "Ret_Update_LeaderBoard");
}

} // namespace
