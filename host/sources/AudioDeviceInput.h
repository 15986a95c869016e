#pragma once

#include "host/sources/AnalogInput.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// A sound device's live input through SDL's audio capture, mixed to mono. Each conversion
// returns the level heard last. A device lost during the run leaves the input at the zero level,
// with a notice. `device` empty: the default input device. `opened` names the device opened,
// where the system says (empty when it does not).
std::unique_ptr<AnalogInput> openAudioDevice(const std::string& device, std::ostream* notices,
                                             std::string& opened, std::string& error);

// The names of the sound input devices, monitors of output devices among them, or nothing with
// the reason in `error`.
bool listAudioInputDevices(std::vector<std::string>& names, std::string& error);
