#include "host/web/WebRun.h"

#include "BuildConfig.h"
#include "app/Startup.h"
#include "host/RunSetup.h"
#include "host/base/Durations.h"
#include "host/base/ExitCodes.h"
#include "host/base/LogReading.h"
#include "host/sources/Generators.h"
#include "host/sources/LoggedSamples.h"
#include "host/web/EndedRun.h"
#include "host/web/PageInputs.h"
#include "host/web/PageOptions.h"
#include "host/web/PageStation.h"
#include "host/web/WebFrontEnd.h"
#include "host/web/WebLog.h"
#include "host/web/WebRoll.h"

#include <cstdlib>
#include <cstring>
#include <emscripten.h>
#include <iostream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <variant>

// The page's side is host/web/page/page.js (chartrecPage). Texts come back in memory of the
// C++ heap, which takeText frees.
EM_JS(char*, pageText, (const char* which), {
    var text = String(chartrecPage.text(UTF8ToString(which)));
    var size = lengthBytesUTF8(text) + 1;
    var copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});
EM_JS(void, pageShowError, (const char* text), { chartrecPage.showError(UTF8ToString(text)); });
EM_JS(void, pageShowInput, (const char* text), { chartrecPage.showInput(UTF8ToString(text)); });
EM_JS(void, pageShowNotice, (const char* text), { chartrecPage.showNotice(UTF8ToString(text)); });
EM_JS(void, pageShowEnd, (const char* text), { chartrecPage.showEnd(UTF8ToString(text)); });
EM_ASYNC_JS(int, pageOpenMicrophone, (float* slot),
            { return await chartrecPage.openMicrophone(slot); });
EM_JS(void, pageCloseMicrophone, (), { chartrecPage.closeMicrophone(); });
EM_JS(int, pageFileLength, (), {
    return chartrecPage.file && chartrecPage.file.levels ? chartrecPage.file.levels.length : -1;
});
EM_JS(double, pageFileRate, (), { return chartrecPage.file.rate; });
EM_JS(void, pageCopyFile, (uint8_t * to), { HEAPU8.set(chartrecPage.file.levels, to); });
// A sample log of ours opened on the page: its bytes, read here rather than by the browser's
// decoder.
EM_JS(int, pageLogLength, (),
      { return chartrecPage.file && chartrecPage.file.log ? chartrecPage.file.log.length : -1; });
EM_JS(void, pageCopyLog, (char* to), { HEAPU8.set(chartrecPage.file.log, to); });
// The page's files (the roll's store, the sample log) live in the browser's memory, where a file
// past a megabyte grows by an eighth at a time, copied whole each time: unpaced, the runs spent
// a tenth of their time in those copies. Doubled instead, a file is copied a few times in all,
// and the room not yet written is memory the browser maps only when it is.
EM_JS(void, pageDoubleFileGrowth, (), {
    var grow = MEMFS.expandFileStorage;
    MEMFS.expandFileStorage = function(node, capacity) {
        var had = node.contents ? node.contents.length : 0;
        if (had < capacity) grow(node, Math.max(capacity, 2 * had));
    };
});
EM_ASYNC_JS(void, pageWaitForNextRun, (), { await chartrecPage.nextRun(); });

namespace {

// One of our logs, WAV or CSV, read whole.
std::optional<ReadLog> readPageLog(std::string_view bytes, std::string& error) {
    if (startsWavLog(bytes)) return readWavLog(bytes, error);
    std::istringstream text{std::string(bytes)};
    return readCsvLog(text, error);
}

} // namespace

extern "C" {

// Whether a file opened on the page is one of our logs, and can be read: nothing when it is not
// ours (the browser decodes it), an empty text when it is, else the fault. The text is the
// page's to free.
EMSCRIPTEN_KEEPALIVE char* chartrec_page_log_fault(const char* bytes, double size) {
    const std::string_view file(bytes, size_t(size));
    if (!startsWavLog(file) && !startsCsvLog(file)) return nullptr;
    std::string error;
    if (readPageLog(file, error)) error.clear();
    return strdup(error.c_str());
}
}

namespace {

// A text the page's script made, freed after use.
std::string takeText(char* text) {
    std::string copy = text ? text : "";
    std::free(text);
    return copy;
}

// The host's notices as lines on the page.
class NoticeLines final : public std::streambuf {
protected:
    int overflow(int c) override {
        if (c == traits_type::eof()) return 0;
        if (c != '\n') {
            line += char(c);
            return c;
        }
        pageShowNotice(line.c_str());
        line.clear();
        return c;
    }

private:
    std::string line;
};

// The microphone while a run hears it; the page stops writing its level before it goes.
class PageMicrophone {
public:
    bool open() { return pageOpenMicrophone(level->slot()) != 0; }
    ~PageMicrophone() { pageCloseMicrophone(); }
    std::unique_ptr<HeardLevel> level = std::make_unique<HeardLevel>();
};

struct PageInput {
    std::unique_ptr<AnalogInput> input;
    std::optional<RunFacts> recorded;           // a log of ours: its run's facts
    std::unique_ptr<PageMicrophone> microphone; // when the input is the microphone
    bool live = false;
};

// The file chosen on the page, the microphone, or the address's test signal.
std::optional<PageInput> openPageInput(const InputSetting& asked, std::string& error) {
    PageInput opened;
    if (const int length = pageLogLength(); length >= 0) {
        std::string bytes(static_cast<size_t>(length), '\0');
        pageCopyLog(bytes.data());
        auto log = readPageLog(bytes, error);
        if (!log) return std::nullopt;
        pageShowInput(("input: file:" + takeText(pageText("fileName")) +
                       ", a sample log replayed as its run went")
                          .c_str());
        const double rate = log->facts.samplesPerSecond;
        opened.input = std::make_unique<LoggedSamples>(std::move(log->samples), rate, false);
        opened.recorded = std::move(log->facts);
        return opened;
    }
    if (const int length = pageFileLength(); length >= 0) {
        std::vector<uint8_t> levels(static_cast<size_t>(length));
        pageCopyFile(levels.data());
        pageShowInput(("input: file:" + takeText(pageText("fileName"))).c_str());
        opened.input = std::make_unique<DecodedAudioInput>(std::move(levels), pageFileRate());
        return opened;
    }
    if (asked.kind == InputKind::Mqtt) {
        pageShowInput(("input: " + asked.description + ", waiting for the station").c_str());
        auto station = openPageStation(asked.broker, error);
        if (!station) return std::nullopt;
        pageShowInput(("input: " + asked.description + ", a station charted live").c_str());
        opened.input = std::move(station->input);
        opened.recorded = std::move(station->facts);
        opened.live = true;
        return opened;
    }
    bool heard = false;
    std::string fault;
    if (asked.kind == InputKind::Auto || asked.kind == InputKind::Capture) {
        pageShowInput("input: waiting for the browser to allow the microphone");
        opened.microphone = std::make_unique<PageMicrophone>();
        heard = opened.microphone->open();
        if (!heard) fault = takeText(pageText("microphoneFault"));
    }
    const PageInputChoice choice = choosePageInput(asked, heard, fault);
    if (!choice.error.empty()) {
        error = choice.error;
        return std::nullopt;
    }
    pageShowInput(choice.line.c_str());
    if (choice.microphone) {
        opened.input = std::move(opened.microphone->level);
        opened.live = true;
    } else {
        opened.microphone.reset();
        opened.input = openGenerator(choice.generator);
    }
    return opened;
}

std::string endText(const ModuleRun& run, const PagePlan& plan) {
    if (run.halted && run.exitCode == 0 && plan.options.length) {
        if (const auto* count = std::get_if<SampleCount>(&*plan.options.length))
            return "The run ended after " + std::to_string(count->samples) + " samples.";
        return "The run ended after " +
               durationText(std::get<RunDuration>(*plan.options.length).seconds) + ".";
    }
    if (run.halted && run.exitCode == exitWindowClosed) return "The run was stopped.";
    std::string text = "The module ended with exit code " + std::to_string(run.exitCode) + ".";
    if (!run.reason.empty()) text += " " + run.reason;
    return text;
}

// The roll for the viewer and the page's download, as a window run keeps one; without it, only
// those go without.
std::unique_ptr<WebRoll> openPageRoll(std::ostream& notices) {
    auto roll = std::make_unique<WebRoll>();
    std::string error;
    if (!roll->open(error)) {
        notices << "chartrec: " << error << "; this run keeps no roll\n";
        return nullptr;
    }
    return roll;
}

// The sample log for the page's Save log buttons; without it, only they go without.
std::unique_ptr<WebLog> openPageLog(const RunSetup& setup, std::ostream& notices) {
    auto log = std::make_unique<WebLog>();
    std::string error;
    if (!log->open(setup.samplesPerSecond(), setup.started(), setup.logTimes(), notices.rdbuf(),
                   error)) {
        notices << "chartrec: " << error << "; this run keeps no sample log\n";
        return nullptr;
    }
    return log;
}

// What a run leaves for the page after it has ended: its roll and its sample log.
struct RunKept {
    std::unique_ptr<WebRoll> roll;
    std::unique_ptr<WebLog> log;
};

// One run, until the module ends or the page stops it; false when it could not start. Its roll
// and its log are left in `kept`, to be saved (and the roll viewed) after the run, and its last
// screen in `lastScreen`.
bool runOnce(const PagePlan& plan, NoticeLines& notices, RunKept& kept, RgbFrame& lastScreen) {
    const MachineOptions& options = plan.options;
    std::string error;
    auto opened = openPageInput(options.input, error);
    if (!opened) {
        pageShowError(("chartrec: " + error).c_str());
        return false;
    }
    std::ostream noticeStream(&notices);
    // The last run's, in memory, go before the next are made.
    kept = {};
    kept.roll = openPageRoll(noticeStream);
    std::unique_ptr<WebRoll>& roll = kept.roll;
    WebFrontEnd frontEnd;
    RunSetup setup(options, {.input = opened->input.get(),
                             .liveInput = opened->live,
                             .recorded = opened->recorded ? &*opened->recorded : nullptr,
                             .frontEnd = &frontEnd,
                             .commandTail = plan.commandTail,
                             .environment = {std::string("PROMPT=") + buildLauncherToken},
                             .out = &std::cout,
                             .notices = &noticeStream,
                             .saveScreenshot = [&frontEnd](const RgbFrame& frame) {
                                 frontEnd.downloadScreenshot(frame);
                             }});
    kept.log = openPageLog(setup, noticeStream);
    const ModuleRun run =
        setup.run(kept.log ? kept.log->log() : nullptr, roll ? &roll->recorder() : nullptr, false);
    if (kept.log) kept.log->finish(noticeStream);
    // The page goes on showing the screen as the run left it: frames come at most 60 a second,
    // so a run that ended since the last one has not been shown whole.
    frontEnd.present(setup.machine().video);
    lastScreen = frontEnd.shownScreen();
    std::cout.flush();
    pageShowEnd(endText(run, plan).c_str());
    return true;
}

} // namespace

// Each run reads the address afresh: the page's settings write the next run's into it.
void runPage() {
    pageDoubleFileGrowth();
    NoticeLines notices;
    RunKept kept;
    RgbFrame lastScreen;
    for (;;) {
        std::string error;
        const auto plan = planPageRun(takeText(pageText("query")), error);
        if (!plan)
            pageShowError(("chartrec: " + error).c_str());
        else if (runOnce(*plan, notices, kept, lastScreen))
            showEndedRun(kept.roll.get(), lastScreen);
        pageWaitForNextRun();
    }
}
