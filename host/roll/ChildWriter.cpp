/*
 * Forks a child to produce a file's content while the parent follows it over a pipe, so that
 * killing the child stops even a long library call. The child sends a byte for each part, then one
 * outcome byte and the reason; the parent turns the parts into progress and the outcome into its
 * return value. The pipe's end without an outcome counts as failure. Where the pipe or the fork
 * fails, the same writer runs in this process.
 */
#include "host/roll/ChildWriter.h"

#include "host/base/Signals.h"
#include "host/roll/ChildChannel.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the child tells, a byte each: a part written, then its outcome with the reason after it.
constexpr char partByte = '.', writtenByte = 'W', failedByte = 'F';
constexpr int pollMilliseconds = 50;

// The child: writes, tells, and ends without running anything of its parent's on the way out
// (the file's own clean-up is its parent's).
[[noreturn]] void runChild(WholeFile& file, const PartsWriter& write, int channel, pid_t parent) {
    // Ended with its parent, and by it alone: the stop signals are the parent's to act on.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that died before the prctl took effect would send no death signal any more; a
    // changed parent id shows that case.
    if (::getppid() != parent) ::_exit(1);
    for (const int signal : stopSignals)
        std::signal(signal, SIG_IGN);
    std::string why;
    bool written = write(file.stream(), why, [channel] {
        sendAll(channel, std::string(1, partByte));
        return true;
    });
    // _exit does not flush stdio, so the buffer goes out here, before success is told. The flush
    // stands first in the condition so that it runs after a failed write too.
    written = std::fflush(file.stream()) == 0 && written;
    if (!file.writeFailure().empty()) {
        written = false;
        why = file.writeFailure();
    }
    sendAll(channel, std::string(1, written ? writtenByte : failedByte) + why);
    ::_exit(0);
}

ExportOutcome writeHere(WholeFile& file, const PartsWriter& write, ExportProgress& progress,
                        std::string& why) {
    bool stopped = false;
    const bool written = write(file.stream(), why, [&] {
        progress.partWritten();
        // The writer returns false for a stop and for a failure alike; this flag tells them apart.
        stopped = progress.stopAsked();
        return !stopped;
    });
    return stopped   ? ExportOutcome::Stopped
           : written ? ExportOutcome::Written
                     : ExportOutcome::Failed;
}

} // namespace

ExportOutcome writeInChild(WholeFile& file, const PartsWriter& write, ExportProgress& progress,
                           std::string& why) {
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) return writeHere(file, write, progress, why);
    std::fflush(file.stream()); // nothing of this process's buffer goes twice
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        runChild(file, write, channel[1], parent);
    }
    ::close(channel[1]);
    if (child < 0) {
        ::close(channel[0]);
        return writeHere(file, write, progress, why);
    }
    bool stopped = false, told = false;
    std::string report;
    pollfd waiting{channel[0], POLLIN, 0};
    while (!stopped) {
        if (progress.stopAsked()) {
            stopped = true;
            break;
        }
        // The timeout brings the loop back to the stop question about every 50 ms while the child
        // is silent within a long step.
        const int ready = ::poll(&waiting, 1, pollMilliseconds);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        char bytes[512];
        const ssize_t got = ::read(channel[0], bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break; // the child has ended
        for (ssize_t i = 0; i < got && !stopped; ++i) {
            // After the outcome byte, dots belong to the reason: "..Fdisk full." is two parts and
            // the report "Fdisk full.".
            if (told) {
                report += bytes[i];
            } else if (bytes[i] == partByte) {
                progress.partWritten();
                stopped = progress.stopAsked();
            } else {
                told = true;
                report += bytes[i];
            }
        }
    }
    // A child that has told its outcome is left to exit by itself; otherwise it is killed, so that
    // the wait below cannot last.
    if (stopped || !told) ::kill(child, SIGKILL);
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (stopped) return ExportOutcome::Stopped;
    if (!told) {
        why = WIFSIGNALED(status)
                  ? std::string("the writing ended by signal ") + std::to_string(WTERMSIG(status))
                  : "the writing ended unexpectedly";
        return ExportOutcome::Failed;
    }
    // `told` is set only together with the report's first byte, so the report is not empty here.
    why = report.substr(1);
    return report[0] == writtenByte ? ExportOutcome::Written : ExportOutcome::Failed;
}
