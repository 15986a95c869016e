/*
 * Replays a log that was read back into a newly opened one, sample by sample, with its rate
 * changes, marks and anchors put in where they fall. The log is timed by the wall clock when the
 * facts hold any anchors, else by emulated time.
 */
#include "host/output/LogCopy.h"

#include "host/output/SampleLog.h"
#include "platform/MachineHost.h"

bool writeLogCopy(const ReadLog& read, const std::string& path, std::string& error) {
    const RunFacts& facts = read.facts;
    const bool wallClock = !facts.times.empty();
    auto log =
        openSampleLog(path, facts, wallClock ? LogTimes::WallClock : LogTimes::Emulated, error);
    if (!log) return false;
    // Each index moves only forward through its list, so an entry is told once; the lists must be
    // in sample order, or a late entry holds back those behind it.
    size_t change = 0, mark = 0, anchor = 0;
    const auto& anchors = facts.times.list();
    try {
        for (uint64_t sample = 0; sample < read.samples.size(); ++sample) {
            // A change from this sample on is told before it; a mark and an anchor after it.
            for (; change < facts.rateChanges.size() &&
                   facts.rateChanges[change].fromSample <= sample;
                 ++change)
                log->rateChanged(facts.rateChanges[change].fromSample,
                                 facts.rateChanges[change].samplesPerSecond);
            log->add(sample, runSecondsAtSample(facts, sample), read.samples[size_t(sample)]);
            for (; mark < facts.marks.size() && facts.marks[mark].pass.sampleIndex() <= sample;
                 ++mark)
                log->marked(facts.marks[mark].pass, facts.marks[mark].text);
            for (; anchor < anchors.size() && anchors[anchor].sample <= sample; ++anchor)
                log->timeAnchored(anchors[anchor]);
        }
    } catch (const MachineHalt& failed) {
        // A log stops a run by throwing when a write fails; here that becomes a plain false with
        // its reason.
        error = failed.reason;
        return false;
    }
    return log->finish(error);
}
