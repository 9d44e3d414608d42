// tessaro: the game client.
#include "app/App.h"

int main(int argc, char** argv) {
    const auto started = app::App::Clock::now();
    return app::App::Main(std::vector<std::string>(argv + 1, argv + argc), started);
}
