#pragma once

// The frame.
//
// One RunFrame, in this order:
//   1. clocks: Time advances by dt (game) and real_dt (real);
//   2. input: the injected events of the frame (Input, EventSystem);
//   3. pollers: every registered per-frame poller, in registration order (the
//      HTTP client, the transport pump when the app registers it);
//   4. Start of the components that have not started, then Update of every
//      active and enabled component (scene roots, then the persistent set,
//      depth first; components added during the pass wait for the next frame);
//   5. timed sequences (Sequence.h);
//   6. tweens (Tween.h);
//   7. the renderer, if a backend set one;
//   8. end-of-frame sequences;
//   9. objects whose delayed destruction is due are destroyed, destroyed
//      objects are freed, then a scene change asked for during the frame
//      happens.
// An exception from a component's step, a sequence or a tween callback is
// caught and logged and disables that component (Fault.h); the frame goes
// on. Only a poller's or the renderer's exception reaches the caller.

#include <functional>

namespace engine {

class Loop {
public:
    using Poller = std::function<void()>;

    static void RunFrame(float dt, double real_dt);
    static bool InFrame();

    // Returns an id for RemovePoller.
    static int AddPoller(Poller poller);
    static void RemovePoller(int id);
    static void SetRenderer(std::function<void()> renderer);

    // Back to a fresh engine: scenes (built again from nothing), sequences,
    // tweens, input, clocks and the screen; registrations of scenes, prefabs
    // and resources, the pollers and the renderer stay.
    static void Reset();
};

} // namespace engine
