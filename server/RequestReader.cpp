/*
 * Gathers a connection's frames from whatever pieces arrive and turns each complete one into a
 * request. Take fills FFrame, first with the 8 header bytes and then with the payload whose length
 * they give, while Reserve charges the growth to the shared budget. Decode copies the frame to the
 * thread's reader, calls Next to give the budget back and start over, and lets the service named
 * in the message decode it. Decode needs a frame that Take has called Complete.
 */
#include "server/RequestReader.h"

#include "net/FrameReader.h"
#include "net/TBase_Cmd.h"
#include "server/Service.h"

#include <algorithm>
#include <cstring>

namespace server {

namespace {

constexpr std::size_t kHeader = 8;
// A buffer up to this size is kept for the next frame (most requests fit).
constexpr std::size_t kKept = 1024;

std::uint32_t ReadLe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Each network thread checks and inflates whole frames in its own reader;
// connections keep only the bytes of the frame they are reading.
net::FrameReader& ThreadReader(std::size_t frame_limit) {
    thread_local net::FrameReader reader(frame_limit + kHeader, frame_limit);
    return reader;
}

Service* FindService(const std::vector<Service*>& services, std::string_view id) {
    for (auto* s : services)
        if (s->Id() == id)
            return s;
    return nullptr;
}

RequestReader::Request Dropped(std::string kind, std::string text) {
    RequestReader::Request r;
    r.kind = std::move(kind);
    r.dropped = std::move(text);
    return r;
}

} // namespace

RequestReader::RequestReader(Budget& budget, std::size_t frame_limit)
    : FBudget(budget), FFrameLimit(frame_limit) {
    FFrame.reserve(kHeader);
}

RequestReader::~RequestReader() {
    Release();
}

// Needs the length word in. Its top bit is not part of the length: 0x80000064 means 100 payload
// bytes, so 108 with the header.
std::size_t RequestReader::FrameLength() const {
    return kHeader + (ReadLe32(FFrame.data()) & 0x7fffffffu);
}

std::size_t RequestReader::Wanted() const {
    if (FGot < kHeader)
        return kHeader - FGot;
    return FrameLength() - FGot;
}

// Here bytes is the size of the whole frame so far, not the growth. With 200 bytes held of a
// 5008-byte frame, a need for 230 tries 400 first and falls back to 230.
bool RequestReader::Reserve(std::size_t bytes, std::string& failure) {
    if (bytes <= FHeld)
        return true;
    // Doubling, but never past the frame: the buffer follows the bytes in.
    // When the budget has no room for the doubled size, just the bytes.
    for (std::size_t target : {std::min(FrameLength(), std::max(bytes, 2 * FHeld)), bytes}) {
        std::size_t more = target - FHeld;
        // Adding first and checking the sum keeps two threads from both taking the last room; a
        // refused amount is taken off again below.
        if (FBudget.held.fetch_add(more) + more <= FBudget.limit) {
            // Counted before the allocation, so that Release gives the bytes back even if reserve
            // throws.
            FHeld = target;
            FFrame.reserve(target);
            return true;
        }
        FBudget.held.fetch_sub(more);
    }
    failure = "the unfinished frames of all connections hold the most bytes they may (" +
              std::to_string(FBudget.limit) + ")";
    return false;
}

void RequestReader::Release() {
    FBudget.held.fetch_sub(FHeld);
    FHeld = 0;
}

RequestReader::Status RequestReader::Take(std::span<const std::uint8_t>& bytes, std::string& failure) {
    while (!bytes.empty() && Wanted() > 0) {
        bool header = FGot < kHeader;
        std::size_t n = std::min(bytes.size(), Wanted());
        // The header is gathered uncharged; the first payload bytes charge for it too.
        if (!header && !Reserve(FGot + n, failure))
            return Failed;
        FFrame.insert(FFrame.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        FGot += n;
        bytes = bytes.subspan(n);
        // Checked as soon as the header is in, before any payload byte is taken or charged. A
        // frame with an empty payload is complete at this point.
        if (header && FGot == kHeader && FrameLength() - kHeader > FFrameLimit) {
            failure = "frame of " + std::to_string(FrameLength() - kHeader) + " bytes is over the limit";
            return Failed;
        }
    }
    return Wanted() == 0 ? Complete : Need_More;
}

void RequestReader::Next() {
    Release();
    FGot = 0;
    FFrame.clear();
    if (FFrame.capacity() > kKept)
        std::vector<std::uint8_t>().swap(FFrame); // a large frame does not keep its memory
}

RequestReader::Request RequestReader::Decode(const std::vector<Service*>& services) {
    auto& reader = ThreadReader(FFrameLimit);
    reader.Clear();
    std::memcpy(reader.Free_Space().data(), FFrame.data(), FFrame.size());
    reader.Commit(FFrame.size());
    // The thread's reader has its copy now, so the connection's share of the budget is free before
    // the decoding starts.
    Next();
    auto result = reader.Next();
    Request r;
    // Only this case asks for the connection to close. The others drop a single frame, and the
    // next one is read as usual.
    if (result.Kind == net::FrameReader::Error) {
        r.fatal = "bad frame: " + result.Error;
    } else if (result.Kind != net::FrameReader::Frame) {
        r = Dropped("CRC mismatch", "frame dropped (CRC mismatch)");
    } else if (auto message = net::FrameReader::Split(result.Payload); !message) {
        r = Dropped("payload lengths", "frame dropped (payload lengths do not fit)");
    } else if (auto* service = FindService(services, message->Cmd_Id); !service) {
        r = Dropped("unknown service", "unknown service \"" + std::string(message->Cmd_Id) + "\"");
    } else {
        try {
            r.cmd = service->Decode(message->Job_Id, message->Body);
            if (!r.cmd)
                r = Dropped("unknown message", "unknown message \"" + std::string(message->Cmd_Id) + " " +
                                                   std::string(message->Job_Id) + "\"");
        } catch (const std::exception& e) {
            r = Dropped("does not decode", std::string(message->Job_Id) + " does not decode: " + e.what());
        }
    }
    reader.Clear();
    return r;
}

} // namespace server
