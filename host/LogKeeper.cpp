#include "host/LogKeeper.h"

#include "host/base/Quoting.h"

namespace {

constexpr double logPeriod = 1.0; // the most wall time a log keeps in memory

} // namespace

LogKeeper::LogKeeper(SampleLog* sampleLog, std::ostream* noticeStream, double now,
                     SamplePublisher* runPublisher)
    : log(sampleLog), notices(noticeStream), publisher(runPublisher), writtenAt(now) {}

void LogKeeper::mark(Pass pass, const std::string& text) {
    if (publisher) publisher->marked(text);
    if (!log || log->marked(pass, text) || roomReported) return;
    roomReported = true;
    if (notices)
        *notices << "chartrec: the sample log has no room for more marks; mark " << inQuotes(text)
                 << " and those after it are on the roll only\n";
}

void LogKeeper::keepCurrent(double now) {
    if (publisher) publisher->keepCurrent(notices);
    if (!log || now - writtenAt < logPeriod) return;
    log->writeThrough();
    writtenAt = now;
}
