#pragma once

#include "engine/BackKeyHandler.h"
#include "engine/Component.h"
#include "engine/Input.h"
#include "engine/Sequence.h"
#include "engine/Subscription.h"
#include "engine/Weak.h"
#include "net/TEventArgs.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The parts of a scene controller that do not depend on its states: the
// event-bus subscription, the session pump, the connect step and the
// lost-connection dialog.
class TScene_Controller_Base : public engine::Component, public engine::BackKeyHandler {
public:
    // The texts of the lost-connection dialog.
    static constexpr const char* kLost_Message = "連線失敗，重新連線";
    static constexpr const char* kRetry_Label = "重試";
    static constexpr const char* kLeave_Label = "離開";
    // The scene the leave button fades to, and the fade's time.
    static constexpr const char* kExit_Scene = "ExitGame";
    static constexpr float kFade_Time = 0.5f;

    // The controller gets the back key only when no window takes it.
    bool BackKeyFallback() const override { return true; }

protected:
    // The back key of this frame, when no window took it; true once a frame.
    bool Take_Back_Key() const { return engine::Input::TakeBackKey(this); }

    // The bus subscriber; called for every event while the controller lives.
    virtual void OnEventArgs(const TEventArgs& e) = 0;
    // Subscribes OnEventArgs to the event bus until the controller is destroyed.
    void Subscribe_Events();
    void OnDestroy() override;

    // Every timed sequence the controller runs.
    void Stop_Sequences() { StopAllCoroutines(); }
    // The session client's per-frame update: the transport, then the bus.
    static void Pump_Session();
    // The busy window goes and the lost-connection dialog opens: retry runs
    // `retry`, leave fades out to "ExitGame".
    void Show_Lost_Connection(std::function<void()> retry);
    // Connect_Srevr, whose answer it returns: -1 refused at once, 1 already
    // connected, 0 connecting, when the busy window shows until the outcome
    // arrives as an event.
    static int Connect_Server();
    // The "Next:" line of an entered state.
    static void Log_Next(std::string_view state_name);

    // Runs action after dtime seconds, as a timed sequence of the controller.
    engine::Sequence Delay(float dtime, std::function<void()> action);

    // Runs one of the controller's own steps. The controller is the one that
    // pumps the session: a step that throws is logged (once for each step)
    // and the controller goes on, where the engine would disable it and the
    // app would stop hearing the server.
    void Run_Step(std::string_view step, const std::function<void()>& f);

private:
    engine::Subscription FSubscription;
    std::vector<std::string> FFaulted_Steps;
};

// A scene controller over its state enumeration TGameState, which has at
// least None, Req_Connect_Server, Ret_Connected, Ret_Discounted and
// Ret_Login. One state is pending at a time (a later Next overwrites it); the
// per-frame update enters it first (the "Next:" line, then the state's entry
// action), runs the controller's own steps and ends with the session pump,
// so an event of frame n is entered in frame n+1.
//
//   enum class TGameState { None, Req_Connect_Server, Ret_Connected, Ret_Discounted, Ret_Login, ... };
//   class TTitle_Manger : public TScene_Controller<TGameState> {
//       std::string_view State_Name(TGameState s) const override;
//       void OnState(TGameState s) override;          // the entry actions
//       void OnEventArgs(const TEventArgs& e) override; // usually Route_Session_Event, then Next
//       void OnFrame() override;                       // back key, timers, ... (optional)
//   };
template <class TGameState> class TScene_Controller : public TScene_Controller_Base {
public:
    TGameState GameState() const { return FGameState; }
    TGameState Next_GameState() const { return FNext_GameState; }

    // With delay 0 the state is pending at once; otherwise it becomes pending
    // after `delay` seconds (DelayActoin).
    void Next(TGameState state, float delay = 0) {
        if (delay <= 0) {
            FNext_GameState = state;
            return;
        }
        engine::Weak<TScene_Controller> self(this);
        DelayActoin(delay, [self, state] {
            if (auto* controller = self.get())
                controller->FNext_GameState = state;
        });
    }

    // Waits dtime seconds, then runs action; stopped with the controller's sequences.
    engine::SequenceId DelayActoin(float dtime, std::function<void()> action) {
        return StartCoroutine(Delay(dtime, std::move(action)));
    }

protected:
    virtual std::string_view State_Name(TGameState state) const = 0;
    // The entry action of a state.
    virtual void OnState(TGameState state) = 0;
    // The controller's own per-frame steps, after the pending state and
    // before the session pump.
    virtual void OnFrame() {}

    void Update() override {
        Run_Step("entering a state", [this] { Enter_Pending(); });
        Run_Step("its frame", [this] { OnFrame(); });
        Pump_Session();
    }

    // The session events every controller routes the same way: Ret_Connected,
    // Ret_Discounted and Ret_Login (unless its "Error" is true) make the state
    // of the same name pending. True when the event was one of them.
    bool Route_Session_Event(const TEventArgs& e) {
        using IDs = TEventArgs::IDs;
        switch (e.ID) {
        case IDs::Ret_Connected:
            Next(TGameState::Ret_Connected);
            return true;
        case IDs::Ret_Discounted:
            Next(TGameState::Ret_Discounted);
            return true;
        case IDs::Ret_Login:
            if (!e.Get<bool>("Error"))
                Next(TGameState::Ret_Login);
            return true;
        default:
            return false;
        }
    }

    // The entry of Ret_Discounted: every sequence stops and the
    // lost-connection dialog opens; its retry makes Req_Connect_Server pending.
    void Enter_Discounted() {
        Stop_Sequences();
        engine::Weak<TScene_Controller> self(this);
        Show_Lost_Connection([self] {
            if (auto* controller = self.get())
                controller->Next(TGameState::Req_Connect_Server);
        });
    }

    // The connect step of Req_Connect_Server: refused makes `refused`
    // pending, already connected makes `connected` pending.
    void Enter_Connect(TGameState refused, TGameState connected) {
        const int answer = Connect_Server();
        if (answer < 0)
            Next(refused);
        else if (answer > 0)
            Next(connected);
    }

    TGameState FGameState = TGameState::None;
    TGameState FNext_GameState = TGameState::None;

private:
    // At most one state a frame.
    void Enter_Pending() {
        if (FNext_GameState == TGameState::None)
            return;
        FGameState = FNext_GameState;
        FNext_GameState = TGameState::None;
        Log_Next(State_Name(FGameState));
        OnState(FGameState);
    }
};
