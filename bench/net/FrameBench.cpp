// The receive and send paths of one representative table-state frame.
//   Inflate      zlib inflate of its payload alone (the floor)
//   ReceivePath  CRC + inflate + JSON parse + record built
//   SendPath     record to JSON, compress, CRC, frame (/0 the client's
//                one-shot compress, /1 the server's FastDeflate)
//   Compress_OneShot  zlib's compress() of the same payload, for comparison
//   Deflate_Level1_Fixed, Deflate_Fast  the payload deflated the server's
//                earlier way (zlib level 1, fixed codes, kept stream) and
//                with FastDeflate, with their output bytes
// "allocs/frame" counts heap allocations per frame inside the framing layer
// (FrameReader, FrameEncoder on a ready body); it must stay 0.
//
// The figures below come from (RelWithDebInfo, one core of the 15-core shared
// development machine):
//   taskset -c 12 build/bench/net/bench_net --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
// Medians: Inflate 3.3 µs (562-byte frame of 1,611 JSON bytes), ReceivePath
// 6.9 µs, SendPath 12.6 µs, Crc32_Frame 0.24 µs, Json_Decode 3.4 µs,
// Json_Encode 1.2 µs, Compress_OneShot 11-12 µs (about 65 µs before the heap
// trim was kept out of it, run alone: --benchmark_filter=Compress).
// With FastDeflate (same command, the machine loaded by other builds, so
// compare within a run): SendPath/1 4.2-7.1 µs against SendPath/0 15.6-31.8
// µs (688 bytes against 562); Deflate_Fast 2.3-2.4 µs for 680 bytes against
// Deflate_Level1_Fixed 10.4-13.2 µs for 675 bytes (about 5 times quicker,
// 1 % more bytes).

#include "bench/Allocation_Hook.h"
#include "net/Crc32.h"
#include "net/DecoderTable.h"
#include "net/FastDeflate.h"
#include "net/FrameEncoder.h"
#include "net/FrameReader.h"
#include "support/TableSample.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>

namespace {

using test_support::TEvent_Sample_Table;

struct Sample {
    std::vector<std::uint8_t> frame;
    std::string body;
    std::size_t payload_size = 0;
    Sample() {
        auto table = test_support::Make_Table_Sample();
        body = table.To_Json();
        net::FrameEncoder encoder;
        auto f = encoder.Encode(table);
        frame.assign(f.begin(), f.end());
        payload_size = encoder.Payload_Length();
    }
};

const Sample& The_Sample() {
    static Sample s;
    return s;
}

void Inflate(benchmark::State& state) {
    const auto& s = The_Sample();
    std::vector<std::uint8_t> out(s.payload_size);
    z_stream z{};
    inflateInit(&z);
    for (auto _ : state) {
        inflateReset(&z);
        z.next_in = const_cast<Bytef*>(s.frame.data() + 8);
        z.avail_in = static_cast<uInt>(s.frame.size() - 8);
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        if (inflate(&z, Z_FINISH) != Z_STREAM_END)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    inflateEnd(&z);
    state.counters["json_bytes"] = static_cast<double>(s.body.size());
    state.counters["frame_bytes"] = static_cast<double>(s.frame.size());
}
BENCHMARK(Inflate);

void ReceivePath(benchmark::State& state) {
    const auto& s = The_Sample();
    static const auto table = net::DecoderTable::Of<TEvent_Sample_Table>();
    net::FrameReader reader;
    long frames = 0;
    long framing_allocs = 0;
    for (auto _ : state) {
        std::memcpy(reader.Free_Space().data(), s.frame.data(), s.frame.size());
        g_counting = true;
        long before = g_allocations.load();
        reader.Commit(s.frame.size());
        auto r = reader.Next(); // CRC and inflate
        auto m = net::FrameReader::Split(r.Payload);
        framing_allocs += g_allocations.load() - before;
        g_counting = false;
        auto cmd = table.Decode(m->Job_Id, m->Body); // JSON parse and record
        benchmark::DoNotOptimize(cmd.get());
        reader.Consume();
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(framing_allocs) / static_cast<double>(frames);
}
BENCHMARK(ReceivePath);

// Argument 0: the client's frames (one-shot compress), 1: the server's (FastDeflate).
void SendPath(benchmark::State& state) {
    const auto table = test_support::Make_Table_Sample();
    net::FrameEncoder encoder(state.range(0) ? net::FrameEncoder::Profile::Fast
                                             : net::FrameEncoder::Profile::One_Shot);
    const auto& s = The_Sample();
    for (auto _ : state) {
        auto frame = encoder.Encode(table);
        benchmark::DoNotOptimize(frame.data());
    }
    // The framing layer alone, on a body that is ready: no allocation once warm.
    encoder.Encode("TTessaro_Service", "TEvent_Sample_Table", s.body);
    g_counting = true;
    long before = g_allocations.load();
    for (int i = 0; i < 100; ++i)
        benchmark::DoNotOptimize(encoder.Encode("TTessaro_Service", "TEvent_Sample_Table", s.body).data());
    long allocs = g_allocations.load() - before;
    g_counting = false;
    state.counters["allocs/frame"] = static_cast<double>(allocs) / 100.0;
    state.counters["frame_bytes"] = static_cast<double>(encoder.Word() & 0x7FFFFFFFu) + 8;
}
BENCHMARK(SendPath)->Arg(0)->Arg(1);

void Crc32_Frame(benchmark::State& state) {
    const auto& s = The_Sample();
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc32::Compute(s.frame, 8, s.frame.size()));
}
BENCHMARK(Crc32_Frame);

void Json_Decode(benchmark::State& state) {
    const auto& s = The_Sample();
    for (auto _ : state) {
        TEvent_Sample_Table t;
        net::From_Json(t, s.body);
        benchmark::DoNotOptimize(&t);
    }
}
BENCHMARK(Json_Decode);

void Json_Encode(benchmark::State& state) {
    const auto table = test_support::Make_Table_Sample();
    std::string out;
    for (auto _ : state) {
        out.clear();
        table.Append_Json(out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(Json_Encode);

void Compress_OneShot(benchmark::State& state) {
    // For comparison: zlib's one-shot compress of the same payload.
    const auto& s = The_Sample();
    std::vector<std::uint8_t> payload(s.payload_size);
    uLongf n = static_cast<uLongf>(payload.size());
    uncompress(payload.data(), &n, s.frame.data() + 8, static_cast<uLong>(s.frame.size() - 8));
    std::vector<std::uint8_t> out(compressBound(n));
    for (auto _ : state) {
        uLongf len = static_cast<uLongf>(out.size());
        compress(out.data(), &len, payload.data(), n);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(Compress_OneShot);

// The sample's payload, for the deflaters alone.
std::vector<std::uint8_t> Sample_Payload() {
    const auto& s = The_Sample();
    std::vector<std::uint8_t> payload(s.payload_size);
    uLongf n = static_cast<uLongf>(payload.size());
    uncompress(payload.data(), &n, s.frame.data() + 8, static_cast<uLong>(s.frame.size() - 8));
    return payload;
}

// What the server deflated with before FastDeflate: zlib's level 1 with the
// fixed codes on a kept stream.
void Deflate_Level1_Fixed(benchmark::State& state) {
    const auto payload = Sample_Payload();
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_FIXED);
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(payload.size())));
    for (auto _ : state) {
        deflateReset(&z);
        z.next_in = const_cast<Bytef*>(payload.data());
        z.avail_in = static_cast<uInt>(payload.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        if (::deflate(&z, Z_FINISH) != Z_STREAM_END)
            state.SkipWithError("deflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["out_bytes"] = static_cast<double>(z.total_out);
    deflateEnd(&z);
}
BENCHMARK(Deflate_Level1_Fixed);

void Deflate_Fast(benchmark::State& state) {
    const auto payload = Sample_Payload();
    net::FastDeflate deflater;
    std::vector<std::uint8_t> out(net::FastDeflate::Bound(payload.size()));
    std::size_t n = 0;
    for (auto _ : state) {
        n = deflater.Compress(payload, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["out_bytes"] = static_cast<double>(n);
}
BENCHMARK(Deflate_Fast);

} // namespace

int main(int argc, char** argv) {
    // compress() allocates and frees its quarter-megabyte state on every call.
    // With glibc's default thresholds the freed top of the heap goes back to
    // the system and is faulted in again on the next call, about five times
    // the cost of the compression: that is the allocator's trim, not the
    // codec. Keep the heap (a server that compresses all the time keeps it too).
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
