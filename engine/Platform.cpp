/*
 * Desktop answers for device identity, game-services sign-in, the gallery picker and links, all
 * kept in one State. A question that needs a reply puts a closure into the pending list; a poller
 * in the frame loop calls Update, which runs the closures. A pick can also be parked in State
 * until AnswerPick moves it to that list. State flags change at once, while callbacks follow on a
 * later Update.
 */
#include "engine/Platform.h"

#include "engine/Debug.h"
#include "engine/Loop.h"
#include "engine/Time.h"

#include <utility>

namespace engine {

namespace {

struct State {
    std::optional<GameAccount> account;
    bool signed_in = false;
    std::optional<std::string> gallery_answer;
    bool picks_wait = false;
    // Kept apart from waiting_pick because a pick may wait with an empty callback.
    bool pick_waiting = false;
    std::function<void(std::optional<std::string>)> waiting_pick;
    std::vector<std::function<void()>> pending;
    std::vector<std::string> opened;
    std::function<void(const std::string&)> open_handler;
};

State& S() {
    static State s;
    return s;
}

// Answers wait for the next frame; the first question hooks them into the frame loop.
void Answer_Later(std::function<void()> answer) {
    // A static initialiser runs once, so the poller is registered a single time however many
    // answers are queued. Reset does not touch it, and Loop::Reset keeps pollers too.
    static const int poller = Loop::AddPoller([] { Platform::Update(Time::deltaTime()); });
    (void)poller;
    S().pending.push_back(std::move(answer));
}

// A pick's answer on the next frame.
void Answer(std::function<void(std::optional<std::string>)> done, std::optional<std::string> path) {
    if (done)
        Answer_Later([done = std::move(done), path = std::move(path)] { done(path); });
}

} // namespace

std::optional<std::string> Platform::TelephonyDeviceId() {
    return std::nullopt;
}
std::string Platform::AndroidId() {
    return {};
}
std::string Platform::UniqueDeviceId() {
    return {};
}

void Platform::SetGameAccount(std::optional<GameAccount> account) {
    S().account = std::move(account);
    // Without an account nobody can stay signed in. Swapping one account for another keeps the
    // flag, and SignedInAccount then returns the new one.
    if (!S().account)
        S().signed_in = false;
}

bool Platform::GameServicesAvailable() {
    return S().account.has_value();
}

void Platform::SignIn(std::function<void(bool)> done) {
    // The result is fixed here and captured by value, so an account set or removed before the
    // callback runs does not change what it is told.
    const bool ok = S().account.has_value();
    S().signed_in = ok;
    if (done)
        Answer_Later([done = std::move(done), ok] { done(ok); });
}

void Platform::SignOut() {
    S().signed_in = false;
}
bool Platform::IsSignedIn() {
    return S().signed_in;
}

std::optional<GameAccount> Platform::SignedInAccount() {
    if (!S().signed_in)
        return std::nullopt;
    return S().account;
}

void Platform::SetGalleryAnswer(std::optional<std::string> path) {
    S().gallery_answer = std::move(path);
}

void Platform::PickImage(const std::string& title, const std::string& mime_type,
                         std::function<void(std::optional<std::string>)> done) {
    Debug::Log("Gallery: " + title + " (" + mime_type + ")");
    // The replaced pick is queued first, so its empty answer arrives before any answer to the new
    // one.
    if (S().pick_waiting) {
        Debug::Log("Gallery: a new pick replaces the waiting one");
        AnswerPick(std::nullopt);
    }
    // A preset path wins over waiting for the player.
    if (!S().gallery_answer && S().picks_wait) {
        Debug::Log("Gallery: waiting for a picture dropped on the window (back cancels)");
        S().pick_waiting = true;
        S().waiting_pick = std::move(done);
        return;
    }
    // The preset is copied, not used up, and serves later picks too; with none set, the empty
    // optional means cancelled.
    Answer(std::move(done), S().gallery_answer);
}

void Platform::SetPicksWaitForPlayer(bool wait) {
    S().picks_wait = wait;
    if (!wait && S().pick_waiting) {
        Debug::Log("Gallery: cancelled, nothing takes dropped files any more");
        AnswerPick(std::nullopt);
    }
}

bool Platform::PickWaiting() {
    return S().pick_waiting;
}

bool Platform::AnswerPick(std::optional<std::string> path) {
    if (!S().pick_waiting) {
        return false;
    }
    S().pick_waiting = false;
    // exchange leaves an empty callback behind, so the parked one cannot be answered twice.
    Answer(std::exchange(S().waiting_pick, {}), std::move(path));
    return true;
}

void Platform::OpenURL(const std::string& url) {
    S().opened.push_back(url);
    if (S().open_handler)
        S().open_handler(url);
}

const std::vector<std::string>& Platform::OpenedUrls() {
    return S().opened;
}

void Platform::SetOpenUrlHandler(std::function<void(const std::string&)> handler) {
    S().open_handler = std::move(handler);
}

void Platform::Update(float) {
    // The list is taken out before the loop because an answer may ask a new question. That one
    // lands in the fresh list and waits for the next Update, instead of growing the vector being
    // walked.
    auto pending = std::exchange(S().pending, {});
    for (auto& answer : pending)
        answer();
}

void Platform::Reset() {
    auto handler = std::move(S().open_handler);
    const bool picks_wait = S().picks_wait;
    // Queued answers and a waiting pick are dropped here without their callbacks being called.
    S() = State{};
    S().open_handler = std::move(handler);
    S().picks_wait = picks_wait;
}

} // namespace engine
