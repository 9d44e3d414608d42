#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TBase_Cmd;

namespace server {

class Service;

// The receive side of one game connection before the game thread: gathers
// one frame at a time (length word, CRC, payload), then checks, inflates,
// splits and decodes it through the services. The payload's buffer grows
// only as its bytes arrive, whatever length the frame announces, and every
// connection's unfinished frames share one budget of bytes: a few bytes that
// announce a large frame cost no more than those few bytes.
//
//   while (reader.Wanted() > 0) {            // never reads past the frame
//       std::span<const std::uint8_t> bytes = ...;  // up to Wanted() bytes
//       switch (reader.Take(bytes, failure)) { ... }
//   }
//   auto request = reader.Decode(services);  // once Take says Complete
class RequestReader {
public:
    // The bytes held by the unfinished frames of every connection, and the
    // most they may hold together.
    struct Budget {
        explicit Budget(std::size_t most) : limit(most) {}
        std::atomic<std::size_t> held{0};
        const std::size_t limit;
    };

    enum Status { Need_More, Complete, Failed };

    // What one complete frame gave.
    struct Request {
        std::shared_ptr<TBase_Cmd> cmd; // the decoded request; null when the frame was dropped
        std::string kind;               // of a dropped frame: the kind of its log line
        std::string dropped;            // of a dropped frame: the log line's text
        std::string fatal;              // not empty: the connection must close, for this reason
    };

    RequestReader(Budget& budget, std::size_t frame_limit);
    ~RequestReader();
    RequestReader(const RequestReader&) = delete;
    RequestReader& operator=(const RequestReader&) = delete;

    // How many more bytes the frame being read needs (its header's rest
    // until that is in); 0 once it is complete.
    std::size_t Wanted() const;
    // True when some bytes of a frame are in and it is not complete.
    bool InFrame() const { return FGot > 0 && Wanted() > 0; }
    // Takes bytes from the front of `bytes` (at most Wanted()) and drops them
    // from the span. Failed, with the reason, on a frame over the limit or
    // when the budget cannot hold the next bytes.
    Status Take(std::span<const std::uint8_t>& bytes, std::string& failure);
    // The frame once complete (header and payload).
    std::span<const std::uint8_t> Frame() const { return FFrame; }
    // The complete frame as a request; then reads the next frame.
    Request Decode(const std::vector<Service*>& services);
    // The bytes this connection holds in the budget.
    std::size_t Held() const { return FHeld; }

private:
    std::size_t FrameLength() const;
    bool Reserve(std::size_t bytes, std::string& failure);
    void Release();
    void Next();

    Budget& FBudget;
    std::size_t FFrameLimit;
    std::vector<std::uint8_t> FFrame; // header, then the payload as far as it came
    std::size_t FGot = 0;             // bytes of the frame in
    std::size_t FHeld = 0;            // of FFrame's capacity, what the budget counts
};

} // namespace server
