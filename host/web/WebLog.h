#pragma once

#include "host/output/SampleLog.h"

#include <ctime>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

// The sample log a page's run keeps, for the page's Save log buttons: a WAV log, written by
// SampleLog as varn's --record writes it, in the browser's in-memory file system (a byte a
// sample: a day at 200 samples a second is 17 MB). The CSV log is made from it when asked, as the
// run would have written it. It stays after its run has ended, until the next run starts, so that
// the log of a run that has just ended can still be saved. While one is open the page's handlers
// reach it.
class WebLog {
public:
    WebLog();
    ~WebLog();
    WebLog(const WebLog&) = delete;
    WebLog& operator=(const WebLog&) = delete;

    // False with the reason when the log cannot be kept. What it says as the run goes (that it
    // is full) goes to `notices`, which outlives it.
    bool open(double samplesPerSecond, std::time_t start, LogTimes times, std::streambuf* notices,
              std::string& error);
    SampleLog* log() { return wav.get(); }
    // The run has ended: the log is completed. Said on `notices` when that failed.
    void finish(std::ostream& notices);

    // From the page's handlers: the log as it stands, to the page as a download, as CSV or WAV.
    void save(bool csv);

private:
    std::ostream notices{nullptr};
    std::unique_ptr<SampleLog> wav;
    std::string start;
    bool finished = false;
};
