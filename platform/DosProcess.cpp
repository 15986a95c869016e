#include "platform/DosProcess.h"

DosProcess::DosProcess(VideoAdapter& console, std::string commandTail,
                       std::vector<std::string> environment)
    : console(console), tail(std::move(commandTail)), entries(std::move(environment)) {}

void DosProcess::writeStandardOutput(std::string_view text) {
    for (const char character : text)
        console.teletype(uint8_t(character), false);
    if (hostOutput != nullptr) {
        for (const char character : text)
            if (character != '\r') hostOutput->put(character);
        hostOutput->flush();
    }
}
