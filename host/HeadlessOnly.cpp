// chartrec-headless runs what needs no host library: a test signal or a raw file, charted
// headless, logged as CSV or WAV. What needs one is chartrec's (varn starts chartrec for it);
// here it says so, as a refused option does, and the run does not start.
#include "host/FrontEndChoice.h"
#include "host/RestartPaper.h"
#include "host/output/MseedLog.h"
#include "host/output/Screenshot.h"
#include "host/publish/BrokerLink.h"
#include "host/roll/DayPages.h"
#include "host/roll/InkPng.h"
#include "host/roll/RollExport.h"
#include "host/sources/AudioDeviceInput.h"
#include "host/sources/AudioFileInput.h"
#include "host/sources/RecordFolder.h"

namespace {

// `what` is a bare noun phrase: "window" gives "chartrec-headless has no window: chartrec has
// (varn starts it when asked)". Callers add any prefix or line end themselves.
std::string onlyInChartrec(const std::string& what) {
    return "chartrec-headless has no " + what + ": chartrec has (varn starts it when asked)";
}

} // namespace

// The null result makes openFrontEnd move to its next candidate. An automatic choice therefore
// still ends headless, with this text in its notice, while an explicit window or terminal ends the
// run with it on `err`.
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

// The device list is left untouched; the false result tells this from a host that has no devices.
bool listAudioInputDevices(std::vector<std::string>&, std::string& error) {
    error = onlyInChartrec("sound capture");
    return false;
}

bool writeScreenshot(const RgbFrame&, const std::string&, std::string& error) {
    error = onlyInChartrec("screenshots");
    return false;
}

// There is no error result here, so the refusal goes to `notices`, and is dropped when that is
// null.
void saveDatedScreenshot(const RgbFrame&, std::ostream* notices) {
    if (notices) *notices << "chartrec: " << onlyInChartrec("screenshots") << '\n';
}

ExportOutcome exportRoll(const RollStore&, const RollFacts&, const RollOutput&, ExportProgress&,
                         std::string& message) {
    message = onlyInChartrec("roll export");
    return ExportOutcome::Failed;
}

std::optional<AudioFile> openRecordFiles(const std::vector<std::string>&, bool,
                                         std::string& error) {
    error = onlyInChartrec("record folder replay");
    return std::nullopt;
}

// The optional flag behind the last pointer is not written, so a caller can't read an answer from
// it.
std::unique_ptr<SampleLog> openMseedLog(const std::string&, double, double, const StationCode&,
                                        std::string& error, bool*) {
    error = onlyInChartrec("miniSEED records");
    return nullptr;
}

// No link is ever built here, so the members below are definitions that the class needs rather
// than steps of a run.
std::unique_ptr<BrokerLink> BrokerLink::make(const BrokerSettings&, BrokerEvents,
                                             std::string& error) {
    error = onlyInChartrec("MQTT broker link");
    return nullptr;
}

BrokerLink::~BrokerLink() = default;

bool BrokerLink::start(std::string&, std::string& error) {
    error = onlyInChartrec("MQTT broker link");
    return false;
}

// The int passed by reference keeps the caller's value; false is the whole answer.
bool BrokerLink::publish(const std::string&, const std::string&, int&) {
    return false;
}

// Without libpng the roll's rows are stored PNG, as the page stores them.
std::vector<uint8_t> inkPng(const RowImage& image) {
    return storedInkPng(image);
}

// `pages` is moved into `setting`, so the later initialisers read `setting` and not the emptied
// parameter. Members are initialised in the order the class declares them, so `setting` has to
// stay declared ahead of `schedule` and `command`.
DayPages::DayPages(DayPagesSetting pages, PaperClock paperClock, std::ostream& noticeStream,
                   bool commandsPrint)
    : setting(std::move(pages)), clock(paperClock), notices(&noticeStream),
      schedule(setting.everySeconds), command(setting.onPage, noticeStream, commandsPrint) {}

DayPages::~DayPages() = default;

// Paper is accepted without drawing or a message; the refusal comes from finish.
void DayPages::paperTaken(const RollStore&, const RollFacts&) {}

// The recorder is taken by value, so it is destroyed with the parameter although nothing is drawn.
// The same holds for closeBefore.
void DayPages::drawBefore(std::unique_ptr<RollRecorder>) {}

void DayPages::closeBefore(std::unique_ptr<RollRecorder>) {}

// Reports failure whatever came before, as no page was drawn.
bool DayPages::finish(const RollStore&, const RollFacts&, std::ostream& err) {
    err << "chartrec: " << onlyInChartrec("day pages") << '\n';
    return false;
}

// A station's day's pages are chartrec's, and with them the paper before a restart.
std::optional<EarlierPaper> replayEarlierPaper(const MachineOptions&, std::time_t,
                                               const std::string&, const std::vector<std::string>&,
                                               std::ostream&, EarlierDay) {
    // Empty means no earlier paper, so a run starts on a fresh roll and markGapBefore has nothing
    // from here to mark.
    return std::nullopt;
}

bool dayBeforeLeftOpen(const MachineOptions&, std::time_t) {
    return false;
}

void markGapBefore(EarlierPaper&, double) {}
