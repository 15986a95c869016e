// Publishing to a real mosquitto on the loopback address, and charting what it published.
#include "host/output/SampleLog.h"
#include "host/publish/StationMessages.h"
#include "support/MqttBroker.h"
#include "support/Processes.h"
#include "support/Programs.h"
#include "support/PublishedSeconds.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

const std::string varn = std::string(VARN_PROGRAM) + " --video headless ";

TEST(Publish, TheBrokerReceivesEverySampleInOrderWithTheMarks) {
    if (!MqttBroker::available()) GTEST_SKIP() << "needs mosquitto";
    ScratchFolder scratch;
    MqttBroker broker(scratch.path);
    TopicRecorder recorder(broker, "lab/a");
    const auto run =
        runCommand(varn +
                       "--input noise:0.8 --rate 250 --samples 3000 "
                       "--marks '700:m1 1500:\"two words\"' --publish " +
                       broker.url("lab/a") + " --record '" + (scratch / "log.csv").string() + "'",
                   scratch);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(waitFor([&] { return ended(recorder, "lab/a"); })) << run.err;
    const auto messages = recorder.messages();
    const auto seconds = secondsOn(messages, "lab/a");
    EXPECT_EQ(seconds.size(), 12u); // 250 samples each
    EXPECT_EQ(samplesInOrder(seconds), csvSamples(scratch / "log.csv"));
    for (const StationSecond& second : seconds)
        EXPECT_EQ(second.time - second.start, double(second.first) / 250) << second.first;
    // Each mark on its own, and in its second's message, after the sample its pass took.
    std::vector<std::string> marks;
    for (const auto& message : messages)
        if (message.topic == "lab/a/mark") marks.push_back(message.payload);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_NE(marks[0].find("\"after\":699,"), std::string::npos) << marks[0];
    EXPECT_NE(marks[1].find("\"text\":\"two words\""), std::string::npos) << marks[1];
    EXPECT_EQ(seconds[2].marks, (std::vector<PublishedMark>{{699, "m1"}}));
    EXPECT_EQ(seconds[5].marks, (std::vector<PublishedMark>{{1499, "two words"}}));
}

// A station stopped as a service manager stops it still sends what it took, to the end.
TEST(Publish, ARunStoppedByASignalSendsItsLastSecond) {
    if (!MqttBroker::available()) GTEST_SKIP() << "needs mosquitto";
    ScratchFolder scratch;
    MqttBroker broker(scratch.path);
    TopicRecorder recorder(broker, "lab/d");
    const auto fifo = scratch / "input.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto log = scratch / "log.csv";
    BackgroundProcess station(varn + "--input raw:'" + fifo.string() + "' --rate 20 --publish " +
                              broker.url("lab/d") + " --record '" + log.string() + "' 2>'" +
                              (scratch / "err.txt").string() + "'");
    const int feed = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    std::vector<uint8_t> fed; // three and a half seconds' worth, as they come
    for (int i = 0; i < 70; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        fed.push_back(uint8_t(i));
        ASSERT_EQ(::write(feed, &fed.back(), 1), 1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    station.signalLeader(SIGTERM);
    EXPECT_EQ(station.wait(20), 128 + SIGTERM) << readWholeFile(scratch / "err.txt");
    ::close(feed);
    ASSERT_TRUE(waitFor([&] { return ended(recorder, "lab/d"); }))
        << readWholeFile(scratch / "err.txt");
    EXPECT_EQ(csvSamples(log), fed);
    EXPECT_EQ(samplesInOrder(secondsOn(recorder.messages(), "lab/d")), fed);
}

// A run paced by its input, a FIFO fed 20 bytes a second, publishes for 50 s while the broker
// is stopped for 30 s of it: the log keeps up throughout, and the broker, started again, gets
// what waited.
TEST(Publish, ABrokerStoppedForHalfAMinuteReceivesTheBacklog) {
    if (!MqttBroker::available()) GTEST_SKIP() << "needs mosquitto";
    ScratchFolder scratch;
    MqttBroker broker(scratch.path);
    TopicRecorder recorder(broker, "lab/b");
    const auto fifo = scratch / "input.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto log = scratch / "log.csv";
    BackgroundProcess station(varn + "--input raw:'" + fifo.string() + "' --rate 20 --publish " +
                              broker.url("lab/b") + " --record '" + log.string() + "' 2>'" +
                              (scratch / "err.txt").string() + "'");
    // Not inherited by the broker started again, which would hold the FIFO open.
    const int feed = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    constexpr int rate = 20, samples = 50 * rate;
    std::vector<uint8_t> fed;
    size_t worstLag = 0; // samples fed and not yet in the log, while the broker was away
    const auto begun = std::chrono::steady_clock::now();
    for (int i = 0; i < samples; ++i) {
        std::this_thread::sleep_until(begun + std::chrono::milliseconds(1000 * i / rate));
        const auto byte = uint8_t((i * 7 + i / 50) % 256);
        ASSERT_EQ(::write(feed, &byte, 1), 1);
        fed.push_back(byte);
        if (i == 8 * rate) broker.stop();
        if (i == 38 * rate) broker.start();
        if (i > 10 * rate && i < 38 * rate && i % rate == 0)
            worstLag = std::max(worstLag, fed.size() - csvSamples(log).size());
    }
    ::close(feed);
    ASSERT_EQ(station.wait(20), 0) << readWholeFile(scratch / "err.txt");
    EXPECT_LE(worstLag, size_t(2 * rate)); // written through every second, broker or none
    EXPECT_EQ(csvSamples(log), fed);
    ASSERT_TRUE(waitFor([&] { return ended(recorder, "lab/b"); }, 20))
        << readWholeFile(scratch / "err.txt");
    EXPECT_EQ(samplesInOrder(secondsOn(recorder.messages(), "lab/b")), fed);
    const std::string err = readWholeFile(scratch / "err.txt");
    EXPECT_NE(err.find("chartrec: publishing: '" + broker.url("lab/b") + "' cannot be reached ("),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("chartrec: publishing: connected to '" + broker.url("lab/b") + "' again"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("given up"), std::string::npos) << err;
}

// Watched through the broker, a station's run draws the chart and the roll its log replays.
TEST(Publish, AWatchedStationDrawsTheChartAndTheRollOfItsLogsReplay) {
    if (!MqttBroker::available()) GTEST_SKIP() << "needs mosquitto";
    ScratchFolder scratch;
    MqttBroker broker(scratch.path);
    const auto file = [&](const char* name) { return " '" + (scratch / name).string() + "'"; };
    const std::string strip = " --roll-layout strip --roll";
    BackgroundProcess watch(varn + "--input " + broker.url("lab/c") + " --screenshot" +
                            file("watched.ppm") + strip + file("watched.pbm") + " --record" +
                            file("watched.csv") + " 2>" + file("watch.txt"));
    // Subscribed before the station starts, so that the chart starts with its run.
    ASSERT_TRUE(waitFor([&] { return broker.subscribed("lab/c"); }));
    // The station replays a log that changes its rate halfway and has marks: the watch makes
    // both at their passes.
    std::string error;
    for (const char* name : {"source.wav", "expected.csv"}) {
        auto source = openSampleLog((scratch / name).string(), 500, std::time(nullptr),
                                    LogTimes::Emulated, error);
        ASSERT_TRUE(source) << error;
        for (uint64_t sample = 0; sample < 3000; ++sample) {
            if (sample == 1500) source->rateChanged(1500, 250);
            // As the emulated clock counts them: from the change on, at the new rate.
            const double seconds =
                sample < 1500 ? double(sample) / 500 : 3 + double(sample - 1500) / 250;
            source->add(sample, seconds, uint8_t((sample * 37 + sample / 7) % 256));
            if (sample == 699 || sample == 2199) source->marked(Pass::takingSample(sample), "m");
        }
        ASSERT_TRUE(source->finish(error)) << error;
    }
    const auto station =
        runCommand(varn + "--input file:" + file("source.wav").substr(1) + " --publish " +
                       broker.url("lab/c") + " --record" + file("log.wav"),
                   scratch);
    ASSERT_EQ(station.exitCode, 0) << station.err;
    ASSERT_EQ(watch.wait(30), 0) << readWholeFile(scratch / "watch.txt");
    const auto replay =
        runCommand(varn + "--input file:'" + (scratch / "log.wav").string() + "'" +
                       " --screenshot" + file("replay.ppm") + strip + file("replay.pbm"),
                   scratch);
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    const PpmImage watched = readPpm(scratch / "watched.ppm"),
                   replayed = readPpm(scratch / "replay.ppm");
    ASSERT_EQ(watched.width, 640);
    EXPECT_EQ(watched.pixels, replayed.pixels);
    EXPECT_EQ(readWholeFile(scratch / "watched.pbm"), readWholeFile(scratch / "replay.pbm"));
    // Its log says what the station's said, but for the start and the wall clock's readings
    // (the watch is taken in real time): the samples, their times through the change of rate,
    // and the marks.
    const auto withoutStart = [](const std::string& log) {
        std::istringstream lines(log);
        std::string kept, line;
        while (std::getline(lines, line))
            if (line.rfind("# start ", 0) != 0 && line.rfind("# utc ", 0) != 0) kept += line + '\n';
        return kept;
    };
    const std::string watchedLog = withoutStart(readWholeFile(scratch / "watched.csv"));
    const std::string expectedLog = withoutStart(readWholeFile(scratch / "expected.csv"));
    const auto differs =
        std::mismatch(watchedLog.begin(), watchedLog.end(), expectedLog.begin(), expectedLog.end());
    EXPECT_TRUE(watchedLog == expectedLog)
        << "first difference at " << std::distance(watchedLog.begin(), differs.first) << ": "
        << std::string(differs.first, std::min(differs.first + 60, watchedLog.end()));
}

// Over TLS the broker's certificate and its name are checked: against the CA given, a broker
// known as "localhost" is reached by that name and by no other, and not against the system's.
TEST(Publish, OverTlsTheBrokersCertificateAndNameAreChecked) {
    if (!MqttBroker::available() || !programsFound({"openssl"}))
        GTEST_SKIP() << "needs mosquitto and openssl";
    ScratchFolder scratch;
    const auto file = [&](const char* name) { return (scratch / name).string(); };
    const std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=test-ca -keyout " +
        file("ca.key") + " -out " + file("ca.pem") +
        " && openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout " +
        file("broker.key") + " -out " + file("broker.csr") +
        " && printf 'subjectAltName=DNS:localhost' > " + file("names.ext") +
        " && openssl x509 -req -in " + file("broker.csr") + " -CA " + file("ca.pem") + " -CAkey " +
        file("ca.key") + " -CAcreateserial -days 2 -extfile " + file("names.ext") + " -out " +
        file("broker.pem");
    ASSERT_EQ(runCommand("(" + make + ")", scratch).exitCode, 0);
    const int tlsPort = MqttBroker::freePort();
    MqttBroker broker(scratch.path, "listener " + std::to_string(tlsPort) + " 127.0.0.1\ncafile " +
                                        file("ca.pem") + "\ncertfile " + file("broker.pem") +
                                        "\nkeyfile " + file("broker.key") + "\n");
    struct Case {
        std::string host, options;
        bool reached;
    };
    const std::vector<Case> cases{
        {"localhost", " --publish-ca " + file("ca.pem"), true},
        {"127.0.0.1", " --publish-ca " + file("ca.pem"), false}, // not the certificate's name
        {"localhost", "", false}, // the system's certificates do not know the test's CA
    };
    int run = 0;
    for (const Case& given : cases) {
        const std::string topic = "lab/tls" + std::to_string(++run);
        TopicRecorder recorder(broker, topic);
        const std::string url =
            "mqtts://" + given.host + ":" + std::to_string(tlsPort) + "/" + topic;
        const auto result = runCommand(varn + "--input sine:1 --rate 50 --samples 200 --publish " +
                                           url + given.options,
                                       scratch);
        EXPECT_EQ(result.exitCode, 0) << url << '\n' << result.err;
        if (given.reached) {
            ASSERT_TRUE(waitFor([&] { return ended(recorder, topic); })) << result.err;
            EXPECT_EQ(samplesInOrder(secondsOn(recorder.messages(), topic)).size(), 200u);
        } else {
            EXPECT_NE(result.err.find("chartrec: publishing: '" + url + "' cannot be reached"),
                      std::string::npos)
                << result.err;
            EXPECT_TRUE(recorder.messages().empty());
        }
    }
}

// Faults that stop a run before it starts: one line, exit code 2.
TEST(Publish, SettingsThatCannotReachABrokerAreRefused) {
    ScratchFolder scratch;
    const auto credentials = [&](mode_t mode) {
        const auto path = scratch / ("credentials-" + std::to_string(mode));
        std::ofstream(path) << "station\nsecret\n";
        ::chmod(path.c_str(), mode);
        return path.string();
    };
    const std::string closed = "mqtt://127.0.0.1:1/lab"; // nothing listens on port 1
    const std::string sine = "--input sine:1 ";
    struct Case {
        std::string options;
        std::string said;
    };
    const std::vector<Case> cases{
        {sine + "--publish http://localhost/lab",
         "varn: --publish 'http://localhost/lab' is not mqtt://HOST:PORT/TOPIC"},
        {sine + "--publish mqtt://user:pw@localhost/lab",
         "varn: --publish 'mqtt://user:pw@localhost/lab' holds credentials"},
        {sine + "--publish-credentials " + credentials(0600),
         "varn: --publish-credentials is for a "
         "broker"},
        {sine + "--publish " + closed + " --publish-credentials " + credentials(0604),
         "chartrec: --publish: --publish-credentials '" + credentials(0604) +
             "' may be read or written by others; chmod o-rw it first"},
        {sine + "--publish " + closed + " --publish-ca /etc/hostname",
         "varn: --publish-ca checks a TLS broker's certificate"},
        {sine + "--publish mqtts://127.0.0.1:1/lab --publish-ca /nonexistent/ca.pem",
         "chartrec: --publish: --publish-ca '/nonexistent/ca.pem' cannot be read as "
         "certificates"},
        {"--input " + closed, "chartrec: input '" + closed + "' cannot be reached: "},
        // A WebSocket listener is the page's way to a broker, not varn's.
        {"--input mqtt+ws://127.0.0.1:1/lab",
         "chartrec: input 'mqtt+ws://127.0.0.1:1/lab' is a WebSocket listener, which the web "
         "page reaches; give varn the broker's mqtt:// or mqtts:// address"},
        {sine + "--publish mqtt+wss://localhost/lab",
         "varn: --publish 'mqtt+wss://localhost/lab' is a WebSocket listener, which only the web "
         "page reaches"},
    };
    for (const Case& run : cases) {
        const auto result = runCommand(varn + "--samples 10 " + run.options, scratch);
        EXPECT_EQ(result.exitCode, 2) << run.options << '\n' << result.err;
        EXPECT_EQ(result.err.rfind(run.said, 0), 0u) << run.options << '\n' << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

} // namespace
