#include "platform/DosProcess.h"

DosProcess::DosProcess(HostLink& link, VideoAdapter& console, std::string commandTail,
                       std::vector<std::string> environment)
    : link(link), console(console), tail(std::move(commandTail)), entries(std::move(environment)) {}

void DosProcess::writeStandardOutput(std::string_view text) {
    // The screen shows it without passing it on again; the host gets it once, whole.
    for (const char character : text)
        console.teletype(uint8_t(character), false);
    link.host->textWritten(text);
}
