// CAES block encryption, SHA-256 and HMAC-SHA256 of 1 KiB and 64 KiB buffers,
// each against the raw OpenSSL EVP call on the same buffer in the same loop.
// Counters: project_ns and raw_ns per call, ratio = project / raw.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "AES.h"
#include "KepSecurity.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBatch = 8;

std::vector<unsigned char> Buffer(size_t n) {
    std::vector<unsigned char> b(n);
    for (size_t i = 0; i < n; ++i) {
        b[i] = static_cast<unsigned char>(i * 131 + 7);
    }
    return b;
}

const unsigned char kKey[32] = {0x60, 0x3d, 0xeb, 0x10, 0x15, 0xca, 0x71, 0xbe, 0x2b, 0x73, 0xae,
                                0xf0, 0x85, 0x7d, 0x77, 0x81, 0x1f, 0x35, 0x2c, 0x07, 0x3b, 0x61,
                                0x08, 0xd7, 0x2d, 0x98, 0x10, 0xa3, 0x09, 0x14, 0xdf, 0xf4};

// Runs project() and raw() kBatch times each per iteration and reports both.
template <typename Project, typename Raw>
void Compare(benchmark::State& state, size_t bytes, Project project, Raw raw) {
    Clock::duration projectTime{};
    Clock::duration rawTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            project();
        }
        auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            raw();
        }
        auto t2 = Clock::now();
        projectTime += t1 - t0;
        rawTime += t2 - t1;
    }
    const double calls = static_cast<double>(state.iterations()) * kBatch;
    const double p = std::chrono::duration<double, std::nano>(projectTime).count() / calls;
    const double r = std::chrono::duration<double, std::nano>(rawTime).count() / calls;
    state.counters["project_ns"] = p;
    state.counters["raw_ns"] = r;
    state.counters["ratio"] = r > 0 ? p / r : 0;
    state.SetBytesProcessed(static_cast<int64_t>(calls) * static_cast<int64_t>(bytes) * 2);
}

void BM_AesBlockEncrypt(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    const std::vector<unsigned char> in = Buffer(n);
    std::vector<unsigned char> out(n + 32);
    VESK::CAES aes;
    if (!aes.SetKey(kKey, 32)) {
        state.SkipWithError("SetKey failed");
        return;
    }
    Compare(
        state, n,
        [&] {
            if (!aes.EncryptBinary(in.data(), static_cast<int>(n), out.data())) {
                std::abort();
            }
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
            int len = 0;
            int tail = 0;
            if (ctx == nullptr || EVP_EncryptInit_ex2(ctx, EVP_aes_256_ecb(), kKey, nullptr, nullptr) != 1 ||
                EVP_CIPHER_CTX_set_padding(ctx, 0) != 1 ||
                EVP_EncryptUpdate(ctx, out.data(), &len, in.data(), static_cast<int>(n)) != 1 ||
                EVP_EncryptFinal_ex(ctx, out.data() + len, &tail) != 1) {
                std::abort();
            }
            EVP_CIPHER_CTX_free(ctx);
            benchmark::DoNotOptimize(out.data());
        });
}

void BM_Sha256(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    const std::vector<unsigned char> in = Buffer(n);
    unsigned char md[EVP_MAX_MD_SIZE];
    Compare(
        state, n,
        [&] {
            if (KEP_Security_SHA256(in.data(), static_cast<int>(n), md) != 32) {
                std::abort();
            }
            benchmark::DoNotOptimize(md);
        },
        [&] {
            unsigned int len = 0;
            if (EVP_Digest(in.data(), n, md, &len, EVP_sha256(), nullptr) != 1) {
                std::abort();
            }
            benchmark::DoNotOptimize(md);
        });
}

void BM_HmacSha256(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    const std::vector<unsigned char> in = Buffer(n);
    char hex[65];
    unsigned char md[EVP_MAX_MD_SIZE];
    Compare(
        state, n,
        [&] {
            if (KEP_Security_HMAC_SHA256_Hex(in.data(), static_cast<int>(n), kKey, 32, hex) != 65) {
                std::abort();
            }
            benchmark::DoNotOptimize(hex);
        },
        [&] {
            unsigned int len = 0;
            if (HMAC(EVP_sha256(), kKey, 32, in.data(), n, md, &len) == nullptr) {
                std::abort();
            }
            benchmark::DoNotOptimize(md);
        });
}

}  // namespace

BENCHMARK(BM_AesBlockEncrypt)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(BM_Sha256)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(BM_HmacSha256)->Arg(1024)->Arg(64 * 1024);

BENCHMARK_MAIN();
