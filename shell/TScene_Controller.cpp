/*
 * Carries the work that scene controllers share whatever their states: passing bus events on,
 * pumping the session, connecting and offering a retry after a lost connection. Run_Step catches
 * what a step throws, so the frame still reaches the pump.
 */
#include "shell/TScene_Controller.h"

#include "engine/Debug.h"
#include "engine/Fault.h"
#include "session/TClient.h"
#include "shell/TBusy_Window.h"
#include "shell/TDiscount_Window.h"
#include "shell/TFader_Image.h"

#include <algorithm>
#include <string>

void TScene_Controller_Base::Subscribe_Events() {
    // The bus holds only a weak reference, so the callback does nothing once the controller is
    // gone.
    engine::Weak<TScene_Controller_Base> self(this);
    FSubscription = TEventArgs::OnEventArgs().Subscribe([self](const TEventArgs& e) {
        if (auto* controller = self.get())
            controller->OnEventArgs(e);
    });
}

void TScene_Controller_Base::OnDestroy() {
    FSubscription.Cancel();
}

void TScene_Controller_Base::Pump_Session() {
    TClient::Instance().Update();
}

void TScene_Controller_Base::Show_Lost_Connection(std::function<void()> retry) {
    TBusy_Window::Off();
    TDiscount_Window::Instance()->Show(kLost_Message, kRetry_Label, std::move(retry), kLeave_Label,
                                       [] { TFader_Image::Instance()->FaderIn(kFade_Time, kExit_Scene); });
}

int TScene_Controller_Base::Connect_Server() {
    const int answer = TClient::Instance().Connect_Srevr();
    if (answer == 0)
        TBusy_Window::Instance()->Show();
    return answer;
}

void TScene_Controller_Base::Log_Next(std::string_view state_name) {
    engine::Debug::Log("Next:" + std::string(state_name));
}

engine::Sequence TScene_Controller_Base::Delay(float dtime, std::function<void()> action) {
    co_await engine::Wait(dtime);
    // The action was taken by value, so it lives in the coroutine through the wait. All delayed
    // actions share this step name, so only the first fault among them is logged.
    Run_Step("a delayed action", action);
}

void TScene_Controller_Base::Run_Step(std::string_view step, const std::function<void()>& f) {
    try {
        f();
    } catch (...) {
        // Without this check a step that throws in each frame would add a log line each frame.
        if (std::find(FFaulted_Steps.begin(), FFaulted_Steps.end(), step) != FFaulted_Steps.end())
            return;
        FFaulted_Steps.emplace_back(step);
        engine::Debug::Log("Fault: the controller on " + engine::Fault::PathOf(gameObject()) + " threw in " +
                           std::string(step) + ": " + engine::Fault::Describe(std::current_exception()) +
                           "; it goes on");
    }
}
