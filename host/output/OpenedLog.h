#pragma once

#include "host/output/SampleLog.h"

#include <cerrno>
#include <memory>
#include <utility>

// A log of kind `Log` opened with `arguments`, or null when it cannot be. The caller reads errno
// for why: the half-made log is closed without touching it.
template <class Log, class... Arguments>
std::unique_ptr<SampleLog> openedOrNull(Arguments&&... arguments) {
    auto log = std::make_unique<Log>();
    if (log->open(std::forward<Arguments>(arguments)...)) return log;
    const int reason = errno;
    log.reset();
    errno = reason;
    return nullptr;
}
