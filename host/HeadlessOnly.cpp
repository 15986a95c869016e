// chartrec-headless runs what needs no host library: a test signal or a raw file, charted
// headless, logged as CSV or WAV. What needs one is chartrec's (varn starts chartrec for it);
// here it says so, as a refused option does, and the run does not start.
#include "host/FrontEndChoice.h"
#include "host/output/Screenshot.h"
#include "host/roll/RollExport.h"
#include "host/sources/AudioDeviceInput.h"
#include "host/sources/AudioFileInput.h"

namespace {

std::string onlyInChartrec(const std::string& what) {
    return "chartrec-headless has no " + what + ": chartrec has (varn starts it when asked)";
}

} // namespace

std::unique_ptr<FrontEnd> openShowingFrontEnd(FrontEndKind kind, std::string& error) {
    error = onlyInChartrec(kind == FrontEndKind::Window ? "window" : "terminal front end");
    return nullptr;
}

std::optional<AudioFile> openAudioFile(const std::string&, bool, std::string& error) {
    error = onlyInChartrec("sound file input");
    return std::nullopt;
}

std::unique_ptr<AnalogInput> openAudioDevice(const std::string&, std::ostream*, std::string&,
                                             std::string& error) {
    error = onlyInChartrec("sound capture");
    return nullptr;
}

bool listAudioInputDevices(std::vector<std::string>&, std::string& error) {
    error = onlyInChartrec("sound capture");
    return false;
}

bool writeScreenshot(const RgbFrame&, const std::string&, std::string& error) {
    error = onlyInChartrec("screenshots");
    return false;
}

void saveDatedScreenshot(const RgbFrame&, std::ostream* notices) {
    if (notices) *notices << "chartrec: " << onlyInChartrec("screenshots") << '\n';
}

ExportOutcome exportRoll(const RollStore&, const RollFacts&, const RollOutput&, ExportProgress&,
                         std::string& message) {
    message = onlyInChartrec("roll export");
    return ExportOutcome::Failed;
}
