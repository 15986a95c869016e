#include "host/sources/AudioDeviceInput.h"

#include "host/base/MonotonicClock.h"
#include "host/base/Quoting.h"
#include "host/sources/Level.h"

#include <SDL.h>
#include <atomic>
#include <cmath>
#include <dlfcn.h>

namespace {

// ALSA reports every device it fails to open on standard error, whatever its caller makes of it;
// SDL tries ALSA where no sound server runs. Its reports are silenced, our own message says why.
extern "C" void ignoreAlsaReport(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsaReports() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(ignoreAlsaReport);
    // Kept open: SDL opens the same library and the handler stays set.
}

// SDL's audio subsystem, held for as long as a device needs it.
struct AudioSubsystem {
    // Monitors of output devices are input devices too: auto may open one, so list them.
    AudioSubsystem()
        : ready((silenceAlsaReports(), SDL_SetHint(SDL_HINT_AUDIO_INCLUDE_MONITORS, "1"),
                 SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)) {}
    ~AudioSubsystem() {
        if (ready) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    AudioSubsystem(const AudioSubsystem&) = delete;
    AudioSubsystem& operator=(const AudioSubsystem&) = delete;
    bool ready;
};

class AudioDeviceInput final : public AnalogInput {
public:
    AudioDeviceInput(std::unique_ptr<AudioSubsystem> subsystem, std::ostream* notices)
        : subsystem(std::move(subsystem)), notices(notices) {}
    ~AudioDeviceInput() override {
        if (device != 0) SDL_CloseAudioDevice(device);
    }
    AudioDeviceInput(const AudioDeviceInput&) = delete;
    AudioDeviceInput& operator=(const AudioDeviceInput&) = delete;

    bool open(const std::string& name, std::string& error) {
        SDL_AudioSpec wanted{};
        wanted.freq = 48000;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = 1; // SDL mixes the device's channels down
        wanted.samples = 256;
        wanted.callback = &AudioDeviceInput::heard;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        device =
            SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 1, &wanted, &obtained, 0);
        if (device == 0) {
            error = std::string("cannot open capture device") +
                    (name.empty() ? "" : " " + inQuotes(name)) + ": " + SDL_GetError();
            return false;
        }
        SDL_PauseAudioDevice(device, 0);
        return true;
    }

    uint8_t convert(double) override {
        if ((++conversions & 255) == 0 && !lost && deviceGone()) {
            lost = true;
            if (notices) *notices << "chartrec: the capture device is gone; the input is silent\n";
        }
        return lost ? zeroLevel : latest.load(std::memory_order_relaxed);
    }
    // The latest level the device gave, whenever asked.
    bool hearsTime() const override { return false; }

private:
    // SDL stops a device it knows to be gone; one whose sound stops coming is gone as well.
    bool deviceGone() {
        if (SDL_GetAudioDeviceStatus(device) != SDL_AUDIO_PLAYING) return true;
        const double now = monotonicSeconds();
        const uint64_t heard = callbacks.load(std::memory_order_relaxed);
        if (heard != lastCallbacks) {
            lastCallbacks = heard;
            lastHeard = now;
        }
        return now - lastHeard > 2.0;
    }

    // SDL's audio thread: keeps the last level heard.
    static void heard(void* self, Uint8* stream, int length) {
        auto* input = static_cast<AudioDeviceInput*>(self);
        const int count = length / int(sizeof(float));
        if (count <= 0) return;
        float last = 0;
        SDL_memcpy(&last, stream + (count - 1) * int(sizeof(float)), sizeof last);
        input->latest.store(levelByte(std::isfinite(last) ? last : 0.0), std::memory_order_relaxed);
        input->callbacks.fetch_add(1, std::memory_order_relaxed);
    }

    std::unique_ptr<AudioSubsystem> subsystem;
    std::ostream* notices;
    SDL_AudioDeviceID device = 0;
    std::atomic<uint8_t> latest{zeroLevel};
    std::atomic<uint64_t> callbacks{0};
    uint64_t lastCallbacks = 0;
    double lastHeard = monotonicSeconds();
    uint64_t conversions = 0;
    bool lost = false;
};

} // namespace

std::unique_ptr<AnalogInput> openAudioDevice(const std::string& device, std::ostream* notices,
                                             std::string& opened, std::string& error) {
    auto subsystem = std::make_unique<AudioSubsystem>();
    if (!subsystem->ready) {
        error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    auto input = std::make_unique<AudioDeviceInput>(std::move(subsystem), notices);
    if (!input->open(device, error)) return nullptr;
    opened = device;
    char* name = nullptr;
    SDL_AudioSpec format{};
    if (device.empty() && SDL_GetDefaultAudioInfo(&name, &format, 1) == 0 && name != nullptr) {
        opened = name;
        SDL_free(name);
    }
    return input;
}

bool listAudioInputDevices(std::vector<std::string>& names, std::string& error) {
    AudioSubsystem subsystem;
    if (!subsystem.ready) {
        error = std::string("no audio: ") + SDL_GetError();
        return false;
    }
    const int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
    return true;
}
