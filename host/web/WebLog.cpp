/*
 * Keeps a run's samples as a WAV file in memory and hands the page copies of it as downloads.
 * `open` creates the file and wraps its log in one bounded to `pageLogSamples`, which the run then
 * writes through until `finish` completes it. `save` works from the file, not from the log object:
 * it reads the bytes back, then sends them as they are or turns the samples read into CSV by way
 * of a second, short-lived file. `finish` and `save` both need an `open` that succeeded.
 */
#include "host/web/WebLog.h"

#include "host/base/LogMetadata.h"
#include "host/base/LogReading.h"
#include "host/output/LogCopy.h"
#include "host/web/PageLog.h"
#include "host/web/PageRoll.h"
#include "platform/MachineHost.h"

#include <cstdio>
#include <emscripten.h>
#include <fstream>
#include <iterator>

// The page's side is host/web/page/logs.js (through chartrecPage).
EM_JS(void, pageAttachLog, (void* log), { chartrecPage.attachLog(log); });
EM_JS(void, pageDetachLog, (), { chartrecPage.detachLog(); });
EM_JS(void, pageLogNotice, (const char* text), { chartrecPage.showNotice(UTF8ToString(text)); });
// The file's bytes (copied out of the C++ heap), its name, its MIME type and what it holds.
EM_JS(void, pageDownloadLog,
      (const char* bytes, double size, const char* name, const char* type, const char* label), {
          chartrecPage.downloadLog(HEAPU8.slice(bytes, bytes + size), UTF8ToString(name),
                                   UTF8ToString(type), UTF8ToString(label));
      });

namespace {

// The page's file system is memory: the folder is the one every emscripten runtime has.
constexpr char wavPath[] = "/tmp/chartrec-log.wav";
constexpr char csvPath[] = "/tmp/chartrec-log.csv";

std::string wholeFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void chartrec_page_log_save(WebLog* log, int csv) {
    log->save(csv != 0);
}
}

WebLog::WebLog() {
    pageAttachLog(this);
}

WebLog::~WebLog() {
    // The page lets go of the pointer first, so that no handler can call into a log half
    // destroyed; the log object then goes before its file is removed.
    pageDetachLog();
    wav.reset();
    std::remove(wavPath);
}

bool WebLog::open(double samplesPerSecond, std::time_t started, LogTimes times,
                  std::streambuf* noticeLines, std::string& error) {
    start = isoLocalTime(started);
    notices.rdbuf(noticeLines);
    auto log = openSampleLog(wavPath, samplesPerSecond, started, times, error);
    if (!log) return false;
    wav = std::make_unique<BoundedLog>(std::move(log), pageLogSamples, notices);
    return true;
}

void WebLog::finish(std::ostream& notices) {
    std::string error;
    if (!wav->finish(error) && !error.empty()) notices << "chartrec: " << error << '\n';
    // Set even when completing failed: from here on `save` reads the file as it stands and writes
    // nothing more to it.
    finished = true;
}

void WebLog::save(bool csv) {
    // While the run goes, what is buffered goes to the file first, as once a second.
    try {
        if (!finished) wav->writeThrough();
    } catch (const MachineHalt& failed) {
        // The call came from a page handler, so a failed write ends as a notice there and not as
        // an exception passed to the page.
        pageLogNotice(("chartrec: " + failed.reason).c_str());
        return;
    }
    const std::string bytes = wholeFile(wavPath);
    std::string error;
    const auto read = readWavLog(bytes, error);
    if (!read) {
        pageLogNotice(("chartrec: no sample log to save: " + error).c_str());
        return;
    }
    const std::string name = runFileName("log", start, csv ? ".csv" : ".wav");
    const std::string label = std::to_string(read->samples.size()) + " samples";
    if (!csv) {
        pageDownloadLog(bytes.data(), double(bytes.size()), name.c_str(), "audio/wav",
                        label.c_str());
        return;
    }
    const bool copied = writeLogCopy(*read, csvPath, error);
    const std::string text = copied ? wholeFile(csvPath) : "";
    // Removed whether or not the copy succeeded, since the file takes up memory; `text` already
    // holds its contents.
    std::remove(csvPath);
    if (!copied) {
        pageLogNotice(("chartrec: " + error).c_str());
        return;
    }
    pageDownloadLog(text.data(), double(text.size()), name.c_str(), "text/csv", label.c_str());
}
