// The account centre's customer query with a wrong password against a tessera-server of its own, from the request to
// its answer, for three kinds of phone: a customer's of two accounts, a customer's of one, and no one's. The first two
// check kCustomerQueryChecks hashes in the password pool; the phone of no one checks none and waits the pool's
// stand-in time for as many (WebServerTest.TheCustomerQueryChecksAsManyHashesWhateverThePhone counts both). Goal: the
// three answer in the same time, so that it tells nothing of a phone. Each iteration is a round that asks the three
// phones in turn, beginning with the next one each round; the counters give each kind's median answer and the median
// of its answers relative to their round's median (the machine's drift falls on the three alike within a round).
// Every fifth round is followed by a reset, untimed, so that no guess is ever refused for the failures before it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "server/web/WebTestSupport.h"
#include "support/DemoServer.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Phone {
    const char* number;
    const char* kind; // the counters' prefix
};
constexpr std::array<Phone, 3> kPhones{{
    {"13800000001", "two_accounts"},
    {"13800000002", "one_account"},
    {"13900000009", "no_one"},
}};
// Wrong guesses of a phone between resets: within its free failures, so each is checked or stood in for.
constexpr int kRoundsBetweenResets = 5;
constexpr int kRounds = 40;

DemoServer::Options QuietServer() {
    DemoServer::Options options;
    options.extraArgs = {"--log-level", "1"}; // the server's own log lines would weigh on the figures
    return options;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One customer query with a wrong password; its time in ms, or a negative value when it was not answered as one.
double Query(int port, const std::string& phone) {
    const std::string plain = "mobileNo=" + webtest::Encode(phone) + "&mobilePrefix=86&password=guess" +
                              "&_url=%2Frelated_account%2FgetCustomerByMobileNoAndPassword&_timestamp=1772438400000";
    const std::string body = "loginName=tessera-demo&param=" + webtest::RsaParam(plain, true);
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    const Clock::time_point start = Clock::now();
    const auto answer = client.Post("/account/invokeApi/invoke", body, "application/x-www-form-urlencoded");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!answer || answer->status != 200)
        return -1;
    const Json::Value json = webtest::ParseJson(answer->body);
    return json["result"]["error"]["code"].asString() == "RA0001" ? ms : -1;
}

void BM_CustomerQueryRound(benchmark::State& state) {
    DemoServer server(QuietServer());
    std::string error;
    if (!server.Start(&error)) {
        state.SkipWithError(("tessera-server did not start: " + error).c_str());
        return;
    }
    const int port = server.Port("web");
    // A round first, untimed: the stand-in wait follows the latest real checks' answer times, none before it.
    for (const Phone& phone : kPhones)
        Query(port, phone.number);
    server.Hook("reset");
    std::vector<std::vector<double>> took(kPhones.size()), ratios(kPhones.size());
    int round = 0;
    for (auto _ : state) {
        std::vector<double> times(kPhones.size());
        for (size_t k = 0; k < kPhones.size(); ++k) {
            const size_t i = (round + k) % kPhones.size();
            times[i] = Query(port, kPhones[i].number);
            if (times[i] < 0) {
                state.SkipWithError(
                    (std::string("a query of ") + kPhones[i].kind + " was not answered RA0001").c_str());
                return;
            }
        }
        double total = 0;
        const double middle = Median(times);
        for (size_t i = 0; i < kPhones.size(); ++i) {
            took[i].push_back(times[i]);
            ratios[i].push_back(times[i] / middle);
            total += times[i];
        }
        state.SetIterationTime(total / 1000);
        if (++round % kRoundsBetweenResets == 0) {
            state.PauseTiming();
            const bool reset = server.Hook("reset")["ok"].asBool();
            state.ResumeTiming();
            if (!reset) {
                state.SkipWithError("the reset hook failed");
                return;
            }
        }
    }
    for (size_t i = 0; i < kPhones.size(); ++i) {
        const std::string kind = kPhones[i].kind;
        state.counters[kind + "_ms"] = Median(took[i]);
        state.counters[kind + "_ratio"] = Median(ratios[i]);
        std::printf("%-13s median %7.1f ms, least %7.1f, most %7.1f, median ratio to its round %.3f\n", kind.c_str(),
                    Median(took[i]), *std::min_element(took[i].begin(), took[i].end()),
                    *std::max_element(took[i].begin(), took[i].end()), Median(ratios[i]));
    }
    server.Stop();
}
BENCHMARK(BM_CustomerQueryRound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kRounds);

} // namespace

BENCHMARK_MAIN();
