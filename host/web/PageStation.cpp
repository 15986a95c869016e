#include "host/web/PageStation.h"

#include "host/base/ExitCodes.h"
#include "host/base/Quoting.h"
#include "host/sources/Level.h"
#include "host/sources/StationFeed.h"
#include "platform/MachineHost.h"

#include <chrono>
#include <emscripten.h>

// The page's side is host/web/page/station.js (chartrecStation).
EM_JS(void, stationOpen, (const char* url, const char* topic),
      { chartrecStation.open(UTF8ToString(url), UTF8ToString(topic)); });
EM_JS(void, stationClose, (), { chartrecStation.close(); });
// 0 while connecting, 1 connected, 2 the connection lost, 3 the broker refused it.
EM_JS(int, stationState, (), { return chartrecStation.state(); });
EM_JS(char*, stationFault, (), {
    var text = String(chartrecStation.fault());
    var size = lengthBytesUTF8(text) + 1;
    var copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});
// The payloads that arrived, the oldest first: its length (-1: none), then its bytes.
EM_JS(int, stationNextLength, (), { return chartrecStation.nextLength(); });
EM_JS(void, stationTakeNext, (char* to), { HEAPU8.set(chartrecStation.takeNext(), to); });
// Back after `milliseconds`, or as soon as a payload arrives or the connection changes.
EM_ASYNC_JS(void, stationWait, (double milliseconds),
            { await chartrecStation.wait(milliseconds); });
// Whether the page has asked the run to stop (another run started, Run again).
EM_JS(int, pageStopping, (), { return chartrecPage.stopping() ? 1 : 0; });
EM_JS(int, pageServedOverHttps, (), { return location.protocol == 'https:' ? 1 : 0; });
EM_JS(void, stationNotice, (const char* text), { chartrecPage.showNotice(UTF8ToString(text)); });

namespace {

constexpr auto firstSecondWait = std::chrono::seconds(60);
constexpr auto connectionWait = std::chrono::seconds(10);
constexpr double checkEveryMilliseconds = 100; // for a stop, while waiting

enum class Connection : int { Connecting, Connected, Lost, Refused };

std::string takeFault() {
    char* text = stationFault();
    std::string copy = text ? text : "";
    std::free(text);
    return copy;
}

class PageStationInput final : public AnalogInput {
public:
    explicit PageStationInput(const BrokerAddress& broker) : url(inQuotes(brokerUrl(broker))) {
        stationOpen(webSocketUrl(broker).c_str(), broker.topic.c_str());
    }
    ~PageStationInput() override { stationClose(); }
    PageStationInput(const PageStationInput&) = delete;
    PageStationInput& operator=(const PageStationInput&) = delete;

    bool waitForFirstSecond(std::string& error) {
        const auto now = std::chrono::steady_clock::now;
        const auto until = now() + firstSecondWait, answerBy = now() + connectionWait;
        bool connected = false;
        while (true) {
            if (auto first = nextPayload()) {
                std::string fault;
                if (auto second = decodeStationSecond(*first, fault)) {
                    feed.emplace(std::move(*second));
                    said = Connection::Connected;
                    return true;
                }
                continue;
            }
            const auto state = Connection(stationState());
            connected = connected || state == Connection::Connected;
            if (state == Connection::Refused) {
                error = url + " refused the connection: " + takeFault();
                return false;
            }
            if (pageStopping()) {
                error = "stopped while waiting for " + url;
                return false;
            }
            if (!connected && now() >= answerBy) {
                const std::string fault = takeFault();
                error = url + " cannot be reached: no connection within 10 s" +
                        (fault.empty() ? "" : " (" + fault + ")");
                return false;
            }
            if (now() >= until) {
                error = "no station published on " + url + " within 60 s";
                return false;
            }
            stationWait(checkEveryMilliseconds);
        }
    }

    RunFacts facts() const { return feed->facts(); }

    uint8_t convert(double) override { return zeroLevel; }
    // The run waited for this pass's second at its key poll (waitsBefore): the sample is here,
    // or the station has ended.
    uint8_t convertNumbered(Pass pass, double) override {
        const StationFeed::Heard heard = feed->sampleOf(pass);
        return heard.what == StationFeed::Heard::What::Sample ? heard.raw : zeroLevel;
    }

    bool bringsEvents() const override { return true; }
    void eventsDue(Pass pass, InputEvents& due) override { feed->eventsDue(pass, due); }

    // What has arrived goes to the feed; while the next pass's second has not come, the run
    // waits for it however long (keys typed meanwhile wait too), its front end served, the
    // connection's changes said, and the page's stop ends the run.
    bool waitsBefore(Pass next, bool) override {
        while (auto payload = nextPayload())
            feed->takePayload(*payload);
        if (feed->sampleOf(next).what != StationFeed::Heard::What::Waiting) return false;
        sayConnection();
        if (pageStopping()) throw MachineHalt{exitWindowClosed, {}};
        return true;
    }

private:
    std::optional<std::string> nextPayload() {
        const int length = stationNextLength();
        if (length < 0) return std::nullopt;
        std::string payload(size_t(length), '\0');
        stationTakeNext(payload.data());
        return payload;
    }

    void sayConnection() {
        const auto state = Connection(stationState());
        if (state == said || state == Connection::Connecting) return;
        if (state == Connection::Connected)
            stationNotice(("chartrec: input " + url + ": connected again").c_str());
        else {
            const std::string fault = takeFault();
            stationNotice(("chartrec: input " + url + " lost its broker" +
                           (fault.empty() ? "" : " (" + fault + ")") +
                           "; the chart waits for it to come back")
                              .c_str());
        }
        said = state;
    }

    std::string url;
    std::optional<StationFeed> feed; // from the first second heard
    Connection said = Connection::Connecting;
};

} // namespace

std::optional<PageStation> openPageStation(const BrokerAddress& broker, std::string& error) {
    const std::string url = inQuotes(brokerUrl(broker));
    // A page served over https may open no plain WebSocket: the browser refuses it.
    if (!broker.tls && pageServedOverHttps()) {
        error =
            "input " + url + ": a page served over https reaches a broker only through mqtt+wss://";
        return std::nullopt;
    }
    auto input = std::make_unique<PageStationInput>(broker);
    if (!input->waitForFirstSecond(error)) {
        error = "input " + error;
        return std::nullopt;
    }
    RunFacts facts = input->facts();
    return PageStation{std::move(input), std::move(facts)};
}
