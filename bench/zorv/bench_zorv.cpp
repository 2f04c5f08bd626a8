// zorv message codec and body compression, each against a bare reference in the same program:
// encode + decode of an XML message against a memcpy of the same bytes, and the compression
// layer against raw zlib on the same body. The "x_reference" counter is the ratio.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <ace/Message_Block.h>

#include "KepCompression.h"
#include "zorv_xml_msg.h"

namespace {

// An XML body of about n bytes with the repetition of real messages.
std::string XmlBody(size_t n) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Content><CameraList>";
    int i = 0;
    while (s.size() + 64 < n) {
        s +=
            "<Camera><Code>0102030405060708" + std::to_string(1000 + i++ % 9000) + "</Code><Status>1</Status></Camera>";
    }
    s += "</CameraList></Content>";
    s.resize(n, ' ');
    return s;
}

// Nanoseconds per call of f, measured over at least 50 ms.
template <typename F>
double ReferenceNs(F f) {
    using Clock = std::chrono::steady_clock;
    size_t iters = 0;
    auto start = Clock::now();
    auto end = start;
    do {
        for (int k = 0; k < 64; ++k) {
            f();
        }
        iters += 64;
        end = Clock::now();
    } while (end - start < std::chrono::milliseconds(50));
    return std::chrono::duration<double, std::nano>(end - start).count() / static_cast<double>(iters);
}

void SetRatio(benchmark::State& state, double projectNs, double referenceNs) {
    state.counters["reference_ns"] = referenceNs;
    state.counters["x_reference"] = referenceNs > 0 ? projectNs / referenceNs : 0;
}

void BM_ZorvXmlEncodeDecode(benchmark::State& state) {
    const std::string xml = XmlBody(static_cast<size_t>(state.range(0)));
    const size_t msgLen = 122 + xml.size();
    std::vector<char> src(msgLen, 'x');
    std::vector<char> dst(msgLen);
    double refNs = ReferenceNs([&] {
        std::memcpy(dst.data(), src.data(), msgLen);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    });

    auto t0 = std::chrono::steady_clock::now();
    size_t n = 0;
    for (auto _ : state) {
        BP::CZorvXMLMsg out(0x0500, 1, "SCU000000001202401011200000000001", 0, 0x01000001);
        out.SetXML(xml.data(), static_cast<uint32_t>(xml.size()));
        ACE_Message_Block mb;
        out.encode(&mb);
        BP::CZorvXMLMsg in;
        benchmark::DoNotOptimize(in.decode(&mb));
        benchmark::DoNotOptimize(in.GetXML());
        ++n;
    }
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                static_cast<double>(n ? n : 1);
    SetRatio(state, ns, refNs);
    state.SetBytesProcessed(static_cast<int64_t>(n * msgLen));
}
BENCHMARK(BM_ZorvXmlEncodeDecode)->Arg(1024)->Arg(65536);

void BM_ZorvCompress(benchmark::State& state) {
    const std::string body = XmlBody(static_cast<size_t>(state.range(0)));
    const uint32_t len = static_cast<uint32_t>(body.size());
    std::vector<char> raw(compressBound(len) + 16);
    double refNs = ReferenceNs([&] {
        uLongf outLen = raw.size();
        compress2(reinterpret_cast<Bytef*>(raw.data()), &outLen, reinterpret_cast<const Bytef*>(body.data()), len,
                  Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(outLen);
    });

    std::vector<char> out(compressBound(len) + 16);
    auto t0 = std::chrono::steady_clock::now();
    size_t n = 0;
    uint32_t zipLen = 0;
    for (auto _ : state) {
        VESK::CCompression::GetZipBufferLength(body.data(), len, zipLen);
        uint32_t cap = static_cast<uint32_t>(out.size());
        benchmark::DoNotOptimize(VESK::CCompression::Zip(body.data(), len, out.data(), cap));
        ++n;
    }
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                static_cast<double>(n ? n : 1);
    SetRatio(state, ns, refNs);
    state.counters["compressed_bytes"] = zipLen;
    state.SetBytesProcessed(static_cast<int64_t>(n * len));
}
BENCHMARK(BM_ZorvCompress)->Arg(1024)->Arg(65536);

void BM_ZorvUncompress(benchmark::State& state) {
    const std::string body = XmlBody(static_cast<size_t>(state.range(0)));
    const uint32_t len = static_cast<uint32_t>(body.size());
    uLongf rawLen = compressBound(len);
    std::vector<char> raw(rawLen);
    compress2(reinterpret_cast<Bytef*>(raw.data()), &rawLen, reinterpret_cast<const Bytef*>(body.data()), len,
              Z_DEFAULT_COMPRESSION);
    std::vector<char> plain(len);
    double refNs = ReferenceNs([&] {
        uLongf outLen = len;
        uncompress(reinterpret_cast<Bytef*>(plain.data()), &outLen, reinterpret_cast<const Bytef*>(raw.data()), rawLen);
        benchmark::DoNotOptimize(outLen);
    });

    uint32_t zipLen = 0;
    VESK::CCompression::GetZipBufferLength(body.data(), len, zipLen);
    std::vector<char> zipped(zipLen);
    VESK::CCompression::Zip(body.data(), len, zipped.data(), zipLen);
    auto t0 = std::chrono::steady_clock::now();
    size_t n = 0;
    for (auto _ : state) {
        uint32_t need = 0;
        VESK::CCompression::GetUnZipBufferLength(zipped.data(), zipLen, need);
        uint32_t cap = len;
        benchmark::DoNotOptimize(VESK::CCompression::UnZip(zipped.data(), zipLen, plain.data(), cap));
        ++n;
    }
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                static_cast<double>(n ? n : 1);
    SetRatio(state, ns, refNs);
    state.SetBytesProcessed(static_cast<int64_t>(n * len));
}
BENCHMARK(BM_ZorvUncompress)->Arg(1024)->Arg(65536);

}  // namespace

BENCHMARK_MAIN();
