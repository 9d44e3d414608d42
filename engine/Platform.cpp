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
    static const int poller = Loop::AddPoller([] { Platform::Update(Time::deltaTime()); });
    (void)poller;
    S().pending.push_back(std::move(answer));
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
    if (!S().account)
        S().signed_in = false;
}

bool Platform::GameServicesAvailable() {
    return S().account.has_value();
}

void Platform::SignIn(std::function<void(bool)> done) {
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
    if (done)
        Answer_Later([done = std::move(done), answer = S().gallery_answer] { done(answer); });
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
    auto pending = std::exchange(S().pending, {});
    for (auto& answer : pending)
        answer();
}

void Platform::Reset() {
    auto handler = std::move(S().open_handler);
    S() = State{};
    S().open_handler = std::move(handler);
}

} // namespace engine
