// Load driver for bench/load-adserver: N simulated copies of the program, each with its own
// server connection and the program's own rotation code (AdServerRotation / AdServerLink), each
// rotating every 14 s from a random phase, for S seconds. Talks to 127.0.0.1 only.
//
//   load-adserver-driver HOST PORT DATABASE USER PASSWORD COPIES SECONDS THREADS
//
// Prints one line of key=value pairs: rotations, shown, uncertain, errors, house (not
// connected), the latency quantiles of rotations after each copy's first one (the first one
// connects), the largest start delay behind schedule, round trips and bytes counted by the
// clients, count transactions run again after a 1213, the first and last rotation (after each
// copy's first) that showed nothing, in seconds from the start (-1: none), and
// "shown:AZON=COUNT" for every advertisement shown.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

#include "adserverrotation.h"
#include "countingmeter.h"

namespace {

constexpr long long kIntervalNs = 14'000'000'000LL;

long long monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

void sleepUntil(long long ns) {
    timespec t{ns / 1000000000LL, long(ns % 1000000000LL)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
    }
}

// Stands in for the Internet host of the probe: accepts and closes, as fast as it can.
class ProbeListener {
public:
    ProbeListener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(m_fd, 4096) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            std::perror("probe listener");
            std::exit(2);
        }
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] {
            for (;;) {
                const int c = ::accept(m_fd, nullptr, nullptr);
                if (c < 0) {
                    if (m_stop) return;
                    continue;
                }
                ::close(c);
            }
        });
    }
    ~ProbeListener() {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        ::close(m_fd);
    }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct Totals {
    long long rotations = 0, shown = 0, uncertain = 0, errors = 0, house = 0;
    long long roundTrips = 0, bytesSent = 0, bytesReceived = 0, connects = 0;
    long long worstLagNs = 0;
    long long countRetries = 0;
    long long firstFailNs = -1, lastFailNs = -1;  // start of the first / last rotation that failed
    std::vector<double> latencyMs;
    std::map<long long, long long> shownPer, uncertainPer;
    QStringList firstErrors;
};

struct Copy {
    std::unique_ptr<AdServerRotation> rotation;
    long long due = 0;
    bool first = true;
};

void runThread(std::vector<Copy>& copies, long long beginNs, long long endNs, Totals& t) {
    // The thread's copies all report to one meter: it is used on this thread only.
    CountingMeter meter;
    using Item = std::pair<long long, size_t>;  // due, copy
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    for (size_t i = 0; i < copies.size(); ++i) {
        copies[i].rotation->link().setMeter(&meter);
        queue.push({copies[i].due, i});
    }
    while (!queue.empty()) {
        const auto [due, i] = queue.top();
        queue.pop();
        if (due >= endNs) continue;
        sleepUntil(due);
        Copy& c = copies[i];
        const long long start = monotonicNs();
        t.worstLagNs = std::max(t.worstLagNs, start - due);
        const RotationResult r = c.rotation->rotate();
        const long long end = monotonicNs();
        ++t.rotations;
        if (!c.first) t.latencyMs.push_back(double(end - start) / 1e6);
        const bool wasFirst = c.first;
        c.first = false;
        if (!r.shown && !wasFirst) {
            // Only rotations after the first: the first one is the connection storm.
            if (t.firstFailNs < 0 || start - beginNs < t.firstFailNs)
                t.firstFailNs = start - beginNs;
            t.lastFailNs = std::max(t.lastFailNs, start - beginNs);
        }
        if (r.shown) {
            ++t.shown;
            ++t.shownPer[r.azon];
        } else if (!r.conn) {
            ++t.house;
        } else if (!r.error.isEmpty()) {
            ++t.errors;
            if (r.countUncertain) {
                ++t.uncertain;
                ++t.uncertainPer[r.azon];
            }
            if (t.firstErrors.size() < 3) t.firstErrors << r.error;
        }
        queue.push({due + kIntervalNs, i});
    }
    t.roundTrips = meter.roundTrips();
    t.bytesSent = meter.bytesSent();
    t.bytesReceived = meter.bytesReceived();
    t.connects = meter.connectsMade();
    t.countRetries = meter.countRetries();
    for (Copy& c : copies) c.rotation.reset();  // closes the connection here, on its own thread
}

double quantile(std::vector<double>& v, double q) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, size_t(q * double(v.size())));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 9) {
        std::fprintf(stderr,
                     "usage: load-adserver-driver HOST PORT DATABASE USER PASSWORD COPIES "
                     "SECONDS THREADS\n");
        return 2;
    }
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    const AdServerParams server{QString::fromLocal8Bit(argv[1]),
                                atoi(argv[2]),
                                QString::fromLocal8Bit(argv[3]),
                                QString::fromLocal8Bit(argv[4]),
                                QString::fromLocal8Bit(argv[5]),
                                30,
                                30,
                                30};
    const int copies = atoi(argv[6]);
    const int seconds = atoi(argv[7]);
    const int threads = std::max(1, std::min(atoi(argv[8]), copies));
    if (copies < 1 || copies > 20000 || seconds < 1 || seconds > 3600) {
        std::fprintf(stderr, "copies 1..20000, seconds 1..3600\n");
        return 2;
    }
    ProbeListener probe;
    const ProbeParams probeParams{QStringLiteral("127.0.0.1"), probe.port(), 5000};

    const long long begin = monotonicNs() + 500'000'000LL;
    const long long endNs = begin + (long long)seconds * 1000000000LL;
    std::vector<std::vector<Copy>> groups(static_cast<size_t>(threads));
    for (int i = 0; i < copies; ++i) {
        Copy c;
        c.rotation = std::make_unique<AdServerRotation>(server, probeParams);
        c.due =
            begin + (long long)(QRandomGenerator::global()->generateDouble() * double(kIntervalNs));
        groups[size_t(i % threads)].push_back(std::move(c));
    }
    std::vector<Totals> totals(static_cast<size_t>(threads));
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i)
        workers.emplace_back(runThread, std::ref(groups[size_t(i)]), begin, endNs,
                             std::ref(totals[size_t(i)]));
    for (std::thread& w : workers) w.join();

    Totals all;
    for (Totals& t : totals) {
        all.rotations += t.rotations;
        all.shown += t.shown;
        all.uncertain += t.uncertain;
        all.errors += t.errors;
        all.house += t.house;
        all.roundTrips += t.roundTrips;
        all.bytesSent += t.bytesSent;
        all.bytesReceived += t.bytesReceived;
        all.connects += t.connects;
        all.worstLagNs = std::max(all.worstLagNs, t.worstLagNs);
        all.countRetries += t.countRetries;
        if (t.firstFailNs >= 0 && (all.firstFailNs < 0 || t.firstFailNs < all.firstFailNs))
            all.firstFailNs = t.firstFailNs;
        all.lastFailNs = std::max(all.lastFailNs, t.lastFailNs);
        all.latencyMs.insert(all.latencyMs.end(), t.latencyMs.begin(), t.latencyMs.end());
        for (auto [k, v] : t.shownPer) all.shownPer[k] += v;
        for (auto [k, v] : t.uncertainPer) all.uncertainPer[k] += v;
        for (const QString& e : t.firstErrors)
            if (all.firstErrors.size() < 3) all.firstErrors << e;
    }
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    const double cpu = double(self.ru_utime.tv_sec + self.ru_stime.tv_sec) +
                       double(self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1e6;
    const double p50 = quantile(all.latencyMs, 0.50);
    const double p99 = quantile(all.latencyMs, 0.99);
    std::printf(
        "rotations=%lld shown=%lld uncertain=%lld errors=%lld house=%lld p50_ms=%.2f "
        "p99_ms=%.2f worst_lag_ms=%.0f client_round_trips=%lld client_bytes_sent=%lld "
        "client_bytes_received=%lld connects=%lld driver_cpu_s=%.1f count_retries=%lld "
        "first_failure_s=%.1f last_failure_s=%.1f",
        all.rotations, all.shown, all.uncertain, all.errors, all.house, p50, p99,
        double(all.worstLagNs) / 1e6, all.roundTrips, all.bytesSent, all.bytesReceived,
        all.connects, cpu, all.countRetries, double(all.firstFailNs) / 1e9,
        double(all.lastFailNs) / 1e9);
    for (auto [k, v] : all.shownPer) std::printf(" shown:%lld=%lld", k, v);
    for (auto [k, v] : all.uncertainPer) std::printf(" uncertain:%lld=%lld", k, v);
    std::printf("\n");
    for (const QString& e : all.firstErrors) std::fprintf(stderr, "error: %s\n", qPrintable(e));
    return 0;
}
