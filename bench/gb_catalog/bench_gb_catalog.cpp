// Catalog merge of a 10,000-item GB/T 28181 catalog answer by the adapter
// (parse, collect, merge into the channel list, status maps, completion),
// against reading the same XML alone with the XML wrapper (parse and walk
// every item's DeviceID, Name and Status) in the same program.
//
// One iteration is one whole catalog. Counter "ratio_time" in the merge's
// run: its time per catalog divided by the parse-only time (1.0 = no cost
// beyond reading the XML).
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "Xml.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_sdk.h"

namespace {

const int kItems = 10000;
double g_parseNs = 0;

std::string CatalogBody() {
    std::string body =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Response>\r\n<CmdType>Catalog</CmdType>\r\n<SN>1</SN>\r\n"
        "<DeviceID>34020000001320000001</DeviceID>\r\n<SumNum>" +
        std::to_string(kItems) + "</SumNum>\r\n<DeviceList Num=\"" + std::to_string(kItems) + "\">\r\n";
    for (int i = 1; i <= kItems; ++i) {
        const std::string n = std::to_string(i);
        body += "<Item>\r\n<DeviceID>3402000000131" + std::string(7 - n.size(), '0') + n + "</DeviceID>\r\n<Name>cam " +
                n + "</Name>\r\n<Status>" + (i % 2 == 0 ? "ON" : "OFF") + "</Status>\r\n</Item>\r\n";
    }
    return body + "</DeviceList>\r\n</Response>\r\n";
}

const std::string& Body() {
    static const std::string body = CatalogBody();
    return body;
}

void BM_ParseCatalogXmlOnly(benchmark::State& state) {
    const std::string& body = Body();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        VESK::CXml xml;
        size_t seen = 0;
        if (xml.Parse(body.c_str()) && xml.FindElem("Response") && xml.IntoElem() && xml.FindElem("DeviceList") &&
            xml.IntoElem() && xml.FindElem("Item")) {
            do {
                xml.IntoElem();
                if (xml.FindElem("DeviceID")) seen += std::string(xml.GetElemValue()).size();
                if (xml.FindElem("Name")) seen += std::string(xml.GetElemValue()).size();
                if (xml.FindElem("Status")) seen += std::string(xml.GetElemValue()).size();
                xml.OutOfElem();
            } while (xml.NextElem());
        }
        benchmark::DoNotOptimize(seen);
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    g_parseNs = ns / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ParseCatalogXmlOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatalogMerge(benchmark::State& state) {
    const std::string& body = Body();
    CT28181SDK sdk;
    uint16_t port = 5060;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CT28181Dev* dev = new CT28181Dev("127.0.0.1", port, "", "", "", "34020000001320000001", "MAIN");
        dev->SetVideoChannelMaxAbilityNum(kItems);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        if (sdk.ParseSipCatalogAndSendXml(body, dev, true) != 0 || dev->GetChannelList().size() != kItems) {
            state.SkipWithError("catalog not merged");
        }
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        delete dev;
        state.ResumeTiming();
    }
    if (g_parseNs > 0) state.counters["ratio_time"] = total / static_cast<double>(state.iterations()) / g_parseNs;
}
BENCHMARK(BM_CatalogMerge)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
