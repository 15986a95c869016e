// A broker lost mid-run, with a real mosquitto on the loopback address: a station watched through
// it never freezes its watcher, and a publisher whose broker refuses its TLS handshake for a
// while keeps trying until it is right.
#include "support/MqttBroker.h"
#include "support/Programs.h"
#include "support/PtyTerminal.h"
#include "support/PublishedSeconds.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace {

constexpr int rate = 20;

// A station publishing what a test feeds it, a byte a sample at `rate`, from its own thread.
class FedStation {
public:
    FedStation(const ScratchFolder& scratch, const std::string& publish, int seconds,
               std::function<void(int second)> atSecond = {})
        : err(scratch / "station.txt") {
        const auto fifo = scratch / "station.fifo";
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        process = std::make_unique<BackgroundProcess>(
            std::string(VARN_PROGRAM) + " --video headless --input raw:'" + fifo.string() +
            "' --rate " + std::to_string(rate) + " --publish " + publish + " 2>'" + err.string() +
            "'");
        // Not inherited by a broker started again, which would hold the FIFO open.
        feed = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        EXPECT_GE(feed, 0);
        feeder = std::thread([this, seconds, atSecond = std::move(atSecond)] {
            const auto begun = std::chrono::steady_clock::now();
            for (int i = 0; i < seconds * rate && !stopping; ++i) {
                std::this_thread::sleep_until(begun + std::chrono::milliseconds(1000 * i / rate));
                const auto byte = uint8_t((i * 7 + i / 50) % 256);
                if (::write(feed, &byte, 1) != 1) break;
                fed.push_back(byte);
                if (i % rate == 0 && atSecond) atSecond(i / rate);
            }
            ::close(feed);
        });
    }
    ~FedStation() {
        stopping = true;
        if (feeder.joinable()) feeder.join();
    }
    // Fed to the end; what it fed.
    std::vector<uint8_t> finish() {
        if (feeder.joinable()) feeder.join();
        EXPECT_EQ(process->wait(30), 0) << readWholeFile(err);
        return fed;
    }

    std::filesystem::path err;

private:
    std::unique_ptr<BackgroundProcess> process;
    int feed = -1;
    std::atomic<bool> stopping{false};
    std::vector<uint8_t> fed;
    std::thread feeder;
};

constexpr char white[] = "ffffff", blue[] = "0000aa";

// The watcher's terminal keeps its frames and keys while the broker is away, and Esc ends it
// at once, its log complete.
TEST_F(TerminalTest, AWatcherWhoseBrokerIsGoneTakesKeysAndEscEndsIt) {
    if (!MqttBroker::available()) GTEST_SKIP() << "needs mosquitto";
    MqttBroker broker(scratch.path);
    const auto log = scratch / "watched.csv";
    start({"--video", "terminal", "--input", broker.url("lab/w"), "--record", log.string()},
          {"COLORTERM=truecolor"});
    ASSERT_TRUE(waitFor([&] { return broker.subscribed("lab/w"); }));
    FedStation station(scratch, broker.url("lab/w"), 60);
    ASSERT_TRUE(waitForChart({{300, 75, white}, {580, 60, white}})) << written;
    broker.stop();
    std::this_thread::sleep_for(std::chrono::seconds(4)); // longer than a burst is waited for
    type("f");                                            // paper and housing: colour 1, blue
    ASSERT_TRUE(waitForChart({{300, 75, blue}, {580, 60, blue}})) << written;
    const auto escaped = std::chrono::steady_clock::now();
    type("\x1b");
    EXPECT_EQ(wait(10), 0) << written;
    EXPECT_LT(std::chrono::steady_clock::now() - escaped, std::chrono::seconds(2));
    expectRestored();
    EXPECT_NE(written.find("chartrec: input: '" + broker.url("lab/w") + "' cannot be reached ("),
              std::string::npos)
        << written;
    const std::string kept = readWholeFile(log);
    EXPECT_FALSE(csvSamples(log).empty());
    EXPECT_EQ(kept.back(), '\n') << "a log cut short";
}

// Back, the broker brings the station's seconds again: the watcher charts them at their passes,
// and says when it lost the broker and when it had it again.
TEST(BrokerLoss, AWatcherChartsTheStationAgainOnceItsBrokerIsBack) {
    if (!MqttBroker::available()) GTEST_SKIP() << "needs mosquitto";
    ScratchFolder scratch;
    MqttBroker broker(scratch.path);
    const auto log = scratch / "watched.csv", err = scratch / "watch.txt";
    BackgroundProcess watch(std::string(VARN_PROGRAM) + " --video headless --input " +
                            broker.url("lab/r") + " --record '" + log.string() + "' 2>'" +
                            err.string() + "'");
    ASSERT_TRUE(waitFor([&] { return broker.subscribed("lab/r"); }));
    constexpr int seconds = 34, stopped = 8, started = 16, settled = 24;
    FedStation station(scratch, broker.url("lab/r"), seconds, [&](int second) {
        if (second == stopped) broker.stop();
        if (second == started) broker.start();
    });
    const std::vector<uint8_t> fed = station.finish();
    ASSERT_EQ(watch.wait(30), 0) << readWholeFile(err);
    const std::vector<uint8_t> watched = csvSamples(log);
    ASSERT_EQ(watched.size(), fed.size()) << readWholeFile(err);
    // Each sample is the station's at its pass, or the zero level where the watcher went on
    // without; all of them once the broker has been back a while.
    for (size_t i = 0; i < fed.size(); ++i) {
        if (i >= size_t(settled * rate) || watched[i] != 128) {
            ASSERT_EQ(watched[i], fed[i]) << "sample " << i;
        }
    }
    const std::string said = readWholeFile(err);
    const std::string url = "'" + broker.url("lab/r") + "'";
    EXPECT_NE(said.find("chartrec: input: " + url + " cannot be reached ("), std::string::npos)
        << said;
    EXPECT_NE(said.find("chartrec: input: connected to " + url + " again"), std::string::npos)
        << said;
}

// A TLS broker started again mid-run refusing the handshake (it asks for a client's certificate,
// and the publisher has none: the refusal comes after the publisher's side of the handshake is
// done), then taking it again: the publisher keeps trying through the refusals and delivers its
// backlog once it is right.
TEST(BrokerLoss, APublisherTriesAgainAfterFailedTlsHandshakes) {
    if (!MqttBroker::available() || !programsFound({"openssl"}))
        GTEST_SKIP() << "needs mosquitto and openssl";
    ScratchFolder scratch;
    const auto file = [&](const std::string& name) { return (scratch / name).string(); };
    std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=test-ca "
                       "-keyout " +
                       file("ca.key") + " -out " + file("ca.pem");
    make += " && openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout " +
            file("broker.key") + " -out " + file("broker.csr") +
            " && printf 'subjectAltName=DNS:localhost' > " + file("names.ext") +
            " && openssl x509 -req -in " + file("broker.csr") + " -CA " + file("ca.pem") +
            " -CAkey " + file("ca.key") + " -CAcreateserial -days 2 -extfile " + file("names.ext") +
            " -out " + file("broker.pem");
    ASSERT_EQ(runCommand("(" + make + ")", scratch).exitCode, 0);
    const int tlsPort = MqttBroker::freePort();
    MqttBroker broker(scratch.path, "listener " + std::to_string(tlsPort) + " 127.0.0.1\ncafile " +
                                        file("ca.pem") + "\ncertfile " + file("broker.pem") +
                                        "\nkeyfile " + file("broker.key") + "\n");
    const auto configuration = broker.folder / "mosquitto.conf";
    const std::string taking = readWholeFile(configuration);
    TopicRecorder recorder(broker, "lab/t");
    const std::string url = "mqtts://localhost:" + std::to_string(tlsPort) + "/lab/t";
    FedStation station(scratch, url + " --publish-ca " + file("ca.pem"), 24, [&](int second) {
        if (second != 4 && second != 12) return;
        broker.stop();
        std::ofstream(configuration) << taking << (second == 4 ? "require_certificate true\n" : "");
        broker.start();
    });
    const std::vector<uint8_t> fed = station.finish();
    const std::string said = readWholeFile(station.err);
    ASSERT_TRUE(waitFor([&] { return ended(recorder, "lab/t"); }, 20)) << said;
    EXPECT_EQ(samplesInOrder(secondsOn(recorder.messages(), "lab/t")), fed);
    EXPECT_NE(said.find("chartrec: publishing: '" + url + "' cannot be reached ("),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("chartrec: publishing: connected to '" + url + "' again"),
              std::string::npos)
        << said;
}

} // namespace
